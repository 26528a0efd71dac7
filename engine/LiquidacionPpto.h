#pragma once
// Unit LiquidacionPpto.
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

// Stability at liquidation is a figure of its own, read with the budget.
#include "engine/Estabilidad.h"
