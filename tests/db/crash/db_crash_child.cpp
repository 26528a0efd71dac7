// Dies in the middle of a transaction, for the crash tests.
//
//   db_crash_child <folder> <n>       rewrites every row of ASIENTOS inside one
//                                     transaction, says "READY" after n rows and
//                                     waits there to be killed.
//   db_crash_child <folder> super     changes ASIENTOS and TERCEROS in one
//                                     transaction and kills itself in the commit
//                                     once the super-journal is on disk, before
//                                     any file's journal names it.
//   db_crash_child <folder> phase1    the same, killed at the first write to a
//                                     table file, when the first file's journal
//                                     already names the super-journal.
//   db_crash_child <folder> fresh <n> [indexed]
//                                     fills W.DB again through a FreshTable
//                                     (its indexes kept while it fills, with
//                                     "indexed"), says "READY" after n rows and
//                                     waits there to be killed.
//   db_crash_child <folder> cut       reads a table of W.DB mapped, its file
//                                     cut short in place midway as another
//                                     program may; prints "ERROR: <message>",
//                                     or "WHOLE <rows>" when no error came.
//   db_crash_child <folder> cutlast   the same with V.DB, its last page cut
//                                     off while the scan is on it, before its
//                                     last row; "WHOLE <rows> <last REGISTRO>"
//                                     when no error came.
//   db_crash_child <folder> cutinsert copies V.DB into C.DB by one INSERT ...
//                                     SELECT outside a transaction, V's last
//                                     page cut off as the copy reads it;
//                                     prints "ERROR: <message>" or "WHOLE",
//                                     then "C <rows of C>" as C.DB holds it.
//   db_crash_child <folder> cutinsertread  the same, V read through plain
//                                     reads, not mapped.
#include "TablaFresca.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/FreshTable.h"
#include "platform/db/OneShotScan.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <sqlite3.h>
#include <unistd.h>

namespace {

// A VFS over the default one that changes the methods of some files only.
sqlite3_vfs gVfs;
sqlite3_vfs* gReal = nullptr;
bool gKillAtSuperSync = false;
bool gArmed = false;   // the super-journal is synced: kill at the next table write
sqlite3_io_methods gSuperMethods, gDbMethods;
const sqlite3_io_methods* gRealSuper = nullptr;
const sqlite3_io_methods* gRealDb = nullptr;

int superSync(sqlite3_file* f, int flags)
{
    const int rc = gRealSuper->xSync(f, flags);
    if (gKillAtSuperSync)
        raise(SIGKILL);
    gArmed = true;
    return rc;
}

int dbWrite(sqlite3_file* f, const void* p, int n, sqlite3_int64 off)
{
    if (gArmed)
        raise(SIGKILL);
    return gRealDb->xWrite(f, p, n, off);
}

int shimOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out)
{
    const int rc = gReal->xOpen(gReal, name, f, flags, out);
    if (rc != SQLITE_OK || !f->pMethods)
        return rc;
    if (flags & SQLITE_OPEN_SUPER_JOURNAL) {
        gRealSuper = f->pMethods;
        gSuperMethods = *f->pMethods;
        gSuperMethods.xSync = superSync;
        f->pMethods = &gSuperMethods;
    } else if (flags & SQLITE_OPEN_MAIN_DB) {
        gRealDb = f->pMethods;
        gDbMethods = *f->pMethods;
        gDbMethods.xWrite = dbWrite;
        f->pMethods = &gDbMethods;
    }
    return rc;
}

int crashInCommit(const QString& folder, bool atSuperSync)
{
    gReal = sqlite3_vfs_find(nullptr);
    gVfs = *gReal;
    gVfs.zName = "crash";
    gVfs.xOpen = shimOpen;
    sqlite3_vfs_register(&gVfs, 1);
    gKillAtSuperSync = atSuperSync;

    db::Transaction tx(folder);
    db::Table t(folder, "ASIENTOS.DB");
    t.first();
    t.edit();
    t.setString("DESCRIPCION", "CAMBIADA");
    t.post();
    db::Query(folder, "UPDATE TERCEROS SET NOMBRE = 'CAMBIADO'").exec();
    tx.commit();
    return 3;   // never reached: the commit kills the process
}

int killedFill(const QString& folder, int stopAt, bool indexed)
{
    db::FreshTable t(folder, dbtest::work(), {"PARTIDA", "DESCRIPCION"}, indexed);
    for (int n = 1;; ++n) {
        t.setText(0, QStringLiteral("G%1").arg(n % 1000, 6, 10, QChar('0')));
        t.setText(1, QString(900, QChar('N')));
        t.insert();
        if (n == stopAt) {
            std::printf("READY\n");
            std::fflush(stdout);
            for (;;)
                pause();
        }
    }
}

int cutWhileMapped(const QString& folder)
{
    constexpr int kRows = 20000;
    {
        db::FreshTable t(folder, dbtest::work(), {"REGISTRO", "PARTIDA", "DESCRIPCION"});
        for (int n = 1; n <= kRows; ++n) {
            t.setInteger(0, n);
            t.setText(1, QStringLiteral("G%1").arg(n % 1000, 6, 10, QChar('0')));
            t.setText(2, QString(900, QChar('A' + n % 26)));
            t.insert();
        }
        t.finish();
    }
    db::closeAll();
    const QByteArray path = QFile::encodeName(folder + "W.DB");
    int rows = 0;
    try {
        db::OneShotScan scan(folder, "W.DB", db::OneShotScan::Pages::Mapped);
        db::Query q(folder, "SELECT REGISTRO, DESCRIPCION FROM W ORDER BY REGISTRO");
        for (q.open(); !q.eof(); q.next()) {
            if (++rows == 2000 && ::truncate(path.constData(), 8192) != 0)
                return 5;
            (void)q.asString("DESCRIPCION");
        }
    } catch (const db::DbError& e) {
        std::printf("ERROR: %s\n", qPrintable(e.mensaje()));
        return 0;
    }
    std::printf("WHOLE %d\n", rows);
    return 0;
}

// The table V made with `rows` rows, each DESCRIPCION `length` letters long
// in a field `width` wide; its schema.
db::TableSchema tableV(const QString& folder, int rows, int width, int length)
{
    db::TableSchema v;
    v.fileName = QStringLiteral("V.DB");
    v.fields = {{"REGISTRO", db::FieldType::Integer, 0}, {"DESCRIPCION", db::FieldType::Text, width}};
    db::createTable(folder, v);
    db::Transaction tx(folder);
    db::Query ins(folder, "INSERT INTO V (REGISTRO, DESCRIPCION) VALUES (?, ?)");
    for (int n = 1; n <= rows; ++n) {
        ins.bind(1, n);
        ins.bind(2, QString(length, QChar('A' + n % 26)));
        ins.exec();
    }
    tx.commit();
    return v;
}

int cutLastWhileMapped(const QString& folder)
{
    constexpr int kRows = 3000;
    tableV(folder, kRows, 100, 100);
    db::closeAll();
    const QByteArray path = QFile::encodeName(folder + "V.DB");
    const qint64 size = QFile(folder + "V.DB").size();
    int rows = 0;
    long long last = -1;
    try {
        db::OneShotScan scan(folder, "V.DB", db::OneShotScan::Pages::Mapped);
        db::Query q(folder, "SELECT REGISTRO, DESCRIPCION FROM V");
        for (q.open(); !q.eof(); q.next()) {
            ++rows;
            last = q.asInteger("REGISTRO");
            // The page of the last row is in use: the next step reads it again.
            if (rows == kRows - 1 && ::truncate(path.constData(), size - 4096) != 0)
                return 5;
        }
    } catch (const db::DbError& e) {
        std::printf("ERROR: %s\n", qPrintable(e.mensaje()));
        return 0;
    }
    std::printf("WHOLE %d %lld\n", rows, last);
    return 0;
}

// Cuts V.DB's last page off as the engine maps it.
const sqlite3_io_methods* gRealFetch = nullptr;
sqlite3_io_methods gFetchMethods;
QByteArray gCutPath;
sqlite3_int64 gCutAt = -1;

int cuttingFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** p)
{
    const int rc = gRealFetch->xFetch(f, off, n, p);
    // Cut once the page is mapped, before the engine reads it.
    if (off == gCutAt) {
        gCutAt = -1;
        if (::truncate(gCutPath.constData(), off) != 0)
            std::_Exit(5);
    }
    return rc;
}

// The same through plain reads: cut just before the engine reads the page.
bool gCutOnRead = false;
int cuttingRead(sqlite3_file* f, void* b, int n, sqlite3_int64 off)
{
    if (off == gCutAt) {
        gCutAt = -1;
        if (::truncate(gCutPath.constData(), off) != 0)
            std::_Exit(5);
    }
    return gRealFetch->xRead(f, b, n, off);
}

int fetchOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out)
{
    const int rc = gReal->xOpen(gReal, name, f, flags, out);
    if (rc == SQLITE_OK && f->pMethods && (flags & SQLITE_OPEN_MAIN_DB) && gCutPath == name) {
        gRealFetch = f->pMethods;
        gFetchMethods = *f->pMethods;
        if (gCutOnRead)
            gFetchMethods.xRead = cuttingRead;
        else
            gFetchMethods.xFetch = cuttingFetch;
        f->pMethods = &gFetchMethods;
    }
    return rc;
}

int cutWhileCopying(const QString& folder, bool mapped)
{
    gCutOnRead = !mapped;
    gReal = sqlite3_vfs_find(nullptr);
    gVfs = *gReal;
    gVfs.zName = "cutfetch";
    gVfs.xOpen = fetchOpen;
    sqlite3_vfs_register(&gVfs, 1);

    constexpr int kRows = 400;
    // Long texts: the file ends in the last row's overflow pages.
    db::TableSchema c = tableV(folder, kRows, 20000, 10000);
    c.fileName = QStringLiteral("C.DB");
    db::createTable(folder, c);
    db::closeAll();
    const QString path = QFileInfo(folder + "V.DB").canonicalFilePath();
    gCutPath = QFile::encodeName(path);
    gCutAt = QFile(path).size() - 4096;
    try {
        std::optional<db::OneShotScan> scan;
        if (mapped)
            scan.emplace(folder, "V.DB", db::OneShotScan::Pages::Mapped);
        db::Query(folder, "INSERT INTO C SELECT * FROM V").exec();
        std::printf("WHOLE\n");
    } catch (const db::DbError& e) {
        std::printf("ERROR: %s\n", qPrintable(e.mensaje()));
    }
    db::closeAll();
    gCutAt = -1;
    db::Query q(folder, "SELECT count(*) FROM C");
    q.open();
    std::printf("C %lld\n", q.asInteger(0));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (std::strcmp(argv[2], "super") == 0 || std::strcmp(argv[2], "phase1") == 0)
        return crashInCommit(folder, std::strcmp(argv[2], "super") == 0);
    if (std::strcmp(argv[2], "cut") == 0)
        return cutWhileMapped(folder);
    if (std::strcmp(argv[2], "cutlast") == 0)
        return cutLastWhileMapped(folder);
    if (std::strcmp(argv[2], "cutinsert") == 0)
        return cutWhileCopying(folder, true);
    if (std::strcmp(argv[2], "cutinsertread") == 0)
        return cutWhileCopying(folder, false);
    if (std::strcmp(argv[2], "fresh") == 0 && argc > 3)
        return killedFill(folder, atoi(argv[3]), argc > 4 && std::strcmp(argv[4], "indexed") == 0);
    const int stopAt = atoi(argv[2]);
    db::Transaction tx(folder);
    db::Table t(folder, "ASIENTOS.DB");
    int n = 0;
    for (t.first(); !t.eof(); t.next()) {
        t.edit();
        t.setString("DESCRIPCION", QString(100, QChar('X')) + QString::number(n));
        t.setString("OPERACION", "REESCRI");
        for (int i = 0; i < t.fieldCount(); ++i)
            if (t.fieldName(i).startsWith("NOTA"))
                t.setValue(i, QString(1000, QChar('0' + n % 10)));
        t.post();
        if (++n == stopAt) {
            std::printf("READY\n");
            std::fflush(stdout);
            for (;;)
                pause();
        }
    }
    tx.commit();
    return 0;
}
