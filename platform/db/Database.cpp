/*
 * Creates, replaces, copies, alters, indexes and deletes tables, where a table is a SQLite
 * database file in a folder with its journal beside it. New files are built under a random
 * temporary name, on a private connection and with a lock byte held as a mark, and then renamed
 * over the final name, so a failed build leaves the old table as it was. Work on existing tables
 * goes through the folder's Session, which attaches the file under a schema name, and has to
 * detach it before the file is replaced or removed. Indexes are declared in a second step that
 * compares what the file has with what the schema asks for and rebuilds what differs.
 */
#include "platform/db/Database.h"
#include "platform/db/ByteLock.h"
#include "platform/db/EngineTicks.h"
#include "platform/db/DbError.h"
#include "platform/db/Session.h"
#include "platform/db/LockWait.h"
#include "platform/db/Snapshot.h"
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <sqlite3.h>
#include <cstdio>
#include <system_error>
#include <thread>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

using detail::Column;
using detail::quoteId;
using detail::Session;

namespace {

// Name of the unique index that declareIndexes adds when the table's own PRIMARY KEY is not the
// wanted one; createIndex shows it as "primario" in messages.
const QString kPrimaryIndex = QStringLiteral("PRIMARY_KEY");

// An empty folder would come out as "/", the root, which is why resolveTableFile passes "." in its
// place.
QString withSlash(const QString& folder)
{
    return folder.endsWith('/') ? folder : folder + '/';
}

// Eight hex digits padded with zeros: 0x2a for CLIENTES.DB gives CLIENTES.DB.tmp-0000002a.
// removeAbandonedBuilds recognises exactly this form, so the two change together. Staying beside
// the final path keeps the later rename within one folder.
QString tempNameFor(const QString& path)
{
    return path + QStringLiteral(".tmp-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QChar('0'));
}

// A table file built under a temporary name is marked as in use, while it
// is (kBuildLockByte, as a fill marks its file): a start-up check removes only
// the temporary files nobody holds so, and a process stopped while it built
// one leaves no mark.
// The temporary file made and marked. Closed only once the engine's own
// connection to it is closed: closing another descriptor of a file drops
// the engine's locks on it.
class BuildMark {
public:
    // O_EXCL refuses a name that is already there, so the file marked is one made here. It is left
    // empty, which SQLite accepts as a new database.
    explicit BuildMark(const QString& temp)
        : fd_(::open(QFile::encodeName(temp).constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644))
    {
        if (fd_ >= 0)
            detail::lockByte(fd_, detail::kBuildLockByte, F_WRLCK);
    }
    ~BuildMark() { release(); }
    // A copy would close the same descriptor number twice, the second time perhaps one that now
    // belongs to another file.
    BuildMark(const BuildMark&) = delete;
    BuildMark& operator=(const BuildMark&) = delete;
    // Closing the descriptor is what drops the mark. The -1 makes a second call, or the destructor
    // after an explicit release, do nothing.
    void release()
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
private:
    int fd_;
};

// A file that is not there counts as removed; the error is for one that exists and cannot be
// deleted.
void removeFile(const QString& path, const QString& label)
{
    if (QFileInfo::exists(path) && !QFile::remove(path))
        throw IoError(QStringLiteral("No se puede borrar el fichero %1 de la tabla %2.")
                          .arg(QDir::toNativeSeparators(path), label),
                      label);
}

// Closes a descriptor on a thread of its own: the last one of a file whose
// name is gone frees its blocks, milliseconds for a large table that the
// caller need not wait for.
void closeAside(int fd)
{
    // std::thread throws system_error when no thread can be started; the descriptor is then closed
    // here and the caller does wait.
    try {
        std::thread([fd] { ::close(fd); }).detach();
    } catch (const std::system_error&) {
        ::close(fd);
    }
}

// Puts a finished file in place of the table file: the old journal goes
// first (a stale one must never be played onto the new file), then an atomic
// rename over the final name; a spelling differing only in case is removed.
// The file replaced is held open across the rename and let go of aside.
void installFile(const QString& temp, const QString& finalPath, const QString& oldPath,
                 const QString& label)
{
    removeFile(finalPath + QStringLiteral("-journal"), label);
    // The old path differs when the table was found under another spelling, such as clientes.db
    // for CLIENTES.DB. If it stayed, two files would answer to one table name, since
    // resolveTableFile ignores case.
    if (!oldPath.isEmpty() && oldPath != finalPath) {
        removeFile(oldPath + QStringLiteral("-journal"), label);
        removeFile(oldPath, label);
    }
    const QByteArray to = QFile::encodeName(finalPath);
    // While this descriptor is open the replaced file keeps its blocks, so the rename itself need
    // not free them. O_NOFOLLOW and O_NONBLOCK keep the open from following a link or hanging on a
    // pipe. A result of -1, as for a table that is new, means there is nothing to let go of.
    const int replaced = ::open(to.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (std::rename(QFile::encodeName(temp).constData(), to.constData()) != 0) {
        if (replaced >= 0)
            ::close(replaced);
        QFile::remove(temp);
        throw IoError(QStringLiteral("No se puede crear el fichero %1 de la tabla %2.")
                          .arg(QDir::toNativeSeparators(finalPath), label),
                      label);
    }
    if (replaced >= 0)
        closeAside(replaced);
}

// A private connection on a file being built (not attached to any session).
class RawFile {
public:
    RawFile(const QString& path, const QString& label, Sync sync = Sync::Full) : label_(label)
    {
        const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                       nullptr);
        // SQLite usually hands out a connection even when opening fails, and the message is read
        // from it before it is closed. The closing is done here because a destructor does not run
        // for an object whose constructor throws.
        if (rc != SQLITE_OK) {
            const QString d = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
            sqlite3_close_v2(db_);
            db_ = nullptr;
            QFile::remove(path);
            throw IoError(QStringLiteral("No se puede crear el fichero de la tabla %1.").arg(label), label, d);
        }
        sqlite3_extended_result_codes(db_, 1);
        // The collation and functions belong to the connection, not to the file, so they are
        // registered before any statement that could name them.
        detail::registerCollation(db_);
        detail::registerFunctions(db_);
        // With a rollback journal that is deleted at commit, the finished database is one single
        // file, which the rename in installFile depends on.
        exec("PRAGMA journal_mode=DELETE");
        // Gives up waiting for the disk: faster, but a power cut during the build can leave the
        // file damaged. Otherwise SQLite's default level stays.
        if (sync == Sync::Off)
            exec("PRAGMA synchronous=OFF");
    }
    ~RawFile() { sqlite3_close_v2(db_); }
    sqlite3* db() const { return db_; }
    void exec(const QByteArray& sql)
    {
        // SQLite allocates the message, so it is copied into a QString first and then given back
        // with sqlite3_free.
        char* err = nullptr;
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &err) != SQLITE_OK) {
            const QString d = QString::fromUtf8(err ? err : "");
            sqlite3_free(err);
            throw DbError(ErrorKind::Other,
                          QStringLiteral("Error al preparar el fichero de la tabla %1: %2").arg(label_, d),
                          label_, d);
        }
    }
private:
    sqlite3* db_ = nullptr;
    QString label_;
};

// An index as the schema asks for it. cols and colls run in parallel: colls[i] is the collation of
// cols[i].
struct WantedIndex {
    QString name;
    bool unique = false;
    QStringList cols;
    QStringList colls;   // "ES_CI" or "BINARY"
};

// Finds a column whatever its case, or gives null. The pointer leads into the vector passed in and
// is good only while that vector lives unchanged.
const Column* findColumn(const std::vector<Column>& cols, const QString& name)
{
    for (const Column& c : cols)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// An index as the file has it, with names and collations in capitals; the lists stay empty when
// exists is false.
struct ExistingIndex {
    bool exists = false;
    bool unique = false;
    QStringList cols;
    QStringList colls;
};

// Reads an index in two steps: index_list tells whether it exists (name in column 1, unique flag
// in column 2), then index_xinfo gives its columns in order. index_xinfo is needed because
// index_info does not report the collation.
ExistingIndex readIndex(Session& s, const QString& schema, const QString& table, const QString& name,
                        const QString& label)
{
    ExistingIndex e;
    const QByteArray q = quoteId(schema);
    sqlite3_stmt* st = s.prepare("PRAGMA " + q + ".index_list(" + quoteId(table) + ")", label);
    while (sqlite3_step(st) == SQLITE_ROW) {
        const QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
        if (n.compare(name, Qt::CaseInsensitive) == 0) {
            e.exists = true;
            e.unique = sqlite3_column_int(st, 2) != 0;
        }
    }
    sqlite3_finalize(st);
    if (!e.exists)
        return e;
    st = s.prepare("PRAGMA " + q + ".index_xinfo(" + quoteId(name) + ")", label);
    while (sqlite3_step(st) == SQLITE_ROW) {
        if (sqlite3_column_int(st, 5) == 0)
            continue;   // the implicit rowid
        e.cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2))).toUpper();
        e.colls << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 4))).toUpper();
    }
    sqlite3_finalize(st);
    return e;
}

// Order counts: an index on (A, B) does not match one on (B, A). The wanted collations are
// compared as they stand, so they must be written in capitals, as readIndex returns them.
bool sameIndex(const ExistingIndex& e, const WantedIndex& w)
{
    if (!e.exists || e.unique != w.unique || e.cols.size() != w.cols.size())
        return false;
    for (int i = 0; i < e.cols.size(); ++i)
        if (e.cols[i] != w.cols[i].toUpper() || e.colls[i] != w.colls[i])
            return false;
    return true;
}

// Builds the index from scratch under its name. Callers compare with sameIndex first, because this
// reads the whole table again even if nothing changed.
void createIndex(Session& s, const QString& schema, const QString& table, const WantedIndex& w,
                 const QString& label)
{
    QByteArray cols;
    for (int i = 0; i < w.cols.size(); ++i) {
        if (i)
            cols += ", ";
        cols += quoteId(w.cols[i]);
        if (w.colls[i] == QLatin1String("ES_CI"))
            cols += " COLLATE ES_CI";
    }
    const QByteArray q = quoteId(schema);
    // The name may be held by an index of another shape, and CREATE INDEX would fail on it.
    s.exec("DROP INDEX IF EXISTS " + q + "." + quoteId(w.name), label);
    // A unique index over rows that repeat a key fails with a key violation. It is thrown again
    // with a message naming the table and index, keeping the engine's detail; other errors pass
    // through untouched.
    try {
        s.exec(QByteArray(w.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") + q + "." + quoteId(w.name)
                   + " ON " + quoteId(table) + " (" + cols + ")",
               label);
    } catch (const KeyViolationError& e) {
        throw KeyViolationError(QStringLiteral("Clave duplicada en la tabla %1: no se puede crear el "
                                               "índice %2 porque hay filas repetidas.")
                                    .arg(label, w.name == kPrimaryIndex ? QStringLiteral("primario") : w.name),
                                label, e.detail());
    }
}

// Runs in createTable before any file or session is touched, so a bad schema leaves nothing
// behind. An empty declared type marks a field type that cannot be stored.
void checkSchema(const TableSchema& schema, const QString& label)
{
    if (schema.fields.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("La tabla %1 no tiene campos.").arg(label), label);
    for (const FieldDef& f : schema.fields) {
        if (detail::declType(f).isEmpty())
            throw DbError(ErrorKind::Other,
                          QStringLiteral("La tabla %1 no admite campos de tipo %2 (campo %3).")
                              .arg(label, fieldTypeName(f.type), f.name),
                          label);
        if (f.type == FieldType::Text && f.width <= 0)
            throw DbError(ErrorKind::Other,
                          QStringLiteral("El campo de texto %1 de la tabla %2 no tiene tamaño.").arg(f.name, label),
                          label);
    }
    auto check = [&](const QStringList& fields, const QString& what) {
        for (const QString& f : fields)
            if (!schema.field(f))
                throw NoSuchColumnError(QStringLiteral("El %1 de la tabla %2 nombra el campo %3, que no existe.")
                                            .arg(what, label, f),
                                        label);
    };
    // createTable uses the result of schema.field() on the key without testing for null, and
    // relies on this check for it.
    check(schema.primaryKey, QStringLiteral("índice primario"));
    for (const IndexDef& i : schema.indexes)
        check(i.fields, QStringLiteral("índice %1").arg(i.name));
}

} // namespace

// Adds .DB only when the last part of the path has no dot: "clientes" gives "clientes.DB",
// "v1.2/clientes" gives "v1.2/clientes.DB", and "clientes.db" stays. Without a slash lastIndexOf
// gives -1, so the search starts at 0.
QString tableFileName(const QString& name)
{
    const QString n = name.trimmed();
    const int slash = int(n.lastIndexOf('/'));
    return n.indexOf('.', slash + 1) < 0 ? n + QStringLiteral(".DB") : n;
}

// The name in capitals without folder or last extension: "datos/clientes.db" gives "CLIENTES". A
// dot in first place is not taken for an extension. The result serves as label in messages and as
// the name of the table inside a new file.
QString tableBaseName(const QString& name)
{
    QString n = name.trimmed();
    n = n.mid(n.lastIndexOf('/') + 1);
    const int dot = int(n.lastIndexOf('.'));
    if (dot > 0)
        n.truncate(dot);
    return n.toUpper();
}

// Finds the table file as it is really spelled on disk, or gives an empty string. The exact
// spelling is tried first, which spares reading the folder; after that the first entry equal but
// for case wins.
QString resolveTableFile(const QString& folder, const QString& name)
{
    const QString dir = withSlash(folder.isEmpty() ? QStringLiteral(".") : folder);
    const QString file = tableFileName(name);
    if (file.isEmpty())
        return {};
    if (QFileInfo(dir + file).isFile())
        return dir + file;
    const QStringList entries = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.compare(file, Qt::CaseInsensitive) == 0)
            return dir + e;
    return {};
}

// True for any file of that name, even one without a table in it; holdsNoTable tells those apart.
bool tableExists(const QString& folder, const QString& name)
{
    return !resolveTableFile(folder, name).isEmpty();
}

// True only when it is certain that the file exists and has no table: it has zero bytes, or its
// sqlite_master lists none. A missing file gives false.
bool holdsNoTable(const QString& folder, const QString& name)
{
    const QString path = resolveTableFile(folder, name);
    if (path.isEmpty())
        return false;
    if (QFileInfo(path).size() == 0)
        return true;
    // Read-only and without creating: a look must never make a file. A
    // transaction cut short is undone first, or the look could not read it.
    try {
        recoverInterrupted(path);
    } catch (const DbError&) {
        // A file that cannot be recovered may well hold a table, so it is not reported as empty.
        return false;
    }
    sqlite3* h = nullptr;
    // Stays false if opening, preparing or stepping fails, so an unreadable file is not taken for
    // an empty one.
    bool vacio = false;
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(h, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr) == SQLITE_OK
            && sqlite3_step(st) == SQLITE_ROW)
            vacio = sqlite3_column_int(st, 0) == 0;
        sqlite3_finalize(st);
    }
    // Outside the if because a failed open can still hand out a connection that must be closed;
    // closing null does nothing.
    sqlite3_close_v2(h);
    return vacio;
}

// Lists table names in capitals, sorted. The size test skips a file called just ".DB", and
// duplicates arise when a.db and A.DB are both there. Files being built end in .tmp- and digits,
// so they do not show.
QStringList tableFiles(const QString& folder)
{
    QStringList r;
    const QStringList entries = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& e : entries)
        if (e.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive) && e.size() > 3)
            r << tableBaseName(e);
    r.sort();
    r.removeDuplicates();
    return r;
}

// Makes an empty table, replacing one of the same name together with its rows. The indexes come
// last, through the session, once the file stands under its final name.
void createTable(const QString& folder, const TableSchema& schema, Sync sync)
{
    const QString label = tableBaseName(schema.fileName);
    checkSchema(schema, label);
    auto s = Session::get(folder);
    // Comes before the file work so that the session does not go on with a connection to a file
    // that is about to be replaced.
    s->detachForFileWork(label, label);
    const QString oldPath = s->resolve(schema.fileName);
    const QString finalPath = s->folder() + tableFileName(schema.fileName);

    QByteArray cols;
    // A key of one whole-number field is declared on the column itself: SQLite then uses the rowid
    // as the key, with no separate index, if the declared type is exactly INTEGER. Other keys
    // become a PRIMARY KEY clause after the columns.
    const bool rowidKey = schema.primaryKey.size() == 1
        && (schema.field(schema.primaryKey.first())->type == FieldType::Integer
            || schema.field(schema.primaryKey.first())->type == FieldType::AutoInc);
    for (const FieldDef& f : schema.fields) {
        if (!cols.isEmpty())
            cols += ", ";
        cols += quoteId(f.name) + ' ' + detail::declType(f).toUtf8();
        // Texts are never null in the file: a row inserted without a value for them gets an empty
        // string.
        if (f.type == FieldType::Text || f.type == FieldType::Memo)
            cols += " NOT NULL DEFAULT ''";
        if (rowidKey && f.name.compare(schema.primaryKey.first(), Qt::CaseInsensitive) == 0)
            cols += " PRIMARY KEY";
    }
    if (!schema.primaryKey.isEmpty() && !rowidKey) {
        cols += ", PRIMARY KEY (";
        for (int i = 0; i < schema.primaryKey.size(); ++i)
            cols += (i ? ", " : "") + quoteId(schema.primaryKey[i]);
        cols += ')';
    }
    const QString temp = tempNameFor(finalPath);
    // Declared outside the try so that it outlives the RawFile inside: the engine's connection
    // closes first and the mark's descriptor after it, as BuildMark requires.
    BuildMark mark(temp);
    try {
        RawFile f(temp, label, sync);
        // The table takes the file's base name: one file, one table of that name.
        f.exec("CREATE TABLE " + quoteId(label) + " (" + cols + ")");
        for (const QString& c : schema.companions)
            f.exec(c.toUtf8());
    } catch (...) {
        // Unwinding has already closed the connection by now, so the mark can be released and the
        // file removed.
        mark.release();
        QFile::remove(temp);
        throw;
    }
    installFile(temp, finalPath, oldPath, label);
    // Held until after the rename, so that removeAbandonedBuilds in another process cannot take
    // the finished file while it still has its temporary name.
    mark.release();
    declareIndexes(folder, schema, sync);
}

// Brings the primary key and indexes of an existing table to what the schema asks for. Indexes
// that already match are left alone, so repeating the call is cheap; indexes the schema does not
// name are not dropped.
void declareIndexes(const QString& folder, const TableSchema& schema, Sync sync)
{
    const QString label = tableBaseName(schema.fileName);
    auto s = Session::get(folder);
    const QString sch = s->attach(schema.fileName);
    Session::Pin pin(*s, sch);
    // Inside a transaction the level cannot change (and the commit syncs).
    if (sync == Sync::Off && sqlite3_get_autocommit(s->db()))
        s->exec("PRAGMA " + quoteId(sch) + ".synchronous=OFF", label);
    const QString table = s->tableOf(sch);
    s->releaseClients(sch);
    std::vector<Column> cols = s->columns(sch);
    // All key fields are checked before any index is touched; the findColumn on key fields further
    // down counts on this and does not test for null.
    for (const QString& k : schema.primaryKey)
        if (!findColumn(cols, k))
            throw NoSuchColumnError(QStringLiteral("No existe el campo %1 en la tabla %2.").arg(k, label), label);

    // Primary key: the table's own, or a unique index on the key fields.
    bool pkRowid = false;
    if (!schema.primaryKey.isEmpty()) {
        QStringList declared;
        // pk is the column's place in the table's own key, counted from 1. For a key (SERIE,
        // NUMERO) the loop finds 1 and 2 and stops at 3, so declared holds the names in key order,
        // not in column order.
        for (int ord = 1;; ++ord) {
            const auto it = std::find_if(cols.begin(), cols.end(), [&](const Column& c) { return c.pk == ord; });
            if (it == cols.end())
                break;
            declared << it->name.toUpper();
            pkRowid = it->rowidAlias;
        }
        QStringList wantedPk;
        for (const QString& k : schema.primaryKey)
            wantedPk << k.toUpper();
        // Another set of fields, or the same in another order, cannot be changed in a SQLite
        // table, so a unique index stands in for the key. pkRowid goes back to false because the
        // rowid is then not the wanted key.
        if (declared != wantedPk) {
            pkRowid = false;
            WantedIndex w;
            w.name = kPrimaryIndex;
            w.unique = true;
            w.cols = wantedPk;
            for (int i = 0; i < wantedPk.size(); ++i)
                w.colls << QStringLiteral("BINARY");
            if (!sameIndex(readIndex(*s, sch, table, w.name, label), w))
                createIndex(*s, sch, table, w, label);
        }
    }
    for (const IndexDef& def : schema.indexes) {
        WantedIndex w;
        w.name = def.name;
        w.unique = def.unique;
        for (const QString& f : def.fields) {
            const Column* c = findColumn(cols, f);
            if (!c)
                throw NoSuchColumnError(QStringLiteral("No existe el campo %1 en la tabla %2.").arg(f, label), label);
            w.cols << c->name;
            // Ignoring case has a meaning only for texts; other fields keep BINARY even in an
            // index declared case-insensitive.
            w.colls << ((def.caseInsensitive && (c->type == FieldType::Text || c->type == FieldType::Memo))
                            ? QStringLiteral("ES_CI") : QStringLiteral("BINARY"));
        }
        // Ties of a non-unique index go by the primary key.
        if (!def.unique && !pkRowid)
            for (const QString& k : schema.primaryKey)
                if (!w.cols.contains(k, Qt::CaseInsensitive)) {
                    w.cols << findColumn(cols, k)->name;
                    w.colls << QStringLiteral("BINARY");
                }
        if (!sameIndex(readIndex(*s, sch, table, w.name, label), w))
            createIndex(*s, sch, table, w, label);
    }
}

// Rebuilds all indexes of the table from its rows, as is needed when the order given by a
// collation such as ES_CI changes.
void reindex(const QString& folder, const QString& name)
{
    auto s = Session::get(folder);
    const QString sch = s->attach(name);
    Session::Pin pin(*s, sch);
    s->releaseClients(sch);
    const QByteArray sql = "REINDEX " + quoteId(sch) + "." + quoteId(s->tableOf(sch));
    // SQLite does not nest BEGIN, so inside a transaction the work joins it and is committed or
    // undone with it.
    if (s->txDepth > 0) {
        s->exec(sql, sch);
        return;
    }
    // Takes the locks before the work starts, so a table in use shows up here and not halfway
    // through the rebuild.
    s->exec("BEGIN EXCLUSIVE", sch);
    try {
        s->exec(sql, sch);
        s->exec("COMMIT", sch);
    } catch (...) {
        s->rollbackAll("ROLLBACK");
        throw;
    }
}

// Lives on the heap so that the address given to SQLite stays the same for as long as the handler
// is set.
struct EngineTicks::Impl {
    std::shared_ptr<Session> session;
    std::function<void()> tick;
    static int call(void* p)
    {
        // Runs in the middle of a statement, so the tick must not use this same connection.
        // Returning anything but 0 would interrupt the statement.
        static_cast<Impl*>(p)->tick();
        return 0;
    }
};

// steps is roughly the number of engine instructions between two ticks. SQLite keeps one handler
// per connection, so setting another on the same connection displaces the earlier one.
EngineTicks::EngineTicks(const QString& folder, std::function<void()> tick, int steps) : d(std::make_unique<Impl>())
{
    d->session = Session::get(folder);
    d->tick = std::move(tick);
    sqlite3_progress_handler(d->session->db(), steps, &Impl::call, d.get());
}

EngineTicks::~EngineTicks()
{
    // The shared pointer keeps the Session object alive but not necessarily open; once closed, its
    // connection and handler are gone and there is nothing to unset.
    if (d->session->isOpen())
        sqlite3_progress_handler(d->session->db(), 0, nullptr, nullptr);
}

// Moves the file of one table over another, so the source name no longer exists afterwards. Both
// are detached first, because both files change under the session.
void replaceTable(const QString& folder, const QString& from, const QString& to)
{
    const QString label = tableBaseName(to);
    auto s = Session::get(folder);
    const QString src = s->resolve(from);
    if (src.isEmpty())
        throw NoSuchTableError(QStringLiteral("No existe la tabla %1 en la carpeta %2.")
                                   .arg(tableFileName(from), QDir::toNativeSeparators(s->folder())),
                               tableBaseName(from));
    s->detachForFileWork(tableBaseName(from), label);
    s->detachForFileWork(label, label);
    // Only the file is renamed; the table inside keeps its name, so it can differ from the file's.
    // That is why SQL elsewhere takes the name from tableOf.
    installFile(src, s->folder() + tableFileName(to), s->resolve(to), label);
}

// Copies the whole database page by page with SQLite's backup, so rows, indexes and companion
// objects come across together. The target is replaced if it exists.
void copyTable(const QString& folder, const QString& from, const QString& toName)
{
    auto s = Session::get(folder);
    const QString src = s->attach(from);
    Session::Pin pin(*s, src);
    const QString dst = tableBaseName(toName);
    // Must come before the detach below, which would otherwise take away the very source being
    // copied.
    if (dst == src)
        throw DbError(ErrorKind::Other, QStringLiteral("No se puede copiar la tabla %1 sobre sí misma.").arg(src), src);
    s->detachForFileWork(dst, dst);
    const QString oldPath = s->resolve(toName);
    const QString finalPath = s->folder() + tableFileName(toName);
    const QString temp = tempNameFor(finalPath);
    BuildMark mark(temp);
    try {
        RawFile f(temp, dst);
        sqlite3_backup* b = sqlite3_backup_init(f.db(), "main", s->db(), src.toUtf8().constData());
        if (!b)
            throw IoError(QStringLiteral("No se puede copiar la tabla %1.").arg(src), src,
                          QString::fromUtf8(sqlite3_errmsg(f.db())));
        // -1 copies all pages in one step. The backup is finished before the result is looked at,
        // so it is released on the error paths too.
        int rc = sqlite3_backup_step(b, -1);
        sqlite3_backup_finish(b);
        if (rc != SQLITE_DONE) {
            // Extended codes keep the primary code in the low byte: 517 (SQLITE_BUSY_SNAPSHOT) &
            // 0xff is 5, SQLITE_BUSY.
            if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
                throw LockedError(QStringLiteral("La tabla %1 está bloqueada por otro usuario.").arg(src), src);
            throw IoError(QStringLiteral("No se puede copiar la tabla %1 en %2.").arg(src, dst), src,
                          QString::fromUtf8(sqlite3_errstr(rc)));
        }
        const QString inner = s->tableOf(src);
        // The pages bring the source's table name along; the copy is renamed inside to keep the
        // rule of one file, one table of that name.
        if (inner.compare(dst, Qt::CaseInsensitive) != 0)
            f.exec("ALTER TABLE " + quoteId(inner) + " RENAME TO " + quoteId(dst));
    } catch (...) {
        mark.release();
        QFile::remove(temp);
        throw;
    }
    installFile(temp, finalPath, oldPath, dst);
    mark.release();
}

// Clears temporary files left by processes that stopped while building. Files that cannot be
// opened or locked are skipped without an error.
void removeAbandonedBuilds(const QString& folder)
{
    static const QRegularExpression temporal(QStringLiteral("\\.tmp-[0-9a-f]{8}(-journal)?$"));
    const QDir dir(folder);
    for (const QString& f : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const auto m = temporal.match(f);
        if (!m.hasMatch())
            continue;
        const QString path = dir.filePath(f);
        // "-journal" has 8 characters, so chopped(8) gives the build file's name. While that file
        // exists its journal is left for the branch below.
        if (!m.captured(1).isEmpty()) {
            // The journal of a file gone: nothing to play it back into.
            if (!QFileInfo::exists(path.chopped(8)))
                QFile::remove(path);
            continue;
        }
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0)
            continue;
        // Getting the lock shows that no other process is still building the file. sameFile then
        // checks that the path still leads to the file opened, as it may have been renamed or
        // replaced in between.
        if (detail::lockByte(fd, detail::kBuildLockByte, F_WRLCK) && detail::sameFile(fd, path)) {
            QFile::remove(path + QStringLiteral("-journal"));
            QFile::remove(path);
        }
        ::close(fd);
    }
}

// Deletes the rows but keeps the file, its columns and indexes, unlike deleteTable. Inside a
// transaction it can be rolled back.
void emptyTable(const QString& folder, const QString& name)
{
    auto s = Session::get(folder);
    const QString sch = s->attach(name);
    Session::Pin pin(*s, sch);
    s->releaseClients(sch);
    s->exec("DELETE FROM " + quoteId(sch) + "." + quoteId(s->tableOf(sch)), sch);
}

void deleteTable(const QString& folder, const QString& name)
{
    const QString path = resolveTableFile(folder, name);
    if (path.isEmpty())
        return;
    const QString label = tableBaseName(name);
    // Looks for a session already there instead of calling get, since there is nothing to detach
    // without one.
    if (auto s = Session::find(folder); s && s->isOpen())
        s->detachForFileWork(label, label);
    // The journal goes first: left behind alone, it could be played onto a later table of the same
    // name.
    removeFile(path + QStringLiteral("-journal"), label);
    removeFile(path, label);
}

QList<FieldDef> tableFields(const QString& folder, const QString& name)
{
    auto s = Session::get(folder);
    const QString sch = s->attach(name);
    Session::Pin pin(*s, sch);
    QList<FieldDef> r;
    for (const Column& c : s->columns(sch))
        r.append(FieldDef{c.name, c.type, c.width});
    return r;
}

// Ignores case and surrounding spaces in the wanted name, as addColumn relies on to avoid adding a
// field twice.
bool hasColumn(const QString& folder, const QString& name, const QString& column)
{
    const QString wanted = column.trimmed().toUpper();
    for (const FieldDef& f : tableFields(folder, name))
        if (f.name.toUpper() == wanted)
            return true;
    return false;
}

// Adds a field at the end of the table, or does nothing if one of that name exists, whatever its
// type or width. Type, size and name are checked first, so a wrong request fails even when the
// field is there.
void addColumn(const QString& folder, const QString& name, FieldType type, const QString& column,
               int size, int precision)
{
    (void)precision;   // SQLite keeps no precision for real numbers
    const QString label = tableBaseName(name);
    FieldDef f{column.trimmed(), type, size};
    switch (type) {
    case FieldType::Text:
        if (size <= 0)
            throw DbError(ErrorKind::Other,
                          QStringLiteral("El campo de texto %1 de la tabla %2 necesita un tamaño.").arg(f.name, label),
                          label);
        break;
    case FieldType::SmallInt:
    case FieldType::Word:
    case FieldType::Integer:
    case FieldType::Float:
    case FieldType::Date:
        break;
    default:
        throw DbError(ErrorKind::Other,
                      QStringLiteral("No se puede añadir a la tabla %1 el campo %2 de tipo %3.")
                          .arg(label, f.name, fieldTypeName(type)),
                      label);
    }
    if (f.name.isEmpty())
        throw DbError(ErrorKind::Other, QStringLiteral("Falta el nombre del campo nuevo de la tabla %1.").arg(label), label);
    if (hasColumn(folder, name, f.name))
        return;
    auto s = Session::get(folder);
    const QString sch = s->attach(name);
    Session::Pin pin(*s, sch);
    s->releaseClients(sch);
    QByteArray sql = "ALTER TABLE " + quoteId(sch) + "." + quoteId(s->tableOf(sch)) + " ADD COLUMN "
        + quoteId(f.name) + ' ' + detail::declType(f).toUtf8();
    // SQLite accepts a NOT NULL column on an existing table only with a default that is not null;
    // the rows already there read as an empty string.
    if (type == FieldType::Text)
        sql += " NOT NULL DEFAULT ''";
    s->exec(sql, label);
}

void closeFolder(const QString& folder) { Session::closeFolder(folder); }

void setLockWaitMs(int ms) { detail::setLockWait(ms); }
int lockWaitMs() { return detail::lockWait(); }
void setLockWaitNotice(std::function<std::shared_ptr<void>()> notice) { detail::setLockNotice(std::move(notice)); }

// Keeps the earlier value so that scopes can nest: an inner one puts back true, and the outermost
// one puts back what was there before.
NoLockWait::NoLockWait() : before_(detail::noLockWait()) { detail::noLockWait() = true; }
NoLockWait::~NoLockWait() { detail::noLockWait() = before_; }

void closeAll() { Session::closeAll(); }

void shutdown()
{
    // sqlite3_shutdown requires every connection to be closed beforehand, so the order matters,
    // and no other thread may be using SQLite at that moment.
    Session::closeAll();
    sqlite3_shutdown();
}

} // namespace db
