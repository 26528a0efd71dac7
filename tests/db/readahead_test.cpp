// Rows read or written on a worker thread beside the caller's: every row in
// its order through batches much smaller than the run, the worker's own
// connection, what it throws arriving on the caller's side after the rows
// before it, and either side going away early stopping the other.
#include "DbFixture.h"
#include "crash/TablaFresca.h"
#include "platform/db/DbError.h"
#include "platform/db/FreshTable.h"
#include "platform/db/ReadAhead.h"
#include "platform/db/Transaction.h"

#include <QFile>

#include <sqlite3.h>

#include <atomic>
#include <thread>

using namespace dbtest;

namespace {

constexpr int kRows = 3000;

void fillJournal(const QString& folder)
{
    db::createTable(folder, journal());
    db::Transaction tx(folder, {QStringLiteral("ASIENTOS.DB")});
    db::Table t(folder, "ASIENTOS.DB");
    for (int i = 1; i <= kRows; ++i)
        addEntry(t, i, QStringLiteral("2024-01-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')));
    t.close();
    tx.commit();
}

struct Row {
    long long registro = 0;
    QString descripcion;
};

// The journal's rows by REGISTRO, read on the worker's own connection.
void readJournal(const QString& folder, const db::ReadAhead<Row>::Put& put, std::atomic<int>* puts = nullptr)
{
    db::Query q(folder, "SELECT REGISTRO, DESCRIPCION FROM ASIENTOS ORDER BY REGISTRO");
    for (q.open(); !q.eof(); q.next()) {
        if (puts)
            ++*puts;
        put(Row{q.asInteger(0), q.asString(1)});
    }
}

} // namespace

TEST_F(DbTest, ReadAheadGivesEveryRowInOrderFromTheWorkersConnection)
{
    fillJournal(dir());
    // The caller's own cursor on the journal stays where it is meanwhile.
    db::Query mine(dir(), "SELECT REGISTRO FROM ASIENTOS ORDER BY REGISTRO DESC");
    mine.open();
    std::thread::id worker;
    db::ReadAhead<Row> rows(
        [&](const auto& put) {
            worker = std::this_thread::get_id();
            readJournal(dir(), put);
        },
        7, 2);
    long long expected = 1;
    while (const Row* r = rows.next()) {
        ASSERT_EQ(r->registro, expected);
        ASSERT_EQ(r->descripcion, QStringLiteral("ASIENTO %1").arg(expected));
        ++expected;
        if (expected % 500 == 0)
            mine.next();
    }
    EXPECT_EQ(expected, kRows + 1);
    EXPECT_EQ(rows.next(), nullptr);
    EXPECT_NE(worker, std::this_thread::get_id());
    EXPECT_EQ(mine.asInteger(0), kRows - 6);
}

TEST_F(DbTest, ReadAheadThrowsTheWorkersErrorAfterTheRowsBeforeIt)
{
    fillJournal(dir());
    db::ReadAhead<Row> rows(
        [&](const auto& put) {
            readJournal(dir(), [&](const Row& r) {
                put(r);
                if (r.registro == 100)
                    db::Query(dir(), "SELECT * FROM NOEXISTE").open();
            });
        },
        16, 2);
    int n = 0;
    try {
        while (rows.next())
            ++n;
        FAIL() << "no error";
    } catch (const db::DbError& e) {
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("NOEXISTE"))) << e.mensaje().toStdString();
    }
    EXPECT_EQ(n, 100);

    // Failing before its first row: the first next() throws.
    db::ReadAhead<Row> none([&](const auto&) { db::Query(dir(), "SELECT * FROM NOEXISTE").open(); });
    EXPECT_THROW(none.next(), db::DbError);
}

TEST_F(DbTest, ReadAheadLeftEarlyStopsTheWorkerWithinItsBatches)
{
    fillJournal(dir());
    std::atomic<int> puts{0};
    {
        db::ReadAhead<Row> rows([&](const auto& put) { readJournal(dir(), put, &puts); }, 10, 3);
        for (int i = 0; i < 5; ++i)
            ASSERT_NE(rows.next(), nullptr);
    }
    // What waited in the queue at most, and the batch being filled.
    EXPECT_LE(puts.load(), 10 * 5 + 1);
    // The worker's connection went with it: the journal can be replaced.
    db::deleteTable(dir(), "ASIENTOS");
    EXPECT_FALSE(QFile::exists(dir() + "ASIENTOS.DB"));
}

TEST_F(DbTest, WriteBehindWritesOnItsThreadAndReportsItsFailures)
{
    // Every row written in order into a fresh file kept up with its indexes.
    {
        db::WriteBehind<Row> out(
            [&](const auto& next) {
                db::FreshTable t(dir(), work(), {"PARTIDA", "DESCRIPCION"}, true);
                while (const Row* r = next()) {
                    t.setText(0, QStringLiteral("G%1").arg(r->registro, 4, 10, QLatin1Char('0')));
                    t.setText(1, r->descripcion);
                    t.insert();
                }
                t.complete();
            },
            9, 2);
        for (int i = 1; i <= kRows; ++i)
            out.put(Row{i, QStringLiteral("Línea %1").arg(i)});
        out.finish();
    }
    db::FreshTable::install(dir(), "W.DB");
    EXPECT_EQ(scalar(dir(), "SELECT count(*) || ' ' || min(PARTIDA) || ' ' || max(PARTIDA) FROM W"),
              QStringLiteral("%1 G0001 G%1").arg(kRows));
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM W.sqlite_master WHERE name = '_PARTIDA'"), "1");
    EXPECT_EQ(scalar(dir(), "PRAGMA W.integrity_check"), "ok");

    // A consumer that cannot set up: the constructor throws its error.
    EXPECT_THROW(db::WriteBehind<Row>([&](const auto&) { db::Query(dir(), "SELECT * FROM NOEXISTE").open(); }),
                 db::DbError);

    // One that fails midway: a later put, or finish, throws its error.
    {
        db::WriteBehind<Row> out(
            [&](const auto& next) {
                int n = 0;
                while (next())
                    if (++n == 50)
                        throw db::DbError(db::ErrorKind::Io, QStringLiteral("disco lleno"));
            },
            4, 2);
        bool thrown = false;
        try {
            for (int i = 0; i < kRows; ++i)
                out.put(Row{i, {}});
            out.finish();
        } catch (const db::DbError& e) {
            thrown = true;
            EXPECT_EQ(e.mensaje(), QStringLiteral("disco lleno"));
        }
        EXPECT_TRUE(thrown);
    }

    // Left unfinished: the consumer's next() throws and its fresh file goes.
    bool completed = false;
    {
        db::WriteBehind<Row> out([&](const auto& next) {
            db::FreshTable t(dir(), work(), {"PARTIDA", "DESCRIPCION"});
            while (const Row* r = next()) {
                t.setText(0, QString::number(r->registro));
                t.setText(1, r->descripcion);
                t.insert();
            }
            t.complete();
            completed = true;
        });
        for (int i = 0; i < 100; ++i)
            out.put(Row{i, {}});
    }
    EXPECT_FALSE(completed);
    EXPECT_EQ(QDir(dir()).entryList({"W_N*.DB"}, QDir::Files), QStringList());
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM W"), QString::number(kRows));
}

// The engine keeps no count of its memory (the lock it takes at each
// allocation would make the reader and the writer wait on each other):
// whatever the threads allocate, the count stays at nothing.
TEST_F(DbTest, TheEngineKeepsNoCountOfItsMemoryForThreadsToWaitOn)
{
    fillJournal(dir());
    db::ReadAhead<Row> rows([&](const auto& put) { readJournal(dir(), put); });
    int n = 0;
    while (rows.next())
        ++n;
    EXPECT_EQ(n, kRows);
    db::Query q(dir(), "SELECT REGISTRO, DESCRIPCION FROM ASIENTOS ORDER BY DESCRIPCION");
    q.open();
    EXPECT_FALSE(q.eof());
    EXPECT_EQ(sqlite3_memory_used(), 0);
    EXPECT_EQ(sqlite3_memory_highwater(0), 0);
}
