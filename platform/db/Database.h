#pragma once
// File-level operations on table files. A table file "NAME.DB" is a SQLite
// database holding one table "NAME". Names resolve case-insensitively inside
// a folder ("Lafectados.DB" finds "LAFECTADOS.DB"); a name without extension
// gets ".DB". Folders are given with or without the trailing "/".
//
// Each folder has one cached connection (a session) per thread, shared by
// every Table, Query and Transaction of that thread on it; closeAll()
// releases the thread's connections and closes its open Tables and Queries. Call it before copying, deleting,
// zipping or replacing table files with file operations, and on a change of
// year.
#include "platform/db/Schema.h"
#include <QString>
#include <QStringList>

namespace db {

// "ASIENTOS" -> "ASIENTOS.DB"; "Multi.db" unchanged.
QString tableFileName(const QString& name);
// "Lafectados.DB" -> "LAFECTADOS" (the table and schema name used in SQL).
QString tableBaseName(const QString& name);
// Full path of the existing file for `name` in `folder` (case-insensitive),
// or an empty string when there is none.
QString resolveTableFile(const QString& folder, const QString& name);
bool tableExists(const QString& folder, const QString& name);
// Whether the file for `name` exists but holds no table at all: 0 bytes, or
// a database with nothing in it. False for a file the engine cannot read
// (what it holds is not known).
bool holdsNoTable(const QString& folder, const QString& name);
// Base names of every "*.DB" table file of the folder, upper case, sorted.
QStringList tableFiles(const QString& folder);

// How a file's writes reach the disk. Off: never flushed, for a work file
// nobody reads until it is synced whole and put in a table's place (a kill
// or power cut meanwhile leaves a file that is thrown away, not read).
enum class Sync { Full, Off };

// Creates (replacing) the table file with its table, key and indexes.
void createTable(const QString& folder, const TableSchema& schema, Sync sync = Sync::Full);
// Declares the primary key (unique) and the secondary indexes. Idempotent: an
// index that exists with the same definition is left alone; one that differs
// is rebuilt. A unique key over duplicate rows raises KeyViolationError.
// Sync::Off leaves the file unsynced while it stays attached.
void declareIndexes(const QString& folder, const TableSchema& schema, Sync sync = Sync::Full);
// Rebuilds every index of the table under an exclusive lock.
void reindex(const QString& folder, const QString& name);
// Copies table file `from` to `toName` in the same folder (replacing it),
// renaming the table inside to the new base name.
void copyTable(const QString& folder, const QString& from, const QString& toName);
// Puts table file `from` in the place of `to` by renaming it (one rename: a
// crash leaves one or the other); the table inside takes the new name when
// the file is next opened. LockedError while either is open.
void replaceTable(const QString& folder, const QString& from, const QString& to);
// Removes what a table file built under a temporary name (createTable,
// copyTable) left when its process stopped: the temporary files, and their
// journals, that no running program is building.
void removeAbandonedBuilds(const QString& folder);
// Deletes every row.
void emptyTable(const QString& folder, const QString& name);
// Deletes the table file (nothing happens when it does not exist).
void deleteTable(const QString& folder, const QString& name);

// Columns of the table in their order, with type and width.
QList<FieldDef> tableFields(const QString& folder, const QString& name);
// Whether the table has the column (names compared in upper case).
bool hasColumn(const QString& folder, const QString& name, const QString& column);
// Adds a column: Text as CHAR(size) NOT NULL DEFAULT '' (existing rows get
// ''), SmallInt/Word/Integer, Float, Date (NULL). Other types raise DbError.
void addColumn(const QString& folder, const QString& name, FieldType type,
               const QString& column, int size, int precision = -1);

// Releases the connection of one folder / of every folder.
void closeFolder(const QString& folder);
// What the connections this thread opens from now on sort in memory before
// they spill to temporary files (128 MB on the main thread, so an ORDER BY
// over a large journal sorts in memory; a worker thread streaming rows in
// bounded memory asks for less).
void setThreadSortMemory(qint64 kib);
void closeAll();
// closeAll() and sqlite3_shutdown(); at library unload.
void shutdown();

// The Spanish order used by case-insensitive indexes ("ES_CI"): case and
// accents folded, Ñ between N and O. <0, 0, >0 like strcmp.
int compareEsCi(const QString& a, const QString& b);

} // namespace db
