#include "platform/db/Transaction.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include <sqlite3.h>

namespace db {

namespace {

DbError rolledBack()
{
    return DbError(ErrorKind::Io, QStringLiteral("La transacción se ha deshecho por un error anterior."));
}

} // namespace

struct Transaction::Impl {
    std::shared_ptr<detail::Session> s;
    int level = 0;        // 1 = the outermost
    bool active = false;
    QByteArray savepoint() const { return "tm_sp" + QByteArray::number(level); }
};

Transaction::Transaction(const QString& folder, Mode mode) : d(std::make_unique<Impl>())
{
    d->s = detail::Session::get(folder);
    auto& s = *d->s;
    d->level = s.txDepth + 1;
    if (d->level == 1)
        s.yieldToWaiters();
    if (d->level == 1 && mode == Exclusive) {
        // BEGIN EXCLUSIVE locks every attached file, and a locked file cannot
        // be detached until the end: let go of idle ones first, or files
        // merely used earlier would leave no room for the ones this needs.
        s.leaveRoom();
        s.exec("BEGIN EXCLUSIVE", {});
    } else if (d->level == 1) {
        s.exec("BEGIN", {});
    } else if (sqlite3_get_autocommit(s.db())) {
        // The engine rolled the outer transaction back: a savepoint now would
        // begin a new one of its own.
        throw rolledBack();
    } else {
        s.exec("SAVEPOINT " + d->savepoint(), {});
    }
    s.txDepth = d->level;
    d->active = true;
}

Transaction::Transaction(const QString& folder, const QStringList& writes)
    : d(std::make_unique<Impl>())
{
    d->s = detail::Session::get(folder);
    // Attached before the transaction begins: inside it no idle file can be
    // let go to make room.
    for (const QString& t : writes)
        d->s->attach(t);
    Transaction begun(folder, Deferred);
    for (const QString& t : writes)
        begun.write(t);
    d.swap(begun.d);
}

void Transaction::write(const QString& table)
{
    if (!isActive())
        throw DbError(ErrorKind::Other, QStringLiteral("No hay ninguna transacción activa."));
    auto& s = *d->s;
    const QString schema = s.attach(table);
    detail::Session::Pin pin(s, schema);
    s.lockForWrite(schema, schema);
}

Transaction::~Transaction()
{
    if (isActive()) {
        try {
            rollback();
        } catch (...) {
        }
    }
}

bool Transaction::isActive() const
{
    // closeAll() ends every transaction (the connection rolls back).
    return d->active && d->s->isOpen() && d->s->txDepth >= d->level;
}

void Transaction::commit()
{
    if (!isActive())
        throw DbError(ErrorKind::Other, QStringLiteral("No hay ninguna transacción activa."));
    auto& s = *d->s;
    if (s.txDepth != d->level)
        throw DbError(ErrorKind::Other, QStringLiteral("Hay una transacción interior sin terminar."));
    if (sqlite3_get_autocommit(s.db())) {
        // The engine already rolled it back (disk full, I/O error); the
        // outer levels report it at their own commit.
        s.txDepth = d->level - 1;
        d->active = false;
        throw rolledBack();
    }
    if (d->level == 1) {
        // On failure the transaction stays open (or the engine has rolled it
        // back) and ends at rollback() or the destructor.
        struct Committing {
            detail::Session& s;
            explicit Committing(detail::Session& s) : s(s) { s.committing = true; }
            ~Committing() { s.committing = false; }
        } committing(s);
        s.exec("COMMIT", {});
    } else
        s.exec("RELEASE " + d->savepoint(), {});
    s.txDepth = d->level - 1;
    d->active = false;
}

void Transaction::rollback()
{
    if (!isActive())
        return;
    auto& s = *d->s;
    if (sqlite3_get_autocommit(s.db())) {
        // Already rolled back by the engine.
    } else if (d->level == 1)
        s.rollbackAll("ROLLBACK");
    else if (s.rollbackAll("ROLLBACK TO " + d->savepoint()) != SQLITE_OK) {
        // What the savepoint holds cannot be undone alone: undo it all, and
        // the outer transaction's commit reports it.
        if (!sqlite3_get_autocommit(s.db()))
            s.rollbackAll("ROLLBACK");
    } else {
        try {
            s.exec("RELEASE " + d->savepoint(), {});
        } catch (...) {
            // Already undone; the savepoint only stays on the engine's stack.
        }
    }
    if (s.txDepth >= d->level)
        s.txDepth = d->level - 1;
    d->active = false;
}

} // namespace db
