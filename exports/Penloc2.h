#pragma once
// Unit Penloc2: the XBRL instance of the year's initial budget for the
// ministry, "Presupuesto_" + year + ".XBRL" in the year folder, written
// row by row from the template BASES/PENLOC2.DB (whose amounts, in cents,
// every run recomputes from the budget tables: engine/CifrasXBRL).
#include <QList>
#include <QString>

// Writes the instance and says so; returns the path written, or "" when
// nothing was (the template missing or empty, or a step failed: the message
// names the step and the cause, and an earlier file stays as it was).
QString GeneraXBRLPresupuesto();

// The template rows of one type, in their stored order, on RutaBases.
struct FilaPlantillaXBRL {
    QString Tipo, ContextId, Dimension, ExplicitMember, Nivel, Partida, Area;
    long long PrevInicial = 0;
};
QList<FilaPlantillaXBRL> AbrePlantillaPenloc(const QString& Tipo);
