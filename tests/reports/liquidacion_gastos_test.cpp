// The rules of the expense liquidation, on its preview pages; the whole
// pages of the printout are compared in golden_test.cpp.
#include "Vista.h"

#include "core/print/ShwPreview.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>

namespace {

using Apunte = AnioPrueba::Apunte;

void LiquidacionGastos()
{
    const Mostrado m = Ejecuta([] { ListaLiquidacionGastos(true); });
    ASSERT_EQ(m.veces, 1);
}

TEST(LiquidacionGastos, RemanenteComprometidoLimitadoPorLinea)
{
    AnioPrueba anio;
    const QString a = anio.gasto("1", "120.00", "Comprometido de sobra", "1000");
    const QString b = anio.gasto("1", "120.01", "Comprometido a medias", "1000");
    const QString c = anio.gasto("1", "120.02", "Reconocido de más", "100");
    anio.asienta({"PCTEGRO", a, "400"});
    anio.asienta({"PCTEGCO", a, "800"});
    anio.asienta({"PCTEGRO", b, "400"});
    anio.asienta({"PCTEGCO", b, "500"});
    anio.asienta({"PCTEGRO", c, "150"});
    anio.asienta({"PCTEGCO", c, "30"});
    LiquidacionGastos();

    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(CifrasEn(p, 67), QStringList({"1.000,00", "0,00", "1.000,00", "400,00", "0,00", "400,00", "600,00", "0,00"}));
    EXPECT_EQ(CifrasEn(p, 72), QStringList({"1.000,00", "0,00", "1.000,00", "400,00", "0,00", "400,00", "500,00", "100,00"}));
    EXPECT_EQ(CifrasEn(p, 77), QStringList({"100,00", "0,00", "100,00", "150,00", "0,00", "150,00", "30,00", "-80,00"}));
    EXPECT_EQ(TextoEn(p, 11, 67), "1.120.00");
    EXPECT_EQ(TextoEn(p, 30, 82), "Total Artículo 12");
    EXPECT_EQ(TextoEn(p, 30, 87), "TOTAL CAPÍTULO 1");
}

// Each line's committed remainder is limited to what is left of its credit;
// every total, by line, area and chapter, is the sum of its lines as printed.
TEST(LiquidacionGastos, CadaTotalEsLaSumaDeSusLineas)
{
    AnioPrueba anio;
    const QString a = anio.gasto("1", "120.00", "Sin crédito", "100");
    const QString b = anio.gasto("1", "120.01", "Con compromisos", "200");
    const QString c = anio.gasto("1", "619.00", "Comprometido de más", "11000");
    anio.asienta({"PCTEGRO", a, "120"});
    anio.asienta({"PCTEGRO", b, "100"});
    anio.asienta({"PCTEGCO", b, "120"});
    anio.asienta({"PCTEGCO", c, "18000"});
    LiquidacionGastos();

    ASSERT_EQ(Paginas(), 3);
    const PreviewPage& p = Pagina(0);
    struct Fila { int y; const char *comprometido, *no; };
    const Fila lineas[] = {
        {67, "0,00", "-20,00"},       {72, "100,00", "0,00"},
        {77, "100,00", "-20,00"},     {82, "100,00", "-20,00"},   // article 12, chapter 1
        {87, "11.000,00", "0,00"},
        {92, "11.000,00", "0,00"},    {97, "11.000,00", "0,00"},  // article 61, chapter 6
        {197, "11.100,00", "-20,00"},
    };
    for (const Fila& f : lineas)
        EXPECT_EQ(CifrasEn(p, f.y).mid(6), QStringList({f.comprometido, f.no})) << f.y;
    EXPECT_EQ(TextoEn(p, 30, 97), "TOTAL CAPÍTULO 6");
    const PreviewPage& areas = Pagina(1);
    EXPECT_EQ(CifrasEn(areas, 75).mid(6), QStringList({"11.100,00", "-20,00"}));   // area 1
    EXPECT_EQ(CifrasEn(areas, 197).mid(6), QStringList({"11.100,00", "-20,00"}));
    const PreviewPage& capitulos = Pagina(2);
    EXPECT_EQ(CifrasEn(capitulos, 75).mid(6), QStringList({"100,00", "-20,00"}));      // chapter 1
    EXPECT_EQ(CifrasEn(capitulos, 107).mid(6), QStringList({"11.000,00", "0,00"}));   // chapter 6
    EXPECT_EQ(CifrasEn(capitulos, 197).mid(6), QStringList({"11.100,00", "-20,00"}));
}

TEST(LiquidacionGastos, VeintitresLineasPorPaginaConElTotalQueLlevaAcumulado)
{
    AnioPrueba anio;
    for (int i = 0; i < 24; ++i)
        anio.gasto("1", QStringLiteral("120.%1").arg(i, 2, 10, QLatin1Char('0')),
                   QStringLiteral("Línea %1").arg(i + 1), "10");
    LiquidacionGastos();

    ASSERT_EQ(Paginas(), 4);
    const PreviewPage& p1 = Pagina(0);
    EXPECT_EQ(TextoEn(p1, 11, 67), "1.120.00");
    EXPECT_EQ(TextoEn(p1, 11, 177), "1.120.22");
    EXPECT_EQ(TextoEn(p1, 11, 182), "");
    EXPECT_EQ(TextoEn(p1, 30, 182), "");
    // The page closed inside the article carries the running totals.
    EXPECT_EQ(CifrasEn(p1, 197),
              QStringList({"230,00", "0,00", "230,00", "0,00", "0,00", "0,00", "0,00", "230,00"}));
    EXPECT_EQ(TextoEn(p1, 12, 197), "TOTAL PRESUPUESTO");

    const PreviewPage& p2 = Pagina(1);
    EXPECT_EQ(TextoEn(p2, 10, 42), "Área de Gastos: 1");
    EXPECT_EQ(TextoEn(p2, 11, 67), "1.120.23");
    EXPECT_EQ(TextoEn(p2, 120, 197), "240,00");
}

TEST(LiquidacionGastos, CadaAreaEmpiezaPagina)
{
    AnioPrueba anio;
    anio.gasto("1", "120.00", "Sueldos del Grupo A1", "1000");
    anio.gasto("1", "221.00", "Energía eléctrica", "300");
    anio.gasto("9", "226.01", "Atenciones protocolarias", "50");
    LiquidacionGastos();

    ASSERT_EQ(Paginas(), 4);
    const PreviewPage& p1 = Pagina(0);
    EXPECT_EQ(TextoEn(p1, 10, 42), "Área de Gastos: 1");
    // A chapter change inside the area: both subtotals, then the next line.
    EXPECT_EQ(TextoEn(p1, 30, 77), "TOTAL CAPÍTULO 1");
    EXPECT_EQ(TextoEn(p1, 11, 82), "1.221.00");
    EXPECT_EQ(TextoEn(p1, 120, 197), "1.300,00");

    const PreviewPage& p2 = Pagina(1);
    EXPECT_EQ(TextoEn(p2, 10, 42), "Área de Gastos: 9");
    EXPECT_EQ(TextoEn(p2, 11, 67), "9.226.01");
    EXPECT_EQ(TextoEn(p2, 120, 197), "1.350,00");
}

TEST(LiquidacionGastos, CapituloCincoYAreasCincoAOchoSoloEnLosTotales)
{
    AnioPrueba anio;
    anio.gasto("1", "120.00", "Sueldos del Grupo A1", "70");
    anio.gasto("5", "130.00", "Área sin fila", "20");
    anio.gasto("9", "500.00", "Fondo de contingencia", "50");
    LiquidacionGastos();

    ASSERT_EQ(Paginas(), 5);
    const PreviewPage& areas = Pagina(3);
    EXPECT_EQ(TextoEn(areas, 120, 75), "70,00");   // area 1
    EXPECT_EQ(TextoEn(areas, 120, 107), "50,00");  // area 9
    EXPECT_EQ(TextoEn(areas, 120, 197), "140,00");
    const PreviewPage& capitulos = Pagina(4);
    EXPECT_EQ(TextoEn(capitulos, 120, 75), "90,00");   // chapter 1
    for (int k = 1; k < 8; ++k)
        EXPECT_EQ(TextoEn(capitulos, 120, 75 + 8 * k), "0,00");
    EXPECT_EQ(TextoEn(capitulos, 120, 197), "140,00");
    // Nothing committed: all of the credit left is uncommitted.
    EXPECT_EQ(TextoEn(capitulos, 288, 197), "140,00");
}

} // namespace
