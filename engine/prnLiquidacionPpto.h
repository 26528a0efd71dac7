#pragma once
// Unit prnLiquidacionPpto.
#include "platform/values/Importe.h"
#include <QString>

// ---------------------------------------------------------------------------
// Budget execution totals
//
// The six execution columns of every budget line (MODIFICADO, RECONOCIDO,
// EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO) are a stored copy of what the
// journal says; these routines compute them from ASIENTOS.DB of RutaDatos.
// With HastaFecha only entries dated up to 30 June of Ejercicio count (an
// entry without FECHAA does not).

// The six figures of one line.
struct CifrasPartida {
    Importe Modificado, Reconocido, Ejecutado, Comprometido, Recodev, Devuelto;
    bool operator==(const CifrasPartida&) const = default;
};

// Figures of one expense / income line (a ClavePartida), straight from the
// journal; nothing is written. Each output is assigned once, through its own
// reference, after the totals are complete, so a caller may pass one
// variable for the figures it ignores.
void TotalesPartidaGastos(const QString& Partida, Importe& Modificado, Importe& Reconocido,
                          Importe& Ejecutado, Importe& Comprometido, Importe& Recodev,
                          Importe& Devuelto, bool HastaFecha);
void TotalesPartidaIngresos(const QString& Partida, Importe& Modificado, Importe& Reconocido,
                            Importe& Ejecutado, Importe& Comprometido, Importe& Recodev,
                            Importe& Devuelto, bool HastaFecha);
CifrasPartida TotalesPartidaGastos(const QString& Partida, bool HastaFecha);
CifrasPartida TotalesPartidaIngresos(const QString& Partida, bool HastaFecha);

// Rewrite the six columns of every row of PRESUPUESTOG.DB / PRESUPUESTOI.DB
// from one pass over the journal, in one transaction (all rows or none).
void RecalculaPresupuestoGastos(bool HastaFecha);
void RecalculaPresupuestoIngresos(bool HastaFecha);

// Recomputes both tables and returns the sums of EJECUTADO.
void TotalEjecutado(Importe& Ingresos, Importe& Gastos);

// Line key of a budget row: expense "G" + GRUPO + CONCEPTO + the two digits
// after the full stop of SUBCONCEPTO; income "I " + CONCEPTO + those digits.
QString ClavePartidaGastos(const QString& Grupo, const QString& Concepto, const QString& Subconcepto);
QString ClavePartidaIngresos(const QString& Concepto, const QString& Subconcepto);

// Stored text of a computed figure: the amount text ("0" for zero), with
// fewer decimals when it would not fit the 12 characters of the column.
// Raises Error when even the whole part does not fit.
QString TextoCifra(Importe Valor);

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

// ---------------------------------------------------------------------------
// Budget stability at liquidation: engine/Estabilidad.h
#include "engine/Estabilidad.h"
