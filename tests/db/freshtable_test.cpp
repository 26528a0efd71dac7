// A table file filled whole beside a table and put in its place: its rows
// and indexes once finished, nothing of a fill that does not finish, and a
// fill killed midway leaving the previous table and a fresh file that reads
// as the empty table.
#include "DbFixture.h"
#include "crash/TablaFresca.h"
#include "platform/db/FreshTable.h"
#include "platform/db/DbError.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    EXPECT_FALSE(QFile::exists(dir() + "W_N.DB"));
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
    EXPECT_FALSE(QFile::exists(dir() + "W_N.DB"));
}

TEST_F(DbTest, FreshTableKilledInTheMiddleLeavesThePreviousTable)
{
    fill(dir(), {"G1", "G2", "G3"});
    db::closeAll();
    const QByteArray before = testutil::readFile(dir() + "W.DB");
    QProcess child;
    // Rows enough to outgrow the page cache: pages reach the fresh file.
    child.start(DB_CRASH_CHILD, {dir(), "fresh", "6000"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains("READY") && child.waitForReadyRead(20000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("READY")) << child.readAllStandardError().toStdString();
    EXPECT_GT(QFileInfo(dir() + "W_N.DB").size(), 2 * 1024 * 1024);
    child.kill();
    child.waitForFinished();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(testutil::readFile(dir() + "W.DB"), before);
    EXPECT_EQ(lines(dir()), "G1 G2 G3");
    // What the killed fill left reads as the empty table it began with.
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM W_N"), "0");
    EXPECT_EQ(scalar(dir(), "PRAGMA W_N.integrity_check"), "ok");
    fill(dir(), {"G4"});
    EXPECT_EQ(lines(dir()), "G4");
    EXPECT_FALSE(QFile::exists(dir() + "W_N.DB"));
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
