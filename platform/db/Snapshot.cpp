#include "platform/db/Snapshot.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/values/MotivoSistema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QThread>
#include <sqlite3.h>

#include <cerrno>
#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace db {

namespace {

QString u(const char* s) { return QString::fromUtf8(s ? s : ""); }
QString nativa(const QString& p) { return QDir::toNativeSeparators(p); }
QString label(const QString& path) { return tableBaseName(QFileInfo(path).fileName()); }

// A private connection that trusts nothing the file holds: functions in its
// schema may only be the harmless built-in ones, and the schema itself can
// only be changed by plain DDL.
struct Private {
    sqlite3* h = nullptr;
    Private() = default;
    Private(const Private&) = delete;
    Private& operator=(const Private&) = delete;
    ~Private() { close(); }
    void close()
    {
        if (h)
            sqlite3_close_v2(h);
        h = nullptr;
    }
    int open(const QString& path, bool write)
    {
        close();
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &h,
                                       (write ? SQLITE_OPEN_READWRITE : SQLITE_OPEN_READONLY) | SQLITE_OPEN_NOMUTEX
                                           | SQLITE_OPEN_EXRESCODE,
                                       nullptr);
        if (rc != SQLITE_OK)
            return rc;
        sqlite3_extended_result_codes(h, 1);
        sqlite3_db_config(h, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_TRIGGER, 0, nullptr);
        sqlite3_db_config(h, SQLITE_DBCONFIG_ENABLE_VIEW, 0, nullptr);
        detail::registerCollation(h);
        return SQLITE_OK;
    }
    QString error() const { return h ? u(sqlite3_errmsg(h)) : QString(); }
    // Runs one statement to its end; false with error() on failure.
    int exec(const QByteArray& sql)
    {
        return sqlite3_exec(h, sql.constData(), nullptr, nullptr, nullptr);
    }
};

[[noreturn]] void unreadable(const QString& path, const QString& why)
{
    throw DbError(ErrorKind::Other,
                  QStringLiteral("No se puede leer la tabla %1 (%2): %3").arg(label(path), nativa(path), why),
                  label(path), why);
}

bool busy(int rc) { return (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED; }

// What the system says of a failed write into `folder`, for the message.
QString writeFailure(int rc, const QString& folder, const QString& detail)
{
    const int e = errno;
    if ((rc & 0xff) == SQLITE_FULL || e == ENOSPC || e == EDQUOT)
        return MotivoSistema(ENOSPC);
    (void)folder;
    return detail.isEmpty() ? MotivoSistema(e) : detail;
}

// Whether a database file's first 20 bytes say it is kept in write-ahead-log
// mode. The engine opens it so by its read version (byte 19) being 2; the
// write version (byte 18) says the same in every file the engine writes.
bool walHeader(const QByteArray& head)
{
    return head.size() >= 20 && (head[18] == 2 || head[19] == 2);
}

// Copies the database a connection reads (under its read lock) to `to`.
// The bytes are read through the connection's own file handle: a second
// descriptor on the file, once closed, would drop the process's locks on it.
// A file in WAL mode keeps part of itself beside it: the engine's backup
// copies that one.
int copyLocked(sqlite3* h, const QString& to, QString* detail)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !f->pMethods) {
        *detail = u(sqlite3_errmsg(h));
        return SQLITE_IOERR;
    }
    sqlite3_int64 size = 0;
    int rc = f->pMethods->xFileSize(f, &size);
    if (rc != SQLITE_OK) {
        *detail = u(sqlite3_errstr(rc));
        return rc;
    }
    QByteArray head(20, 0);
    const bool wal = size >= 20 && f->pMethods->xRead(f, head.data(), 20, 0) == SQLITE_OK && walHeader(head);
    QFile::remove(to);
    QFile::remove(to + QStringLiteral("-journal"));
    if (wal) {
        sqlite3* out = nullptr;
        rc = sqlite3_open_v2(QFile::encodeName(to).constData(), &out,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_backup* b = sqlite3_backup_init(out, "main", h, "main");
            rc = b ? sqlite3_backup_step(b, -1) : sqlite3_errcode(out);
            if (b)
                sqlite3_backup_finish(b);
            if (rc == SQLITE_DONE)
                rc = SQLITE_OK;
        }
        if (rc != SQLITE_OK)
            *detail = u(sqlite3_errstr(rc));
        sqlite3_close_v2(out);
        return rc;
    }
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly)) {
        *detail = out.errorString();
        return SQLITE_CANTOPEN;
    }
    QByteArray buf(1 << 16, 0);
    for (sqlite3_int64 at = 0; at < size;) {
        const int n = int(std::min<sqlite3_int64>(buf.size(), size - at));
        rc = f->pMethods->xRead(f, buf.data(), n, at);
        if (rc != SQLITE_OK) {
            *detail = u(sqlite3_errstr(rc));
            return rc;
        }
        errno = 0;
        if (out.write(buf.constData(), n) != n) {
            *detail = out.errorString();
            return errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
        }
        at += n;
    }
    errno = 0;
    if (!out.flush()) {
        *detail = out.errorString();
        return errno == ENOSPC || errno == EDQUOT ? SQLITE_FULL : SQLITE_IOERR_WRITE;
    }
    return SQLITE_OK;
}

} // namespace

void recoverInterrupted(const QString& path, int waitMs)
{
    const QString journal = path + QStringLiteral("-journal");
    if (QFileInfo(journal).size() <= 0 || !isSqliteDatabase(path))
        return;
    QDeadlineTimer plazo(waitMs);
    for (;;) {
        Private c;
        int rc = c.open(path, true);
        if (rc == SQLITE_OK) {
            // The first read takes the shared lock: the engine then sees the
            // hot journal and plays it back under an exclusive lock.
            sqlite3_busy_timeout(c.h, 100);
            rc = c.exec("SELECT count(*) FROM sqlite_master");
        }
        if (rc == SQLITE_OK)
            return;
        if (!busy(rc) || plazo.hasExpired()) {
            const QString why = c.error().isEmpty() ? u(sqlite3_errstr(rc)) : c.error();
            throw UnrecoveredError(busy(rc) ? ErrorKind::Locked : ErrorKind::Io,
                          QStringLiteral("La tabla %1 (%2) tiene una modificación interrumpida que no se puede "
                                         "deshacer ahora: %3. Compruebe que la carpeta y el fichero se pueden "
                                         "escribir y que ningún otro programa los tiene abiertos, y vuelva a "
                                         "intentarlo.")
                              .arg(label(path), nativa(path), why),
                          label(path), why);
        }
        // Another connection holds it: a live writer finishing, or another
        // program playing the same journal back.
        QThread::msleep(20 + QRandomGenerator::global()->bounded(80));
        if (QFileInfo(journal).size() <= 0)
            return;
    }
}

bool isSqliteDatabase(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return f.read(16) == QByteArray("SQLite format 3\0", 16);
}

bool usesWriteAheadLog(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    return walHeader(f.read(20));
}

void snapshotFiles(const QStringList& paths, const QString& toFolder, int waitMs)
{
    const QString dest = toFolder.endsWith('/') ? toFolder : toFolder + '/';
    QStringList bases, plain;
    for (const QString& p : paths)
        (isSqliteDatabase(p) ? bases : plain) << p;

    QDeadlineTimer plazo(waitMs);
    std::vector<std::unique_ptr<Private>> src;
    for (;;) {
        src.clear();
        QString ocupada;
        for (const QString& p : bases) {
            auto c = std::make_unique<Private>();
            // Read-write, so a journal left by a writer that died is rolled back.
            int rc = c->open(p, true);
            if (rc != SQLITE_OK)
                rc = c->open(p, false);
            if (rc != SQLITE_OK)
                unreadable(p, c->error());
            sqlite3_busy_timeout(c->h, 100);
            rc = c->exec("BEGIN");
            if (rc == SQLITE_OK)
                rc = c->exec("SELECT count(*) FROM sqlite_master");   // takes the read lock
            if (busy(rc)) {
                ocupada = label(p);
                break;
            }
            if (rc != SQLITE_OK)
                unreadable(p, c->error());
            src.push_back(std::move(c));
        }
        if (ocupada.isEmpty())
            break;
        // Someone is committing: let go of everything so it can finish.
        src.clear();
        if (plazo.hasExpired())
            throw LockedError(QStringLiteral("No se puede copiar la tabla %1: otro programa la está modificando "
                                             "y no la deja leer.").arg(ocupada),
                              ocupada);
        QThread::msleep(20 + QRandomGenerator::global()->bounded(80));
    }

    for (size_t i = 0; i < src.size(); ++i) {
        const QString& from = bases[int(i)];
        const QString to = dest + QFileInfo(from).fileName();
        QString detail;
        const int rc = copyLocked(src[i]->h, to, &detail);
        if (rc != SQLITE_OK) {
            QFile::remove(to);
            QFile::remove(to + QStringLiteral("-journal"));
            if ((rc & 0xff) == SQLITE_CORRUPT || (rc & 0xff) == SQLITE_NOTADB)
                unreadable(from, detail);
            throw IoError(QStringLiteral("No se puede copiar la tabla %1 en %2: %3")
                              .arg(label(from), nativa(dest), writeFailure(rc, dest, detail)),
                          label(from), detail);
        }
    }
    src.clear();   // ends every read transaction

    for (const QString& p : plain) {
        const QString to = dest + QFileInfo(p).fileName();
        QFile::remove(to);
        QFile in(p);
        if (!in.open(QIODevice::ReadOnly))
            unreadable(p, in.errorString());
        QFile out(to);
        bool ok = out.open(QIODevice::WriteOnly);
        while (ok && !in.atEnd()) {
            const QByteArray b = in.read(1 << 20);
            ok = out.write(b) == b.size();
        }
        ok = ok && out.flush();
        if (!ok) {
            const QString why = writeFailure(SQLITE_IOERR, dest, out.errorString());
            out.close();
            QFile::remove(to);
            throw IoError(QStringLiteral("No se puede copiar el fichero %1 en %2: %3")
                              .arg(QFileInfo(p).fileName(), nativa(dest), why),
                          label(p));
        }
    }
}

QString quickCheck(const QString& path)
{
    Private c;
    try {
        recoverInterrupted(path);
    } catch (const DbError& e) {
        return e.mensaje();
    }
    if (c.open(path, false) != SQLITE_OK)
        return c.error();
    sqlite3_stmt* st = nullptr;
    // Mapped, the pages are read without a copy each; the file is read only
    // and, coming from outside, sits in a folder of ours nobody else writes.
    const QByteArray mapa = "PRAGMA mmap_size = " + QByteArray::number(QFileInfo(path).size());
    c.exec(mapa);
    if (sqlite3_prepare_v2(c.h, "PRAGMA quick_check", -1, &st, nullptr) != SQLITE_OK)
        return c.error();
    QString r;
    int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) {
        r = u(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        if (r == QLatin1String("ok"))
            r.clear();
    } else {
        r = c.error();
    }
    sqlite3_finalize(st);
    return r;
}

struct StoredSchema::Impl {
    Private c;
    QString path;
};

StoredSchema::StoredSchema(const QString& path) : d_(new Impl)
{
    d_->path = path;
    Private& c = d_->c;
    recoverInterrupted(path);
    if (c.open(path, false) != SQLITE_OK)
        unreadable(path, c.error());
    sqlite3_stmt* st = nullptr;
    int rc = sqlite3_prepare_v2(c.h, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY rowid", -1, &st,
                                nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            StoredObject o;
            o.type = u(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
            o.name = u(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
            o.table = u(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
            o.sql = u(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
            objects_ << o;
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        unreadable(path, c.error());
}

StoredSchema::~StoredSchema() = default;

QStringList StoredSchema::columns(const QString& table)
{
    Private& c = d_->c;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(c.h, "SELECT name, type, hidden FROM pragma_table_xinfo(?)", -1, &st, nullptr)
        != SQLITE_OK)
        unreadable(d_->path, c.error());
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st, 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    QStringList r;
    while (sqlite3_step(st) == SQLITE_ROW)
        r << u(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) + QLatin1Char('|')
                 + u(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))) + QLatin1Char('|')
                 + QString::number(sqlite3_column_int(st, 2));
    sqlite3_finalize(st);
    return r;
}

void dropStoredObjects(const QString& path, const QList<StoredObject>& objects)
{
    if (objects.isEmpty())
        return;
    Private c;
    if (c.open(path, true) != SQLITE_OK)
        unreadable(path, c.error());
    sqlite3_busy_timeout(c.h, 3000);
    QList<QByteArray> sql;
    for (const char* type : {"trigger", "view", "index", "table"})
        for (const StoredObject& o : objects)
            if (o.type == QLatin1String(type))
                sql << "DROP " + QByteArray(type).toUpper() + " IF EXISTS " + detail::quoteId(o.name);
    if (c.exec("BEGIN IMMEDIATE") != SQLITE_OK)
        unreadable(path, c.error());
    for (const QByteArray& s : sql) {
        if (c.exec(s) != SQLITE_OK) {
            const QString e = c.error();
            c.exec("ROLLBACK");
            throw DbError(ErrorKind::Other,
                          QStringLiteral("No se puede quitar de la tabla %1 lo que no es suyo: %2").arg(label(path), e),
                          label(path), e);
        }
    }
    if (c.exec("COMMIT") != SQLITE_OK) {
        const QString e = c.error();
        c.exec("ROLLBACK");
        throw DbError(ErrorKind::Other,
                      QStringLiteral("No se puede quitar de la tabla %1 lo que no es suyo: %2").arg(label(path), e),
                      label(path), e);
    }
}

} // namespace db
