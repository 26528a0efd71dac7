// A table file filled whole beside a table and put in its place: its rows
// and indexes once finished, nothing of a fill that does not finish, and a
// fill killed midway leaving the previous table and a fresh file that reads
// as the empty table.
#include "DbFixture.h"
#include "common/LimitesHijo.h"
#include "crash/TablaFresca.h"
#include "platform/db/FreshTable.h"
#include "platform/db/DbError.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <sqlite3.h>
#include <sys/resource.h>

using namespace dbtest;

namespace {

void fill(const QString& folder, const QStringList& lines, bool finish = true)
{
    db::FreshTable t(folder, work(), {"PARTIDA", "DESCRIPCION"});
    for (const QString& l : lines) {
        t.setText(0, l);
        t.setText(1, QStringLiteral("Línea ") + l);
        t.insert();
    }
    if (finish)
        t.finish();
}

// The work files of fills of W in the folder.
QStringList freshFiles(const QString& folder)
{
    return QDir(folder).entryList({"W_N*.DB"}, QDir::Files);
}

// The tables a file holds, read by a connection of the engine's own.
QString tablesIn(const QString& path)
{
    sqlite3* h = nullptr;
    QString r;
    if (sqlite3_open_v2(path.toUtf8().constData(), &h, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(h, "SELECT group_concat(name, ' ') FROM sqlite_master WHERE type = 'table'", -1, &st, nullptr);
        if (st && sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0))
            r = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    sqlite3_close_v2(h);
    return r;
}

// The crash child filling W, stopped after `rows` rows (its fill open), with
// bounds on its time and memory.
void startFill(QProcess& child, const QString& folder, int rows)
{
    testutil::LimitaHijo(child, 60, 2);
    child.start(DB_CRASH_CHILD, {folder, "fresh", QString::number(rows)});
}

QString lines(const QString& folder)
{
    return scalar(folder, "SELECT group_concat(PARTIDA, ' ') FROM (SELECT PARTIDA FROM W ORDER BY REGISTRO)");
}

} // namespace

TEST_F(DbTest, FreshTableTakesThePlaceOfTheTableOnlyWhenFinished)
{
    fill(dir(), {"G1", "G2", "G3"});
    EXPECT_EQ(lines(dir()), "G1 G2 G3");
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM W.sqlite_master WHERE name = '_PARTIDA'"), "1");
    fill(dir(), {"G7", "G8"}, false);
    EXPECT_EQ(lines(dir()), "G1 G2 G3");
    EXPECT_EQ(freshFiles(dir()), QStringList());
    // A table the fill cannot replace (open on a cursor) keeps its rows.
    {
        db::Query open(dir(), "SELECT * FROM W");
        open.open();
        EXPECT_THROW(fill(dir(), {"G9"}), db::LockedError);
    }
    EXPECT_EQ(lines(dir()), "G1 G2 G3");
    fill(dir(), {"G5", "G4"});
    EXPECT_EQ(lines(dir()), "G5 G4");
    EXPECT_EQ(scalar(dir(), "SELECT group_concat(PARTIDA, ' ') FROM (SELECT PARTIDA FROM W ORDER BY PARTIDA)"),
              "G4 G5");
    EXPECT_EQ(scalar(dir(), "PRAGMA W.integrity_check"), "ok");
    EXPECT_EQ(freshFiles(dir()), QStringList());
}

TEST_F(DbTest, FreshTableKilledInTheMiddleLeavesThePreviousTable)
{
    // Built whole at the end, or with its indexes kept as it fills (a small
    // cache then sends its pages to the file early, their writing started).
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexes kept while filling" : "indexes at the end");
        fill(dir(), {"G1", "G2", "G3"});
        db::closeAll();
        const QByteArray before = testutil::readFile(dir() + "W.DB");
        QProcess child;
        // Rows enough to outgrow the page cache: pages reach the fresh file.
        QStringList args{dir(), "fresh", "6000"};
        if (indexed)
            args << "indexed";
        child.start(DB_CRASH_CHILD, args);
        ASSERT_TRUE(child.waitForStarted());
        QByteArray said;
        while (!said.contains("READY") && child.waitForReadyRead(20000))
            said += child.readAllStandardOutput();
        ASSERT_TRUE(said.contains("READY")) << child.readAllStandardError().toStdString();
        ASSERT_EQ(freshFiles(dir()).size(), 1);
        const QString left = freshFiles(dir()).first();
        EXPECT_GT(QFileInfo(dir() + left).size(), 2 * 1024 * 1024);
        child.kill();
        child.waitForFinished();
        EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

        EXPECT_EQ(testutil::readFile(dir() + "W.DB"), before);
        EXPECT_EQ(lines(dir()), "G1 G2 G3");
        // What the killed fill left reads as the empty table it began with.
        const QString t = db::tableBaseName(left);
        EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM " + t), "0");
        EXPECT_EQ(scalar(dir(), "PRAGMA " + t + ".integrity_check"), "ok");
        fill(dir(), {"G4"});
        EXPECT_EQ(lines(dir()), "G4");
        // Nobody fills with it any more: the cleaning of a start removes it.
        db::closeAll();
        db::FreshTable::removeAbandoned(dir(), "W.DB");
        EXPECT_EQ(freshFiles(dir()), QStringList());
    }
}

// Two programs filling one table at once: each fills a file of its own, a
// start-up's cleaning leaves alone the one a running fill holds, and the
// table taken is the one finished, holding its own name.
TEST_F(DbTest, FreshTablesOfTwoProgramsKeepApart)
{
    fill(dir(), {"G1"});
    EXPECT_EQ(tablesIn(dir() + "W.DB"), "W");
    db::closeAll();
    QProcess child;
    startFill(child, dir(), 20);
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains("READY") && child.waitForReadyRead(20000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("READY")) << child.readAllStandardError().toStdString();
    const QStringList theirs = freshFiles(dir());
    ASSERT_EQ(theirs.size(), 1);

    db::FreshTable::removeAbandoned(dir(), "W.DB");
    EXPECT_EQ(freshFiles(dir()), theirs);
    {
        db::FreshTable t(dir(), work(), {"PARTIDA", "DESCRIPCION"});
        t.setText(0, u"G2");
        t.setText(1, u"ours");
        t.insert();
        EXPECT_EQ(freshFiles(dir()).size(), 2);
        t.complete();
        // Complete, the work file holds the table under its own name.
        QStringList ours = freshFiles(dir());
        ours.removeAll(theirs.first());
        ASSERT_EQ(ours.size(), 1);
        EXPECT_EQ(tablesIn(dir() + ours.first()), "W");
        db::FreshTable::install(dir(), "W.DB");
    }
    EXPECT_EQ(lines(dir()), "G2");
    EXPECT_EQ(tablesIn(dir() + "W.DB"), "W");
    EXPECT_EQ(freshFiles(dir()), theirs);

    child.kill();
    child.waitForFinished();
    db::closeAll();
    db::FreshTable::removeAbandoned(dir(), "W.DB");
    EXPECT_EQ(freshFiles(dir()), QStringList());
    EXPECT_EQ(lines(dir()), "G2");
}

// A fill whose work file another program removed says so, and the table
// stays as it was.
TEST_F(DbTest, FreshTableWhoseFileWasRemovedSaysSo)
{
    fill(dir(), {"G1"});
    db::FreshTable t(dir(), work(), {"PARTIDA", "DESCRIPCION"});
    t.setText(0, u"G2");
    t.setText(1, u"lost");
    t.insert();
    t.complete();
    ASSERT_EQ(freshFiles(dir()).size(), 1);
    ASSERT_TRUE(QFile::remove(dir() + freshFiles(dir()).first()));
    try {
        db::FreshTable::install(dir(), "W.DB");
        ADD_FAILURE() << "installed a file that is gone";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.mensaje().startsWith("Otro programa que usa la misma carpeta de datos ha borrado la tabla de "
                                           "trabajo con la que se estaba rehaciendo la tabla W."))
            << e.mensaje().toStdString();
    }
    EXPECT_EQ(lines(dir()), "G1");
}

// Dates and amounts at their edges stored as their texts (Qt's ISO date, the
// amount's stored form) bound through a Query: the same text, the same type.
TEST_F(DbTest, FreshTableStoresDatesAndAmountsAsTheirTexts)
{
    struct Caso {
        QDate fecha;
        int64_t bruto;
    };
    const Caso casos[] = {
        {QDate(1, 1, 1), 0},           {QDate(999, 12, 31), 1},       {QDate(2024, 2, 29), -12345000},
        {QDate(9999, 12, 31), 99990}, {QDate(10000, 1, 1), INT64_MIN}, {QDate(-44, 3, 15), INT64_MAX},
        {QDate(), 5},
    };
    db::createTable(dir(), journal("Q.DB"));
    {
        db::FreshTable t(dir(), journal("F.DB"), {"REGISTRO", "FECHAA", "IMPORTEA"});
        db::Query q(dir(), "INSERT INTO Q (REGISTRO, FECHAA, IMPORTEA) VALUES (?, ?, ?)");
        int r = 0;
        for (const Caso& c : casos) {
            t.setInteger(0, ++r);
            t.setDate(1, c.fecha);
            t.setAmount(2, Importe::desdeBruto(c.bruto));
            t.insert();
            q.bind(1, r);
            q.bind(2, c.fecha.isValid() ? db::Value(c.fecha.toString(Qt::ISODate)) : db::Value(db::null));
            q.bind(3, Importe::desdeBruto(c.bruto).aTexto());
            q.exec();
        }
        t.finish();
    }
    const QString filas = "SELECT group_concat(typeof(FECHAA) || quote(FECHAA) || typeof(IMPORTEA) || quote(IMPORTEA), "
                          "' ') FROM (SELECT * FROM %1 ORDER BY REGISTRO)";
    EXPECT_EQ(scalar(dir(), filas.arg("F")), scalar(dir(), filas.arg("Q")));
    EXPECT_EQ(scalar(dir(), "SELECT FECHAA || ' ' || IMPORTEA FROM F WHERE REGISTRO = 3"), "2024-02-29 -1234,5");
}

// A table file cut short in place by another program while a scan reads it
// mapped: the read fails with an error saying so, never a signal; also when
// the page lost is the last one the scan reads (no later read to fail), never
// rows read from zeros.
TEST_F(DbTest, FileCutShortWhileReadMappedGivesAnError)
{
    const struct {
        const char* mode;
        const char* table;
    } casos[] = {{"cut", "W"}, {"cutlast", "V"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.mode);
        const QString folder = dir() + c.mode + "/";
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess child;
        testutil::LimitaHijo(child, 60, 2);
        child.start(DB_CRASH_CHILD, {folder, c.mode});
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString said = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "signal " << child.exitCode();
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        EXPECT_EQ(said, QStringLiteral("ERROR: El fichero de la tabla %1 ha cambiado mientras se leía: otro programa "
                                       "lo ha acortado sin esperar a que terminara la lectura. Vuelva a intentarlo.")
                            .arg(c.table));
    }
}

// A copy by one statement outside a transaction, its source cut short in
// place as it reads the last page: the copy fails saying so and leaves
// nothing, never the rows read before the loss nor zeros.
TEST_F(DbTest, CopyOutsideATransactionFromAFileCutShortLeavesNothing)
{
    // read mapped, and through plain reads (which the engine would fill with zeros)
    for (const char* modo : {"cutinsert", "cutinsertread"}) {
        SCOPED_TRACE(modo);
        const QString folder = dir() + modo + "/";
        ASSERT_TRUE(QDir().mkpath(folder));
        QProcess child;
        testutil::LimitaHijo(child, 60, 2);
        child.start(DB_CRASH_CHILD, {folder, modo});
        ASSERT_TRUE(child.waitForFinished(120000));
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "signal " << child.exitCode();
        EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardError().toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed(),
                  "ERROR: El fichero de la tabla V ha cambiado mientras se leía: otro programa lo ha acortado sin "
                  "esperar a que terminara la lectura. Vuelva a intentarlo.\nC 0");
    }
}

// The file a fill replaces is let go of aside: after many fills no
// descriptor of the replaced files stays open, and each fill reads whole.
TEST_F(DbTest, FreshTableLetsGoOfEveryFileItReplaces)
{
    const auto descriptors = [] {
        return QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::NoDotAndDotDot | QDir::System | QDir::Files).size();
    };
    fill(dir(), {"G0"});
    ASSERT_EQ(lines(dir()), "G0");   // the table read: its file open as it stays
    const qsizetype before = descriptors();
    for (int k = 1; k <= 40; ++k) {
        fill(dir(), {QStringLiteral("G%1").arg(k), QStringLiteral("H%1").arg(k)});
        ASSERT_EQ(lines(dir()), QStringLiteral("G%1 H%1").arg(k));
    }
    QElapsedTimer t;
    t.start();
    while (descriptors() > before && t.elapsed() < 5000)
        QThread::msleep(10);
    EXPECT_LE(descriptors(), before);
    EXPECT_EQ(freshFiles(dir()), QStringList());
}
