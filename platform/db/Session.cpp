#include "platform/db/Session.h"
#include "platform/db/ByteLock.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/FileLayer.h"
#include "platform/values/Fecha.h"
#include "platform/sys/Files.h"
#include <QDateTime>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QMutex>
#include <QRandomGenerator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringEncoder>
#include <QtEndian>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <limits>
#include <optional>

namespace db::detail {

namespace {

// Hidden, empty main database of every connection: anchors the super-journal
// of transactions over several table files. Never written to.
const QString kAnchorName = QStringLiteral(".tesmar-sesion");
// ---- waiting for a lock -------------------------------------------------------
//
// The engine's own wait polls at growing intervals (up to 100 ms): beside a
// writer that commits again and again it nearly never finds the file free,
// and gives up. Ours polls every few milliseconds, and the writer that waits
// takes the folder's turn: a lock on one byte of the anchor the engine never
// locks, of the open file (OFD), so threads and programs alike see it. A
// writer beginning a transaction first lets whoever holds the turn go.
std::atomic<int> gLockWaitMs{30000};
constexpr int kNoticeAfterMs = 500;
constexpr int kYieldMaxMs = 2000;   // a holder of the turn that is slow to write (or waits on us) keeps no one out long

QMutex& noticeMutex()
{
    static QMutex m;
    return m;
}
std::function<std::shared_ptr<void>()>& noticeFn()
{
    static std::function<std::shared_ptr<void>()> f;
    return f;
}

qint64 nowMs()
{
    static QElapsedTimer t = [] {
        QElapsedTimer e;
        e.start();
        return e;
    }();
    return t.elapsed();
}

int busyHandler(void* arg, int count) { return static_cast<Session*>(arg)->onBusy(count); }

// Statements begin with the file errors forgotten. Only their start is
// traced: timing their end would read the clock twice for every statement.
int traceStatement(unsigned what, void* arg, void*, void*)
{
    if (what == SQLITE_TRACE_STMT) {
        forgetFileErrors();
        static_cast<Session*>(arg)->statementBegins();
    }
    return 0;
}

void lockTaken(void* arg) { static_cast<Session*>(arg)->waitOver(); }

// The engine's count of the memory it holds takes one lock shared by every
// connection at each allocation and release: the threads that read, write
// and draw a book side by side would queue on it. Nothing reads the count
// (nor sets a heap limit, which needs it). Set as the library loads, before
// anything starts the engine; should something have started it first, the
// count stays on and only that time is lost.
[[maybe_unused]] const bool kSinCuentaDeMemoria = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0) == SQLITE_OK;

// The page cache of an attached file, in KiB: the file and a quarter more
// for its growth within a transaction, at least the engine's default of
// about 2 MB (under a tenth of the indexes of a large journal: a long write
// then spills pages mid-transaction and every look-up rereads them) and at
// most 32 MB. Pages are taken as they are read: a one-shot scan of a large
// file through a larger cache pays a fresh page of memory for every page it
// reads (at a million journal rows the totals rebuilt took 1.6 times a raw
// scan at 128 MB, 1.0 at 32 MB), and the opening of a year wrote no faster.
// A scan read once holds the cache to the default meanwhile (OneShotScan.h).
constexpr qint64 kCacheMaxKiB = 32 * 1024;
// The anchor holds no rows: its cache bounds what the sorter keeps in memory
// before it spills runs to temporary files.
constexpr qint64 kSorterKiB = 128 * 1024;

// What the sorter of this thread's connections holds in memory (see
// setThreadSortMemory).
qint64& sorterKiB()
{
    thread_local qint64 kib = kSorterKiB;
    return kib;
}

qint64 cacheKiB(qint64 fileBytes)
{
    const qint64 kib = fileBytes / 1024;
    return std::clamp<qint64>(kib + kib / 4, 2000, kCacheMaxKiB);
}

// The sessions are per thread: a worker thread reading beside the main one
// (db::ReadAhead) gets connections of its own, closed when it ends.
QHash<QString, std::shared_ptr<Session>>& registry()
{
    thread_local QHash<QString, std::shared_ptr<Session>> r;
    return r;
}

// The spellings already resolved to an open session's folder: resolving a
// path costs system calls, and every query names its folder.
QHash<QString, QString>& spellings()
{
    thread_local QHash<QString, QString> m;
    return m;
}

QString u(const char* s) { return QString::fromUtf8(s ? s : ""); }

// The names of the extended result codes a failure of files can give.
const char* codeName(int code)
{
    switch (code) {
    case SQLITE_BUSY: return "SQLITE_BUSY";
    case SQLITE_BUSY_RECOVERY: return "SQLITE_BUSY_RECOVERY";
    case SQLITE_BUSY_SNAPSHOT: return "SQLITE_BUSY_SNAPSHOT";
    case SQLITE_BUSY_TIMEOUT: return "SQLITE_BUSY_TIMEOUT";
    case SQLITE_LOCKED: return "SQLITE_LOCKED";
    case SQLITE_LOCKED_SHAREDCACHE: return "SQLITE_LOCKED_SHAREDCACHE";
    case SQLITE_IOERR: return "SQLITE_IOERR";
    case SQLITE_IOERR_READ: return "SQLITE_IOERR_READ";
    case SQLITE_IOERR_SHORT_READ: return "SQLITE_IOERR_SHORT_READ";
    case SQLITE_IOERR_WRITE: return "SQLITE_IOERR_WRITE";
    case SQLITE_IOERR_FSYNC: return "SQLITE_IOERR_FSYNC";
    case SQLITE_IOERR_DIR_FSYNC: return "SQLITE_IOERR_DIR_FSYNC";
    case SQLITE_IOERR_TRUNCATE: return "SQLITE_IOERR_TRUNCATE";
    case SQLITE_IOERR_FSTAT: return "SQLITE_IOERR_FSTAT";
    case SQLITE_IOERR_UNLOCK: return "SQLITE_IOERR_UNLOCK";
    case SQLITE_IOERR_RDLOCK: return "SQLITE_IOERR_RDLOCK";
    case SQLITE_IOERR_DELETE: return "SQLITE_IOERR_DELETE";
    case SQLITE_IOERR_NOMEM: return "SQLITE_IOERR_NOMEM";
    case SQLITE_IOERR_ACCESS: return "SQLITE_IOERR_ACCESS";
    case SQLITE_IOERR_CHECKRESERVEDLOCK: return "SQLITE_IOERR_CHECKRESERVEDLOCK";
    case SQLITE_IOERR_LOCK: return "SQLITE_IOERR_LOCK";
    case SQLITE_IOERR_CLOSE: return "SQLITE_IOERR_CLOSE";
    case SQLITE_IOERR_SEEK: return "SQLITE_IOERR_SEEK";
    case SQLITE_IOERR_DELETE_NOENT: return "SQLITE_IOERR_DELETE_NOENT";
    case SQLITE_IOERR_MMAP: return "SQLITE_IOERR_MMAP";
    case SQLITE_IOERR_GETTEMPPATH: return "SQLITE_IOERR_GETTEMPPATH";
    case SQLITE_IOERR_DATA: return "SQLITE_IOERR_DATA";
    case SQLITE_IOERR_CORRUPTFS: return "SQLITE_IOERR_CORRUPTFS";
    case SQLITE_CANTOPEN: return "SQLITE_CANTOPEN";
    case SQLITE_CANTOPEN_ISDIR: return "SQLITE_CANTOPEN_ISDIR";
    case SQLITE_CANTOPEN_FULLPATH: return "SQLITE_CANTOPEN_FULLPATH";
    case SQLITE_READONLY: return "SQLITE_READONLY";
    case SQLITE_READONLY_ROLLBACK: return "SQLITE_READONLY_ROLLBACK";
    case SQLITE_READONLY_DBMOVED: return "SQLITE_READONLY_DBMOVED";
    case SQLITE_READONLY_DIRECTORY: return "SQLITE_READONLY_DIRECTORY";
    case SQLITE_FULL: return "SQLITE_FULL";
    case SQLITE_CORRUPT: return "SQLITE_CORRUPT";
    case SQLITE_NOTADB: return "SQLITE_NOTADB";
    case SQLITE_PROTOCOL: return "SQLITE_PROTOCOL";
    case SQLITE_PERM: return "SQLITE_PERM";
    default: return nullptr;
    }
}

// The engine's message with what it leaves out: the extended result code
// and the system's error number of the failed file operation, if any.
QString engineDetail(const QString& message, int code, int sysErrno)
{
    const char* name = codeName(code);
    QString d = message + QStringLiteral(" [") + (name ? QString::fromLatin1(name) + QLatin1Char(' ') : QString())
                + QStringLiteral("(%1)").arg(code);
    if (sysErrno != 0)
        d += QStringLiteral("; errno %1: %2").arg(sysErrno).arg(QString::fromLocal8Bit(std::strerror(sysErrno)));
    return d + QLatin1Char(']');
}

int authorizer(void* arg, int action, const char* a1, const char* a2, const char* dbName,
               const char*)
{
    auto* s = static_cast<Session*>(arg);
    if (s->internal_)
        return SQLITE_OK;
    const bool mainDb = dbName && qstrcmp(dbName, "main") == 0;
    switch (action) {
    case SQLITE_ATTACH:
    case SQLITE_DETACH:
        return SQLITE_DENY;      // the layer alone attaches table files
    case SQLITE_CREATE_TABLE:
    case SQLITE_CREATE_INDEX:
    case SQLITE_CREATE_VIEW:
    case SQLITE_CREATE_TRIGGER:
        if (mainDb)
            return SQLITE_DENY;  // tables live in their own files, never in the anchor
        break;
    default:
        break;
    }
    if (s->collect_ && dbName && *dbName && !mainDb && qstrcmp(dbName, "temp") != 0) {
        const QString name = QString::fromUtf8(dbName).toUpper();
        if (!s->collect_->contains(name))
            s->collect_->append(name);
    }
    (void)a1;
    (void)a2;
    return SQLITE_OK;
}

// ---- super-journals left by a crash -----------------------------------------
//
// A commit over several table files first writes a super-journal next to the
// anchor ("<anchor>-mj...") listing every file's journal, then makes each
// journal name it, writes the files and deletes it: that delete is the commit.
// The engine deletes a super-journal after a crash only once it rolls back a
// journal naming it; one the crash left before any journal named it stays for
// ever. It is removed here, but only when no journal names it and no writer
// may still be using it: deleting one a hot journal names would make that
// journal look committed.

const char kJournalMagic[8] = {char(0xd9), char(0xd5), char(0x05), char(0xf9),
                               char(0x20), char(0xa1), char(0x63), char(0xd7)};
const qint64 kMaxSuperJournal = 1 << 20;
const qint64 kHalfWrittenSecs = 600;

// The super-journal a rollback journal names in its last record ("" for
// none); false when the journal cannot be read.
bool superJournalNamedBy(const QString& journal, QString* named)
{
    named->clear();
    QFile f(journal);
    if (!f.exists())
        return true;
    if (!f.open(QIODevice::ReadOnly))
        return false;
    // ... name, its length (4 bytes, big-endian), checksum (4), magic (8).
    const qint64 size = f.size();
    if (size < 16)
        return true;
    QByteArray tail;
    if (!f.seek(size - 16) || (tail = f.read(16)).size() != 16)
        return false;
    if (tail.mid(8) != QByteArray(kJournalMagic, 8))
        return true;
    const quint32 len = qFromBigEndian<quint32>(tail.constData());
    if (len == 0 || len > 65536 || qint64(len) > size - 16)
        return true;
    QByteArray name;
    if (!f.seek(size - 16 - len) || (name = f.read(len)).size() != int(len))
        return false;
    *named = QString::fromUtf8(name);
    return true;
}

// Whether some connection (of any program) holds a write lock on the file;
// false when it does not exist, nothing when it cannot be told.
std::optional<bool> writeLocked(const QString& path)
{
    if (!QFileInfo::exists(path))
        return false;
    sqlite3* h = nullptr;
    std::optional<bool> r;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_file* f = nullptr;
        int reserved = 0;
        if (sqlite3_file_control(h, "main", SQLITE_FCNTL_FILE_POINTER, &f) == SQLITE_OK && f
            && f->pMethods && f->pMethods->xCheckReservedLock(f, &reserved) == SQLITE_OK)
            r = reserved != 0;
    }
    sqlite3_close_v2(h);
    return r;
}

// Any doubt keeps the super-journal.
bool isStaleSuperJournal(const QString& folder, const QString& superPath)
{
    QFile f(superPath);
    if (!f.open(QIODevice::ReadOnly) || f.size() > kMaxSuperJournal)
        return false;
    const QByteArray body = f.readAll();
    if (body.size() != f.size())
        return false;
    // The journal paths, each ended by a NUL.
    const QList<QByteArray> parts = body.split('\0');
    QStringList children;
    for (int i = 0; i + 1 < parts.size(); ++i)
        if (!parts[i].isEmpty())
            children << QString::fromUtf8(parts[i]);
    // It is written in one go just before the commit syncs it: one half
    // written may belong to a commit running right now.
    const bool complete = !children.isEmpty() && parts.last().isEmpty();
    if (!complete
        && QFileInfo(superPath).lastModified().secsTo(QDateTime::currentDateTime()) < kHalfWrittenSecs)
        return false;

    QStringList journals = children;
    const QDir dir(folder);
    for (const QString& j : dir.entryList({QStringLiteral("*-journal")},
                                          QDir::Files | QDir::Hidden | QDir::System))
        journals << dir.filePath(j);
    const QString superName = QFileInfo(superPath).fileName();
    for (const QString& j : journals) {
        QString named;
        if (!superJournalNamedBy(j, &named))
            return false;
        if (!named.isEmpty() && QFileInfo(named).fileName() == superName)
            return false;
    }
    // A live writer keeps the files it commits locked until it deletes the
    // super-journal itself.
    static const QString kSuffix = QStringLiteral("-journal");
    for (const QString& c : children) {
        if (!c.endsWith(kSuffix))
            return false;
        const std::optional<bool> locked = writeLocked(c.left(c.size() - kSuffix.size()));
        if (!locked || *locked)
            return false;
    }
    return true;
}

void removeStaleSuperJournals(const QString& folder)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({kAnchorName + QStringLiteral("-mj*")},
                                             QDir::Files | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(name);
        if (isStaleSuperJournal(folder, path))
            QFile::remove(path);   // a failure leaves it for the next time
    }
}

// Inside a transaction nothing commits but its own COMMIT: once the engine
// has rolled the transaction back by itself (full disk, I/O error), each
// later write would otherwise be saved on its own, outside it.
int commitHook(void* arg)
{
    const auto* s = static_cast<const Session*>(arg);
    if (s->txDepth == 0 && s->autocommitSince && mappedFaults() != *s->autocommitSince)
        return s->lostPageSince(*s->autocommitSince) ? 1 : 0;
    return s->txDepth > 0 && !s->committing ? 1 : 0;
}

// ---- who holds a lock --------------------------------------------------------
//
// The engine says a file is busy, not which one. Another program's locks on
// the bytes the engine locks (0x40000000 .. +511) are listed in /proc/locks;
// in-process holders are found by trying the lock on a connection of our own.

constexpr qint64 kLockFirst = 0x40000000;
constexpr qint64 kLockLast = kLockFirst + 1 + 1 + 510 - 1;

// Which of the files another process holds a lock of the engine on; nothing
// when /proc/locks cannot be read.
std::optional<QSet<QString>> lockedByOthers(const QStringList& paths)
{
    QFile f(QStringLiteral("/proc/locks"));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return std::nullopt;
    struct Id { QString path; unsigned maj, min; quint64 ino; };
    std::vector<Id> ids;
    for (const QString& p : paths) {
        struct stat st {};
        if (::stat(QFile::encodeName(p).constData(), &st) == 0)
            ids.push_back({p, major(st.st_dev), minor(st.st_dev), quint64(st.st_ino)});
    }
    const qint64 self = ::getpid();
    QSet<QString> r;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> w = line.simplified().split(' ');
        // "1: POSIX ADVISORY READ 1234 08:02:131 1073741826 1073742335"; "->" marks a waiter.
        if (w.size() < 8 || w.value(1) == "->")
            continue;
        if (w[4].toLongLong() == self)
            continue;
        const QList<QByteArray> dev = w[5].split(':');
        if (dev.size() != 3)
            continue;
        const qint64 start = w[6].toLongLong();
        const qint64 end = w[7] == "EOF" ? std::numeric_limits<qint64>::max() : w[7].toLongLong();
        if (end < kLockFirst || start > kLockLast)
            continue;
        for (const Id& id : ids)
            if (dev[2].toULongLong() == id.ino && dev[0].toUInt(nullptr, 16) == id.maj
                && dev[1].toUInt(nullptr, 16) == id.min)
                r.insert(id.path);
    }
    return r;
}

// Whether a connection of our own cannot lock the file at once.
bool busyForUs(const QString& path)
{
    sqlite3* h = nullptr;
    bool busy = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
        const int rc = sqlite3_exec(h, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        busy = (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED;
        if (rc == SQLITE_OK)
            sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(h);
    return busy;
}

// "A", "A y B", "A, B y C".
QString enumera(const QStringList& l)
{
    if (l.size() <= 1)
        return l.value(0);
    return QStringList(l.mid(0, l.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" y ") + l.last();
}

class InternalScope {
public:
    explicit InternalScope(Session& s) : s_(s), old_(s.internal_) { s_.internal_ = true; }
    ~InternalScope() { s_.internal_ = old_; }
private:
    Session& s_;
    bool old_;
};

} // namespace

QByteArray quoteId(const QString& id)
{
    QByteArray r = id.toUtf8();
    r.replace('"', "\"\"");
    return '"' + r + '"';
}

QString labelOf(const QString& fileName) { return tableBaseName(fileName); }

bool& noLockWait()
{
    thread_local bool sinEspera = false;
    return sinEspera;
}

void setLockWait(int ms) { gLockWaitMs.store(std::max(ms, 0)); }
int lockWait() { return gLockWaitMs.load(); }
void setLockNotice(std::function<std::shared_ptr<void>()> notice)
{
    QMutexLocker l(&noticeMutex());
    noticeFn() = std::move(notice);
}

int utf8Into(QByteArray& buffer, QStringView text)
{
    // The length bound is the text's own.
    if (buffer.size() < text.size() * 3)
        buffer.resize(text.size() * 3);
    // Most texts are plain ASCII (codes, amounts, dates): copied byte for
    // byte, the encoder only for the rest.
    const char16_t* u = text.utf16();
    char* const start = buffer.data();
    char* end = start;
    qsizetype i = 0;
    for (; i < text.size() && u[i] < 0x80; ++i)
        *end++ = char(u[i]);
    if (i < text.size())
        end = QStringEncoder(QStringEncoder::Utf8).appendToBuffer(end, text.mid(i));
    return int(end - start);
}

void bindValue(sqlite3_stmt* st, int i, const Value& v)
{
    int rc = SQLITE_OK;
    switch (v.kind()) {
    case Value::Kind::Null:
        rc = sqlite3_bind_null(st, i);
        break;
    case Value::Kind::Text: {
        const QByteArray b = v.text().toUtf8();
        rc = sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Integer:
        rc = sqlite3_bind_int64(st, i, v.integer());
        break;
    case Value::Kind::Real:
        rc = sqlite3_bind_double(st, i, v.real());
        break;
    case Value::Kind::Amount: {
        const QByteArray b = v.amount().aTexto().toUtf8();
        rc = sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Date: {
        char iso[10];
        if (const int n = Fecha::isoEn(v.date(), iso)) {
            rc = sqlite3_bind_text(st, i, iso, n, SQLITE_TRANSIENT);
            break;
        }
        const QByteArray b = v.date().toString(Qt::ISODate).toUtf8();
        rc = sqlite3_bind_text(st, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case Value::Kind::Blob:
        if (v.blob().isEmpty())
            rc = sqlite3_bind_zeroblob(st, i, 0);
        else
            rc = sqlite3_bind_blob(st, i, v.blob().constData(), int(v.blob().size()),
                                   SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK)
        throw DbError(ErrorKind::Other,
                      QStringLiteral("No se puede asignar el parámetro %1 de la sentencia.").arg(i),
                      {}, u(sqlite3_errstr(rc)));
}

// ---- registry --------------------------------------------------------------

QString Session::normalizeFolder(const QString& folder)
{
    // One folder reached by two spellings (a symbolic link) must share one
    // connection, or the two would lock each other out.
    const QFileInfo info(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString canonical = info.canonicalFilePath();
    QString f = QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
    if (!f.endsWith('/'))
        f += '/';
    return f;
}

std::shared_ptr<Session> Session::find(const QString& folder)
{
    const auto known = spellings().constFind(folder);
    return registry().value(known != spellings().cend() ? *known : normalizeFolder(folder));
}

std::shared_ptr<Session> Session::get(const QString& folder)
{
    auto& r = registry();
    const auto known = spellings().constFind(folder);
    if (known != spellings().cend()) {
        auto it = r.find(*known);
        if (it != r.end() && it.value()->isOpen())
            return it.value();
    }
    const QString key = normalizeFolder(folder);
    auto it = r.find(key);
    if (it != r.end() && it.value()->isOpen()) {
        spellings().insert(folder, key);
        return it.value();
    }
    if (!QFileInfo(key).isDir())
        throw IoError(QStringLiteral("No existe la carpeta %1.").arg(QDir::toNativeSeparators(key)));
    auto s = std::make_shared<Session>(key);
    s->open();
    r.insert(key, s);
    spellings().insert(folder, key);
    return s;
}

void Session::closeFolder(const QString& folder)
{
    // The folder as the path names it now, and the one this spelling was
    // last resolved to: a link moved since then names another folder, and
    // the connection the spelling used must go too.
    QSet<QString> keys{normalizeFolder(folder)};
    if (const auto known = spellings().constFind(folder); known != spellings().cend())
        keys.insert(*known);
    // A closed folder may be renamed or replaced by a link: its spellings
    // are resolved again next time.
    spellings().removeIf([&](const auto& e) { return keys.contains(e.value()); });
    for (const QString& key : keys)
        if (auto s = registry().take(key))
            s->close();
}

void Session::closeAll()
{
    const auto all = registry().values();
    spellings().clear();
    registry().clear();
    for (const auto& s : all)
        s->close();
}

Session::Session(const QString& folder) : folder_(folder) {}

Session::~Session() { close(); }

void Session::open()
{
    // A folder we cannot write to (a read-only copy of BASES) needs no
    // super-journal: nothing is written there.
    const bool writable = QFileInfo(folder_).isWritable();
    const QByteArray mainPath = writable ? (folder_ + kAnchorName).toUtf8() : QByteArray(":memory:");
    int rc = sqlite3_open_v2(mainPath.constData(), &db_,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX
                                 | SQLITE_OPEN_EXRESCODE,
                             fileLayerName());
    if (rc != SQLITE_OK) {
        const QString detail = db_ ? u(sqlite3_errmsg(db_)) : u(sqlite3_errstr(rc));
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw IoError(QStringLiteral("No se puede abrir la carpeta de datos %1.")
                          .arg(QDir::toNativeSeparators(folder_)),
                      {}, detail);
    }
    sqlite3_extended_result_codes(db_, 1);
    // "text" is always a name, never a string: a literal in double quotes is
    // an error instead of silently matching a column of that name.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // A file may come from outside: what its schema runs (triggers, views,
    // defaults, indexes) may call only functions without side effects.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_busy_handler(db_, busyHandler, this);
    registerCollation(db_);
    registerFunctions(db_);
    sqlite3_set_authorizer(db_, authorizer, this);
    sqlite3_commit_hook(db_, commitHook, this);
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, traceStatement, this);
    if (writable)
        turnFd_ = ::open(QFile::encodeName(folder_ + kAnchorName).constData(), O_RDWR | O_CLOEXEC);
    if (writable)
        removeStaleSuperJournals(folder_);
    InternalScope scope(*this);
    exec("PRAGMA journal_mode=DELETE", {});
    exec("PRAGMA synchronous=FULL", {});
    exec("PRAGMA case_sensitive_like=ON", {});
    exec("PRAGMA foreign_keys=OFF", {});
    // The anchor holds no rows: its cache size is only what the engine's
    // sorter keeps in memory before it spills runs to temporary files and
    // merges them again (an ORDER BY over a large journal's rows), taken as used.
    exec("PRAGMA main.cache_size=-" + QByteArray::number(sorterKiB()), {});
}

void Session::close()
{
    if (!db_)
        return;
    auto self = weak_from_this().lock();   // clients may drop the last reference
    const auto clients = clients_;
    for (Client* c : clients)
        c->sessionClosed();
    clients_.clear();
    cached_.clear();   // finalised with every other statement below
    sqlite3_stmt* st = nullptr;
    while ((st = sqlite3_next_stmt(db_, nullptr)) != nullptr)
        sqlite3_finalize(st);
    sqlite3_close_v2(db_);
    db_ = nullptr;
    attached_.clear();
    txDepth = 0;
    endWait();
    if (turnFd_ >= 0)
        ::close(turnFd_);
    turnFd_ = -1;
}

int Session::onBusy(int)
{
    if (noLockWait()) [[unlikely]]
        return 0;
    if (!waiting_) {
        waiting_ = true;
        // A statement that waits again (for a stronger lock, at its commit)
        // goes on with the time it has waited already.
        if (waitStatement_ != statements_) {
            waitStatement_ = statements_;
            waitedBefore_ = 0;
        }
        waitSince_ = nowMs();
        onBusyLockTaken(lockTaken, this);
    }
    const qint64 waited = waitedBefore_ + nowMs() - waitSince_;
    if (waited >= gLockWaitMs.load()) {
        endWait();
        return 0;
    }
    if (!turnHeld_ && turnFd_ >= 0)
        turnHeld_ = lockByte(turnFd_, kTurnByte, F_WRLCK);
    if (!notice_ && waited >= kNoticeAfterMs) {
        std::function<std::shared_ptr<void>()> f;
        {
            QMutexLocker l(&noticeMutex());
            f = noticeFn();
        }
        if (f) {
            // What the notice runs (a window painted) is no statement of
            // this wait's own: it neither ends the wait nor restarts its bound.
            struct Showing {
                bool& on;
                explicit Showing(bool& b) : on(b) { on = true; }
                ~Showing() { on = false; }
            } showing(showingNotice_);
            notice_ = f();
        }
        if (!notice_)
            notice_ = std::make_shared<int>(0);   // asked once per wait
    }
    // Whoever has the turn polls the most often.
    ::usleep(useconds_t(turnHeld_ ? 500 + QRandomGenerator::global()->bounded(1000)
                                  : 2000 + QRandomGenerator::global()->bounded(3000)));
    return 1;
}

void Session::statementBegins()
{
    if (showingNotice_) [[unlikely]]
        return;
    ++statements_;
    // A wait whose lock was not seen taken (the engine found the file busy
    // for another reason) ends here at the latest.
    if (waiting_) [[unlikely]]
        endWait();
}

void Session::waitOver()
{
    waitedBefore_ += nowMs() - waitSince_;
    endWait();
}

void Session::endWait()
{
    if (waitsForBusyLock(this))
        onBusyLockTaken(nullptr, nullptr);
    if (turnHeld_ && turnFd_ >= 0)
        lockByte(turnFd_, kTurnByte, F_UNLCK);
    turnHeld_ = false;
    waiting_ = false;
    notice_.reset();
}

void Session::yieldToWaiters()
{
    if (turnFd_ < 0 || turnHeld_)
        return;
    const qint64 desde = nowMs();
    while (byteLockedByOther(turnFd_, kTurnByte) && nowMs() - desde < kYieldMaxMs)
        ::usleep(500);
}

void Session::addClient(Client* c) { clients_.push_back(c); }

void Session::removeClient(Client* c)
{
    clients_.erase(std::remove(clients_.begin(), clients_.end(), c), clients_.end());
}

// ---- files -----------------------------------------------------------------

QString Session::resolve(const QString& name) const
{
    return resolveTableFile(folder_, name);
}

QString Session::tableOf(const QString& schema) const { return attached_.value(schema).table; }
QString Session::pathOf(const QString& schema) const { return attached_.value(schema).path; }

void Session::touch(const QString& schema)
{
    auto it = attached_.find(schema);
    if (it != attached_.end())
        it->lastUse = ++tick_;
}

Session::Pin::Pin(Session& s, const QString& schema) : s_(s), schema_(schema)
{
    auto it = s_.attached_.find(schema_);
    if (it != s_.attached_.end())
        ++it->pins;
}

Session::Pin::~Pin()
{
    auto it = s_.attached_.find(schema_);
    if (it != s_.attached_.end())
        --it->pins;
}

bool Session::tryDetach(const QString& schema)
{
    for (Client* c : clients_)
        if (c->usesSchema(schema) && !c->canRelease(schema))
            return false;
    const auto clients = clients_;
    for (Client* c : clients)
        if (c->usesSchema(schema))
            c->release();
    // A statement may name a file without reading a column of it (the
    // authorizer does not report it): none is kept across a detach.
    dropCached(QString());
    InternalScope scope(*this);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = "DETACH DATABASE " + quoteId(schema);
    if (sqlite3_prepare_v2(db_, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        return false;
    const int rc = sqlite3_step(st);
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return false;    // in a transaction, or still read by a statement
    attached_.remove(schema);
    return true;
}

void Session::makeRoom(const QString& forSchema)
{
    const int limit = sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
    while (attached_.size() >= limit) {
        std::vector<std::pair<quint64, QString>> candidates;
        for (auto it = attached_.cbegin(); it != attached_.cend(); ++it)
            if (it->pins == 0 && it->exclusive == 0)
                candidates.emplace_back(it->lastUse, it.key());
        std::sort(candidates.begin(), candidates.end());
        bool done = false;
        for (const auto& c : candidates)
            if (tryDetach(c.second)) {
                done = true;
                break;
            }
        if (!done)
            throw DbError(ErrorKind::Other,
                          QStringLiteral("No se pueden usar más de %1 tablas a la vez en una misma "
                                         "sentencia o transacción (al abrir la tabla %2).")
                              .arg(limit)
                              .arg(forSchema),
                          forSchema);
    }
}

QString Session::attach(const QString& name)
{
    const QString schema = tableBaseName(name);
    auto it = attached_.find(schema);
    // A file another program cut off while it was read mapped is read
    // afresh: let go (when nothing holds it) and attached again.
    if (it != attached_.end() && mappedFaults() != 0 && txDepth == 0
        && changedUnderUs(db_, schema.toUtf8().constData()) && it->pins == 0 && it->exclusive == 0) {
        tryDetach(schema);
        it = attached_.find(schema);
    }
    if (it != attached_.end()) {
        it->lastUse = ++tick_;
        return schema;
    }
    const QString path = resolve(name);
    if (path.isEmpty())
        throw NoSuchTableError(QStringLiteral("No existe la tabla %1 en la carpeta %2.")
                                   .arg(tableFileName(name), QDir::toNativeSeparators(folder_)),
                               schema);
    makeRoom(schema);
    InternalScope scope(*this);
    exec("ATTACH DATABASE ? AS " + quoteId(schema), schema, {Value(path)});
    Attached a;
    a.path = path;
    a.lastUse = ++tick_;
    attached_.insert(schema, a);
    try {
        const QByteArray q = quoteId(schema);
        // Inside a transaction the level cannot change; it is FULL by default anyway.
        if (sqlite3_get_autocommit(db_))
            exec("PRAGMA " + q + ".synchronous=FULL", schema);
        exec("PRAGMA " + q + ".cache_size=-" + QByteArray::number(cacheKiB(QFileInfo(path).size())), schema);
        // Find the table the file holds; a file copied under a new name keeps
        // the old table name inside: give it the file's name.
        sqlite3_stmt* st = prepare("SELECT name FROM " + q
                                       + ".sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite!_%' ESCAPE '!'",
                                   schema);
        QStringList tables;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW)
            tables << u(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        if (rc != SQLITE_DONE)
            failCode(rc, schema);
        QString table;
        for (const QString& t : tables)
            if (t.compare(schema, Qt::CaseInsensitive) == 0)
                table = t;
        if (table.isEmpty() && tables.size() == 1) {
            exec("ALTER TABLE " + q + "." + quoteId(tables.first()) + " RENAME TO " + quoteId(schema),
                 schema);
            table = schema;
        }
        if (table.isEmpty())
            throw NoSuchTableError(QStringLiteral("El fichero %1 no contiene la tabla %2.")
                                       .arg(QDir::toNativeSeparators(path), schema),
                                   schema);
        attached_[schema].table = table;
    } catch (...) {
        tryDetach(schema);
        attached_.remove(schema);
        throw;
    }
    return schema;
}

void Session::releaseClients(const QString& schema)
{
    const auto clients = clients_;
    for (Client* c : clients)
        if (c->usesSchema(schema))
            c->release();
    dropCached(schema);
}

sqlite3_stmt* Session::takeCached(const QByteArray& key, QStringList* schemas)
{
    const auto it = cached_.find(key);
    if (it == cached_.end())
        return nullptr;
    sqlite3_stmt* st = it->st;
    if (schemas)
        *schemas = it->schemas;
    for (const QString& s : it->schemas)
        touch(s);
    cached_.erase(it);
    return st;
}

void Session::putCached(const QByteArray& key, sqlite3_stmt* st, const QStringList& schemas)
{
    if (!st)
        return;
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
    constexpr int kMaxCached = 64;
    if (!db_ || cached_.contains(key) || cached_.size() >= kMaxCached) {
        sqlite3_finalize(st);
        return;
    }
    for (const QString& s : schemas)
        if (!attached_.contains(s)) {
            sqlite3_finalize(st);
            return;
        }
    cached_.insert(key, Cached{st, schemas});
}

void Session::dropCached(const QString& schema)
{
    for (auto it = cached_.begin(); it != cached_.end();) {
        if (schema.isEmpty() || it->schemas.contains(schema)) {
            sqlite3_finalize(it->st);
            it = cached_.erase(it);
        } else {
            ++it;
        }
    }
}

void Session::leaveRoom()
{
    // Detaching costs the file's page cache, so the files used last (likely
    // the ones the transaction is about to use) stay while half the slots
    // are free.
    const int limit = sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, -1);
    const int keep = limit - limit / 2;
    if (attached_.size() <= keep)
        return;
    std::vector<std::pair<quint64, QString>> idle;
    for (auto it = attached_.cbegin(); it != attached_.cend(); ++it) {
        if (it->pins > 0 || it->exclusive > 0)
            continue;
        bool used = false;
        for (const Client* c : clients_)
            used = used || c->inUse(it.key());
        if (!used)
            idle.emplace_back(it->lastUse, it.key());
    }
    std::sort(idle.begin(), idle.end());
    for (const auto& f : idle) {
        if (attached_.size() <= keep)
            break;
        tryDetach(f.second);   // a failure only keeps it attached
    }
}

void Session::detachForFileWork(const QString& schema, const QString& label)
{
    if (!attached_.contains(schema))
        return;
    for (Client* c : clients_)
        if (c->isOpenOn(schema))
            throw LockedError(QStringLiteral("La tabla %1 está abierta.").arg(label), label);
    if (!tryDetach(schema))
        throw LockedError(QStringLiteral("La tabla %1 está en uso en una transacción.").arg(label),
                          label);
}

std::vector<Column> Session::columns(const QString& schema)
{
    const QString table = tableOf(schema);
    sqlite3_stmt* st = prepare("PRAGMA " + quoteId(schema) + ".table_info(" + quoteId(table) + ")",
                               schema);
    std::vector<Column> cols;
    QStringList decls;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        Column c;
        c.name = u(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        c.quoted = quoteId(c.name);
        const QString decl = u(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)));
        const FieldDef f = parseDeclType(decl);
        c.type = f.type;
        c.width = f.width;
        c.notNull = sqlite3_column_int(st, 3) != 0;
        c.pk = sqlite3_column_int(st, 5);
        cols.push_back(c);
        decls << decl.trimmed().toUpper();
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        failCode(rc, schema);
    int pkCount = 0;
    for (const Column& c : cols)
        pkCount += c.pk > 0 ? 1 : 0;
    // Only a lone key declared exactly "INTEGER" is the rowid itself.
    for (size_t i = 0; i < cols.size(); ++i)
        if (pkCount == 1 && cols[i].pk == 1 && decls[int(i)] == QLatin1String("INTEGER"))
            cols[i].rowidAlias = true;
    return cols;
}

// ---- statements ------------------------------------------------------------

sqlite3_stmt* Session::prepare(const QByteArray& sql, const QString& label)
{
    InternalScope scope(*this);
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()),
                                      SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK)
        failCode(rc, label);
    return st;
}

sqlite3_stmt* Session::prepareUser(const QString& sql, QStringList* schemas)
{
    const QByteArray text = sql.toUtf8();
    if (sqlite3_stmt* st = takeCached(text, schemas))
        return st;
    std::vector<std::unique_ptr<Pin>> pins;
    for (int attempt = 0; attempt < 64; ++attempt) {
        QStringList used;
        collect_ = &used;
        sqlite3_stmt* st = nullptr;
        const char* tail = nullptr;
        const int rc = sqlite3_prepare_v3(db_, text.constData(), int(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &st, &tail);
        collect_ = nullptr;
        if (rc == SQLITE_OK) {
            if (!st)
                throw DbError(ErrorKind::Other, QStringLiteral("La sentencia SQL está vacía."));
            for (const char* p = tail; p && *p; ++p)
                if (*p != ' ' && *p != ';' && *p != '\n' && *p != '\r' && *p != '\t') {
                    sqlite3_finalize(st);
                    throw DbError(ErrorKind::Other,
                                  QStringLiteral("Solo se admite una sentencia SQL cada vez."));
                }
            for (const QString& s : used)
                touch(s);
            if (schemas)
                *schemas = used;
            return st;
        }
        const QString msg = u(sqlite3_errmsg(db_));
        static const QString kNoTable = QStringLiteral("no such table: ");
        if ((rc & 0xff) == SQLITE_ERROR && msg.startsWith(kNoTable)) {
            QString name = msg.mid(kNoTable.size()).trimmed();
            if (name.contains('.'))
                name = name.section('.', 0, 0);   // "ASIENTOS.T": schema named, not attached
            const QString schema = tableBaseName(name);
            if (!attached_.contains(schema) && !resolve(name).isEmpty()) {
                attach(name);
                pins.push_back(std::make_unique<Pin>(*this, schema));
                continue;
            }
            throw NoSuchTableError(QStringLiteral("No existe la tabla %1.").arg(name), name, msg);
        }
        if ((rc & 0xff) == SQLITE_AUTH)
            throw DbError(ErrorKind::Other,
                          QStringLiteral("Sentencia no permitida: las tablas se crean, adjuntan y "
                                         "separan solo desde la capa de datos."),
                          {}, msg);
        failCode(rc, {}, sql);
    }
    throw DbError(ErrorKind::Other, QStringLiteral("La sentencia nombra demasiadas tablas."));
}

void Session::exec(const QByteArray& sql, const QString& label, const std::vector<Value>& binds)
{
    // A commit that fails may be rolled back by the engine at once: what it
    // was writing is noted first, for the message.
    if (committing && label.isEmpty())
        committingTables_ = involved();
    sqlite3_stmt* st = prepare(sql, label);
    for (size_t i = 0; i < binds.size(); ++i)
        bindValue(st, int(i) + 1, binds[i]);
    const unsigned faults0 = mappedFaults();
    int rc;
    {
        InternalScope scope(*this);
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
    }
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        failCode(rc, label);
    // Run whole here: a file of ours that lost a page meanwhile was read by it.
    checkMapped(faults0, {}, label);
}

void Session::fail(const QString& label, const QString& context) const
{
    failCode(sqlite3_extended_errcode(db_), label, context);
}

QStringList Session::involved() const
{
    // An exclusive transaction is in write state on every file it locked;
    // the ones really changed have their journal beside them.
    QStringList changed, writing, all;
    for (auto it = attached_.cbegin(); it != attached_.cend(); ++it) {
        all << it.key();
        if (db_ && sqlite3_txn_state(db_, it.key().toUtf8().constData()) == SQLITE_TXN_WRITE) {
            writing << it.key();
            if (QFileInfo::exists(it->path + QStringLiteral("-journal")))
                changed << it.key();
        }
    }
    QStringList& r = !changed.isEmpty() ? changed : !writing.isEmpty() ? writing : all;
    r.sort();
    return r;
}

QStringList Session::blocked(const QStringList& schemas) const
{
    if (schemas.size() <= 1)
        return schemas;
    QStringList paths;
    for (const QString& s : schemas)
        paths << attached_.value(s).path;
    if (const auto others = lockedByOthers(paths)) {
        QStringList r;
        for (int i = 0; i < schemas.size(); ++i)
            if (others->contains(paths[i]))
                r << schemas[i];
        if (!r.isEmpty())
            return r;
    }
    // Holding no lock ourselves, a try tells who does (also in this process).
    if (db_ && sqlite3_get_autocommit(db_)) {
        QStringList r;
        for (int i = 0; i < schemas.size(); ++i)
            if (attached_.value(schemas[i]).exclusive == 0 && !paths[i].isEmpty() && busyForUs(paths[i]))
                r << schemas[i];
        if (!r.isEmpty())
            return r;
    }
    return schemas;
}

QStringList Session::readOnly(const QStringList& schemas) const
{
    QStringList r;
    for (const QString& s : schemas)
        if (db_ && attached_.contains(s) && sqlite3_db_readonly(db_, s.toUtf8().constData()) == 1)
            r << s;
    return r;
}

void Session::failCode(int rc, const QString& label, const QString& context) const
{
    // Read first: any later call may change them. The system's error is
    // the one our file layer noted for the failed call: the engine's own
    // is not renewed by every failure (a commit's sync), and may be of an
    // earlier one. Without a note, the engine's, else the C library's.
    const int lastErrno = errno;
    const int ext = db_ ? sqlite3_extended_errcode(db_) : rc;
    const int code = (rc & 0xff) == (ext & 0xff) ? ext : rc;
    int sysErrno = 0;
    if (!fileErrno(code, &sysErrno)) {
        sysErrno = db_ ? sqlite3_system_errno(db_) : 0;
        if (sysErrno == 0 && ((code & 0xff) == SQLITE_IOERR || (code & 0xff) == SQLITE_CANTOPEN))
            sysErrno = lastErrno;
    }
    forgetFileErrors();
    const QString raw = db_ ? u(sqlite3_errmsg(db_)) : u(sqlite3_errstr(rc));
    QString detail = engineDetail(raw, code, sysErrno);
    if (!context.isEmpty())
        detail += QStringLiteral(" [") + context + ']';
    QString t = label;
    if (t.isEmpty() && (code & 0xff) == SQLITE_CONSTRAINT)
        t = raw.section(':', 1).section('.', 0, 0).trimmed();   // "UNIQUE constraint failed: T.C"
    // A statement of the layer's own (BEGIN, COMMIT) names no table: the
    // tables it concerns are found out, so the message can name them.
    const QStringList involvedTables = !label.isEmpty()                      ? QStringList{label}
                                       : committing && !committingTables_.isEmpty() ? committingTables_
                                                                                    : involved();
    if (t.isEmpty() && !involvedTables.isEmpty())
        t = enumera(involvedTables);
    if (t.isEmpty())
        t = QStringLiteral("de la consulta");
    // A busy file, or a file operation the system refused for the moment.
    const bool transient = (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED
                           || code == SQLITE_IOERR_NOMEM
                           || ((code & 0xff) == SQLITE_IOERR
                               && (sysErrno == EINTR || sysErrno == EAGAIN || sysErrno == ENOLCK
                                   || sysErrno == ENOMEM || sysErrno == EBUSY));
    try {
        raise(code, label, t, detail, raw, involvedTables);
    } catch (DbError& e) {
        e.setTransient(transient);
        throw;
    }
}

namespace {

QString tablas(const QStringList& l, const QString& una, const QString& varias)
{
    return (l.size() == 1 ? una : varias).arg(enumera(l));
}

[[noreturn]] void throwCutShort(const QStringList& cambiadas, const QString& label, const QString& detail)
{
    throw IoError(tablas(cambiadas,
                         QStringLiteral("El fichero de la tabla %1 ha cambiado mientras se leía: otro "
                                        "programa lo ha acortado sin esperar a que terminara la lectura. "
                                        "Vuelva a intentarlo."),
                         QStringLiteral("Los ficheros de las tablas %1 han cambiado mientras se leían: "
                                        "otro programa los ha acortado sin esperar a que terminara la "
                                        "lectura. Vuelva a intentarlo.")),
                  label, detail);
}

} // namespace

unsigned Session::mappedFaultsNow() { return mappedFaults(); }

void Session::failIfCutShort(unsigned since, const QStringList& schemas, const QString& label) const
{
    const QStringList cambiadas = cutShortSince(since, schemas);
    // A fault in a file of another statement or thread: not ours.
    if (cambiadas.isEmpty())
        return;
    throwCutShort(cambiadas, label,
                  engineDetail(QStringLiteral("a page read mapped was lost"), SQLITE_IOERR_MMAP, 0));
}

QStringList Session::cutShortSince(unsigned since, const QStringList& schemas) const
{
    QStringList cambiadas;
    if (!db_)
        return cambiadas;
    auto check = [&](const QString& s) {
        const unsigned at = changedUnderUsAt(db_, s.toUtf8().constData());
        if (at != 0 && int(at - since) > 0 && !cambiadas.contains(s))
            cambiadas << s;
    };
    if (schemas.isEmpty())
        for (auto it = attached_.cbegin(); it != attached_.cend(); ++it)
            check(it.key());
    else
        for (const QString& s : schemas)
            if (attached_.contains(s))
                check(s);
    cambiadas.sort();
    return cambiadas;
}

void Session::raise(int code, const QString& label, const QString& t, const QString& detail, const QString& raw,
                    const QStringList& involvedTables) const
{
    if (code == SQLITE_CONSTRAINT_COMMITHOOK)
        throw DbError(ErrorKind::Io, QStringLiteral("La transacción se ha deshecho por un error anterior."),
                      label, detail);
    // A file another program cut off while it was read: the read stopped
    // there, whatever the engine made of the lost page.
    if ((code == SQLITE_IOERR_MMAP || (code & 0xff) == SQLITE_CORRUPT) && mappedFaults() != 0) {
        QStringList cambiadas;
        for (const QString& s : involvedTables.isEmpty() ? QStringList{t} : involvedTables)
            if (attached_.contains(s) && changedUnderUs(db_, s.toUtf8().constData()))
                cambiadas << s;
        if (code == SQLITE_IOERR_MMAP || !cambiadas.isEmpty())
            throwCutShort(cambiadas.isEmpty() ? QStringList{t} : cambiadas, label, detail);
    }
    switch (code & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED: {
        const QStringList b = involvedTables.isEmpty() ? QStringList{t} : blocked(involvedTables);
        throw LockedError(tablas(b, QStringLiteral("La tabla %1 está bloqueada por otro usuario."),
                                 QStringLiteral("Las tablas %1 están bloqueadas por otro usuario.")),
                          b.size() == 1 ? b.first() : label, detail);
    }
    case SQLITE_CONSTRAINT:
        if (code == SQLITE_CONSTRAINT_UNIQUE || code == SQLITE_CONSTRAINT_PRIMARYKEY)
            throw KeyViolationError(QStringLiteral("Clave duplicada en la tabla %1.").arg(t), label,
                                    detail);
        if (code == SQLITE_CONSTRAINT_NOTNULL) {
            const QString col = raw.section(':', 1).section('.', -1).section(' ', 0, 0).trimmed();
            throw DbError(ErrorKind::Other,
                          QStringLiteral("El campo %1 de la tabla %2 no puede quedar vacío.")
                              .arg(col, t),
                          label, detail);
        }
        break;
    case SQLITE_ERROR:
        if (raw.startsWith(QStringLiteral("no such table")))
            throw NoSuchTableError(QStringLiteral("No existe la tabla %1.")
                                       .arg(label.isEmpty() ? raw.section(':', 1).trimmed() : t),
                                   label, detail);
        if (raw.startsWith(QStringLiteral("no such column"))) {
            const QString col = raw.section(':', 1).section(' ', 1, 1).trimmed();
            throw NoSuchColumnError(QStringLiteral("No existe el campo %1 en la tabla %2.").arg(col, t),
                                    label, detail);
        }
        break;
    case SQLITE_FULL:
        throw IoError(involvedTables.size() > 1
                          ? QStringLiteral("No queda espacio en el disco para las tablas %1.").arg(t)
                          : QStringLiteral("No queda espacio en el disco para la tabla %1.").arg(t),
                      label, detail);
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        throw IoError(QStringLiteral("El fichero de la tabla %1 está dañado o no es una tabla.").arg(t),
                      label, detail);
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN:
    case SQLITE_PERM: {
        // Say which: a table file we may not write, or a folder where the
        // journal beside it cannot be made.
        const QStringList ro = readOnly(involvedTables);
        if (!ro.isEmpty()) {
            QStringList ficheros;
            for (const QString& s : ro)
                ficheros << QDir::toNativeSeparators(attached_.value(s).path);
            throw IoError(ro.size() == 1
                              ? QStringLiteral("El fichero %1 de la tabla %2 es de solo lectura.")
                                    .arg(ficheros.first(), ro.first())
                              : QStringLiteral("Los ficheros %1 de las tablas %2 son de solo lectura.")
                                    .arg(enumera(ficheros), enumera(ro)),
                          label, detail);
        }
        if (code == SQLITE_READONLY_DIRECTORY || !Files::folderWritable(folder_))
            throw IoError(QStringLiteral("La carpeta %1 es de solo lectura: no se puede escribir en %2.")
                              .arg(QDir::toNativeSeparators(folder_),
                                   tablas(involvedTables.isEmpty() ? QStringList{t} : involvedTables,
                                          QStringLiteral("la tabla %1"), QStringLiteral("las tablas %1"))),
                          label, detail);
        throw IoError(QStringLiteral("Error de lectura o escritura en la tabla %1.").arg(t), label,
                      detail);
    }
    case SQLITE_PROTOCOL:
        throw IoError(QStringLiteral("Error de lectura o escritura en la tabla %1.").arg(t), label,
                      detail);
    default:
        break;
    }
    throw DbError(ErrorKind::Other, QStringLiteral("Error de la base de datos en la tabla %1: %2")
                                        .arg(t, raw),
                  label, detail);
}

int Session::rollbackAll(const QByteArray& sql)
{
    const auto clients = clients_;
    for (Client* c : clients)
        c->beforeRollback();
    InternalScope scope(*this);
    return sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr);
}

// ---- locks -----------------------------------------------------------------

void Session::lockForWrite(const QString& schema, const QString& label)
{
    // A write that changes nothing still begins the file's write transaction
    // (its reserved lock), and begins it on that file alone. An update of the
    // last column compiles none of the table's insert or delete triggers, nor
    // the update triggers of its key and figures, so it works also while
    // those are broken (a companion table gone).
    const QByteArray key = "\x01" + schema.toUtf8();
    sqlite3_stmt* st = takeCached(key, nullptr);
    if (!st) {
        const std::vector<Column> cols = columns(schema);
        if (cols.empty())
            throw NoSuchTableError(QStringLiteral("No existe la tabla %1.").arg(label), label);
        st = prepare("UPDATE " + quoteId(schema) + "." + quoteId(tableOf(schema)) + " SET " +
                         cols.back().quoted + " = " + cols.back().quoted + " WHERE 0",
                     label);
    }
    int rc;
    {
        InternalScope scope(*this);
        rc = sqlite3_step(st);
    }
    putCached(key, st, {schema});
    if (rc != SQLITE_DONE)
        failCode(rc, label);
}

// ---- exclusive opens -------------------------------------------------------

void Session::lockExclusive(const QString& schema, const QString& label)
{
    auto it = attached_.find(schema);
    if (it == attached_.end())
        return;
    if (it->exclusive++ > 0)
        return;
    const QByteArray q = quoteId(schema);
    try {
        exec("PRAGMA " + q + ".locking_mode=EXCLUSIVE", label);
        if (txDepth == 0) {
            // Taking the write lock once keeps it for as long as the mode stays exclusive.
            exec("BEGIN EXCLUSIVE", label);
            exec("COMMIT", label);
        }
    } catch (...) {
        it = attached_.find(schema);
        if (it != attached_.end())
            it->exclusive = 0;
        try {
            exec("PRAGMA " + q + ".locking_mode=NORMAL", label);
        } catch (...) {
        }
        throw;
    }
}

void Session::unlockExclusive(const QString& schema)
{
    auto it = attached_.find(schema);
    if (it == attached_.end() || it->exclusive == 0 || --it->exclusive > 0)
        return;
    const QByteArray q = quoteId(schema);
    try {
        exec("PRAGMA " + q + ".locking_mode=NORMAL", schema);
        // The lock goes at the next access of the file.
        exec("SELECT count(*) FROM " + q + ".sqlite_master", schema);
    } catch (...) {
    }
}

} // namespace db::detail

namespace db {

void setThreadSortMemory(qint64 kib) { detail::sorterKiB() = std::max<qint64>(kib, 2000); }

} // namespace db
