#pragma once
// Table files handled as whole files: a copy of several of them as they stood
// at one moment (the backup), and the look at a file that came from outside
// (a restore, an import) before the program uses it. Both work on private
// connections, never on a folder's session: nothing of ours may hold these
// files, and nothing in a file from outside is trusted (no function of its
// schema runs, no trigger fires: only reads and DROPs are made).
#include "platform/db/DbError.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {

// A transaction cut short that cannot be undone now (the file or its folder
// may not be written, another program keeps it locked): nothing is damaged,
// the next try with write access mends it.
class UnrecoveredError : public DbError {
public:
    UnrecoveredError(ErrorKind kind, const QString& mensaje, const QString& table = {}, const QString& detail = {})
        : DbError(kind, mensaje, table, detail) {}
};

// Copies the table files `paths` into `toFolder` under their own names, byte
// for byte, all of them read at one moment: a read lock is taken on every file before the
// first is copied and held until the last copy ends, so a writer of any
// program (one of ours, another one) is either wholly in the copy or wholly
// out of it. A file held by a writer makes it let every lock go and try
// again, for up to `waitMs`. A file that is no SQLite database (0 bytes, a
// work file) is copied as it is. Raises LockedError when the locks could not
// all be had in time, IoError when a copy cannot be written (with the
// system's reason: a full disk, say), DbError naming the table when one
// cannot be read.
void snapshotFiles(const QStringList& paths, const QString& toFolder, int waitMs = 30000);

// Finishes what a writer killed midway left: a rollback journal beside the
// file that no live writer holds (a hot journal) is played back, or dropped
// when its commit had ended (a commit over several files is thereby left
// whole or not at all), through a private read-write connection under the
// engine's exclusive lock. A read-only connection cannot do it and refuses
// the file meanwhile, so every look at a file goes through this first.
// Nothing happens without a journal, or while a live writer holds one (its
// transaction is not interrupted: readers see the state before it). Raises
// DbError naming the table when a hot journal cannot be played back (a
// folder or file we may not write, a lock kept for longer than `waitMs`).
void recoverInterrupted(const QString& path, int waitMs = 10000);

// Whether the file begins as a SQLite database does.
bool isSqliteDatabase(const QString& path);
// Whether the database file's header says it is kept in write-ahead-log
// mode (where readers do not keep writers out).
bool usesWriteAheadLog(const QString& path);

// The engine's quick check of a table file (structure of every page and
// index, not index against table): "" when it is sound, else the first
// problem found, or why the file cannot be read as a database. The file is
// read mapped: it must sit where only this program writes (the temporary
// folder of a restore). Safe to call from several threads at once.
QString quickCheck(const QString& path);

// One entry of a file's schema.
struct StoredObject {
    QString type;    // "table", "index", "view", "trigger"
    QString name;
    QString table;   // the table it belongs to (its own name for a table or view)
    QString sql;     // the statement stored; empty for the engine's own indexes
};
// The schema of one file from outside read through one private connection:
// its entries with one statement, then the columns of any of its tables on
// the same connection. Raises DbError naming the file when it cannot be read.
class StoredSchema {
public:
    explicit StoredSchema(const QString& path);
    ~StoredSchema();
    StoredSchema(const StoredSchema&) = delete;
    StoredSchema& operator=(const StoredSchema&) = delete;
    // Every entry of the file's schema, in the file's order.
    const QList<StoredObject>& objects() const { return objects_; }
    // The columns of a table of the file with their hidden flag (a generated
    // column is hidden 2 or 3): "NAME|TYPE|hidden".
    QStringList columns(const QString& table);
private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    QList<StoredObject> objects_;
};
// Drops the given entries from the file in one transaction (triggers and
// views first, then indexes, then tables). Raises DbError on failure, the
// file as it was.
void dropStoredObjects(const QString& path, const QList<StoredObject>& objects);

} // namespace db
