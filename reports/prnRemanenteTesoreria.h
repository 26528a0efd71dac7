#pragma once
// Unit prnRemanenteTesoreria: section 2.6 of the year-end report, drawn from
// the figures the engine computes.
#include "engine/RemanenteTesoreria.h"

// The printed section "2.6 REMANENTE DE TESORERIA.": one landscape page.
void ListadoRemanenteTesoreria(bool Interactivo);
