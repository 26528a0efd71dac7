#pragma once
// Unit TblUtils: the start-up check of the year tables (missing tables
// copied from BASES, indexes declared, older layouts upgraded, documents of
// the budget dossier copied) and the maintenance commands on the tables.
#include "platform/db/Schema.h"
#include <QString>
#include <QStringList>
#include <functional>

// The start-up check on RutaDatos (and the classification of RutaBases),
// its 36 steps shown through the progress service (the splash when a window
// runs). Returns true. An engine error while an index is declared is not
// caught.
bool CompruebaTablas();

// Compares every table file of Carpeta with this build's layout before
// anything uses it (the start-up check, a restore, an import): triggers,
// views, tables and indexes this build did not put there are dropped,
// without running anything of the file. A table whose own definition is not
// ours (a view or a generated column in its place, constraints we never
// declare) is refused: Error naming it, nothing changed. Returns one line
// per file naming what was dropped, "" when nothing was.
QString QuitaLoAjeno(const QString& Carpeta);
// The notice of what QuitaLoAjeno dropped from the tables of `DeDonde`
// ("Las tablas del ejercicio 2026", "Las tablas de la copia ...").
QString AvisoLoAjeno(const QString& DeDonde, const QString& Quitado);

// Declares the primary key and secondary indexes of one table of the schema
// registry in its folder (idempotent).
void DefineIndices(const QString& Carpeta, const QString& Tabla);

// Upgrades of tables made by older builds; each changes something only when
// its column is missing (the loans also get blank amounts as "0").
void ActualizaAsientosAfectado();
void ActualizaLineasAfectados();
void ActualizaDeuda();
// The journal's per-line totals (core/TotalesDiario): made and filled again
// from the journal when they are missing, not this build's, or disagree with
// its number of rows (a restore, an import, another program).
void ActualizaAsientosTotales();

// The eleven documents of the budget dossier, in their order.
const QStringList& DocumentosBase();
// Copies the documents missing from the year folder; false (after showing
// the template's path) when a template is missing from RutaBases.
bool CopiaDocumentosBase();

// Whether table Tabla of folder Base has the column (case-insensitive).
bool ExisteCampo(const QString& Base, const QString& Tabla, const QString& Campo);
// Adds column Nombre when the table lacks it. Text takes Tamano characters;
// the integer, float and date types are supported, others raise DbError.
void AniadeCampo(const QString& Base, const QString& Tabla, db::FieldType Tipo,
                 const QString& Nombre, int Tamano, int Precision = -1);

// Rebuilds the indexes of every table of the folder, with a progress of one
// step per table that keeps the windows painted inside each rebuild.
void ReconstruyeIndices(const QString& Carpeta);

// Gives the journal the numbers 1..N in the order of date (entries without a
// date first) and old number, in one exclusive transaction; every CERRADO
// holding an old number follows its entry, and one citing no existing entry
// is emptied. All or nothing, set-based (one table of the moves, then the
// rows moved a stretch per statement), with a progress of the rows moved.
// Ends telling the user it is done, and how many such orphan links it
// emptied when there were any; returns that number.
int RenumeraAsientos();

// Opens the table files a transaction is about to use, before it begins:
// inside a transaction the session cannot let go of other open tables, so
// one that starts with many open could fail to open the ones it needs.
void PreparaTablas(const QString& Carpeta, const QStringList& Tablas);

// Test seam: called for each row moved by RenumeraAsientos, with the row's
// position, once its stretch is moved up; a throw from it aborts the
// renumbering.
extern std::function<void(int)> PruebaRenumeracion;
