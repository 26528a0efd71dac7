#pragma once
// Internal to the database layer: one SQLite connection per folder and
// thread (the registry is per thread: a worker gets connections of its own).
//
// The connection's main database is an empty anchor file in the folder (so a
// transaction over several table files gets SQLite's super-journal and stays
// atomic); each table file is ATTACHed under its upper-case base name when
// first used. SQLite allows only a few attached files at once, so files are
// detached least-recently-used first; whoever had statements on a detached
// file (a Table, a Query) is asked to release them and comes back on its
// next use. Connections open on our file layer (FileLayer.h), which notes
// the system's error of each failed file call for the error's detail.
#include "platform/db/Schema.h"
#include "platform/db/Value.h"
#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db::detail {

// A column as the file declares it.
struct Column {
    QString name;
    QByteArray quoted;       // "\"NAME\""
    FieldType type = FieldType::Text;
    int width = 0;
    bool notNull = false;
    int pk = 0;              // position in the declared primary key, 0 = not in it
    bool rowidAlias = false; // INTEGER PRIMARY KEY
};

// Something that holds statements on a session's attached files.
class Client {
public:
    virtual ~Client() = default;
    virtual bool usesSchema(const QString& schema) const = 0;
    // May the file be detached now (false while holding an exclusive lock)?
    virtual bool canRelease(const QString& schema) const { return true; }
    // Finalise statements; keep enough state to come back on the next use.
    virtual void release() = 0;
    // The session is closing: drop everything.
    virtual void sessionClosed() = 0;
    // Before a rollback: stop reading, remember the position.
    virtual void beforeRollback() { release(); }
    // Whether the client is open on the file (blocks replacing or deleting it).
    virtual bool isOpenOn(const QString& schema) const { return false; }
    // Whether an open cursor of the client reads the file (keeps it attached
    // when idle files are let go).
    virtual bool inUse(const QString& schema) const { return isOpenOn(schema); }
};

class Session : public std::enable_shared_from_this<Session> {
public:
    static std::shared_ptr<Session> get(const QString& folder);   // opens when needed
    static std::shared_ptr<Session> find(const QString& folder);  // existing one or null
    static void closeFolder(const QString& folder);
    static void closeAll();
    static QString normalizeFolder(const QString& folder);         // absolute, with "/"

    explicit Session(const QString& folder);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    const QString& folder() const { return folder_; }
    sqlite3* db() const { return db_; }
    bool isOpen() const { return db_ != nullptr; }
    void close();

    // Existing file of a table name in this folder (case-insensitive), or "".
    QString resolve(const QString& name) const;

    // Attaches the table file (when needed) and returns its schema name.
    // NoSuchTableError when there is no such file.
    QString attach(const QString& name);
    bool isAttached(const QString& schema) const { return attached_.contains(schema); }
    QString tableOf(const QString& schema) const;       // the table inside the file
    QString pathOf(const QString& schema) const;
    void touch(const QString& schema);
    // Detaches the file so it can be replaced or deleted; LockedError while a
    // Table is open on it or it takes part in a transaction.
    void detachForFileWork(const QString& schema, const QString& label);
    // Asks every client on the file to release its statements (before DDL).
    void releaseClients(const QString& schema);
    // Detaches files no open cursor, pin or exclusive open holds, least
    // recently used first, until half the engine's slots are free: a
    // transaction that locks every attached file at its start then has room
    // to attach the others it needs.
    void leaveRoom();

    // Keeps a file attached while one operation runs.
    class Pin {
    public:
        Pin(Session& s, const QString& schema);
        ~Pin();
        Pin(const Pin&) = delete;
        Pin& operator=(const Pin&) = delete;
    private:
        Session& s_;
        QString schema_;
    };

    // Columns of the table of an attached file.
    std::vector<Column> columns(const QString& schema);

    // Statements. prepare() is for the layer's own SQL; prepareUser() for a
    // Query's text: attaches the files it names and reports them.
    sqlite3_stmt* prepare(const QByteArray& sql, const QString& label);
    sqlite3_stmt* prepareUser(const QString& sql, QStringList* schemas);
    void exec(const QByteArray& sql, const QString& label, const std::vector<Value>& binds = {});
    [[noreturn]] void fail(const QString& label, const QString& context = {}) const;
    [[noreturn]] void failCode(int rc, const QString& label, const QString& context = {}) const;
    // A page of a mapped file cut short by another program reads as zeros
    // (FileLayer.h); only the next read of that file fails. A statement
    // notes the count of such faults as it starts and checks it after each
    // step: one of its files (`schemas`; every attached one when empty)
    // that lost a page meanwhile fails it, rather than let it end on rows
    // read from zeros.
    static unsigned mappedFaultsNow();
    void checkMapped(unsigned since, const QStringList& schemas, const QString& label) const
    {
        if (mappedFaultsNow() != since) [[unlikely]]
            failIfCutShort(since, schemas, label);
    }
    // The typed error of an extended result code, for failCode.
    [[noreturn]] void raise(int code, const QString& label, const QString& t, const QString& detail,
                            const QString& raw, const QStringList& involvedTables) const;

    // Prepared statements kept between uses, by their SQL text: preparing
    // one that writes the journal compiles its triggers too. A statement
    // taken is the caller's until it is put back (reset); the ones on a file
    // are finalised before the file is let go.
    sqlite3_stmt* takeCached(const QByteArray& key, QStringList* schemas);
    void putCached(const QByteArray& key, sqlite3_stmt* st, const QStringList& schemas);
    void dropCached(const QString& schema);   // "": every one

    void addClient(Client* c);
    void removeClient(Client* c);

    // Transactions (Transaction.cpp). While txDepth > 0 only the
    // transaction's own COMMIT (committing) may commit anything.
    int txDepth = 0;
    bool committing = false;
    // An autocommit write in progress (Query::exec), with the count of lost
    // pages as it began: its own commit is refused when a file it read lost
    // a page meanwhile, so that it leaves nothing rather than rows read from
    // zeros (commitHook). Every attached file counts: the engine may read one
    // the statement names to no authorizer (a copy of a whole table).
    const unsigned* autocommitSince = nullptr;
    bool lostPageSince(unsigned since) const { return !cutShortSince(since, {}).isEmpty(); }
    int rollbackAll(const QByteArray& sql);   // the engine's result code

    // Takes the write lock of one attached file inside the open transaction,
    // and only of that file: the commit then involves the files written and
    // no other (one file: no super-journal).
    void lockForWrite(const QString& schema, const QString& label);

    // Waits for another connection's lock (Session.cpp). A writer that
    // waits holds the folder's turn (a lock of ours on the anchor): one
    // about to begin a write transaction lets the holder of the turn go
    // first, so a writer that commits again and again cannot keep the
    // others out. The wait is bounded (setLockWaitMs) and shown after a
    // moment (setLockWaitNotice).
    int onBusy(int count);
    // The lock waited for is taken: the wait ends, its time kept for the
    // statement should it wait again.
    void waitOver();
    void endWait();
    void statementBegins();
    void yieldToWaiters();

    // Exclusive locks held for Tables opened exclusively.
    void lockExclusive(const QString& schema, const QString& label);
    void unlockExclusive(const QString& schema);

    // Authorizer state (the callback is a free function).
    bool internal_ = false;          // the layer's own statements: allow all
    QStringList* collect_ = nullptr; // schemas a user statement reads or writes

private:
    void failIfCutShort(unsigned since, const QStringList& schemas, const QString& label) const;
    // Of `schemas` (every attached one when empty), those that lost a page since.
    QStringList cutShortSince(unsigned since, const QStringList& schemas) const;
    // For an error that names no table: the files the open transaction
    // writes, else every attached one.
    QStringList involved() const;
    QStringList committingTables_;   // involved() as a commit began
    // Of `schemas`, those another connection holds a lock on; all of them
    // when that cannot be told.
    QStringList blocked(const QStringList& schemas) const;
    // Of `schemas`, those attached read-only (a file we may not write).
    QStringList readOnly(const QStringList& schemas) const;

    struct Attached {
        QString path;
        QString table;
        quint64 lastUse = 0;
        int pins = 0;
        int exclusive = 0;
    };
    void open();
    void makeRoom(const QString& forSchema);
    bool tryDetach(const QString& schema);

    QString folder_;
    sqlite3* db_ = nullptr;
    int turnFd_ = -1;              // the anchor, for the folder's turn
    bool turnHeld_ = false;
    bool waiting_ = false;
    qint64 waitSince_ = 0;         // ms, monotonic
    qint64 waitedBefore_ = 0;      // ms waited earlier by the same statement
    quint64 statements_ = 0;       // statements begun
    quint64 waitStatement_ = ~quint64(0);   // the one that waited last
    bool showingNotice_ = false;
    std::shared_ptr<void> notice_;
    QHash<QString, Attached> attached_;
    struct Cached {
        sqlite3_stmt* st = nullptr;
        QStringList schemas;
    };
    QHash<QByteArray, Cached> cached_;
    std::vector<Client*> clients_;
    quint64 tick_ = 0;
};

// Helpers shared by the layer.
QByteArray quoteId(const QString& id);
void bindValue(sqlite3_stmt* st, int index, const Value& v);
// The UTF-8 of a text into `buffer` (grown, never shrunk); its length.
int utf8Into(QByteArray& buffer, QStringView text);
void registerCollation(sqlite3* db);
// DIEZMILESIMAS (Functions.cpp); the SQLite result code.
int registerFunctions(sqlite3* db);
FieldDef parseDeclType(const QString& decl);
QString declType(const FieldDef& f);
QString labelOf(const QString& fileName);   // "ASIENTOS" for messages
// The bound and the notice of a wait for a lock (db::setLockWaitMs).
void setLockWait(int ms);
int lockWait();
bool& noLockWait();   // this thread's statements do not wait (db::NoLockWait)
void setLockNotice(std::function<std::shared_ptr<void>()> notice);

} // namespace db::detail
