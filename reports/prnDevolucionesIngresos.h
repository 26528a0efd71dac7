#pragma once
// Unit prnDevolucionesIngresos: the refunds section of the year-end report,
// drawn from the figures the engine computes.
#include "engine/Devoluciones.h"

// "2.1 DEVOLUCIONES DE INGRESOS" on the preview, landscape, with subtotals by
// article and chapter and the running totals at the foot of every page.
void ListadoDevolucionesIngresos(bool Interactivo);
// The page frame and the body, on the document being built.
void CabeceraDevolucionesIngresos();
void ImprimeDevolucionesIngresos();
