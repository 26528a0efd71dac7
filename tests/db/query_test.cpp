// SQL run on a folder: bound values of every kind, the SQL shapes the
// system uses, walking the result, and statements the layer refuses.
#include "DbFixture.h"
#include "platform/db/DbError.h"

using namespace dbtest;

namespace {

void fillJournal(const QString& dir)
{
    db::createTable(dir, journal());
    db::Table t(dir, "ASIENTOS.DB");
    struct { int reg; const char* fecha; const char* op; const char* imp; const char* partida; } rows[] = {
        {1, "02/01/2012", "PCTEGRO", "100", "G122000"}, {2, "15/03/2012", "PCTEGPO", "50,5", "G122000"},
        {3, "15/03/2012", "cdogsc", "7", "I 11200"},    {4, "", "NPMVINT", "0", ""},
        {5, "30/06/2012", "PCDOGAP", "-3,25", "G221000"}, {6, "01/07/2012", "MCTRFCR", "1", "G221000"},
    };
    for (const auto& r : rows) {
        t.append();
        t.setInteger("REGISTRO", r.reg);
        t.setString("FECHAA", r.fecha);
        t.setString("OPERACION", r.op);
        t.setString("IMPORTEA", r.imp);
        t.setString("PARTIDA", r.partida);
        t.post();
    }
}

QStringList column(db::Query& q, int col = 0)
{
    QStringList r;
    for (q.open(); !q.eof(); q.next())
        r << q.asString(col);
    return r;
}

} // namespace

TEST_F(DbTest, QueriesBindEveryKindAndServeTheSystemsShapes)
{
    fillJournal(dir());
    struct Case {
        const char* sql;
        std::vector<std::pair<QString, db::Value>> binds;
        QStringList expected;
    } cases[] = {
        {"SELECT REGISTRO FROM ASIENTOS WHERE FECHAA BETWEEN :d1 AND :d2 ORDER BY FECHAA, REGISTRO",
         {{":d1", QDate(2012, 1, 1)}, {":d2", QDate(2012, 6, 30)}}, {"1", "2", "3", "5"}},
        {"SELECT REGISTRO FROM ASIENTOS WHERE FECHAA <= :lim", {{"lim", QDate(2012, 1, 31)}}, {"1"}},
        {"SELECT REGISTRO FROM ASIENTOS WHERE FECHAA IS NULL", {}, {"4"}},
        {"SELECT REGISTRO FROM ASIENTOS WHERE OPERACION LIKE 'PCTEG%' ORDER BY REGISTRO", {}, {"1", "2"}},
        {"SELECT REGISTRO FROM ASIENTOS WHERE OPERACION LIKE 'CDOGSC'", {}, {}},   // LIKE is case-sensitive
        {"SELECT REGISTRO FROM ASIENTOS WHERE OPERACION IN ('cdogsc','cdoisc')", {}, {"3"}},
        {"SELECT REGISTRO FROM ASIENTOS WHERE IMPORTEA = :i", {{":i", Importe::desdeCentimos(5050)}}, {"2"}},
        {"SELECT REGISTRO FROM ASIENTOS WHERE IMPORTEA <> '0' AND PARTIDA = :p ORDER BY REGISTRO DESC",
         {{":p", QStringLiteral("G122000")}}, {"2", "1"}},
        {"SELECT REGISTRO FROM ASIENTOS WHERE PARTIDA = :p", {{":p", QString()}}, {"4"}},   // null QString = ''
        {"SELECT DISTINCT PARTIDA FROM ASIENTOS WHERE PARTIDA LIKE 'G%' ORDER BY PARTIDA", {},
         {"G122000", "G221000"}},
        {"SELECT FECHAA FROM ASIENTOS ORDER BY FECHAA, REGISTRO DESC", {},
         {"", "02/01/2012", "15/03/2012", "15/03/2012", "30/06/2012", "01/07/2012"}},
        {"SELECT REGISTRO FROM ASIENTOS WHERE TERCERO = :t OR REGISTRO = :r", {{":t", db::null}, {":r", 6}}, {"6"}},
    };
    for (const Case& c : cases) {
        db::Query q(dir(), c.sql);
        for (const auto& [name, v] : c.binds)
            q.bind(name, v);
        EXPECT_EQ(column(q), c.expected) << c.sql;
    }
    db::Query q(dir(), "SELECT REGISTRO FROM ASIENTOS WHERE REGISTRO > ? AND REGISTRO < ?");
    q.addBind(1);
    q.addBind(5);
    EXPECT_EQ(column(q), QStringList({"2", "3", "4"}));
    q.clearBindings();
    q.addBind(0);
    q.addBind(3);
    EXPECT_EQ(column(q), QStringList({"1", "2"}));   // re-bound and run again
}

TEST_F(DbTest, QueryResultsWalkBothWaysAndCount)
{
    fillJournal(dir());
    db::Query q(dir(), "SELECT REGISTRO, FECHAA, IMPORTEA FROM ASIENTOS ORDER BY REGISTRO");
    q.open();
    EXPECT_TRUE(q.bof());
    EXPECT_EQ(q.recordCount(), 6);
    q.next();
    q.next();
    EXPECT_EQ(q.asInteger("REGISTRO"), 3);
    q.prior();
    EXPECT_EQ(q.asInteger(0), 2);
    EXPECT_EQ(q.asImporte("IMPORTEA"), Importe::desdeCentimos(5050));
    EXPECT_EQ(q.asDate("FECHAA"), QDate(2012, 3, 15));
    q.last();
    EXPECT_TRUE(q.eof());
    EXPECT_EQ(q.asInteger("REGISTRO"), 6);
    QStringList back;
    for (q.last(); !q.bof(); q.prior())
        back << q.asString(0);
    EXPECT_EQ(back, QStringList({"6", "5", "4", "3", "2", "1"}));
    q.first();
    EXPECT_EQ(q.asInteger(0), 1);
    EXPECT_EQ(q.recordCount(), 6);
    EXPECT_TRUE(q.isNull("FECHAA") == false);

    db::Query empty(dir(), "SELECT * FROM ASIENTOS WHERE REGISTRO < 0");
    empty.open();
    EXPECT_TRUE(empty.eof());
    EXPECT_TRUE(empty.bof());
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_EQ(empty.recordCount(), 0);

    db::Query upd(dir(), "UPDATE ASIENTOS SET TERCERO = :t WHERE PARTIDA = :p");
    upd.bind(":t", QStringLiteral("0000000001"));
    upd.bind(":p", QStringLiteral("G221000"));
    EXPECT_EQ(upd.exec(), 2);
    upd.bind(":p", QStringLiteral("NADA"));
    EXPECT_EQ(upd.exec(), 0);
}

TEST_F(DbTest, StatementsTheLayerRefuses)
{
    fillJournal(dir());
    struct { const char* sql; const char* why; } bad[] = {
        {"SELECT * FROM ASIENTOS WHERE OPERACION = \"PCTEGRO\"", "double quotes name a column"},
        {"CREATE TABLE NUEVA (X)", "tables are made by createTable"},
        {"ATTACH DATABASE '/tmp/x.db' AS X", "only the layer attaches files"},
        {"SELECT * FROM NOEXISTE", "no such table file"},
        {"SELECT NOEXISTE FROM ASIENTOS", "no such column"},
        {"SELECT 1; SELECT 2", "one statement at a time"},
    };
    for (const auto& b : bad) {
        db::Query q(dir(), b.sql);
        EXPECT_THROW(q.open(), db::DbError) << b.why;
    }
    try {
        db::Query(dir(), "SELECT * FROM NOEXISTE").open();
        ADD_FAILURE() << "no error";
    } catch (const db::NoSuchTableError& e) {
        EXPECT_TRUE(e.mensaje().contains("NOEXISTE"));
    }
    db::Query missing(dir(), "SELECT * FROM ASIENTOS WHERE REGISTRO = :r");
    EXPECT_THROW(missing.open(), db::DbError);   // a parameter without a value
    missing.bind(":otro", 1);
    EXPECT_THROW(missing.open(), db::DbError);   // a name the statement lacks
    EXPECT_NO_THROW(db::Query(dir(), "CREATE TEMP TABLE m AS SELECT REGISTRO FROM ASIENTOS").exec());
}

// Rows of every storage class, with equal prefixes and numbers of both kinds
// close to one another, keep the engine's ORDER BY order when compared by
// their keys: each key below the next, every pair as their places say.
TEST_F(DbTest, SortKeysOrderRowsAsTheEngineDoes)
{
    const char* const valores[] = {"NULL", "0", "-1", "1", "1.0", "0.5", "-0.5", "9223372036854775807",
                                   "-9223372036854775808", "9.2233720368547758e18", "1e300", "''", "'a'", "'ab'",
                                   "'abc'", "'b'", "'B'", "'ñ'", "'n'", "'a' || char(0)", "X''", "X'00'", "X'61'",
                                   "X'6162'", "'2024-01-05'", "20240105"};
    // Values as they are, of no column's affinity.
    QStringList filas;
    for (const char* a : valores)
        for (const char* b : {"NULL", "1", "'x'", "X'01'"})
            filas << QStringLiteral("(%1, %2)").arg(QLatin1String(a), QLatin1String(b));
    db::Query q(dir(), "SELECT column1, column2 FROM (VALUES " + filas.join(',') + ") ORDER BY 1, 2");
    std::vector<db::SortKey> claves;
    for (q.open(); !q.eof(); q.next())
        claves.push_back(q.sortKey({0, 1}));
    ASSERT_EQ(claves.size(), std::size(valores) * 4);
    for (size_t i = 0; i < claves.size(); ++i)
        for (size_t j = 0; j < claves.size(); ++j) {
            const int c = claves[i].compare(claves[j]);
            // 1 and 1.0 are one value to the engine: rows of either may come first.
            if (c == 0)
                continue;
            EXPECT_EQ(c < 0, i < j) << i << " " << j;
        }
    size_t iguales = 0;
    for (size_t i = 0; i + 1 < claves.size(); ++i) {
        EXPECT_LE(claves[i].compare(claves[i + 1]), 0) << i;
        iguales += claves[i].compare(claves[i + 1]) == 0;
    }
    EXPECT_EQ(iguales, 4u);   // 1 and 1.0, by each B
    EXPECT_THROW(q.sortKey({0, 1, 0, 1, 0}), db::DbError);
}
