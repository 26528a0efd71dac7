// Transactions over several table files, and a writer killed mid-way.
#include "DbFixture.h"
#include "platform/db/DbError.h"
#include "platform/db/Transaction.h"
#include <QDir>
#include <QFile>
#include <QProcess>
#include <functional>
#include <sqlite3.h>

using namespace dbtest;

namespace {

void fillTwo(const QString& dir)
{
    db::createTable(dir, journal());
    db::createTable(dir, named());
    db::Table a(dir, "ASIENTOS.DB");
    for (int r = 1; r <= 20; ++r)
        addEntry(a, r, "01/02/2012", "PCTEGRO", QString::number(r));
    db::Table t(dir, "TERCEROS.DB");
    t.append();
    t.setString("CODIGO", "0000000001");
    t.setString("NOMBRE", "PRIMERO");
    t.post();
}

} // namespace

TEST_F(DbTest, RolledBackTransactionLeavesEveryFileAsItWas)
{
    fillTwo(dir());
    db::closeAll();
    const QByteArray journalBefore = testutil::readFile(dir() + "ASIENTOS.DB");
    const QByteArray namesBefore = testutil::readFile(dir() + "TERCEROS.DB");
    {
        db::Table a(dir(), "ASIENTOS.DB");
        a.first();
        db::Transaction tx(dir());
        for (a.first(); !a.eof(); a.next()) {
            a.edit();
            a.setString("IMPORTEA", "0");
            a.post();
        }
        db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'CAMBIADO'").exec();
        db::Query(dir(), "DELETE FROM ASIENTOS WHERE REGISTRO > 10").exec();
        EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOS"), "10");
        // Leaves without commit() (an error on the way, say).
    }
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOS WHERE IMPORTEA <> '0'"), "20");
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "PRIMERO");
    db::closeAll();
    EXPECT_EQ(testutil::readFile(dir() + "ASIENTOS.DB"), journalBefore);
    EXPECT_EQ(testutil::readFile(dir() + "TERCEROS.DB"), namesBefore);
    EXPECT_FALSE(QFile::exists(dir() + "ASIENTOS.DB-journal"));
}

TEST_F(DbTest, CommittedAndNestedTransactions)
{
    fillTwo(dir());
    db::Table a(dir(), "ASIENTOS.DB");
    a.first();
    {
        db::Transaction tx(dir());
        db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'UNO'").exec();
        {
            db::Transaction inner(dir());
            db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'DOS'").exec();
            db::Query(dir(), "DELETE FROM ASIENTOS WHERE REGISTRO = 1").exec();
            inner.rollback();
        }
        {
            db::Transaction inner(dir());
            db::Query(dir(), "DELETE FROM ASIENTOS WHERE REGISTRO = 20").exec();
            inner.commit();
        }
        // A cursor walking through the rollback keeps its place.
        EXPECT_EQ(a.asInteger("REGISTRO"), 1);
        a.next();
        EXPECT_EQ(a.asInteger("REGISTRO"), 2);
        tx.commit();
        EXPECT_FALSE(tx.isActive());
    }
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "UNO");
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOS"), "19");
    EXPECT_EQ(scalar(dir(), "SELECT max(REGISTRO) FROM ASIENTOS"), "19");

    // closeAll() during a transaction rolls it back and ends it.
    db::Transaction tx(dir());
    db::Query(dir(), "DELETE FROM ASIENTOS").exec();
    db::closeAll();
    EXPECT_FALSE(tx.isActive());
    EXPECT_FALSE(a.isOpen());
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOS"), "19");
}

TEST_F(DbTest, WriterKilledInTheMiddleOfARewriteLeavesTheTableAsItWas)
{
    // Wide rows, so the rewrite outgrows the page cache and reaches the file
    // before it commits.
    db::TableSchema s = journal();
    for (int i = 1; i <= 8; ++i)
        s.fields.append({QStringLiteral("NOTA%1").arg(i), FieldType::Text, 1000});
    db::createTable(dir(), s);
    {
        db::Transaction tx(dir());
        db::Table a(dir(), "ASIENTOS.DB");
        for (int r = 1; r <= 500; ++r)
            addEntry(a, r, QStringLiteral("%1/03/2012").arg(r % 28 + 1, 2, 10, QChar('0')), "PCTEGRO",
                     QString::number(r), QString(100, QChar('A')) + QString::number(r));
        tx.commit();
    }
    db::closeAll();
    const QByteArray before = testutil::readFile(dir() + "ASIENTOS.DB");

    QProcess child;
    child.start(DB_CRASH_CHILD, {dir(), "400"});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray said;
    while (!said.contains("READY") && child.waitForReadyRead(20000))
        said += child.readAllStandardOutput();
    ASSERT_TRUE(said.contains("READY")) << child.readAllStandardError().toStdString();
    // The rewrite really reached the file (pages spilled, journal hot) before the kill.
    EXPECT_TRUE(QFile::exists(dir() + "ASIENTOS.DB-journal"));
    EXPECT_NE(testutil::readFile(dir() + "ASIENTOS.DB"), before);
    child.kill();   // SIGKILL
    child.waitForFinished();
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOS WHERE OPERACION = 'PCTEGRO'"), "500");
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOS"), "500");
    EXPECT_EQ(scalar(dir(), "PRAGMA ASIENTOS.integrity_check"), "ok");
    db::Table a(dir(), "ASIENTOS.DB", "_FECHAA");
    EXPECT_EQ(a.recordCount(), 500);
    db::closeAll();
    EXPECT_EQ(testutil::readFile(dir() + "ASIENTOS.DB"), before);
    EXPECT_FALSE(QFile::exists(dir() + "ASIENTOS.DB-journal"));
}

// Files used earlier and no longer open do not count against the engine's
// limit of attached files, whatever the transaction's mode.
class ByMode : public DbTest, public ::testing::WithParamInterface<db::Transaction::Mode> {};

TEST_P(ByMode, TransactionAfterTouchingManyFilesCanUseNewOnes)
{
    for (int i = 1; i <= 14; ++i)
        db::createTable(dir(), named(QStringLiteral("T%1.DB").arg(i, 2, 10, QChar('0'))));
    db::closeAll();
    for (int i = 1; i <= 12; ++i) {
        db::Table t(dir(), QStringLiteral("T%1.DB").arg(i, 2, 10, QChar('0')));
        t.first();
    }
    db::Query(dir(), "SELECT count(*) FROM T12").exec();
    // One file stays open on a cursor across the transaction.
    db::Table open(dir(), "T12.DB");
    {
        db::Transaction tx(dir(), GetParam());
        db::Table t(dir(), "T13.DB");
        t.append();
        t.setString("CODIGO", "1");
        t.setString("NOMBRE", "TRECE");
        t.post();
        db::Query ins(dir(), "INSERT INTO T14 (CODIGO, NOMBRE, CCC) VALUES ('1', 'CATORCE', '')");
        ins.exec();
        tx.commit();
    }
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM T13"), "TRECE");
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM T14"), "CATORCE");
    EXPECT_TRUE(open.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Modes, ByMode,
                         ::testing::Values(db::Transaction::Deferred, db::Transaction::Exclusive));

// A statement that fails inside a transaction: the error reaches the caller,
// nothing of the transaction is kept and the folder takes the next one.
TEST_P(ByMode, FailedStatementRollsBackAndTheNextTransactionWorks)
{
    fillTwo(dir());
    db::Table a(dir(), "ASIENTOS.DB");
    a.first();
    const auto failing = [&](const std::function<void()>& fail) {
        db::Transaction tx(dir(), GetParam());
        db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'PERDIDO'").exec();
        addEntry(a, 21, "01/03/2012");
        fail();
        tx.commit();
    };
    EXPECT_THROW(failing([&] { addEntry(a, 1, "01/03/2012"); }), db::KeyViolationError);
    a.cancel();
    EXPECT_THROW(failing([&] { db::Query(dir(), "UPDATE TERCEROS SET NADA = 1").exec(); }),
                 db::NoSuchColumnError);
    EXPECT_THROW(failing([&] {
                     db::Transaction inner(dir());
                     db::Query(dir(), "INSERT INTO TERCEROS (CODIGO) VALUES ('0000000001')").exec();
                     inner.commit();
                 }),
                 db::KeyViolationError);
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "PRIMERO");
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOS"), "20");

    db::Transaction tx(dir(), GetParam());
    db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'SEGUNDO'").exec();
    addEntry(a, 21, "01/03/2012");
    tx.commit();
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "SEGUNDO");
    EXPECT_EQ(scalar(dir(), "SELECT count(*) FROM ASIENTOS"), "21");
    EXPECT_FALSE(QFile::exists(dir() + "ASIENTOS.DB-journal"));
}

// The engine itself rolls the whole transaction back on some errors (a full
// disk): what the caller writes after that until the transaction ends must
// not be saved piecemeal outside it.
TEST_F(DbTest, NothingIsSavedAfterTheEngineRolledTheTransactionBack)
{
    fillTwo(dir());
    {
        // A file with a plain table: an insert into it needs no statement journal.
        sqlite3* h = nullptr;
        sqlite3_open_v2((dir() + "LIBRE.DB").toUtf8().constData(), &h,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        ASSERT_EQ(sqlite3_exec(h, "CREATE TABLE LIBRE (DATOS BLOB)", nullptr, nullptr, nullptr),
                  SQLITE_OK);
        sqlite3_close(h);
    }
    db::Table t(dir(), "TERCEROS.DB");
    t.first();
    {
        db::Transaction tx(dir());
        db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'PERDIDO'").exec();
        db::Query(dir(), "SELECT count(*) FROM LIBRE").exec();
        db::Query(dir(), "PRAGMA LIBRE.max_page_count = 2").exec();
        EXPECT_THROW(db::Query(dir(), "INSERT INTO LIBRE VALUES (zeroblob(100000))").exec(),
                     db::IoError);
        // The caller goes on regardless.
        EXPECT_THROW(db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'SUELTO'").exec(), db::DbError);
        EXPECT_THROW(
            {
                t.edit();
                t.setString("NOMBRE", "SUELTO");
                t.post();
            },
            db::DbError);
        t.cancel();
        EXPECT_THROW(db::Transaction inner(dir()), db::DbError);
        EXPECT_THROW(tx.commit(), db::DbError);
        EXPECT_FALSE(tx.isActive());
    }
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "PRIMERO");

    db::Transaction tx(dir());
    t.edit();
    t.setString("NOMBRE", "SEGUNDO");
    t.post();
    tx.commit();
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "SEGUNDO");
}

// A commit another program's reader holds up fails as a lock; the
// transaction then rolls back and the next one goes through.
TEST_F(DbTest, CommitHeldUpByAReaderRollsBack)
{
    fillTwo(dir());
    sqlite3* other = nullptr;
    sqlite3_open_v2((dir() + "TERCEROS.DB").toUtf8().constData(), &other, SQLITE_OPEN_READWRITE,
                    nullptr);
    sqlite3_stmt* reading = nullptr;
    sqlite3_prepare_v2(other, "SELECT * FROM TERCEROS", -1, &reading, nullptr);
    ASSERT_EQ(sqlite3_step(reading), SQLITE_ROW);
    {
        db::Transaction tx(dir());
        db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'PERDIDO'").exec();
        EXPECT_THROW(tx.commit(), db::LockedError);
    }
    sqlite3_finalize(reading);
    sqlite3_close(other);
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "PRIMERO");
    db::Transaction tx(dir());
    db::Query(dir(), "UPDATE TERCEROS SET NOMBRE = 'SEGUNDO'").exec();
    tx.commit();
    EXPECT_EQ(scalar(dir(), "SELECT NOMBRE FROM TERCEROS"), "SEGUNDO");
}

// Given the tables it writes, a transaction takes their write locks at its
// start and no other: another program may still write a table it only read.
TEST_F(DbTest, TransactionLocksOnlyTheTablesItWrites)
{
    fillTwo(dir());
    db::closeAll();
    auto reserva = [&](const char* fichero) {
        sqlite3* c = nullptr;
        sqlite3_open((dir() + fichero).toUtf8().constData(), &c);
        const int rc = sqlite3_exec(c, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        sqlite3_exec(c, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(c);
        return rc;
    };
    db::Query(dir(), "SELECT 1 FROM TERCEROS LIMIT 0").open();
    db::Transaction tx(dir(), QStringList{"ASIENTOS.DB"});
    db::Query t(dir(), "SELECT COUNT(*) FROM TERCEROS");
    t.open();
    EXPECT_EQ(t.asInteger(0), 1);
    EXPECT_EQ(reserva("TERCEROS.DB"), SQLITE_OK);
    EXPECT_EQ(reserva("ASIENTOS.DB"), SQLITE_BUSY);
    db::Query(dir(), "DELETE FROM ASIENTOS WHERE REGISTRO = 1").exec();
    t.close();
    tx.commit();
    EXPECT_EQ(reserva("ASIENTOS.DB"), SQLITE_OK);
    db::Query n(dir(), "SELECT COUNT(*) FROM ASIENTOS");
    n.open();
    EXPECT_EQ(n.asInteger(0), 19);
}

// The SQL functions over amounts read and write exactly what Importe does.
TEST_F(DbTest, AmountFunctionsMatchTheAmountType)
{
    db::createTable(dir(), journal());
    auto uno = [&](const QString& sql, const db::Value& v) {
        db::Query q(dir(), sql);
        q.addBind(v);
        q.open();
        return q.value(0);
    };
    const char* textos[] = {"", "  ", "0", "-0", "12", "+12", " 12,30 ", "12.3", "-1234,5678",
                            "1,23450", ",5", "5,", "0,0001", "922337203685477,5807",
                            "abc", "1.234,5", "12,34567", "1,5e3", "-", ",", "12 3", "1ñ",
                            "922337203685478"};
    for (const char* t : textos) {
        SCOPED_TRACE(t);
        Importe esperado;
        const bool ok = Importe::analiza(QString::fromUtf8(t), &esperado);
        const db::Value v = uno("SELECT DIEZMILESIMAS(?)", QString::fromUtf8(t));
        EXPECT_EQ(!v.isNull(), ok);
        if (ok && !v.isNull())
            EXPECT_EQ(v.integer(), esperado.bruto());
    }
    EXPECT_EQ(uno("SELECT DIEZMILESIMAS(?)", db::null).integer(), 0);
    EXPECT_EQ(uno("SELECT DIEZMILESIMAS(?)", 7).integer(), 70000);
    EXPECT_TRUE(uno("SELECT DIEZMILESIMAS(?)", 2.5).isNull());
    for (long long n : {0LL, 1LL, -1LL, 10000LL, -12345000LL, 12345678LL, 9223372036854775807LL,
                        -9223372036854775807LL - 1})
        EXPECT_EQ(uno("SELECT IMPORTE_TEXTO(?)", n).text(), Importe::desdeBruto(n).aTexto()) << n;
    EXPECT_TRUE(uno("SELECT IMPORTE_TEXTO(?)", db::null).isNull());
}

// One folder named two ways (its path and a symbolic link to it) is one
// connection, so a transaction under one name sees its own rows under the
// other; once the folder is closed, the link is followed again.
TEST_F(DbTest, AFolderReachedByALinkSharesItsConnectionUntilClosed)
{
    const QString real = dir() + "real/", otro = dir() + "otro/", enlace = dir() + "enlace";
    ASSERT_TRUE(QDir().mkpath(real) && QDir().mkpath(otro));
    ASSERT_TRUE(QFile::link(real.chopped(1), enlace));
    fillTwo(real);
    db::createTable(otro, journal());
    {
        db::Transaction tx(enlace + "/", QStringList{"ASIENTOS.DB"});
        db::Query(enlace + "/", "DELETE FROM ASIENTOS").exec();
        EXPECT_EQ(scalar(real, "SELECT count(*) FROM ASIENTOS"), "0");
    }
    EXPECT_EQ(scalar(enlace + "/", "SELECT count(*) FROM ASIENTOS"), "20");

    db::closeFolder(enlace + "/");
    EXPECT_EQ(scalar(real, "SELECT count(*) FROM ASIENTOS"), "20");
    ASSERT_TRUE(QFile::remove(enlace));
    ASSERT_TRUE(QFile::link(otro.chopped(1), enlace));
    EXPECT_EQ(scalar(enlace + "/", "SELECT count(*) FROM ASIENTOS"), "0");
}
