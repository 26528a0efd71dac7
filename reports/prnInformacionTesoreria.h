#pragma once
// Unit prnInformacionTesoreria: section 3 of the year-end report, drawn from
// the figures the engine computes.
#include "engine/InformacionTesoreria.h"

// "3. INFORMACION SOBRE TESORERIA": one landscape page on the preview.
void ListadoInformacionTesoreria(bool Interactivo);
