#pragma once
// The liquidation printouts and the execution summaries of both budgets;
// the figures they draw are the engine's budget recomputation.
#include "engine/LiquidacionPpto.h"

// ---------------------------------------------------------------------------
// Liquidation printouts (landscape, on the preview window)
//
// Each entry recomputes the execution columns it prints, draws its sections
// on VistaPreliminar->Visor and, when Interactivo (every menu command passes
// true), shows the preview modally; not interactive, the pages are built and
// left on Visor unshown. The preview is portrait again when they return.

// Expense budget: by line (article and chapter subtotals, running totals at
// each page foot, each area on a new page), by area, by chapter.
void ListaLiquidacionGastos(bool Interactivo);
void ImprimeLiquidacionGastos();
void ImprimeLiquidacionGastosAreas();
void ImprimeLiquidacionGastosCapitulos();
// Page frame of a section: 1 by line, 2 by area, 3 by chapter.
void CabeceraLiquidacionGastos(int Tipo);
// The grid every landscape liquidation page shares.
void MarcoLiquidacion();
void CabeceraColumnasGastos();

// Income budget: by line (article and chapter subtotals), by chapter.
void ListaLiquidacionIngresos(bool Interactivo);
void ImprimeLiquidacionIngresos();
void ImprimeLiquidacionIngresosCapitulos();
// 1 by line, 2 by chapter.
void CabeceraLiquidacionIngresos(int Tipo);
void CabeceraColumnasIngresos();

// The budget result of the year: net rights against net obligations by
// groups of chapters, on one page.
void ListaResultadoPresupuestario(bool Interactivo);
void ImprimeResultadoPresupuestario();
void CabeceraResultadoPresupuestario();

// ---------------------------------------------------------------------------
// Execution summaries (landscape, on the preview window)
//
// One line per budget line and one running set of the eight figures for the
// whole report, carried to the foot of every page. The whole-year summaries
// recompute their table from the whole journal; the advances only from the
// entries dated up to 30 June, and leave those figures stored until the next
// whole-year recomputation.
void ResumenEjecucionGastos();
void AvanceEjecucionGastos();
void ResumenEjecucionIngresos();
void AvanceEjecucionIngresos();
// Bodies: the page frame (with the advance title when Avance and the
// printing date) on every page, then the lines.
void ImprimeEjecucionGastos(bool Avance);
void ImprimeEjecucionIngresos(bool Avance);
void CabeceraResumenGastos();
void CabeceraResumenIngresos();
