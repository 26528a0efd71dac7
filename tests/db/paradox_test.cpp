#include <gtest/gtest.h>

#include "common/ParadoxFixture.h"
#include "common/TestUtil.h"
#include "platform/db/Paradox.h"

using db::Value;
using testutil::CampoPx;

TEST(ParadoxTable, ReadsEveryKindOfFieldAndEmptyOnes)
{
    testutil::TempFolder t;
    const QString ruta = t.file("TERCEROS.DB");
    const std::vector<CampoPx> campos = {{"CODIGO", pxfAlpha, 10}, {"NOMBRE", pxfAlpha, 40},
                                         {"ALTA", pxfDate, 0},     {"IMPORTE", pxfCurrency, 0},
                                         {"VECES", pxfShort, 0},   {"REGISTRO", pxfLong, 0},
                                         {"ACTIVO", pxfLogical, 0}};
    ASSERT_TRUE(testutil::escribeParadox(
        ruta, campos,
        {{"0000000001", "PEÑAFIEL, MARÍA", QDate(2010, 12, 31), 1234.56, 3, 100000, true},
         {"0000000002", db::null, db::null, -0.01, db::null, db::null, false}}));

    db::ParadoxTable px;
    ASSERT_TRUE(px.open(ruta)) << px.error().toStdString();
    ASSERT_EQ(px.fields().size(), 7);
    EXPECT_EQ(px.fieldIndex("nombre"), 1);
    EXPECT_TRUE(px.fields()[3].numeric());
    EXPECT_FALSE(px.fields()[2].numeric());
    ASSERT_EQ(px.rowCount(), 2);
    std::vector<Value> r;
    ASSERT_TRUE(px.readRow(0, r));
    EXPECT_EQ(r[0].text(), "0000000001");
    EXPECT_EQ(r[1].text(), QString::fromUtf8("PEÑAFIEL, MARÍA"));
    EXPECT_EQ(r[2].date(), QDate(2010, 12, 31));
    EXPECT_DOUBLE_EQ(r[3].real(), 1234.56);
    EXPECT_EQ(r[4].integer(), 3);
    EXPECT_EQ(r[5].integer(), 100000);
    EXPECT_EQ(r[6].integer(), 1);
    ASSERT_TRUE(px.readRow(1, r));
    EXPECT_TRUE(r[1].isNull());
    EXPECT_TRUE(r[2].isNull());
    EXPECT_DOUBLE_EQ(r[3].real(), -0.01);
    EXPECT_TRUE(r[4].isNull());
    EXPECT_FALSE(px.readRow(2, r));
}

TEST(ParadoxTable, RefusesWhatIsNotAParadoxTable)
{
    testutil::TempFolder t;
    db::ParadoxTable px;
    EXPECT_FALSE(px.open(t.file("NADA.DB")));
    testutil::writeFile(t.file("TEXTO.DB"), "esto no es una tabla");
    EXPECT_FALSE(px.open(t.file("TEXTO.DB")));
    testutil::writeFile(t.file("NUESTRA.DB"), QByteArray("SQLite format 3\0", 16) + QByteArray(100, '\0'));
    EXPECT_TRUE(db::ParadoxTable::isSqliteFile(t.file("NUESTRA.DB")));
    EXPECT_FALSE(px.open(t.file("NUESTRA.DB")));
    EXPECT_FALSE(px.error().isEmpty());
}
