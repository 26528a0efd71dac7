// Walking a table in index order: Spanish name order, composite keys, NULL
// dates inside an index, searches, ranges, filters and where the cursor
// stays after writes.
#include "DbFixture.h"
#include "platform/db/DbError.h"

using namespace dbtest;

namespace {

// Leaves nine rows with the codes 1 to 9. The tests rely on two things here: the row count, and
// the pair "ÁLVAREZ" (code 1) and "alvarez" (code 5), which differ only in case and accent, so
// that only the code can order them.
void fillNames(const QString& dir)
{
    db::createTable(dir, named());
    db::Table t(dir, "TERCEROS.DB");
    // Codes scrambled against the names, so the name order is the index's work.
    const char* rows[][2] = {{"0000000007", "ZAPATA"}, {"0000000003", "NUÑEZ"}, {"0000000005", "alvarez"},
                             {"0000000002", "OCAÑA"},  {"0000000006", "ÑANDU"}, {"0000000004", "NUNEZ"},
                             {"0000000001", "ÁLVAREZ"}, {"0000000008", "Álvaro"}, {"0000000009", "NUÑO"}};
    for (const auto& r : rows) {
        t.append();
        t.setString("CODIGO", r[0]);
        t.setString("NOMBRE", QString::fromUtf8(r[1]));
        t.post();
    }
}

QStringList utf8List(std::initializer_list<const char*> l)
{
    QStringList r;
    for (const char* s : l)
        r << QString::fromUtf8(s);
    return r;
}

} // namespace

TEST_F(DbTest, NameIndexUsesSpanishOrderCaseAndAccentsFolded)
{
    fillNames(dir());
    db::Table t(dir(), "TERCEROS.DB", "_NOMBRE");
    // Equal names under the order ("ÁLVAREZ", "alvarez") go by code.
    const QStringList expected = utf8List({"ÁLVAREZ", "alvarez", "Álvaro", "NUNEZ", "NUÑEZ", "NUÑO", "ÑANDU",
                                           "OCAÑA", "ZAPATA"});
    EXPECT_EQ(walk(t, "NOMBRE"), expected);
    QStringList back = expected;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walkBack(t, "NOMBRE"), back);

    // The same order from SQL.
    db::Query q(dir(), "SELECT NOMBRE FROM TERCEROS ORDER BY NOMBRE COLLATE ES_CI, CODIGO");
    QStringList fromSql;
    // The query has to name CODIGO as second sort field: the collation calls "ÁLVAREZ" and
    // "alvarez" equal, and SQL alone promises no order between equals.
    for (q.open(); !q.eof(); q.next())
        fromSql << q.asString(0);
    EXPECT_EQ(fromSql, expected);

    // findNearest stops on the first row that is not below the key. "NUNF" passes NUNEZ but stops
    // at NUÑEZ, because Ñ is a letter of its own after N, so NUÑ sorts above anything that starts
    // with NUN.
    struct { const char* key; const char* nearest; } near[] = {
        {"alv", "ÁLVAREZ"}, {"ALVARO", "Álvaro"}, {"nuñ", "NUÑEZ"}, {"ñ", "ÑANDU"}, {"NUNF", "NUÑEZ"},
        {"o", "OCAÑA"}, {"", "ÁLVAREZ"},
    };
    for (const auto& n : near) {
        t.findNearest({QString::fromUtf8(n.key)});
        EXPECT_FALSE(t.eof()) << n.key;
        EXPECT_EQ(t.asString("NOMBRE"), QString::fromUtf8(n.nearest)) << n.key;
    }
    // Nothing sorts at or above "ZZ", the last name being ZAPATA, so the search ends at eof.
    t.findNearest({"ZZ"});
    EXPECT_TRUE(t.eof());

    ASSERT_TRUE(t.findKey({"ALVAREZ"}));   // case and accent blind, first by code
    EXPECT_EQ(t.asString("CODIGO"), "0000000001");
    t.next();
    EXPECT_EQ(t.asString("NOMBRE"), "alvarez");
    // findKey wants the whole field to match: "ALVAR" begins three of the names but equals none.
    // findNearest would have accepted it.
    EXPECT_FALSE(t.findKey({"ALVAR"}));
    EXPECT_EQ(t.asString("NOMBRE"), "alvarez");   // a failed search leaves the cursor alone

    // One rule each: Ñ after N inside a word, Ñ after every N word at its start, an accented vowel
    // equal to the plain one, and digits before letters.
    EXPECT_LT(db::compareEsCi("NUNEZ", QString::fromUtf8("NUÑEZ")), 0);
    EXPECT_LT(db::compareEsCi(QString::fromUtf8("NUÑO"), QString::fromUtf8("ñandu")), 0);
    EXPECT_EQ(db::compareEsCi(QString::fromUtf8("Ágata"), "AGATA"), 0);
    EXPECT_LT(db::compareEsCi("ZAPATA 2", QString::fromUtf8("ZAPATA Ñ")), 0);
}

// PLIEGA_ES_CI folds a text as the collation compares it: texts the order
// calls equal fold alike, texts it tells apart fold apart.
TEST_F(DbTest, FoldingAgreesWithTheSpanishOrder)
{
    fillNames(dir());
    // Runs the SQL function on one bound value, so the folding is checked through the same
    // connection layer the searches use.
    auto pliega = [&](const db::Value& v) {
        db::Query q(dir(), "SELECT PLIEGA_ES_CI(?)");
        q.addBind(v);
        q.open();
        return q.value(0);
    };
    // Vowels lose their accents while ñ stays apart from n; ß and Æ each become one letter. The %
    // and _ pass unchanged, so a folded LIKE pattern keeps its wildcards.
    EXPECT_EQ(pliega(QString::fromUtf8("Eléctrico ÁÉÍÓÚÜ Ññ ß Æ 2%_")).text(),
              QString::fromUtf8("electrico aeiouu ññ s a 2%_"));
    EXPECT_TRUE(pliega(db::null).isNull());
    const QStringList textos = utf8List({"ZAPATA", "NUÑEZ", "NUNEZ", "nuñez", "ÁLVAREZ", "alvarez", "Álvaro",
                                         "ñandu", "OCAÑA", "ocana", "Straße", "STRASSE", "strase", "Ωmega",
                                         "ωMEGA", "a b", "ab"});
    // Every ordered pair is tried, each text with itself included. By the folding above "Straße"
    // becomes "strase", equal to "strase" and different from "STRASSE"; the comparison must give
    // the same verdict.
    for (const QString& a : textos)
        for (const QString& b : textos)
            EXPECT_EQ(db::compareEsCi(a, b) == 0, pliega(a).text() == pliega(b).text())
                << a.toStdString() << " / " << b.toStdString();
    // A search by part of a name finds it whatever its case and accents.
    db::Query q(dir(), "SELECT GROUP_CONCAT(CODIGO, ' ') FROM (SELECT CODIGO FROM TERCEROS "
                       "WHERE PLIEGA_ES_CI(NOMBRE) LIKE PLIEGA_ES_CI(?) ORDER BY CODIGO)");
    // Pattern and column are both folded, so "%alvar%" meets ÁLVAREZ, alvarez and Álvaro. The
    // inner ORDER BY puts their codes in sequence before they are joined.
    q.addBind(QString::fromUtf8("%alvar%"));
    q.open();
    EXPECT_EQ(q.value(0).text(), "0000000001 0000000005 0000000008");
}

// Codes compare exactly, unlike names: "abc" and "ABC" live side by side, and only a second "ABC"
// collides.
TEST_F(DbTest, PrimaryKeysAreCaseSensitive)
{
    fillNames(dir());
    db::Table t(dir(), "TERCEROS.DB");
    t.append();
    t.setString("CODIGO", "abc");
    t.post();
    t.append();
    t.setString("CODIGO", "ABC");
    t.post();   // a different key
    EXPECT_TRUE(t.findKey({"abc"}));
    EXPECT_EQ(t.asString("CODIGO"), "abc");
    t.append();
    t.setString("CODIGO", "ABC");
    EXPECT_THROW(t.post(), db::KeyViolationError);
    EXPECT_EQ(t.state(), db::Table::Insert);   // still editing: the user may correct the key
    t.setString("CODIGO", "ABD");
    t.post();
    // Nine rows from fillNames plus abc, ABC and ABD; the refused post added none.
    EXPECT_EQ(t.recordCount(), 12);
}

TEST_F(DbTest, WalksAndSearchesOnCompositeKeysAndFieldLists)
{
    db::createTable(dir(), budget());
    db::Table t(dir(), "PRESUPUESTOG.DB");
    const char* lines[][5] = {{"9", "2", "22", "221", "221.00"}, {"1", "1", "12", "120", "120.00"},
                              {"1", "1", "12", "120", "120.01"}, {"3", "2", "22", "221", "221.00"},
                              {"1", "2", "21", "212", "212.00"}};
    for (const auto& l : lines) {
        t.append();
        // Relies on the first five fields of the table being those of its key, in the order of the
        // columns above.
        for (int k = 0; k < 5; ++k)
            t.setString(t.fieldName(k), l[k]);
        t.setString("NOMBRE", QString("LINEA ") + l[4]);
        t.post();
    }
    // The rows went in out of order and come out by key. 221.00 appears twice because groups 3 and
    // 9 both have it, which the later searches use.
    EXPECT_EQ(walk(t, "SUBCONCEPTO"), QStringList({"120.00", "120.01", "212.00", "221.00", "221.00"}));
    EXPECT_EQ(walk(t, "GRUPO"), QStringList({"1", "1", "1", "3", "9"}));

    ASSERT_TRUE(t.findKey({"1", "1"}));   // a prefix of the key
    EXPECT_EQ(t.asString("SUBCONCEPTO"), "120.00");
    t.next();
    EXPECT_EQ(t.asString("SUBCONCEPTO"), "120.01");
    t.next();
    EXPECT_EQ(t.asString("SUBCONCEPTO"), "212.00");   // and on past the prefix
    ASSERT_TRUE(t.findKey({"3", "2", "22", "221", "221.00"}));
    t.prior();
    EXPECT_EQ(t.asString("SUBCONCEPTO"), "212.00");
    // No group 2 exists, and findKey does not settle for the next group, 3.
    EXPECT_FALSE(t.findKey({"2"}));

    t.setIndex("_GRUPO_SUBCONCEPTO");
    EXPECT_EQ(t.indexFields(), QStringList({"GRUPO", "SUBCONCEPTO"}));
    ASSERT_TRUE(t.findKey({"3", "221.00"}));
    EXPECT_EQ(t.asString("NOMBRE"), "LINEA 221.00");

    // A list of fields selects the order here in place of an index name. With SUBCONCEPTO first,
    // the two 221.00 rows are neighbours and the lower group, 3, is found first.
    db::Table byFields(dir(), "PRESUPUESTOG", "SUBCONCEPTO;GRUPO");
    EXPECT_EQ(walk(byFields, "GRUPO"), QStringList({"1", "1", "1", "3", "9"}));
    ASSERT_TRUE(byFields.findKey({"221.00"}));
    EXPECT_EQ(byFields.asString("GRUPO"), "3");

    t.setIndex("");
    // Both bounds are inclusive and compare only the fields given, so the same prefix at each end
    // selects every row under it. recordCount counts within the range.
    t.setRange({"1", "1"}, {"1", "1"});
    EXPECT_EQ(walk(t, "SUBCONCEPTO"), QStringList({"120.00", "120.01"}));
    EXPECT_EQ(t.recordCount(), 2);
    // The upper bound {"3"} takes in all of group 3, whatever its other fields, and leaves group 9
    // out.
    t.setRange({"1", "2"}, {"3"});
    EXPECT_EQ(walk(t, "SUBCONCEPTO"), QStringList({"212.00", "221.00"}));
    t.cancelRange();
    // The pattern is bound to the placeholder. The range is cancelled first, as it would hide
    // group 9 from the filter.
    t.setFilter("SUBCONCEPTO LIKE ?", {"22%"});
    EXPECT_EQ(walk(t, "GRUPO"), QStringList({"3", "9"}));
    EXPECT_EQ(t.recordCount(), 2);
    t.clearFilter();
    EXPECT_EQ(t.recordCount(), 5);
    EXPECT_THROW(db::Table(dir(), "PRESUPUESTOG", "_NOHAY"), db::DbError);
}

TEST_F(DbTest, DateIndexWalksThroughNullDatesBothWays)
{
    db::createTable(dir(), journal());
    db::Table t(dir(), "ASIENTOS.DB");
    addEntry(t, 5, "01/03/2012");
    addEntry(t, 2, "01/03/2012");
    addEntry(t, 9, "02/01/2012");
    addEntry(t, 4, "");
    addEntry(t, 7, "");
    addEntry(t, 1, "31/12/2012");
    db::Table f(dir(), "ASIENTOS.DB", "_FECHAA");
    const QStringList order = {"4", "7", "9", "2", "5", "1"};   // null dates first, then by key
    EXPECT_EQ(walk(f, "REGISTRO"), order);
    QStringList back = order;
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(walkBack(f, "REGISTRO"), back);

    // Turning round on every row, across the null group too.
    f.first();
    QStringList zig;
    // Five rounds for six rows: on the last row next() only sets eof without moving, so the
    // prior() after it would land on the fifth row again.
    for (int i = 0; i < 5; ++i) {
        f.next();
        f.prior();
        zig << f.asString("REGISTRO");
        f.next();
    }
    EXPECT_EQ(zig, QStringList({"4", "7", "9", "2", "5"}));

    // Entries 2 and 5 share this date; the lower REGISTRO comes first. Dates are accepted as QDate
    // or as day/month/year text.
    ASSERT_TRUE(f.findKey({QDate(2012, 3, 1)}));
    EXPECT_EQ(f.asString("REGISTRO"), "2");
    // A null key finds the rows without a date, where an SQL "= NULL" would match nothing.
    ASSERT_TRUE(f.findKey({db::null}));
    EXPECT_EQ(f.asString("REGISTRO"), "4");
    f.findNearest({"15/02/2012"});
    EXPECT_EQ(f.asString("REGISTRO"), "2");
    // Null dates sort below the lower bound and stay out; the upper bound takes both entries of 1
    // March.
    f.setRange({"01/01/2012"}, {"01/03/2012"});
    EXPECT_EQ(walk(f, "REGISTRO"), QStringList({"9", "2", "5"}));
}

TEST_F(DbTest, BofEofFollowTheDataSetRules)
{
    db::createTable(dir(), journal());
    db::Table t(dir(), "ASIENTOS.DB");
    EXPECT_TRUE(t.bof());
    EXPECT_TRUE(t.eof());
    EXPECT_TRUE(t.isEmpty());
    EXPECT_EQ(t.asString("PARTIDA"), "");
    t.next();
    EXPECT_TRUE(t.eof());
    addEntry(t, 1, "01/01/2012");
    addEntry(t, 2, "01/01/2012");
    t.first();
    EXPECT_TRUE(t.bof());
    EXPECT_FALSE(t.eof());
    t.next();
    EXPECT_FALSE(t.bof());
    EXPECT_FALSE(t.eof());
    // Reaching the last row does not set eof; only the attempt to go beyond it does, and the
    // cursor stays put.
    t.next();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.asInteger("REGISTRO"), 2);   // stays on the last row
    // From eof, prior() goes to the row before the last, not to the last one again, since the
    // cursor never left it.
    t.prior();
    EXPECT_FALSE(t.eof());
    EXPECT_EQ(t.asInteger("REGISTRO"), 1);
    t.prior();
    EXPECT_TRUE(t.bof());
    EXPECT_EQ(t.asInteger("REGISTRO"), 1);
    // last() sets eof at once, although a row is current.
    t.last();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.asInteger("REGISTRO"), 2);
}

TEST_F(DbTest, AfterPostTheCursorStaysOnTheRowAtItsNewPlace)
{
    db::createTable(dir(), journal());
    db::Table t(dir(), "ASIENTOS.DB", "_FECHAA");
    // Dates run with the numbers, entry 1 on the 1st up to entry 5 on the 5th, so any later change
    // of order comes from the edit.
    for (int r = 1; r <= 5; ++r)
        addEntry(t, r, QStringLiteral("0%1/01/2012").arg(r));
    ASSERT_TRUE(t.findKey({"03/01/2012"}));
    t.edit();
    t.setString("FECHAA", "09/01/2012");   // moves to the end of the date order
    t.post();
    EXPECT_EQ(t.asInteger("REGISTRO"), 3);
    // The date order is now 1, 2, 4, 5, 3: back one is 5, forward one is 3 again, and one more
    // step meets eof.
    t.prior();
    EXPECT_EQ(t.asInteger("REGISTRO"), 5);
    t.next();
    t.next();
    EXPECT_TRUE(t.eof());

    // A navigation in edit posts first, as data-aware code expects.
    t.first();
    t.edit();
    t.setString("DESCRIPCION", "CAMBIADA");
    t.next();
    EXPECT_EQ(t.state(), db::Table::Browse);
    EXPECT_EQ(scalar(dir(), "SELECT DESCRIPCION FROM ASIENTOS WHERE REGISTRO = 1"), "CAMBIADA");

    // Removing goes to the following row; the last one leaves eof.
    ASSERT_TRUE(t.findKey({"02/01/2012"}));
    // Entry 4 follows, as 3 moved to the end earlier. The second removal takes 3 itself, leaving
    // 1, 4 and 5.
    t.remove();
    EXPECT_EQ(t.asInteger("REGISTRO"), 4);
    t.last();
    t.remove();
    EXPECT_TRUE(t.eof());
    EXPECT_EQ(t.asInteger("REGISTRO"), 5);
    EXPECT_EQ(t.recordCount(), 3);
    t.cancel();

    // Changing the key itself.
    db::Table k(dir(), "ASIENTOS.DB");
    ASSERT_TRUE(k.findKey({1}));
    k.edit();
    k.setInteger("REGISTRO", 50);
    k.post();
    EXPECT_EQ(k.asInteger("REGISTRO"), 50);
    // The row id read after the post must still lead to the row under its new key.
    EXPECT_TRUE(k.gotoRowId(k.rowId()));
    k.prior();
    EXPECT_EQ(k.asInteger("REGISTRO"), 5);
    k.edit();
    // Key 4 is taken, so the post fails and the edit stays open; cancel() drops it and brings back
    // the stored 5.
    k.setInteger("REGISTRO", 4);
    EXPECT_THROW(k.post(), db::KeyViolationError);
    k.cancel();
    EXPECT_EQ(k.asInteger("REGISTRO"), 5);
}
