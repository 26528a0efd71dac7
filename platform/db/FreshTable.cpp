#include "platform/db/FreshTable.h"
#include "platform/db/ByteLock.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/Transaction.h"
#include "platform/values/Fecha.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRandomGenerator>
#include <sqlite3.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace db {

using detail::quoteId;
using detail::Session;

namespace {

constexpr int kFillCacheKiB = 256;   // the cache of a fill kept in the indexes' order
constexpr int kWriteBackRows = 2048; // rows of such a fill between two starts of its writing to the disk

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

// A fill marks its file as in use (kFillLockByte): another program's
// start-up check removes only files nobody holds so.
// The lock on the file's fill byte, taken without waiting (a fill's own
// write lock, or a cleaner's read lock, which a fill's keeps out): the
// descriptor holding it, or -1 when another holds it (or it cannot be had).
int lockFill(const QString& path, bool* heldByOther = nullptr, bool forFill = true)
{
    if (heldByOther)
        *heldByOther = false;
    const int fd = ::open(QFile::encodeName(path).constData(), (forFill ? O_RDWR : O_RDONLY) | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (!detail::lockByte(fd, detail::kFillLockByte, forFill ? F_WRLCK : F_RDLCK)) {
        if (heldByOther)
            *heldByOther = errno == EAGAIN || errno == EACCES;
        ::close(fd);
        return -1;
    }
    return fd;
}

// The fills of this process not yet put in place or thrown away, by folder
// and table: the worker that fills completes, another thread installs.
struct Fill {
    QString freshFile;   // "W_N1A2B3C4D.DB"
    int lockFd = -1;
};
QMutex& fillsMutex()
{
    static QMutex m;
    return m;
}
QHash<QString, Fill>& fills()
{
    static QHash<QString, Fill> h;
    return h;
}
QString fillKey(const QString& folder, const QString& fileName)
{
    return Session::normalizeFolder(folder) + tableBaseName(fileName);
}
// Takes the fill of a table out of the list: its file's name and its lock.
Fill takeFill(const QString& folder, const QString& fileName)
{
    QMutexLocker l(&fillsMutex());
    return fills().take(fillKey(folder, fileName));
}

[[noreturn]] void lostFill(const QString& label)
{
    throw DbError(ErrorKind::Locked,
                  QStringLiteral("Otro programa que usa la misma carpeta de datos ha borrado la tabla de trabajo "
                                 "con la que se estaba rehaciendo la tabla %1. La tabla %1 no ha cambiado: "
                                 "vuelva a pedirlo.")
                      .arg(label),
                  label);
}

} // namespace

// Gives the table of a file no session holds another name, on a connection
// of its own (the file's indexes name our collation).
static void renameInside(const QString& path, const QString& from, const QString& to)
{
    sqlite3* h = nullptr;
    int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc == SQLITE_OK) {
        detail::registerCollation(h);
        detail::registerFunctions(h);
        sqlite3_busy_timeout(h, 3000);
        rc = sqlite3_exec(h, ("PRAGMA synchronous=OFF; ALTER TABLE " + quoteId(from) + " RENAME TO " + quoteId(to))
                                 .constData(),
                          nullptr, nullptr, nullptr);
    }
    const QString why = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QString::fromUtf8(sqlite3_errstr(rc));
    sqlite3_close_v2(h);
    if (rc != SQLITE_OK)
        throw IoError(QStringLiteral("No se puede terminar la tabla de trabajo %1 de la tabla %2.")
                          .arg(QDir::toNativeSeparators(path), to),
                      to, why);
}

// Deletes a fill's file, then lets its lock go.
static void deleteQuietly(const QString& folder, Fill& f)
{
    try {
        deleteTable(folder, f.freshFile);
    } catch (const DbError&) {
    }
    if (f.lockFd >= 0)
        ::close(f.lockFd);
    f.lockFd = -1;
}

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
    // A fill in the indexes' order: the file's descriptor, to start writing
    // its finished pages to the disk as they come, so the last sync finds
    // little left to wait for; -1 otherwise.
    int writeBackFd = -1;
    int sinceWriteBack = 0;

    ~Impl() override
    {
        finalize();
        if (s)
            s->removeClient(this);
        if (writeBackFd >= 0)
            ::close(writeBackFd);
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

QString FreshTable::freshPattern(const QString& fileName)
{
    return tableBaseName(fileName) + QStringLiteral("_N*.DB");
}

void FreshTable::removeAbandoned(const QString& folder, const QString& fileName)
{
    const QDir dir(folder);
    for (const QString& f : dir.entryList({freshPattern(fileName)}, QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(f);
        const int fd = lockFill(path, nullptr, false);
        if (fd < 0)
            continue;   // a fill of a program running now, or a file we may not read: not ours to judge
        // Held while it goes: a fill that began meanwhile sees its file gone.
        if (detail::sameFile(fd, path)) {
            try {
                deleteTable(folder, f);
            } catch (const DbError&) {
                // still read here: it goes another time
            }
        }
        ::close(fd);
    }
}

FreshTable::FreshTable(const QString& folder, const TableSchema& schema, const QStringList& columns,
                       bool IndexesWhileFilling)
    : d(std::make_unique<Impl>())
{
    d->folder = folder;
    d->label = tableBaseName(schema.fileName);
    d->finalName = schema.fileName;
    d->fresh = schema;
    // What fills of this table left (this process's, killed on their thread,
    // say, or a program's that died) goes.
    discard(folder, schema.fileName);
    removeAbandoned(folder, schema.fileName);
    // Each fill its own file: another program filling the same table beside
    // this one writes its own.
    d->fresh.fileName = tableBaseName(schema.fileName)
        + QStringLiteral("_N%1.DB").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0')).toUpper();
    if (!IndexesWhileFilling)
        d->fresh.indexes.clear();
    // Made unsynced: complete() syncs the whole file once before it is put
    // in place, and until then nobody reads it.
    createTable(folder, d->fresh, Sync::Off);
    d->fresh.indexes = schema.indexes;
    {
        const QString path = Session::normalizeFolder(folder) + d->fresh.fileName;
        const int fd = lockFill(path);
        if (fd < 0 || !detail::sameFile(fd, path)) {
            if (fd >= 0)
                ::close(fd);
            deleteTable(folder, d->fresh.fileName);
            lostFill(d->label);
        }
        if (IndexesWhileFilling)
            d->writeBackFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        QMutexLocker l(&fillsMutex());
        fills().insert(fillKey(folder, schema.fileName), Fill{d->fresh.fileName, fd});
    }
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
    // Rows that come in the indexes' order touch the last pages of each
    // tree alone: a small cache lets the finished pages go to the file while
    // the fill goes on, instead of all of them at its commit.
    if (IndexesWhileFilling)
        d->s->exec("PRAGMA " + quoteId(d->schema) + ".cache_size=-" + QByteArray::number(kFillCacheKiB), d->label);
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
    if (d->writeBackFd >= 0 && ++d->sinceWriteBack >= kWriteBackRows) {
        d->sinceWriteBack = 0;
        // Only starts the writing; a failure shows at the last sync.
        ::sync_file_range(d->writeBackFd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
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
    declareIndexes(d->folder, d->fresh, Sync::Off);
    // Let go of it before the table inside takes the table's own name: a
    // statement naming the table bare would find it in this file as well.
    d->s->detachForFileWork(d->schema, d->label);
    const QString path = d->s->folder() + tableFileName(d->fresh.fileName);
    if (!QFileInfo::exists(path))
        lostFill(d->label);
    renameInside(path, d->schema, d->label);
    syncFile(path, d->label);
    d->completed = true;
}

void FreshTable::install(const QString& folder, const QString& fileName)
{
    Fill f = takeFill(folder, fileName);
    const QString label = tableBaseName(fileName);
    if (f.freshFile.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("No hay ninguna tabla de trabajo terminada para la tabla %1.")
                                            .arg(label),
                      label);
    try {
        if (!tableExists(folder, f.freshFile))
            lostFill(label);
        replaceTable(folder, f.freshFile, fileName);
    } catch (...) {
        deleteQuietly(folder, f);
        throw;
    }
    ::close(f.lockFd);
}

void FreshTable::discard(const QString& folder, const QString& fileName)
{
    Fill f = takeFill(folder, fileName);
    if (!f.freshFile.isEmpty())
        deleteQuietly(folder, f);
}

} // namespace db
