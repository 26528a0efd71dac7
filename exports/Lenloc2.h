#pragma once
// Unit Lenloc2: the XBRL instance of the liquidation of the year's budget
// for the ministry, <tax id without hyphens>_<year>_Liquidacion.XBRL in the
// year folder, written row by row from the template BASES/LENLOC2.DB with
// the figures engine/CifrasXBRL and the year-end gatherers compute.
#include "exports/Penloc2.h"

#include <QString>

// Asks the ministry code, gathers the figures and writes the instance.
// Returns the path written, or "" when nothing was: the template missing,
// the question cancelled (the stored code untouched), an empty code, or a
// failed step (the message names it and its cause; an earlier file stays).
QString GeneraXBRLLiquidacion();

// Every figure of a run into `Liquidacion` (engine/CifrasXBRL), from zero:
// the treasury remainder and treasury figures, the closed budgets by line,
// the budget sums, the non-budgetary balances and the budget result.
void PreparaDatosLiquidacion();

// The template rows of one type of RutaBases + LENLOC2.DB, in stored order.
QList<FilaPlantillaXBRL> AbrePlantillaLenloc(const QString& Tipo);

// The ministry code as the basic-data facts split it: corporation (1-2),
// province (3-5), the three organisation types (6, 7, 8-9); short codes
// leave the tail empty.
QStringList PartesCodigoMEH(const QString& Codigo);
