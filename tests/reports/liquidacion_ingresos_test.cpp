// The rules of the income liquidation and the budget result; the whole
// pages of both printouts are compared in golden_test.cpp.
#include "Vista.h"

#include "core/print/ShwPreview.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>

namespace {

void Muestra(void (*listado)(bool), const QString& titulo)
{
    const Mostrado m = Ejecuta([listado] { listado(true); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_TRUE(m.apaisado);
    EXPECT_EQ(m.titulo, titulo);
}

TEST(LiquidacionIngresos, ExcesoEnUnaUOtraColumnaYSubtotales)
{
    AnioPrueba anio;
    const QString a = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "1000");
    const QString b = anio.ingreso("113.00", "Sobre bienes inmuebles de naturaleza urbana", "1000");
    const QString c = anio.ingreso("130.00", "Impuesto sobre actividades económicas", "500");
    const QString d = anio.ingreso("131.00", "Recargo sobre el impuesto", "100");
    const QString e = anio.ingreso("290.00", "Impuesto sobre construcciones", "50");
    anio.asienta({"PCTEIRD", a, "1200"});
    anio.asienta({"PCTEIDR", a, "100"});
    anio.asienta({"PCTEIRD", b, "800"});
    anio.asienta({"PCTEIRD", c, "300"});
    anio.asienta({"PCTEIRD", d, "100"});
    Muestra(ListaLiquidacionIngresos, "Liquidación del Presupuesto de Ingresos");
    EXPECT_EQ(anio.ui.esperas.value(anio.ui.esperas.size() - 1), "Espere por favor|Procesando datos para Listado.");

    ASSERT_EQ(Paginas(), 2);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 11, 67), "112.00");
    // Net rights 1100 over an estimate of 1000: 100 under the second column.
    EXPECT_EQ(CifrasEn(p, 67), QStringList({"1.000,00", "0,00", "1.000,00", "1.100,00", "-100,00", "1.200,00",
                                            "", "100,00"}));
    EXPECT_EQ(CifrasEn(p, 72).mid(6), QStringList({"200,00", ""}));
    // Inside the loop a subtotal leaves an empty column 7 or 8 when it is 0.
    EXPECT_EQ(TextoEn(p, 30, 77), "Total Artículo 11");
    EXPECT_EQ(CifrasEn(p, 77), QStringList({"2.000,00", "0,00", "2.000,00", "1.900,00", "-100,00", "2.000,00",
                                            "100,00", ""}));
    EXPECT_EQ(CifrasEn(p, 82).mid(6), QStringList({"200,00", ""}));
    // Estimate equal to the net rights: both columns empty.
    EXPECT_EQ(CifrasEn(p, 87).mid(6), QStringList({"", ""}));
    EXPECT_EQ(TextoEn(p, 30, 92), "Total Artículo 13");
    EXPECT_EQ(CifrasEn(p, 92).mid(6), QStringList({"200,00", ""}));
    EXPECT_EQ(TextoEn(p, 30, 97), "TOTAL CAPÍTULO 1");
    EXPECT_EQ(CifrasEn(p, 97).mid(0, 4), QStringList({"2.600,00", "0,00", "2.600,00", "2.300,00"}));
    EXPECT_EQ(CifrasEn(p, 97).mid(6), QStringList({"300,00", ""}));
    EXPECT_EQ(TextoEn(p, 11, 102), "290.00");
    // After the last line both columns print, 0,00 included.
    EXPECT_EQ(TextoEn(p, 30, 107), "Total Artículo 29");
    EXPECT_EQ(CifrasEn(p, 107).mid(6), QStringList({"50,00", "0,00"}));
    EXPECT_EQ(TextoEn(p, 30, 112), "TOTAL CAPÍTULO 2");
    EXPECT_EQ(CifrasEn(p, 112).mid(6), QStringList({"50,00", "0,00"}));
    EXPECT_EQ(CifrasEn(p, 197), QStringList({"2.650,00", "0,00", "2.650,00", "2.300,00", "-100,00", "2.400,00",
                                             "350,00", "0,00"}));

    const PreviewPage& capitulos = Pagina(1);
    EXPECT_EQ(CifrasEn(capitulos, 75).mid(6), QStringList({"300,00", ""}));
    // A chapter without lines: zeros, and 0,00 under the second column.
    EXPECT_EQ(CifrasEn(capitulos, 91), QStringList({"0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "", "0,00"}));
}

TEST(LiquidacionIngresos, SaltoDePaginaConElTotalAcumulado)
{
    AnioPrueba anio;
    for (int i = 0; i < 30; ++i)
        anio.ingreso(QStringLiteral("112.%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Línea %1").arg(i + 1),
                     "10");
    Muestra(ListaLiquidacionIngresos, "Liquidación del Presupuesto de Ingresos");

    ASSERT_EQ(Paginas(), 3);
    const PreviewPage& p1 = Pagina(0);
    EXPECT_EQ(TextoEn(p1, 11, 177), "112.22");
    EXPECT_EQ(CifrasEn(p1, 197), QStringList({"230,00", "0,00", "230,00", "0,00", "0,00", "0,00", "230,00", "0,00"}));
    const PreviewPage& p2 = Pagina(1);
    EXPECT_TRUE(Contiene(p2, "1.2. LIQUIDACIÓN DEL PRESUPUESTO DE INGRESOS - POR APLICACIONES PRESUPUESTARIAS"));
    EXPECT_EQ(TextoEn(p2, 11, 67), "112.23");
    EXPECT_EQ(TextoEn(p2, 30, 102), "Total Artículo 11");
    EXPECT_EQ(TextoEn(p2, 120, 197), "300,00");
}

TEST(ResultadoPresupuestario, ElEjemploDelEjercicioMinimo)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "0");
    const QString g2 = anio.gasto("1", "221.00", "Energía eléctrica", "0");
    anio.asienta({"PCTEIRD", i1, "500"});
    anio.asienta({"PCTEGRO", g2, "300"});
    Muestra(ListaResultadoPresupuestario, "Resultado Presupuestario");
    const PreviewPage& p = Pagina(0);
    for (int y : {82, 98, 132})
        EXPECT_EQ(QStringList({TextoEn(p, 188, y), TextoEn(p, 228, y), TextoEn(p, 268, y)}),
                  QStringList({"500,00", "300,00", "200,00"}));
    for (int y : {89, 108, 118})
        EXPECT_EQ(QStringList({TextoEn(p, 188, y), TextoEn(p, 228, y), TextoEn(p, 268, y)}),
                  QStringList({"0,00", "0,00", "0,00"}));
}

} // namespace
