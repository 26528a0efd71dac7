#include "platform/db/FreshTable.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/values/Fecha.h"

#include <QDir>
#include <QFile>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace db {

using detail::quoteId;
using detail::Session;

namespace {

// The file's data on the disk before it takes the table's place.
void syncFile(const QString& path, const QString& label)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    const int e = fd < 0 || ::fsync(fd) != 0 ? errno : 0;
    if (fd >= 0)
        ::close(fd);
    if (e != 0)
        throw IoError(QStringLiteral("No se puede guardar en el disco el fichero %1 de la tabla %2.")
                          .arg(QDir::toNativeSeparators(path), label),
                      label, QString::fromLocal8Bit(std::strerror(e)));
}

} // namespace

struct FreshTable::Impl : detail::Client {
    std::shared_ptr<Session> s;
    QString folder, label, schema;   // label: the table filled, for messages
    TableSchema fresh;               // the fresh file, with the table's indexes
    QString finalName;
    bool completed = false;
    QByteArray insertSql;
    sqlite3_stmt* st = nullptr;
    std::unique_ptr<Transaction> tx;
    std::unique_ptr<Session::Pin> pin;
    std::vector<QByteArray> texts;   // the bound texts, one buffer per column

    ~Impl() override
    {
        finalize();
        if (s)
            s->removeClient(this);
    }

    void finalize()
    {
        if (st)
            sqlite3_finalize(st);
        st = nullptr;
    }

    bool usesSchema(const QString& sch) const override { return st && sch == schema; }
    void release() override { finalize(); }
    void sessionClosed() override
    {
        finalize();
        tx.reset();
        pin.reset();
        s->removeClient(this);
        s.reset();
    }

    Session& session()
    {
        if (!s || !s->isOpen())
            throw DbError(ErrorKind::Io, QStringLiteral("Se ha cerrado la carpeta de datos mientras se llenaba la tabla %1.")
                                             .arg(label),
                          label);
        return *s;
    }

    sqlite3_stmt* statement()
    {
        if (!st)
            st = session().prepare(insertSql, label);
        return st;
    }
};

QString FreshTable::freshName(const QString& fileName)
{
    return tableBaseName(fileName) + QStringLiteral("_N.DB");
}

FreshTable::FreshTable(const QString& folder, const TableSchema& schema, const QStringList& columns,
                       bool IndexesWhileFilling)
    : d(std::make_unique<Impl>())
{
    d->folder = folder;
    d->label = tableBaseName(schema.fileName);
    d->finalName = schema.fileName;
    d->fresh = schema;
    d->fresh.fileName = freshName(schema.fileName);
    if (!IndexesWhileFilling)
        d->fresh.indexes.clear();
    createTable(folder, d->fresh);
    d->fresh.indexes = schema.indexes;
    d->s = Session::get(folder);
    d->s->addClient(d.get());
    d->schema = d->s->attach(d->fresh.fileName);
    d->pin = std::make_unique<Session::Pin>(*d->s, d->schema);
    // The level cannot change inside a transaction: a fill within one (none
    // of the program's) keeps it. The rollback journal stays: it holds only
    // the few pages the empty file had (no page past them is journalled), and
    // a fill killed midway leaves a file that reads as the empty table.
    if (sqlite3_get_autocommit(d->s->db()))
        d->s->exec("PRAGMA " + quoteId(d->schema) + ".synchronous=OFF", d->label);
    d->tx = std::make_unique<Transaction>(folder, QStringList{d->fresh.fileName});
    QByteArray names, marks;
    for (const QString& c : columns) {
        names += (names.isEmpty() ? "" : ",") + quoteId(c);
        marks += marks.isEmpty() ? "?" : ",?";
    }
    d->insertSql = "INSERT INTO " + quoteId(d->schema) + "." + quoteId(d->s->tableOf(d->schema)) + " (" + names
        + ") VALUES (" + marks + ")";
    d->texts.resize(size_t(columns.size()));
    d->statement();
}

FreshTable::~FreshTable()
{
    d->finalize();
    d->tx.reset();
    d->pin.reset();
    // Unfinished, the previous table stays as it was.
    if (!d->completed)
        discard(d->folder, d->finalName);
}

void FreshTable::setText(int column, QStringView text)
{
    QByteArray& b = d->texts[size_t(column)];
    const int n = detail::utf8Into(b, text);
    sqlite3_bind_text(d->statement(), column + 1, b.constData(), n, SQLITE_STATIC);
}

void FreshTable::setInteger(int column, long long value) { sqlite3_bind_int64(d->statement(), column + 1, value); }

void FreshTable::setNull(int column) { sqlite3_bind_null(d->statement(), column + 1); }

void FreshTable::setDate(int column, const QDate& date)
{
    if (!date.isValid())
        return setNull(column);
    char iso[10];
    if (const int n = Fecha::isoEn(date, iso))
        sqlite3_bind_text(d->statement(), column + 1, iso, n, SQLITE_TRANSIENT);
    else
        detail::bindValue(d->statement(), column + 1, Value(date));
}

void FreshTable::setAmount(int column, Importe amount)
{
    QByteArray& b = d->texts[size_t(column)];
    if (b.size() < Importe::kTextoMax)
        b.resize(Importe::kTextoMax);
    sqlite3_bind_text(d->statement(), column + 1, b.constData(), amount.aTexto(b.data()), SQLITE_STATIC);
}

void FreshTable::insert()
{
    sqlite3_stmt* st = d->statement();
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE)
        d->session().failCode(rc, d->label);
}

void FreshTable::finish()
{
    complete();
    install(d->folder, d->finalName);
}

void FreshTable::complete()
{
    d->finalize();
    d->tx->commit();
    d->tx.reset();
    d->pin.reset();
    // Built unsynced too: one sync makes the whole file durable before it
    // takes the table's place (the swap detaches it, and the setting with it).
    declareIndexes(d->folder, d->fresh);
    syncFile(d->s->folder() + tableFileName(d->fresh.fileName), d->label);
    d->completed = true;
}

void FreshTable::install(const QString& folder, const QString& fileName)
{
    replaceTable(folder, freshName(fileName), fileName);
}

void FreshTable::discard(const QString& folder, const QString& fileName)
{
    try {
        deleteTable(folder, freshName(fileName));
    } catch (const DbError&) {
    }
}

} // namespace db
