// What the layer stores and reads back: empty text versus null, ISO dates,
// widths, amounts and their conversion errors.
#include "DbFixture.h"
#include "platform/db/DbError.h"
#include "platform/values/Errores.h"

using namespace dbtest;

TEST_F(DbTest, TextNeverNullDatesIsoAndNullWhenBlank)
{
    db::createTable(dir(), journal());
    db::Table t(dir(), "ASIENTOS.DB");
    t.append();
    t.setInteger("REGISTRO", 1);
    t.setString("FECHAA", "05/03/2012");
    t.setString("FECHAB", "  /  /    ");
    t.setNull("TERCERO");
    t.post();
    t.append();
    t.setInteger("REGISTRO", 2);
    t.setDate("FECHAA", QDate(2013, 12, 31));
    t.setString("FECHAB", "");
    t.post();

    struct { const char* sql; const char* expected; } cases[] = {
        {"SELECT typeof(PARTIDA) FROM ASIENTOS WHERE REGISTRO = 1", "text"},
        {"SELECT PARTIDA = '' FROM ASIENTOS WHERE REGISTRO = 1", "1"},
        {"SELECT typeof(TERCERO) FROM ASIENTOS WHERE REGISTRO = 1", "text"},
        {"SELECT FECHAA || '' FROM ASIENTOS WHERE REGISTRO = 1", "2012-03-05"},
        {"SELECT FECHAA || '' FROM ASIENTOS WHERE REGISTRO = 2", "2013-12-31"},
        {"SELECT typeof(FECHAB) FROM ASIENTOS WHERE REGISTRO = 1", "null"},
        {"SELECT typeof(FECHAB) FROM ASIENTOS WHERE REGISTRO = 2", "null"},
        {"SELECT count(*) FROM ASIENTOS WHERE FECHAA BETWEEN '2012-01-01' AND '2012-12-31'", "1"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scalar(dir(), c.sql), c.expected) << c.sql;

    ASSERT_TRUE(t.findKey({1}));
    EXPECT_EQ(t.asString("FECHAA"), "05/03/2012");
    EXPECT_EQ(t.asDate("FECHAA"), QDate(2012, 3, 5));
    EXPECT_EQ(t.asString("FECHAB"), "");
    EXPECT_FALSE(t.asDate("FECHAB").isValid());
    EXPECT_TRUE(t.isNull("FECHAB"));
    EXPECT_TRUE(t.isNull("PARTIDA"));
    EXPECT_EQ(t.asString("PARTIDA"), "");
    EXPECT_FALSE(t.asString("PARTIDA").isNull());
}

TEST_F(DbTest, InvalidDateTextIsRefusedAndChangesNothing)
{
    db::createTable(dir(), journal());
    db::Table t(dir(), "ASIENTOS.DB");
    t.append();
    t.setInteger("REGISTRO", 1);
    for (const char* bad : {"31/02/2012", "2012", "5/3/12", "ab/cd/efgh"}) {
        try {
            t.setString("FECHAA", bad);
            ADD_FAILURE() << bad << " accepted";
        } catch (const ErrorConversion& e) {
            EXPECT_TRUE(e.mensaje().contains(bad)) << e.mensaje().toStdString();
            EXPECT_TRUE(e.mensaje().contains("FECHAA"));
            EXPECT_TRUE(e.mensaje().contains("ASIENTOS"));
        }
    }
    t.cancel();
    EXPECT_EQ(t.recordCount(), 0);
}

TEST_F(DbTest, TextIsCutToItsWidthAndRightTrimmed)
{
    db::createTable(dir(), journal());
    db::Table t(dir(), "ASIENTOS.DB");
    struct { const char* in; const char* stored; } cases[] = {
        {"1234567890", "1234567"},   // PARTIDA is CHAR(7)
        {"G1  ", "G1"},
        {"  G1", "  G1"},            // leading blanks stay
        {"G12345 X", "G12345"},      // cut first, then trimmed
        {"ÑÁÉÍÓÚü", "ÑÁÉÍÓÚü"},      // widths count characters, not bytes
        {"", ""},
    };
    int reg = 0;
    for (const auto& c : cases) {
        t.append();
        t.setInteger("REGISTRO", ++reg);
        t.setString("PARTIDA", QString::fromUtf8(c.in));
        EXPECT_EQ(t.asString("PARTIDA"), QString::fromUtf8(c.stored)) << c.in << " (before post)";
        t.post();
        EXPECT_EQ(t.asString("PARTIDA"), QString::fromUtf8(c.stored)) << c.in;
        EXPECT_EQ(t.asInteger("REGISTRO"), reg);
    }
    EXPECT_EQ(db::tableFields(dir(), "ASIENTOS")[1].width, 7);
}

TEST_F(DbTest, AmountsReadExactlyAndBadTextNamesTableColumnAndValue)
{
    db::createTable(dir(), journal());
    db::Table t(dir(), "ASIENTOS.DB");
    struct { const char* text; long long bruto; } good[] = {
        {"12,5", 125000}, {"12.5", 125000}, {"", 0}, {"0", 0}, {"-0,01", -100}, {"1234567,8901", 12345678901},
    };
    int reg = 0;
    for (const auto& g : good) {
        t.append();
        t.setInteger("REGISTRO", ++reg);
        t.setString("IMPORTEA", g.text);
        t.post();
        EXPECT_EQ(t.asImporte("IMPORTEA").bruto(), g.bruto) << g.text;
    }
    t.append();
    t.setInteger("REGISTRO", 100);
    t.setImporte("IMPORTEA", Importe::desdeCentimos(-123456));
    t.post();
    EXPECT_EQ(scalar(dir(), "SELECT IMPORTEA FROM ASIENTOS WHERE REGISTRO = 100"), "-1234,56");

    t.append();
    t.setInteger("REGISTRO", 101);
    t.setString("IMPORTEA", "12a");
    t.post();
    try {
        t.asImporte("IMPORTEA");
        ADD_FAILURE() << "no error";
    } catch (const ErrorConversion& e) {
        for (const char* part : {"ASIENTOS", "IMPORTEA", "12a"})
            EXPECT_TRUE(e.mensaje().contains(part)) << e.mensaje().toStdString();
    }
    db::Query q(dir(), "SELECT IMPORTEA FROM ASIENTOS WHERE REGISTRO = ?");
    q.addBind(101);
    q.open();
    try {
        q.asImporte("IMPORTEA");
        ADD_FAILURE() << "no error";
    } catch (const ErrorConversion& e) {
        for (const char* part : {"ASIENTOS", "IMPORTEA", "12a"})
            EXPECT_TRUE(e.mensaje().contains(part)) << e.mensaje().toStdString();
    }
    EXPECT_THROW(t.asInteger("IMPORTEA"), ErrorConversion);
}

TEST_F(DbTest, UnknownFieldAndWritingOutsideEditRaiseTypedErrors)
{
    db::createTable(dir(), journal());
    db::Table t(dir(), "ASIENTOS");
    EXPECT_THROW(t.asString("NOEXISTE"), db::NoSuchColumnError);
    EXPECT_THROW(t.setString("PARTIDA", "x"), db::DbError);
    EXPECT_EQ(t.fieldIndex("descripcion"), 3);   // names are case-insensitive
    EXPECT_THROW(db::Table(dir(), "NOHAY.DB"), db::NoSuchTableError);
    testutil::writeFile(dir() + "VIEJA.DB", QByteArray(4096, 'P'));   // not a SQLite file
    try {
        db::Table v(dir(), "VIEJA.DB");
        ADD_FAILURE() << "opened";
    } catch (const db::IoError& e) {
        EXPECT_TRUE(e.mensaje().contains("VIEJA")) << e.mensaje().toStdString();
    }
    db::Query dup(dir(), "INSERT INTO ASIENTOS (REGISTRO) VALUES (1), (1)");
    try {
        dup.exec();
        ADD_FAILURE() << "no key violation";
    } catch (const db::KeyViolationError& e) {
        EXPECT_TRUE(e.mensaje().contains("ASIENTOS")) << e.mensaje().toStdString();
    }
    EXPECT_EQ(t.recordCount(), 0);
}
