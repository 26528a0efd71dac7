// The liquidation of the income budget and the budget result.
#include "Vista.h"

#include "core/ShwPreview.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>

namespace {

using Apunte = AnioPrueba::Apunte;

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
    EXPECT_EQ(TextoEn(p, 30, 97), "TOTAL CAPITULO 1");
    EXPECT_EQ(CifrasEn(p, 97).mid(0, 4), QStringList({"2.600,00", "0,00", "2.600,00", "2.300,00"}));
    EXPECT_EQ(CifrasEn(p, 97).mid(6), QStringList({"300,00", ""}));
    EXPECT_EQ(TextoEn(p, 11, 102), "290.00");
    // After the last line both columns print, 0,00 included.
    EXPECT_EQ(TextoEn(p, 30, 107), "Total Artículo 29");
    EXPECT_EQ(CifrasEn(p, 107).mid(6), QStringList({"50,00", "0,00"}));
    EXPECT_EQ(TextoEn(p, 30, 112), "TOTAL CAPITULO 2");
    EXPECT_EQ(CifrasEn(p, 112).mid(6), QStringList({"50,00", "0,00"}));
    EXPECT_EQ(CifrasEn(p, 197), QStringList({"2.650,00", "0,00", "2.650,00", "2.300,00", "-100,00", "2.400,00",
                                             "350,00", "0,00"}));

    const PreviewPage& capitulos = Pagina(1);
    EXPECT_TRUE(Contiene(capitulos, "1.2. LIQUIDACION DEL PRESUPUESTO DE INGRESOS - RESUMEN POR CAPITULOS"));
    EXPECT_EQ(TextoEn(capitulos, 19, 75), "1");
    EXPECT_EQ(CifrasEn(capitulos, 75).mid(6), QStringList({"300,00", ""}));
    EXPECT_EQ(CifrasEn(capitulos, 83).mid(6), QStringList({"50,00", ""}));
    // A chapter without lines: zeros, and 0,00 under the second column.
    EXPECT_EQ(CifrasEn(capitulos, 91), QStringList({"0,00", "0,00", "0,00", "0,00", "0,00", "0,00", "", "0,00"}));
    EXPECT_EQ(TextoEn(capitulos, 19, 139), "9");
    EXPECT_EQ(CifrasEn(capitulos, 197).mid(6), QStringList({"350,00", ""}));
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
    EXPECT_TRUE(Contiene(p2, "1.2. LIQUIDACION DEL PRESUPUESTO DE INGRESOS - POR APLICACIONES PRESUPUESTARIAS"));
    EXPECT_EQ(TextoEn(p2, 11, 67), "112.23");
    EXPECT_EQ(TextoEn(p2, 30, 102), "Total Artículo 11");
    EXPECT_EQ(TextoEn(p2, 120, 197), "300,00");
}

TEST(LiquidacionIngresos, CabecerasDeColumna)
{
    AnioPrueba anio;
    Muestra(ListaLiquidacionIngresos, "Liquidación del Presupuesto de Ingresos");
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 134, 50), "PREVISIONES PRESUPUESTARIAS");
    EXPECT_EQ(TextoEn(p, 266, 50), "GRADO DE REALIZACION");
    EXPECT_EQ(FilaEn(p, 60), QStringList({"CODIGO", "DESCRIPCION", "INICIALES", "MODIFICAC.", "DEFINITIVAS",
                                          "NETOS", "NETA", "A 31 DIC.", "SOBRE DCHOS.", "SOBRE PREV."}));
    EXPECT_EQ(FilaEn(p, 56), QStringList({"RECONOCIDOS", "PTES. DE COBRO", "EXCESO PREV.", "EXCESO DCHOS."}));
    EXPECT_EQ(p.findText("EXCESO PREV.")->font.size, 7);
    // An empty budget: subtotal rows and totals, both excess columns printed.
    EXPECT_EQ(CifrasEn(p, 67), QStringList(8, "0,00"));
    EXPECT_EQ(CifrasEn(p, 197), QStringList(8, "0,00"));
}

TEST(LiquidacionIngresos, TodasLasOperacionesDelEjercicio)
{
    AnioPrueba anio;
    const QString a = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "5000");
    const QString b = anio.ingreso("450.00", "De la Comunidad Autónoma", "2000");
    const QString g = anio.gasto("1", "120.00", "Sueldos del Grupo A1", "1000");
    const QList<Apunte> apuntes = {
        {"PCTEIRD", a, "4000"},
        {"PCTEICD", a, "0", "3600", "100"},        // collected 3500 net of VAT
        {"PCTEIBD", a, "300"},
        {"PCTEIDR", a, "200"},
        {"PCTEIDA", a, "50"},
        {"PCTEIDP", a, "0", "80"},
        {"PCTEIDV", a, "40"},
        {"PCTEIAD", b, "1000"},
        {"PCTEIRC", b, "700", "650", "50"},
        {"MCMCRTE", b, "800", "0", "0", "0", "0", g},
        {"PCTEIAM", "", "0", "0", "0", "0", "0", "", {{a, "100"}, {b, "25"}}},
    };
    for (const Apunte& x : apuntes)
        ASSERT_GT(anio.asienta(x), 0) << x.operacion.toStdString();
    Muestra(ListaLiquidacionIngresos, "Liquidación del Presupuesto de Ingresos");

    // a: R 4000 - 300 + 100 = 3800, E 3500 + 100 = 3600, Rd 200 - 50 + 40 = 190.
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(CifrasEn(p, 67), QStringList({"5.000,00", "0,00", "5.000,00", "3.610,00", "3.410,00", "200,00",
                                            "1.390,00", ""}));
    // b: M 800, R 1000 + 700 + 25 = 1725, E 1000 + 600 + 25 = 1625.
    EXPECT_EQ(TextoEn(p, 11, 82), "450.00");
    EXPECT_EQ(CifrasEn(p, 82), QStringList({"2.000,00", "800,00", "2.800,00", "1.725,00", "1.625,00", "100,00",
                                            "1.075,00", ""}));
    EXPECT_EQ(CifrasEn(p, 197), QStringList({"7.000,00", "800,00", "7.800,00", "5.335,00", "5.035,00", "300,00",
                                             "2.465,00", "0,00"}));
}

TEST(ResultadoPresupuestario, FilasPorGruposDeCapitulos)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "1000");
    const QString i9 = anio.ingreso("913.00", "Préstamos recibidos", "0");
    const QString g2 = anio.gasto("1", "221.00", "Energía eléctrica", "1000");
    const QString g5 = anio.gasto("9", "500.00", "Fondo de contingencia", "100");
    const QString g6 = anio.gasto("1", "609.00", "Otras inversiones", "100");
    anio.asienta({"PCTEIRD", i1, "500"});
    anio.asienta({"PCTEIRD", i9, "90"});
    anio.asienta({"PCTEIDR", i9, "10"});
    anio.asienta({"PCTEGRO", g2, "300"});
    anio.asienta({"PCTEGRO", g5, "70"});   // chapter 5 is in no row
    anio.asienta({"PCTEGRO", g6, "40"});
    Muestra(ListaResultadoPresupuestario, "Resultado Presupuestario");
    EXPECT_EQ(anio.ui.esperas.value(anio.ui.esperas.size() - 1), "Espere por favor|Procesando datos para Listado.");

    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 97, 12), "AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO");
    EXPECT_EQ(TextoEn(p, 30, 50), "1.3. RESULTADO PRESUPUESTARIO");
    const struct { int y; QStringList cifras; } filas[] = {
        {82, {"500,00", "300,00", "200,00"}},
        {89, {"0,00", "40,00", "-40,00"}},
        {98, {"500,00", "340,00", "160,00"}},
        {108, {"0,00", "0,00", "0,00"}},
        {118, {"80,00", "0,00", "80,00"}},
        {132, {"580,00", "340,00", "240,00"}},
    };
    for (const auto& f : filas) {
        EXPECT_EQ(QStringList({TextoEn(p, 188, f.y), TextoEn(p, 228, f.y), TextoEn(p, 268, f.y)}), f.cifras) << f.y;
    }
    for (const PageText& t : p.texts())
        if (t.anchorMm.x() == 268)
            EXPECT_EQ(t.font.style, t.anchorMm.y() < 95 ? 0 : 1) << t.text.toStdString();
    EXPECT_EQ(p.findText("RESULTADO PRESUPUESTARIO DEL EJERCICIO (I + II + III)")->font.size, 11);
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
