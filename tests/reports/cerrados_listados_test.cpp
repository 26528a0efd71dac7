// The printouts of closed budgets: by year, by year and line, and the list
// of rectifications and write-offs. Golden dumps under tests/golden/cerrados/
// (TM_GOLDEN_ACTUALIZA=1 rewrites them), and the rules of their pages.
#include "Vista.h"
#include "common/Golden.h"

#include "core/print/ShwPreview.h"
#include "reports/prnCerrados.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// A closed-budget entry of year `ejercicio`, written as the forms store it.
void cerrado(const QString& op, const QString& ejercicio, const QString& partida, const QString& a,
             QList<QPair<QString, QString>> mas = {}, const QString& iva = "0", const QString& ss = "0",
             const QString& irpf = "0")
{
    // The list is taken by value, so the year can be added without touching the caller's.
    mas.append({"EJERCICIO", ejercicio});
    anotaFila(op, partida, a, "0", iva, ss, irpf, std::move(mas));
}

// For the cases that print an empty year.
void Nada(AnioPrueba&) {}

// Figures added up by hand in the comments (PI, rectifications, total,
// paid or collected, pending at 31 December).
void Cerrados(AnioPrueba& anio)
{
    AnioPrueba::Relleno r;
    anio.tercero("0000000001", "SUMINISTROS DEL CAMPO SL");
    anio.tercero("0000000002", "CONSTRUCCIONES DEL VALLE SA");
    // 2021 G122100: 1.000 / 30 / 1.030 / 600 / 430.
    cerrado("PCDOGAP", "2021", "G122100", "1000",
            {{"NOMBREPARTIDA", "Energía eléctrica"}, {"TERCERO", "0000000001"}, {"DESCRIPCION", "FACTURA 12/2021"}});
    // PCDOGPO is a payment: it goes to the paid column and lowers what is pending, not the total.
    cerrado("PCDOGPO", "2021", "G122100", "600");
    // This adds 50 and the write-off below takes off 20, which gives the 30 of rectifications.
    cerrado("PCDOGRS", "2021", "G122100", "50", {{"TERCERO", "0000000001"}, {"DESCRIPCION", "REVISION DE PRECIOS"}});
    cerrado("PCDOGBO", "2021", "G122100", "20", {{"TERCERO", "0000000001"}, {"DESCRIPCION", "ANULACION PARCIAL"}});
    // 2022 G122100: two openings 750 / -80 / 670 / 104 (100 + 15 + 5 - 16) / 566.
    cerrado("PCDOGAP", "2022", "G122100", "500", {{"NOMBREPARTIDA", "Energía eléctrica (a)"}});
    cerrado("PCDOGAP", "2022", "G122100", "250",
            {{"NOMBREPARTIDA", "Energía eléctrica"}, {"TERCERO", "0000000002"}});
    // The last three amounts are iva, ss and irpf. The first is taken off the payment and the
    // other two are added to it.
    cerrado("PCDOGPO", "2022", "G122100", "100", {}, "16", "5", "15");
    // Stored as a positive 80, but a write-off is subtracted, hence -80.
    cerrado("PCDOGBO", "2022", "G122100", "80", {{"TERCERO", "0000000002"}, {"DESCRIPCION", "PRESCRIPCION"}});
    // 2022 G916200, paid with no opening: 0 / 0 / 0 / 40 / -40.
    cerrado("PCDOGPO", "2022", "G916200", "40");
    // By year: 2021 as its line; 2022 750 / -80 / 670 / 144 / 526.

    // 2020 I 11200: 300 / 5 / 305 / 100 (121 - 21) / 205.
    cerrado("PCDOIAP", "2020", "I 11200", "300", {{"NOMBREPARTIDA", "Sobre bienes inmuebles de naturaleza rústica"}});
    cerrado("PCDOIRD", "2020", "I 11200", "121", {}, "21");
    // 10 more here and 5 less in the next entry leave the 5 of rectifications.
    cerrado("PCDOIRS", "2020", "I 11200", "10", {{"DESCRIPCION", "LIQUIDACION COMPLEMENTARIA"}});
    cerrado("PCDOIBD", "2020", "I 11200", "5", {{"DESCRIPCION", "INSOLVENCIA"}, {"TERCERO", "0000000002"}});
    // 2023 I 45000: 2.000 / 0 / 2.000 / 1.500 / 500.
    cerrado("PCDOIAP", "2023", "I 45000", "2000", {{"NOMBREPARTIDA", "De la Comunidad Autónoma"}});
    cerrado("PCDOIRD", "2023", "I 45000", "1500");
    // Codes that enter none of these figures.
    cerrado("PCDOIDA", "2023", "I 45000", "77");
    cerrado("PCTEGRO", "2024", "G122100", "88");
    r.termina();
}

// One printout over one set of data, with what its showing must look like. The listing is run by
// the test itself, after prepara has filled a new year.
struct CasoGolden {
    const char* nombre;   // tests/golden/cerrados/<nombre>.txt
    void (*prepara)(AnioPrueba&);
    std::function<void()> listado;
    const char* titulo;
    bool apaisado;
    // Lets googletest print the case by its name in messages instead of as raw bytes.
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

// The listings by year take an argument and are wrapped in a lambda; the others are passed as they
// are. All are landscape except the lists of modifications.
const CasoGolden casos[] = {
    {"obligaciones_vacio", Nada, [] { ListadoObligacionesCerrados(true); }, "Obligaciones de Presupuestos Cerrados", true},
    {"obligaciones", Cerrados, [] { ListadoObligacionesCerrados(true); }, "Obligaciones de Presupuestos Cerrados", true},
    {"derechos", Cerrados, [] { ListadoDerechosCerrados(true); }, "Derechos a Cobrar de Presupuestos Cerrados", true},
    {"obligaciones_partidas_vacio", Nada, ListadoObligacionesCerradosPartida,
     "Obligaciones de Presupuestos Cerrados, por partidas", true},
    {"obligaciones_partidas", Cerrados, ListadoObligacionesCerradosPartida,
     "Obligaciones de Presupuestos Cerrados, por partidas", true},
    {"derechos_partidas", Cerrados, ListadoDerechosCerradosPartida,
     "Derechos a Cobrar de Presupuestos Cerrados por partidas", true},
    {"modificaciones_vacio", Nada, ListadoModificacionesObligacionesCerrados,
     "Modificaciones y Bajas de Obligaciones de Presupuestos Cerrados", false},
    {"modificaciones_obligaciones", Cerrados, ListadoModificacionesObligacionesCerrados,
     "Modificaciones y Bajas de Obligaciones de Presupuestos Cerrados", false},
    {"modificaciones_derechos", Cerrados, ListadoModificacionesDerechosCerrados,
     "Modificaciones y Bajas de Derechos de Presupuestos Cerrados", false},
};

class CerradosGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(CerradosGolden, CoincideConSuVolcado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    const Mostrado m = Ejecuta(c.listado);
    // If the preview was not shown, the viewer may still hold an earlier document, so nothing
    // after this would mean anything.
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, QString::fromUtf8(c.titulo));
    EXPECT_EQ(m.apaisado, c.apaisado);
    // Portrait again after the listing, also for the landscape ones.
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("cerrados/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Cerrados, CerradosGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(CerradosListados, LasFilasYElTotalSumanComoSeSumaronAMano)
{
    AnioPrueba anio;
    Cerrados(anio);
    Ejecuta([] { ListadoObligacionesCerrados(true); });
    ASSERT_EQ(Paginas(), 1);
    // Pagina returns by value; binding the result to a const reference keeps that page object
    // alive to the end of the test, past the next listings.
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(FilaEn(p, 62), QStringList({"2021", "1.000,00", "30,00", "1.030,00", "600,00", "430,00"}));
    // The two lines of 2022 are added together: 104 + 40 = 144 paid, and 670 - 144 = 526 pending.
    EXPECT_EQ(FilaEn(p, 68), QStringList({"2022", "750,00", "-80,00", "670,00", "144,00", "526,00"}));
    // The total row has a fixed place at the foot, however few rows there are above: 1.000 + 750 =
    // 1.750 and 600 + 144 = 744.
    EXPECT_EQ(FilaEn(p, 194), QStringList({"TOTAL", "1.750,00", "-50,00", "1.700,00", "744,00", "956,00"}));

    Ejecuta(ListadoDerechosCerradosPartida);
    const PreviewPage& d = Pagina(0);
    EXPECT_EQ(FilaEn(d, 62), QStringList({"2020", "112.00", "Sobre bienes inmuebles de naturaleza rústica", "300,00",
                                          "5,00", "305,00", "100,00", "205,00"}));
    // 300 + 2.000 opened, 5 rectified, 100 + 1.500 collected, so 2.305 - 1.600 = 705 is pending.
    EXPECT_EQ(FilaEn(d, 194), QStringList({"TOTAL", "2.300,00", "5,00", "2.305,00", "1.600,00", "705,00"}));

    Ejecuta(ListadoObligacionesCerradosPartida);
    const PreviewPage& g = Pagina(0);
    // Third row, 62 + 2 × 6 = 74. G916200 is printed as 9.162.00. With no opening entry the row
    // has seven texts, not eight, as no name is drawn. The payment alone makes the pending figure
    // negative.
    EXPECT_EQ(FilaEn(g, 74), QStringList({"2022", "9.162.00", "0,00", "0,00", "0,00", "40,00", "-40,00"}));
}

// 21 rows a page; the 22nd starts the next one and the first page's TOTAL
// row carries the totals of its 21 rows, the last the whole.
TEST(CerradosListados, VeintiunFilasPorPaginaConElTotalQueSeLleva)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        // Years 2000 to 2021 with 10 each: as every entry has its own year, both listings print 22
        // rows.
        for (int i = 0; i < 22; ++i)
            cerrado("PCDOGAP", QString::number(2000 + i), "G122100", "10");
        r.termina();
    }
    // The plus signs turn the two lambdas into plain function pointers, so the braced list has a
    // single type.
    for (void (*listado)() : {+[] { ListadoObligacionesCerrados(true); }, +[] { ListadoObligacionesCerradosPartida(); }}) {
        Ejecuta(listado);
        ASSERT_EQ(Paginas(), 2);
        const PreviewPage& p1 = Pagina(0);
        const PreviewPage& p2 = Pagina(1);
        // The 21st row, at y 182, is the year 2020. value(0) gives an empty text when the row is
        // absent, so the check fails without reading past the end.
        EXPECT_EQ(FilaEn(p1, 62 + 6 * 20).value(0), "2020");
        // 21 rows of 10 carried at the foot of the first page; the last page shows all 22, that is
        // 220.
        EXPECT_EQ(FilaEn(p1, 194), QStringList({"TOTAL", "210,00", "0,00", "210,00", "0,00", "210,00"}));
        EXPECT_EQ(FilaEn(p2, 62).value(0), "2021");
        EXPECT_TRUE(FilaEn(p2, 68).isEmpty());
        EXPECT_EQ(FilaEn(p2, 194), QStringList({"TOTAL", "220,00", "0,00", "220,00", "0,00", "220,00"}));
        EXPECT_TRUE(Contiene(p2, "2. INFORMACIÓN SOBRE EJECUCIÓN PRESUPUESTARIA"));
    }
}

// A write-off counts negative whatever sign it was stored with; a
// rectification keeps its own. 41 entries a page, the running total at the
// foot of a full page in 8 points, the final one in 10.
TEST(CerradosListados, ModificacionesConSuSignoYCuarentaYUnaPorPagina)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        // Written off with a minus already stored: it must print as -7,50, not turn positive.
        cerrado("PCDOIBD", "2019", "I 11200", "-7,5");
        cerrado("PCDOIRS", "2019", "I 11200", "-2");
        // With the two entries above, these 39 fill the 41 places of the first page, so the next
        // income entry opens the second.
        for (int i = 0; i < 39; ++i)
            cerrado("PCDOIRS", "2020", "I 11200", "1");
        cerrado("PCDOIBD", "2021", "I 11300", "3");
        cerrado("PCDOGRS", "2021", "G122100", "1000");   // the other side
        r.termina();
    }
    Ejecuta(ListadoModificacionesDerechosCerrados);
    ASSERT_EQ(Paginas(), 2);
    const PreviewPage& p1 = Pagina(0);
    // The entry was made without a DESCRIPCION of its own; the text shown is "Prueba" and its
    // operation code.
    EXPECT_EQ(FilaEn(p1, 70), QStringList({"2019", "112.00", "Prueba PCDOIBD", "-7,50"}));
    EXPECT_EQ(FilaEn(p1, 75).value(3), "-2,00");
    // Rows here are 5 mm apart: the 41st is at 70 + 40 × 5 = 270.
    EXPECT_EQ(FilaEn(p1, 270).value(0), "2020");
    const auto pie = p1.findText("29,50");   // -7,50 - 2 + 39 × 1
    // Stops the test when the text isn't there, because the lines below read through the result.
    ASSERT_TRUE(pie);
    EXPECT_EQ(pie->anchorMm, QPointF(194, 280));
    EXPECT_EQ(pie->font.size, 8);

    const PreviewPage& p2 = Pagina(1);
    // The 3 stored without a sign prints as -3,00. It is the only row, so the expense entry of the
    // same year was left out.
    EXPECT_EQ(FilaEn(p2, 70), QStringList({"2021", "113.00", "Prueba PCDOIBD", "-3,00"}));
    EXPECT_TRUE(FilaEn(p2, 75).isEmpty());
    // The carried 29,50 less 3. It takes the same place as the running total, so the font size is
    // what tells the two apart.
    const auto total = p2.findText("26,50");
    ASSERT_TRUE(total);
    EXPECT_EQ(total->anchorMm, QPointF(194, 280));
    EXPECT_EQ(total->font.size, 10);
    EXPECT_TRUE(Contiene(p2, "DE DERECHOS PENDIENTES DE PRESUPUESTOS CERRADOS"));
}

// Saved as PDF from the preview and read back with poppler; with
// TM_IMAGEN_CERRADOS set, the PNG of its first page is copied there.
TEST(CerradosListados, PorPartidasSeGuardaEnPdf)
{
    // Both tools are needed: one reads the text and the other draws the page.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    Cerrados(anio);
    const QString pdf = anio.carpeta("cerrados.pdf");
    bool guardado = false;
    // Saved during the showing, when the viewer has the orientation of this listing.
    Ejecuta(ListadoObligacionesCerradosPartida, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    // The final "-" makes pdftotext write to standard output, which Programa returns. On failure
    // its text begins with "<fallo: " and the checks below don't find their words.
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"2.2.1 OBLIGACIONES DE PRESUPUESTOS CERRADOS POR PARTIDAS.", "RECTIFICACIONES",
                                 "Energía eléctrica", "1.221.00", "9.162.00", "1.750,00", "956,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_CERRADOS");
    ASSERT_FALSE(imagen.isNull());
    // The page must come out in landscape, as the preview showed it.
    EXPECT_GT(imagen.width(), imagen.height());
}

} // namespace
