#pragma once
// Table files handled as whole files: a copy of several of them as they stood
// at one moment (the backup), and the look at a file that came from outside
// (a restore, an import) before the program uses it. Both work on private
// connections, never on a folder's session: nothing of ours may hold these
// files, and nothing in a file from outside is trusted (no function of its
// schema runs, no trigger fires: only reads and DROPs are made).
#include <QList>
#include <QString>
#include <QStringList>
#include <memory>

namespace db {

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

// Whether the file begins as a SQLite database does.
bool isSqliteDatabase(const QString& path);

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
