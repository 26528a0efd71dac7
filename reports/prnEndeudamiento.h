#pragma once
// Unit prnEndeudamiento: the debt section of the year-end report, drawn from
// the figures the engine computes.
#include "engine/Endeudamiento.h"

// The printed section "4. INFORMACION SOBRE ENDEUDAMIENTO": one landscape
// page with the four kinds and their total, after CalculaEndeudamiento.
void ListadoEndeudamiento(bool Interactivo);
