#pragma once
// A table file written whole and then put in the place of a table: a work
// table filled again from scratch, row after row.
//
// The rows go to a fresh file beside the table ("NAME_Nxxxxxxxx.DB", a name
// of each fill's own, so two programs filling one table never share a file;
// no indexes yet unless they are kept up while it fills)
// in one transaction of the folder's session. Nobody reads that file before
// it takes the table's place, and a fill that fails or is cut short throws
// it away: nothing is synced while it fills (its rollback journal holds only
// the pages of the empty file, so a fill killed midway leaves the empty
// table). finish() builds its indexes, syncs the file and renames it over
// the table, so a power cut leaves the previous table or the new one, never
// a mix. The object going away without finish() deletes the fresh file and
// leaves the previous table as it was; the next fill of this process drops
// what one of its own left, removeAbandoned() what any program left. While
// a fill lives (until it is put in place or thrown away) its file is locked
// as in use, and the file holds the table under the table's own name once
// complete.
//
// The values of a row are set per column (by their place in `columns`) and
// stored as a Query binding the same db::Value stores them; texts are
// copied into buffers of the writer's own, no allocation per row.
//
//   db::FreshTable t(RutaDatos, schema, {"PARTIDA", "FECHA", "IMPORTE"});
//   for (...) { t.setText(0, p); t.setDate(1, f); t.setAmount(2, i); t.insert(); }
//   t.finish();
#include "platform/db/Schema.h"
#include "platform/values/Importe.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {

class FreshTable {
public:
    // IndexesWhileFilling: the indexes are made with the empty file and kept
    // up row by row, for a fill on a thread of its own whose rows come in
    // the indexes' order: no build at the end for the caller to wait for.
    FreshTable(const QString& folder, const TableSchema& schema, const QStringList& columns,
               bool IndexesWhileFilling = false);
    ~FreshTable();
    FreshTable(const FreshTable&) = delete;
    FreshTable& operator=(const FreshTable&) = delete;

    // The work file of fills of `fileName` before each had its own name
    // ("NAME_N.DB"), and the pattern of every work file of it ("NAME_N*.DB").
    static QString freshName(const QString& fileName);
    static QString freshPattern(const QString& fileName);
    // Deletes the work files of fills of `fileName` in `folder` that no
    // running program fills (a start-up check's cleaning).
    static void removeAbandoned(const QString& folder, const QString& fileName);

    void setText(int column, QStringView text);
    void setInteger(int column, long long value);
    void setNull(int column);
    void setDate(int column, const QDate& date);   // an invalid date is null
    void setAmount(int column, Importe amount);
    // Appends the row set; every column must have been set once since the
    // last one.
    void insert();

    void finish();
    // finish() in two steps, for a table written on a worker thread:
    // complete() there (the rows committed, the indexes built, the file
    // synced; the object going away keeps it), then install() on the thread
    // that reads the table (the one rename), or discard() to drop it.
    void complete();
    // fileName: the table's, as the schema gives it. install() raises a
    // DbError saying so when another program removed the work file.
    static void install(const QString& folder, const QString& fileName);
    static void discard(const QString& folder, const QString& fileName);

    struct Impl;
private:
    std::unique_ptr<Impl> d;
};

} // namespace db
