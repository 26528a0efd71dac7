#pragma once
// Unit prnRecursosAfectados: the year-end printout of the financing
// deviations the engine computes.
#include "engine/Desviaciones.h"

// The totals of the last printout: the positive deviations, and the sum of
// those of 0 or below.
extern Importe DesviacionesPositivas;
extern Importe DesviacionesNegativas;

// Section 2.5 of the year-end report: one page per project (more when its
// lines do not fit), then the totals of the deviations. Recomputes the
// execution columns of both budget tables first.
void ListadoRecursosAfectados(bool Interactivo);
