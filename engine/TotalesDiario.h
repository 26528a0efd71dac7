#pragma once
// Per-line totals of the journal, kept inside ASIENTOS.DB.
//
// The hidden table TOTALESPARTIDA holds, for each side ("G": the expense
// rules, "I": the income rules of the budget totals) and each line key the
// journal names, the sums those rules give over the whole journal, in
// ten-thousandths. Triggers on ASIENTOS keep it in the same transaction as
// every change of the journal, whatever program makes it, so recomputing a
// budget copies a few hundred totals instead of rereading the journal. The
// row with LADO '' holds the number of journal rows; the file's user_version
// the schema version at which the start-up check last found them right.
//
// A figure is NULL once an amount the rules read was not one the SQL
// function DIEZMILESIMAS could read with certainty: such a line is computed
// from the journal instead (which names the bad amount).
#include <QDate>
#include <QString>
#include <QStringList>
#include <functional>

namespace TotalesDiario {

// The statements that make the table and its triggers in a journal file,
// in unqualified names (the BASES template is built with them).
const QStringList& Estructura();

// Whether ASIENTOS.DB of the folder holds the table and the triggers exactly
// as this build makes them.
bool EstructuraCorrecta(const QString& Carpeta);

// Makes the table and triggers again and fills the table from the journal.
// Runs in the caller's transaction, which must hold ASIENTOS.DB for writing
// (else in one of its own).
void Instala(const QString& Carpeta, const std::function<void()>& Refresca = {});

// Runs a change of many journal rows with the triggers off, then installs
// them again over the changed journal: one rebuild instead of a trigger per
// row (an unconditional DELETE then empties the table wholesale). All of it
// in the caller's transaction, which must hold ASIENTOS.DB (else in one of
// its own).
void EnBloque(const QString& Carpeta, const std::function<void()>& Cambio);

// Fills the table from the journal again (same transaction rule).
void Reconstruye(const QString& Carpeta, const std::function<void()>& Refresca = {});

// The check of the start-up, of a restore and of an import: installs and
// rebuilds when the structure is not ours or the row count disagrees. The
// journal is counted only when the file's schema changed since the totals
// were last found right (a trigger dropped and made again, an older file) or
// a row may have been replaced past its triggers; otherwise nothing of it is
// read. Marks the file once its totals are right. True when it rebuilt.
bool Comprueba(const QString& Carpeta, const std::function<void()>& Refresca = {});

// The one scan of the journal Reconstruye runs (the columns the rules read,
// no join: the rules are applied in C++), for the query-plan check.
QString SqlLectura();

} // namespace TotalesDiario
