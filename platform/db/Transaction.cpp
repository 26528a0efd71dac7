#include "platform/db/Transaction.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include <sqlite3.h>

namespace db {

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
    if (d->level == 1 && mode == Exclusive) {
        // BEGIN EXCLUSIVE locks every attached file, and a locked file cannot
        // be detached until the end: let go of the idle ones first, or files
        // merely used earlier would leave no room for the ones this needs.
        s.detachIdle();
        s.exec("BEGIN EXCLUSIVE", {});
    } else if (d->level == 1) {
        s.exec("BEGIN", {});
    } else {
        s.exec("SAVEPOINT " + d->savepoint(), {});
    }
    s.txDepth = d->level;
    d->active = true;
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
        // The engine already rolled it back (disk full, I/O error).
        s.txDepth = 0;
        d->active = false;
        throw DbError(ErrorKind::Io, QStringLiteral("La transacción se ha deshecho por un error anterior."));
    }
    if (d->level == 1)
        s.exec("COMMIT", {});   // on failure the transaction stays open and rolls back later
    else
        s.exec("RELEASE " + d->savepoint(), {});
    s.txDepth = d->level - 1;
    d->active = false;
}

void Transaction::rollback()
{
    if (!isActive())
        return;
    auto& s = *d->s;
    if (sqlite3_get_autocommit(s.db()))
        s.txDepth = 0;   // already rolled back by the engine
    else if (d->level == 1)
        s.rollbackAll("ROLLBACK");
    else
        s.rollbackAll("ROLLBACK TO " + d->savepoint() + "; RELEASE " + d->savepoint());
    if (s.txDepth >= d->level)
        s.txDepth = d->level - 1;
    d->active = false;
}

} // namespace db
