#pragma once
// What the XBRL tests share: hand-made templates written over the ones the
// fixture's program folder copied, and a small year with a bit of
// everything the liquidation reads.
#include "common/AnioPrueba.h"

#include <QList>
#include <QStringList>

// Replaces every row of RutaBases + tabla ("PENLOC2.DB", "LENLOC2.DB") by
// `filas`: TIPO, CONTEXT_ID, DIMENSION, EXPLICITMEMBER, NIVEL, PARTIDA, AREA
// (missing ones empty), in that order.
void EscribePlantilla(const QString& tabla, const QList<QStringList>& filas);

// A closed-budget entry of year `ejercicio`, written as the forms store it.
void Cerrado(const QString& op, const QString& ejercicio, const QString& partida, const QString& importe,
             const QString& nombre = {});

// A small year: a few budget lines of both sides in two areas, their
// execution through the journal, a closed-year obligation paid 60 and a
// closed-year right collected 25, non-budgetary balances.
void AnioPequeno(AnioPrueba& anio);

// The instances' bytes (with the BOM).
QByteArray Lee(const QString& ruta);
