// What the layer says when another program holds a table, when a table or
// its folder cannot be written, and the ES_CI collation as the loadable
// extension the stock sqlite3 tool uses.
#include "DbFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <sqlite3.h>
#include <cerrno>
#include <csignal>
#include <sys/resource.h>
#include <atomic>
#include <thread>

using namespace dbtest;

namespace {

void twoTables(const QString& dir)
{
    db::createTable(dir, journal());
    db::createTable(dir, named());
    db::Table a(dir, "ASIENTOS.DB");
    addEntry(a, 1, "01/02/2012");
    db::Query(dir, "INSERT INTO TERCEROS (CODIGO, NOMBRE) VALUES ('0000000001', 'PRIMERO')").exec();
}

// Another connection holding a lock on one table file.
class Holder {
public:
    Holder(const QString& path, const char* how)
    {
        sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        if (QByteArray(how) == "reader") {
            // A reading statement keeps its shared lock.
            sqlite3_prepare_v2(db_, "SELECT * FROM sqlite_master", -1, &st_, nullptr);
            sqlite3_step(st_);
        } else {
            sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);   // reserved
        }
    }
    ~Holder()
    {
        sqlite3_finalize(st_);
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(db_);
    }
private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* st_ = nullptr;
};

// Waits (10 s at most) until some other connection holds a lock on the file.
bool lockedSoon(const QString& path)
{
    for (int i = 0; i < 200; ++i) {
        sqlite3* c = nullptr;
        sqlite3_open_v2(path.toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr);
        const int rc = sqlite3_exec(c, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr);
        sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(c);
        if (rc == SQLITE_BUSY)
            return true;
        QThread::msleep(50);
    }
    return false;
}

QString lockMessage(const QString& dir)
{
    try {
        db::Transaction tx(dir, db::Transaction::Exclusive);
        db::Query(dir, "UPDATE TERCEROS SET NOMBRE = 'OTRO'").exec();
        db::Query(dir, "UPDATE ASIENTOS SET IMPORTEA = '1'").exec();
        tx.commit();
    } catch (const db::LockedError& e) {
        return e.mensaje();
    }
    return "(no error)";
}

} // namespace

// An exclusive transaction over two tables, one of them held by another
// connection: the message names the one held.
TEST_F(DbTest, ALockNamesTheTableHeld)
{
    twoTables(dir());
    struct Case { const char* how; const char* table; };
    for (const Case& c : {Case{"reader", "ASIENTOS"}, Case{"writer", "ASIENTOS"},
                          Case{"reader", "TERCEROS"}, Case{"writer", "TERCEROS"}}) {
        SCOPED_TRACE(std::string(c.how) + " " + c.table);
        // Both files attached before the transaction begins, as a posting has them.
        scalar(dir(), "SELECT count(*) FROM ASIENTOS");
        scalar(dir(), "SELECT count(*) FROM TERCEROS");
        Holder h(dir() + c.table + ".DB", c.how);
        EXPECT_EQ(lockMessage(dir()),
                  QStringLiteral("La tabla %1 está bloqueada por otro usuario.").arg(c.table));
    }
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "PRIMERO");
}

// A commit held up by another program's reader: of the two files written,
// the message names the one that program reads.
TEST_F(DbTest, ACommitHeldUpByAnotherProgramNamesItsTable)
{
    const QString tool = QStandardPaths::findExecutable("sqlite3");
    if (tool.isEmpty())
        GTEST_SKIP() << "sqlite3 tool not installed";
    twoTables(dir());
    QProcess other;
    // The tool waits rather than fails when a probe below holds the file.
    other.start(tool, {"-cmd", ".timeout 10000", dir() + "ASIENTOS.DB"});
    ASSERT_TRUE(other.waitForStarted());
    other.write("BEGIN;\nSELECT count(*) FROM ASIENTOS;\n");
    other.waitForBytesWritten(10000);
    // Its count printed means its read transaction is open: a busy probe
    // before that may only have met a passing lock.
    for (int i = 0; i < 100 && !other.canReadLine(); ++i)
        other.waitForReadyRead(100);
    ASSERT_TRUE(other.canReadLine());
    ASSERT_TRUE(lockedSoon(dir() + "ASIENTOS.DB"));
    QString message;
    {
        db::Transaction tx(dir());
        db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'OTRO'").exec();
        db::Query(dir(), "UPDATE ASIENTOS SET IMPORTEA = '1'").exec();
        try {
            tx.commit();
        } catch (const db::LockedError& e) {
            message = e.mensaje();
        }
    }
    other.closeWriteChannel();
    other.waitForFinished(10000);
    EXPECT_EQ(message, "La tabla ASIENTOS está bloqueada por otro usuario.");
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "PRIMERO");
}

// A table file or folder that may not be written says so, naming it; nothing
// is changed.
TEST_F(DbTest, AReadOnlyFileOrFolderSaysSo)
{
    struct Case { const char* what; unsigned folderMode; unsigned fileMode; const char* expected; };
    const Case cases[] = {
        {"file", 0777, 0444, "El fichero %1ASIENTOS.DB de la tabla ASIENTOS es de solo lectura."},
        {"folder", 0555, 0666, "La carpeta %1 es de solo lectura: no se puede escribir en la tabla ASIENTOS."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testutil::TempFolder t;
        const QString d = t.path() + "datos/";
        QDir().mkpath(d);
        db::createTable(d, journal());
        {
            db::Table a(d, "ASIENTOS.DB");
            addEntry(a, 1, "01/02/2012");
        }
        db::closeAll();
        testutil::setMode(t.path(), 0755);
        testutil::setMode(d + "ASIENTOS.DB", c.fileMode);
        testutil::setMode(d + ".tesmar-sesion", 0666);
        testutil::setMode(d, c.folderMode);
        QString message;
        {
            testutil::WithoutPrivileges user;
            try {
                db::Query(d, "UPDATE ASIENTOS SET IMPORTEA = '2'").exec();
            } catch (const db::IoError& e) {
                message = e.mensaje();
            }
            db::closeAll();
        }
        testutil::setMode(d, 0755);
        EXPECT_EQ(message, QString::fromUtf8(c.expected).arg(d));
        EXPECT_EQ(scalar(d, "SELECT IMPORTEA FROM ASIENTOS"), "10");
        db::closeAll();
    }
}

// The extension of the program folder gives an outside connection the same
// order: it reads the index the layer wrote and its inserts keep it sound.
TEST_F(DbTest, TheCollationExtensionLetsOutsideToolsUseTheTables)
{
    db::createTable(dir(), named());
    const QStringList names{"Ñandú", "nube", "ÁLAMO", "zorro", "avena", "Oca"};
    {
        db::Table t(dir(), "TERCEROS.DB");
        for (int i = 0; i < names.size(); ++i) {
            t.append();
            t.setString("CODIGO", QString::number(i));
            t.setString("NOMBRE", names[i]);
            t.post();
        }
    }
    db::closeAll();
    const QString extension = testutil::builtProgramFolder() + "es_ci";

    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open_v2((dir() + "TERCEROS.DB").toUtf8().constData(), &c, SQLITE_OPEN_READWRITE, nullptr),
              SQLITE_OK);
    auto run = [&](const char* sql) {
        char* err = nullptr;
        QStringList rows;
        const int rc = sqlite3_exec(c, sql, [](void* out, int, char** v, char**) {
            static_cast<QStringList*>(out)->append(QString::fromUtf8(v[0] ? v[0] : ""));
            return 0;
        }, &rows, &err);
        if (rc != SQLITE_OK)
            rows = QStringList{"error: " + QString::fromUtf8(err ? err : "")};
        sqlite3_free(err);
        return rows;
    };
    // Without the extension an index on names can be neither read nor kept.
    EXPECT_EQ(run("INSERT INTO TERCEROS (CODIGO, NOMBRE) VALUES ('8', 'x')"),
              QStringList{"error: no such collation sequence: ES_CI"});
    sqlite3_enable_load_extension(c, 1);
    char* err = nullptr;
    ASSERT_EQ(sqlite3_load_extension(c, extension.toUtf8().constData(), nullptr, &err), SQLITE_OK)
        << (err ? err : "");
    EXPECT_EQ(run("SELECT count(*) FROM TERCEROS"), QStringList{"6"});
    EXPECT_TRUE(run("INSERT INTO TERCEROS (CODIGO, NOMBRE) VALUES ('9', 'Ñu')").isEmpty());
    EXPECT_EQ(run("PRAGMA integrity_check"), QStringList{"ok"});
    EXPECT_EQ(run("SELECT NOMBRE FROM TERCEROS ORDER BY NOMBRE COLLATE ES_CI"),
              (QStringList{"ÁLAMO", "avena", "nube", "Ñandú", "Ñu", "Oca", "zorro"}));
    sqlite3_close(c);

    // The program reads what the outside connection wrote, in its own order.
    db::Table t(dir(), "TERCEROS.DB", "_NOMBRE");
    EXPECT_EQ(walk(t, "NOMBRE"), (QStringList{"ÁLAMO", "avena", "nube", "Ñandú", "Ñu", "Oca", "zorro"}));

    // The stock tool, as the README shows it.
    const QString tool = QStandardPaths::findExecutable("sqlite3");
    if (tool.isEmpty())
        GTEST_SKIP() << "sqlite3 tool not installed";
    QProcess p;
    p.start(tool, {"-cmd", ".load " + extension, dir() + "TERCEROS.DB", "select count(*) from TERCEROS"});
    ASSERT_TRUE(p.waitForFinished(10000));
    EXPECT_EQ(p.readAllStandardOutput().trimmed(), "7");

    // The journal's triggers need the amount function, which the extension
    // brings too: a row written by the tool reaches the per-line totals.
    ASSERT_TRUE(QFile::copy(testutil::builtProgramFolder() + "BASES/ASIENTOS.DB", dir() + "ASIENTOS.DB"));
    QFile::setPermissions(dir() + "ASIENTOS.DB", QFile::ReadOwner | QFile::WriteOwner);
    const QString alta = "INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, IMPORTEA) "
                         "VALUES (1, 'PCTEGRO', 'G122100', '10,5')";
    QProcess sin;
    sin.start(tool, {dir() + "ASIENTOS.DB", alta});
    ASSERT_TRUE(sin.waitForFinished(10000));
    EXPECT_TRUE(sin.readAllStandardError().contains("no such function: DIEZMILESIMAS"));
    QProcess con;
    con.start(tool, {"-cmd", ".load " + extension, dir() + "ASIENTOS.DB",
                     alta + "; SELECT RECONOCIDO FROM TOTALESPARTIDA WHERE CLAVE = 'G122100'"});
    ASSERT_TRUE(con.waitForFinished(10000));
    EXPECT_EQ(con.readAllStandardOutput().trimmed(), "105000") << con.readAllStandardError().toStdString();
}

// A write the system refuses keeps, beside the message, the engine's
// extended result code and the system's error number.
TEST_F(DbTest, AFailedWriteKeepsTheEngineCodeAndTheSystemError)
{
    db::createTable(dir(), journal());
    db::closeAll();
    const qint64 tamano = QFileInfo(dir() + "ASIENTOS.DB").size();
    rlimit previo{};
    getrlimit(RLIMIT_FSIZE, &previo);
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = previo;
    r.rlim_cur = rlim_t(tamano + 4096);   // "a disk" that cannot take the rows
    setrlimit(RLIMIT_FSIZE, &r);
    QString mensaje, detalle;
    bool pasajero = true;
    try {
        db::Transaction tx(dir(), QStringList{"ASIENTOS.DB"});
        db::Query q(dir(), "INSERT INTO ASIENTOS (REGISTRO, DESCRIPCION) VALUES (?, ?)");
        for (int i = 1; i <= 400; ++i) {
            q.clearBindings();
            q.addBind(i);
            q.addBind(QString(100, QLatin1Char('x')));
            q.exec();
        }
        tx.commit();
    } catch (const db::IoError& e) {
        mensaje = e.mensaje();
        detalle = e.detalle();
        pasajero = e.transient();
    }
    setrlimit(RLIMIT_FSIZE, &previo);
    std::signal(SIGXFSZ, senal);
    EXPECT_EQ(mensaje, "Error de lectura o escritura en la tabla ASIENTOS.");
    EXPECT_TRUE(detalle.contains("SQLITE_IOERR_WRITE (778)")) << detalle.toStdString();
    EXPECT_TRUE(detalle.contains(QStringLiteral("errno %1").arg(EFBIG))) << detalle.toStdString();
    EXPECT_FALSE(pasajero);   // a disk that refuses is not asked again
}

// A read that waits for another program's lock goes on once it is let go;
// the wait's notice is gone by the time the rows are read, and the next wait
// shows its own.
TEST_F(DbTest, AWaitEndsWhenItsLockIsTaken)
{
    db::createTable(dir(), journal());
    {
        db::Table a(dir(), "ASIENTOS.DB");
        for (int i = 1; i <= 50; ++i)
            addEntry(a, i, "01/02/2012");
    }
    db::closeAll();
    int shown = 0;
    std::atomic<int> alive{0};
    db::setLockWaitNotice([&]() -> std::shared_ptr<void> {
        ++shown;
        ++alive;
        return std::shared_ptr<void>(nullptr, [&](void*) { --alive; });
    });
    db::setLockWaitMs(20000);
    for (int vez = 1; vez <= 2; ++vez) {
        SCOPED_TRACE(vez);
        sqlite3* other = nullptr;
        ASSERT_EQ(sqlite3_open((dir() + "ASIENTOS.DB").toUtf8().constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
        std::thread letGo([&] {
            QThread::msleep(1200);
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        });
        db::Query q(dir(), "SELECT REGISTRO FROM ASIENTOS ORDER BY REGISTRO");
        q.open();
        letGo.join();
        sqlite3_close(other);
        ASSERT_FALSE(q.eof());
        EXPECT_EQ(q.asInteger(0), 1);
        EXPECT_EQ(shown, vez);
        EXPECT_EQ(alive.load(), 0);
        q.close();
    }
    db::setLockWaitNotice({});
}

// Under NoLockWait a file another connection holds fails the statement at
// once (the bound wait is long), and the wait comes back when it ends.
TEST_F(DbTest, NoLockWaitFailsAtOnceAndOnlyWhileItLives)
{
    db::createTable(dir(), journal());
    {
        db::Table a(dir(), "ASIENTOS.DB");
        addEntry(a, 1, "01/02/2012");
    }
    db::closeAll();
    db::setLockWaitMs(20000);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open((dir() + "ASIENTOS.DB").toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    int esperas = 0;
    db::setLockWaitNotice([&]() -> std::shared_ptr<void> {
        ++esperas;
        return {};
    });
    {
        db::NoLockWait sinEspera;
        db::Query q(dir(), "SELECT REGISTRO FROM ASIENTOS");
        EXPECT_THROW(q.open(), db::LockedError);
        EXPECT_EQ(esperas, 0);   // no wait, not even a short one
        // Another thread still waits.
        std::thread otro([&] {
            QThread::msleep(300);
            sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        });
        std::atomic<bool> leida{false};
        std::thread lector([&] {
            db::Query r(dir(), "SELECT REGISTRO FROM ASIENTOS");
            r.open();
            leida = !r.eof();
            r.close();
            db::closeAll();
        });
        lector.join();
        otro.join();
        EXPECT_TRUE(leida);
    }
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    std::thread suelta([&] {
        QThread::msleep(300);
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    });
    db::Query q(dir(), "SELECT REGISTRO FROM ASIENTOS");
    q.open();   // waits again, for as long as the lock is held
    suelta.join();
    EXPECT_FALSE(q.eof());
    q.close();
    sqlite3_close(other);
    db::setLockWaitNotice({});
}
