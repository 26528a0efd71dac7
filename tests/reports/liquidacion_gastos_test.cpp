// The liquidation of the expense budget as it lands on the preview pages.
#include "Vista.h"

#include "core/ShwPreview.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>

namespace {

using Apunte = AnioPrueba::Apunte;
const QStringList Ceros(8, QStringLiteral("0,00"));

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
    EXPECT_EQ(TextoEn(p, 30, 87), "TOTAL CAPITULO 1");
}

TEST(LiquidacionGastos, ElLimiteDelSubtotalSeAplicaALaSumaAcumulada)
{
    AnioPrueba anio;
    const QString a = anio.gasto("1", "120.00", "Sin crédito", "100");
    const QString b = anio.gasto("1", "120.01", "Con compromisos", "200");
    anio.asienta({"PCTEGRO", a, "120"});
    anio.asienta({"PCTEGRO", b, "100"});
    anio.asienta({"PCTEGCO", b, "120"});
    LiquidacionGastos();

    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(CifrasEn(p, 67).mid(6), QStringList({"0,00", "-20,00"}));
    EXPECT_EQ(CifrasEn(p, 72).mid(6), QStringList({"100,00", "0,00"}));
    // Not the sum of the lines (100 and -20): the limit on the set.
    EXPECT_EQ(CifrasEn(p, 77).mid(6), QStringList({"80,00", "0,00"}));
    EXPECT_EQ(CifrasEn(p, 82).mid(6), QStringList({"80,00", "0,00"}));
    EXPECT_EQ(CifrasEn(p, 197).mid(6), QStringList({"80,00", "0,00"}));

    // Subtotal styles: article 8 points bold italic, chapter 10 points bold
    // with its rule below.
    const auto art = p.findText("Total Artículo 12");
    ASSERT_TRUE(art);
    EXPECT_EQ(art->font.size, 8);
    EXPECT_EQ(art->font.style, 3);
    const auto cap = p.findText("TOTAL CAPITULO 1");
    ASSERT_TRUE(cap);
    EXPECT_EQ(cap->font.size, 10);
    EXPECT_EQ(cap->font.style, 1);
    bool regla = false;
    for (const LineItem& l : p.lines())
        regla |= l.from == QPointF(1000, 8600) && l.to == QPointF(29000, 8600);
    EXPECT_TRUE(regla);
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
    EXPECT_TRUE(Contiene(p2, "Entidad Local:"));
    EXPECT_EQ(TextoEn(p2, 10, 42), "Área de Gastos: 1");
    EXPECT_EQ(TextoEn(p2, 11, 67), "1.120.23");
    EXPECT_EQ(TextoEn(p2, 30, 72), "Total Artículo 12");
    EXPECT_EQ(TextoEn(p2, 120, 72), "240,00");
    EXPECT_EQ(TextoEn(p2, 30, 77), "TOTAL CAPITULO 1");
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
    EXPECT_EQ(FilaEn(p1, 67).mid(0, 2), QStringList({"1.120.00", "Sueldos del Grupo A1"}));
    EXPECT_EQ(TextoEn(p1, 30, 72), "Total Artículo 12");
    EXPECT_EQ(TextoEn(p1, 30, 77), "TOTAL CAPITULO 1");
    EXPECT_EQ(TextoEn(p1, 11, 82), "1.221.00");
    EXPECT_EQ(TextoEn(p1, 30, 87), "Total Artículo 22");
    EXPECT_EQ(TextoEn(p1, 30, 92), "TOTAL CAPITULO 2");
    EXPECT_EQ(TextoEn(p1, 120, 197), "1.300,00");

    const PreviewPage& p2 = Pagina(1);
    EXPECT_EQ(TextoEn(p2, 10, 42), "Área de Gastos: 9");
    EXPECT_EQ(TextoEn(p2, 11, 67), "9.226.01");
    EXPECT_EQ(TextoEn(p2, 30, 72), "Total Artículo 22");
    EXPECT_EQ(TextoEn(p2, 120, 72), "50,00");
    EXPECT_EQ(TextoEn(p2, 120, 197), "1.350,00");
}

TEST(LiquidacionGastos, PresupuestoVacio)
{
    AnioPrueba anio;
    LiquidacionGastos();

    ASSERT_EQ(Paginas(), 3);
    const PreviewPage& p1 = Pagina(0);
    EXPECT_EQ(TextoEn(p1, 10, 42), "Área de Gastos: ");
    EXPECT_EQ(TextoEn(p1, 30, 67), "Total Artículo ");
    EXPECT_EQ(CifrasEn(p1, 67), Ceros);
    EXPECT_EQ(TextoEn(p1, 30, 72), "TOTAL CAPITULO ");
    EXPECT_EQ(CifrasEn(p1, 72), Ceros);
    EXPECT_EQ(CifrasEn(p1, 197), Ceros);
    EXPECT_TRUE(Contiene(p1, "1.1. LIQUIDACION DEL PRESUPUESTO DE GASTOS - POR PARTIDAS PRESUPUESTARIAS"));

    const PreviewPage& p2 = Pagina(1);
    EXPECT_TRUE(Contiene(p2, "1.1. LIQUIDACION DEL PRESUPUESTO DE GASTOS - RESUMEN POR AREAS DE GASTOS"));
    EXPECT_EQ(TextoEn(p2, 54, 50), "AREA DE GASTOS");
    const QString areas[] = {"1", "2", "3", "4", "9", "0"};
    for (int k = 0; k < 6; ++k) {
        EXPECT_EQ(TextoEn(p2, 19, 75 + 8 * k), areas[k]);
        EXPECT_EQ(CifrasEn(p2, 75 + 8 * k), Ceros);
    }
    EXPECT_TRUE(Contiene(p2, "SERVICIOS PÚBLICOS BÁSICOS"));
    EXPECT_TRUE(Contiene(p2, "DEUDA PÚBLICA"));
    EXPECT_EQ(CifrasEn(p2, 197), Ceros);

    const PreviewPage& p3 = Pagina(2);
    EXPECT_TRUE(Contiene(p3, "1.1. LIQUIDACION DEL PRESUPUESTO DE GASTOS - RESUMEN POR CAPITULOS"));
    const QString capitulos[] = {"1", "2", "3", "4", "6", "7", "8", "9"};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(TextoEn(p3, 19, 75 + 8 * k), capitulos[k]);
        EXPECT_EQ(CifrasEn(p3, 75 + 8 * k), Ceros);
    }
    EXPECT_TRUE(Contiene(p3, "GASTOS DE PERSONAL"));
    EXPECT_EQ(TextoEn(p3, 19, 75 + 8 * 8), "");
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
    // By area and chapter the committed figure is the plain sum, no limit.
    EXPECT_EQ(TextoEn(capitulos, 288, 197), "140,00");
}

TEST(LiquidacionGastos, MarcoYCabecerasDeColumna)
{
    AnioPrueba anio;
    LiquidacionGastos();
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 10, 29), "1. LIQUIDACION DEL PRESUPUESTO");
    EXPECT_EQ(p.findText("1. LIQUIDACION DEL PRESUPUESTO")->font.style, 5);
    EXPECT_EQ(TextoEn(p, 134, 50), "CRÉDITOS PRESUPUESTARIOS");
    EXPECT_EQ(TextoEn(p, 266, 50), "REMANENTES DE CREDITO");
    EXPECT_EQ(FilaEn(p, 60), QStringList({"CODIGO", "DESCRIPCION", "INICIALES", "MODIFICAC.", "DEFINITIVOS",
                                          "NETAS", "NETOS", "A 31 DIC.", "COMPROMETIDO", "NO COMPROM."}));
    EXPECT_EQ(FilaEn(p, 52), QStringList({"OBLIGACIONES", "PAGOS", "OBLIGACIONES"}));
    EXPECT_EQ(FilaEn(p, 56), QStringList({"RECONOCIDAS", "REALIZADOS", "PTES. DE PAGO"}));
    int verticales = 0;
    for (const LineItem& l : p.lines())
        if (l.from.x() == l.to.x() && l.from.y() >= 4800)
            ++verticales;
    EXPECT_EQ(verticales, 2 + 9);   // the box's sides and the grid's rules
}

// A small year posted through the posting engine with every kind of
// operation that moves an expense line.
TEST(LiquidacionGastos, EjercicioDePrueba)
{
    AnioPrueba anio;
    EjercicioDeGastos(anio);
    LiquidacionGastos();

    ASSERT_EQ(Paginas(), 4);
    const PreviewPage& p1 = Pagina(0);
    EXPECT_EQ(TextoEn(p1, 97, 12), "AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO");
    EXPECT_EQ(TextoEn(p1, 210, 17), "P4712345A");
    EXPECT_EQ(TextoEn(p1, 210, 22), "2024");
    EXPECT_TRUE(Contiene(p1, "Sueldos del Grupo A1"));
    EXPECT_TRUE(Contiene(p1, "Energía eléctrica"));
    EXPECT_EQ(CifrasEn(p1, 67), QStringList({"10.000,00", "-400,00", "9.600,00", "7.750,00", "7.250,00",
                                             "500,00", "1.850,00", "0,00"}));
    EXPECT_EQ(CifrasEn(p1, 82), QStringList({"3.000,00", "1.000,00", "4.000,00", "2.040,00", "2.040,00",
                                             "0,00", "0,00", "1.960,00"}));
    EXPECT_EQ(CifrasEn(p1, 197), QStringList({"13.000,00", "600,00", "13.600,00", "9.790,00", "9.290,00",
                                              "500,00", "1.850,00", "1.960,00"}));

    const PreviewPage& p2 = Pagina(1);
    EXPECT_EQ(CifrasEn(p2, 67), QStringList({"1.000,00", "-200,00", "800,00", "430,00", "430,00", "0,00",
                                             "370,00", "0,00"}));
    // The report set goes on from its limited committed figure.
    EXPECT_EQ(CifrasEn(p2, 197), QStringList({"14.000,00", "400,00", "14.400,00", "10.220,00", "9.720,00",
                                              "500,00", "2.750,00", "1.430,00"}));

    const PreviewPage& areas = Pagina(2);
    EXPECT_EQ(CifrasEn(areas, 75), QStringList({"13.000,00", "600,00", "13.600,00", "9.790,00", "9.290,00",
                                                "500,00", "8.000,00", "-4.190,00"}));
    EXPECT_EQ(CifrasEn(areas, 107), QStringList({"1.000,00", "-200,00", "800,00", "430,00", "430,00", "0,00",
                                                 "900,00", "-530,00"}));
    const QStringList totales({"14.000,00", "400,00", "14.400,00", "10.220,00", "9.720,00", "500,00",
                               "8.900,00", "-4.720,00"});
    EXPECT_EQ(CifrasEn(areas, 197), totales);

    const PreviewPage& capitulos = Pagina(3);
    EXPECT_EQ(CifrasEn(capitulos, 75), QStringList({"10.000,00", "-400,00", "9.600,00", "7.750,00", "7.250,00",
                                                    "500,00", "8.000,00", "-6.150,00"}));
    EXPECT_EQ(CifrasEn(capitulos, 83), QStringList({"4.000,00", "800,00", "4.800,00", "2.470,00", "2.470,00",
                                                    "0,00", "900,00", "1.430,00"}));
    EXPECT_EQ(CifrasEn(capitulos, 197), totales);
}

} // namespace
