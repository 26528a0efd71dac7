// The execution summaries of the current budget (whole year and advance to
// 30 June) and the stability figures at liquidation.
#include "Vista.h"
#include "common/Golden.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "reports/prnLiquidacionPpto.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using Apunte = AnioPrueba::Apunte;

// Entries are posted in list order, and the key in each one must come from a line already created.
// ASSERT_GT needs a void function and returns from this helper only, so after a rejected entry the
// rest are not posted but the calling test still goes on to its own checks.
void Asienta(AnioPrueba& anio, const QList<Apunte>& apuntes)
{
    for (const Apunte& a : apuntes)
        ASSERT_GT(anio.asienta(a), 0) << a.operacion.toStdString();
}

// The number is padded to two digits, so Linea("221.", 3) is "221.03" and the codes sort as text
// in the same order as the loop that makes them.
QString Linea(const QString& prefijo, int i) { return prefijo + QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); }

// 24 expense lines of one article, the first recognised 100 on 30 June and
// 50 on 1 July.
void VeinticuatroGastos(AnioPrueba& anio)
{
    QString primera;
    for (int i = 0; i < 24; ++i) {
        const QString k = anio.gasto("1", Linea("221.", i), QStringLiteral("Suministro %1").arg(i + 1), "10");
        if (i == 0)
            primera = k;
    }
    // The two dates sit on either side of the cut: the advance counts 100 and the whole year 150.
    // Both exceed the credit of 10 on the line, which is why the remaining credit is checked
    // through the totals, 230 - 100 = 130 on the first page.
    Asienta(anio, {{"PCTEGRO", primera, "100", "0", "0", "0", "0", "", {}, "30/06/2024"},
                   {"PCTEGRO", primera, "50", "0", "0", "0", "0", "", {}, "01/07/2024"}});
}

// Income lines whose excess of the estimate falls on either side or on
// neither, one of them with refunds and collections.
void IngresosConExcesos(AnioPrueba& anio)
{
    // Estimate less net rights gives 100 for 112.00 (1000 - 900), -300 for 113.00 (1000 - 1300), 0
    // for 130.00 and 100 for 290.00, whose rights of 1000 lose the refund of 100. Together that is
    // 3500 - 3600 = -100.
    const QString a = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "1000");
    const QString b = anio.ingreso("113.00", "Sobre bienes inmuebles de naturaleza urbana", "1000");
    const QString c = anio.ingreso("130.00", "Impuesto sobre actividades económicas", "500");
    const QString d = anio.ingreso("290.00", "Impuesto sobre construcciones", "1000");
    // The 1300 is the one entry dated in July, so the advance loses it and 113.00 changes from
    // -300 to 1000 while the other lines keep their figures. On 290.00 the refund of 100 also
    // lowers the 600 collected to 500.
    Asienta(anio, {{"PCTEIRD", a, "900"},
                   {"PCTEIRD", b, "1300", "0", "0", "0", "0", "", {}, "02/07/2024"},
                   {"PCTEIRD", c, "500"},
                   {"PCTEIRD", d, "1000"},
                   {"PCTEIDR", d, "100"},
                   {"PCTEICD", d, "0", "600"}});
}

// Gives the empty year the same signature as the other fixtures, so it can stand in the golden
// table.
void Nada(AnioPrueba&) {}

// Runs a summary: shown once, landscape, under its caption, portrait again.
void Muestra(void (*listado)(), const QString& titulo)
{
    // Ejecuta reports how the listing was shown, while the orientation read afterwards from Visor
    // is the one the listing left behind. The ASSERT leaves this helper only; callers must still
    // check the page count before they look at a page.
    const Mostrado m = Ejecuta(listado);
    ASSERT_EQ(m.veces, 1);
    EXPECT_TRUE(m.apaisado);
    EXPECT_EQ(m.titulo, titulo);
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
}

TEST(ResumenEjecucionGastos, CifrasDeCadaLineaYTotalAcumulado)
{
    AnioPrueba anio;
    EjercicioDeGastos(anio);
    // The printed date follows FechaContable, not the end of the budget year: 15/01/2025 here,
    // against the 31/12/2024 expected in the advance, which does not set it.
    FechaContable = QDate(2025, 1, 15);
    Muestra(ResumenEjecucionGastos, "Resumen de la ejecución del Presupuesto de Gastos");
    // QList::value gives an empty string when the index is out of range, so a run without any
    // waiting message fails the comparison instead of reading before the start of the list.
    EXPECT_EQ(anio.ui.esperas.value(anio.ui.esperas.size() - 1), "Espere por favor|Procesando datos para Listado.");

    // No subtotals and no page per area: the three lines one under another.
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 10, 36), "RESUMEN DE LOS REMANENTES DE CRÉDITO.");
    EXPECT_EQ(TextoEn(p, 10, 42), "Fecha de impresión: 15/01/2025");
    // This is the place where the advance prints its cut-off caption, so it has to stay empty in
    // the whole-year summary.
    EXPECT_EQ(TextoEn(p, 290, 36), "");
    // Lines start at y 67 and go down 5 at a time. The empty text at 82 shows that nothing follows
    // the third line.
    EXPECT_EQ(TextoEn(p, 11, 67), "1.120.00");
    EXPECT_EQ(TextoEn(p, 11, 72), "1.221.00");
    EXPECT_EQ(TextoEn(p, 11, 77), "9.226.01");
    EXPECT_EQ(TextoEn(p, 11, 82), "");
    // Committed 8000 above the 1850 left: 1850 committed, nothing else.
    EXPECT_EQ(CifrasEn(p, 67), QStringList({"10.000,00", "-400,00", "9.600,00", "7.750,00", "7.250,00", "500,00",
                                            "1.850,00", "0,00"}));
    // Nothing is committed on this line, so the whole remainder, 4000 - 2040 = 1960, goes to the
    // last column and the one before it stays at zero.
    EXPECT_EQ(CifrasEn(p, 72), QStringList({"3.000,00", "1.000,00", "4.000,00", "2.040,00", "2.040,00", "0,00",
                                            "0,00", "1.960,00"}));
    // Here the remainder 800 - 430 = 370 is all committed, the opposite of the line above.
    EXPECT_EQ(CifrasEn(p, 77), QStringList({"1.000,00", "-200,00", "800,00", "430,00", "430,00", "0,00", "370,00",
                                            "0,00"}));
    // The total is the sum of the lines as printed: 1850 + 0 + 370 committed, 1960 not.
    EXPECT_EQ(CifrasEn(p, 197), QStringList({"14.000,00", "400,00", "14.400,00", "10.220,00", "9.720,00", "500,00",
                                             "2.220,00", "1.960,00"}));
}

TEST(AvanceEjecucionGastos, HastaEl30DeJunioEnCadaPaginaYLuegoElAnioEntero)
{
    // With the July recognition left out, the first page ends at 23 x 10 = 230 of credit and 100
    // recognised, leaving 130; the second adds one more line of 10 and ends at 240, 100 and 140.
    AnioPrueba anio;
    VeinticuatroGastos(anio);
    Muestra(AvanceEjecucionGastos, "Avance de la ejecución del Presupuesto de Gastos");

    // 23 lines on the first page with their running totals; the 24th and
    // the grand totals on the second.
    ASSERT_EQ(Paginas(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(TextoEn(Pagina(i), 290, 36), "AVANCE DE LIQUIDACIÓN HASTA EL 30/06/2024.") << i;
        EXPECT_EQ(TextoEn(Pagina(i), 10, 42), "Fecha de impresión: 31/12/2024") << i;
    }
    const PreviewPage& p1 = Pagina(0);
    // Only the recognition of 30 June counts.
    EXPECT_EQ(CifrasEn(p1, 67).mid(3, 1), QStringList({"100,00"}));
    // The 23rd and last line of the page falls at 67 + 22 x 5 = 177 and carries number 22, because
    // the codes count from zero.
    EXPECT_EQ(TextoEn(p1, 11, 177), "1.221.22");
    EXPECT_EQ(CifrasEn(p1, 197), QStringList({"230,00", "0,00", "230,00", "100,00", "0,00", "100,00", "0,00",
                                              "130,00"}));
    const PreviewPage& p2 = Pagina(1);
    EXPECT_EQ(TextoEn(p2, 11, 67), "1.221.23");
    EXPECT_EQ(TextoEn(p2, 11, 72), "");
    EXPECT_EQ(CifrasEn(p2, 197), QStringList({"240,00", "0,00", "240,00", "100,00", "0,00", "100,00", "0,00",
                                              "140,00"}));

    // The figures up to 30 June stay stored until the whole-year summary.
    EXPECT_EQ(anio.cifrasGastos("1", "221.00").value(1), "100");
    // This run replaces the pages that p1 and p2 were taken from, so the checks after it ask
    // Pagina again. It also recalculates the stored figure, now 100 + 50 = 150, held as plain text
    // without the printed decimals.
    Ejecuta(ResumenEjecucionGastos);
    EXPECT_EQ(anio.cifrasGastos("1", "221.00").value(1), "150");
    EXPECT_EQ(TextoEn(Pagina(0), 290, 36), "");
    EXPECT_EQ(CifrasEn(Pagina(1), 197).mid(3, 1), QStringList({"150,00"}));
}

TEST(ResumenEjecucionIngresos, ExcesoConSuSignoYTotalSinRedondear)
{
    // The total of this report is not the sum of its last two columns, which would give 200 and
    // -300. It compares the whole estimate of 3500 with the whole rights of 3600, so a single -100
    // remains and the other side prints 0,00, where a line would leave it empty.
    AnioPrueba anio;
    IngresosConExcesos(anio);
    Muestra(ResumenEjecucionIngresos, "Resumen de la ejecución del presupuesto de ingresos");
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 10, 36), "RESUMEN DE LAS PREVISIONES DE INGRESOS.");
    // The rows have eight columns, and mid(6) in the checks below keeps the last two, where the
    // excess goes to one side or the other.
    EXPECT_EQ(TextoEn(p, 11, 67), "112.00");
    // Estimate above the rights: under column 7.
    EXPECT_EQ(CifrasEn(p, 67).mid(6), QStringList({"100,00", ""}));
    // Rights above the estimate: negative, under column 8.
    EXPECT_EQ(CifrasEn(p, 72).mid(6), QStringList({"", "-300,00"}));
    // Equal: both empty.
    EXPECT_EQ(CifrasEn(p, 77).mid(6), QStringList({"", ""}));
    // Refunds lower the rights and the collection alike.
    EXPECT_EQ(CifrasEn(p, 82), QStringList({"1.000,00", "0,00", "1.000,00", "900,00", "500,00", "400,00", "100,00",
                                            ""}));
    // The report's excess is -100 and goes under column 8 with its sign.
    EXPECT_EQ(CifrasEn(p, 197), QStringList({"3.500,00", "0,00", "3.500,00", "3.600,00", "500,00", "3.100,00",
                                             "0,00", "-100,00"}));
}

TEST(AvanceEjecucionIngresos, LaEntradaDeJulioNoCuenta)
{
    AnioPrueba anio;
    IngresosConExcesos(anio);
    Muestra(AvanceEjecucionIngresos, "Avance de la ejecución del presupuesto de ingresos");
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 290, 36), "AVANCE DE LIQUIDACIÓN HASTA EL 30/06/2024.");
    // From the fourth column on, the line has no rights and no collection, so its whole estimate
    // of 1000 stands in column 7.
    EXPECT_EQ(CifrasEn(p, 72).mid(3), QStringList({"0,00", "0,00", "0,00", "1.000,00", ""}));
    EXPECT_EQ(anio.cifrasIngresos("113.00").value(1), "0");
    // Rights up to the cut are 900 + 0 + 500 + 900 = 2300, and 3500 - 2300 = 1200.
    EXPECT_EQ(CifrasEn(p, 197).mid(6), QStringList({"1.200,00", "0,00"}));
}

// ---- Golden pages -----------------------------------------------------------

struct CasoGolden {
    // It is also the suffix of the test name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char* nombre;   // tests/golden/resumen/<nombre>.txt
    // A plain function pointer, run on a fresh year before the listing.
    void (*prepara)(AnioPrueba&);
    void (*listado)();
    // Makes gtest show the case by its name instead of the raw bytes of the struct.
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

// A new row needs a dump of the same name. Rows that share a fixture but differ in the listing, as
// the two income ones do, show what the cut at 30 June changes.
const CasoGolden casos[] = {
    {"gastos_vacio", Nada, ResumenEjecucionGastos},
    {"gastos_ejercicio", EjercicioDeGastos, ResumenEjecucionGastos},
    {"gastos_avance", VeinticuatroGastos, AvanceEjecucionGastos},
    {"ingresos_ejercicio", IngresosConExcesos, ResumenEjecucionIngresos},
    {"ingresos_avance", IngresosConExcesos, AvanceEjecucionIngresos},
};

// Empty because the year is built inside the test body; it only carries the parameter.
class ResumenGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(ResumenGolden, CoincideConSuVolcado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    // The dump is read from the shared preview, so the test stops here unless this run has shown
    // its pages exactly once.
    ASSERT_EQ(Ejecuta(c.listado).veces, 1);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("resumen/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

// Names each instance after its dump, so a failing case reads as .../gastos_avance rather than as
// an index.
INSTANTIATE_TEST_SUITE_P(Resumen, ResumenGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(ResumenPdf, ElAvanceSeGuardaYSeLeeEntero)
{
    // Both tools are needed, one to read the text and the other for the image; without either the
    // test is skipped, not failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    VeinticuatroGastos(anio);
    const QString pdf = anio.carpeta("avance.pdf");
    bool guardado = false;
    // The callback saves the file and reports through the captured variable. If it never ran,
    // guardado would stay false and the next line would stop the test.
    Ejecuta(AvanceEjecucionGastos, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    // pdftotext closes every page with a form feed, so two of them mean the two pages that 24
    // lines take.
    EXPECT_EQ(texto.count(u'\f'), 2);
    // Title and advance share their line, each whole.
    EXPECT_TRUE(texto.contains(QRegularExpression(
        "RESUMEN DE LOS REMANENTES DE CRÉDITO\\. +AVANCE DE LIQUIDACIÓN HASTA EL 30/06/2024\\.")))
        << texto.toStdString();
    EXPECT_TRUE(texto.contains(QString::fromUtf8("Fecha de impresión: 31/12/2024")));
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_AVANCE");
    ASSERT_FALSE(imagen.isNull());
    // Wider than high: the landscape orientation reached the file as well as the screen.
    EXPECT_GT(imagen.width(), imagen.height());
}

// ---- Stability at liquidation -----------------------------------------------

TEST(EstabilidadLiquidacion, AnioSinCifrasEsEquilibrioYGuardaLosCapitulos)
{
    AnioPrueba anio;
    // The globals are filled beforehand with two kinds of value: Estabilidad holds a stale "D"
    // that the load must overwrite, while Ingresos[0] and TotalGastos must come through untouched.
    // The three officials have to be copied into CamposTexto.
    Alcalde = QStringLiteral("D. JUAN ALCALDE");
    Secretario = QStringLiteral("D.ª ANA SECRETARIA");
    Tesorero = QStringLiteral("D. LUIS TESORERO");
    CamposTexto.Ingresos[0] = QStringLiteral("1.234,00");
    CamposTexto.TotalGastos = QStringLiteral("99,00");
    CamposTexto.Estabilidad = QStringLiteral("D");
    CargaEstabilidadLiquidacion();
    EXPECT_EQ(anio.ui.esperas.value(anio.ui.esperas.size() - 1), "Espere por favor|Procesando datos para Listado.");
    const TCamposTexto& c = CamposTexto;
    // A difference of exactly zero is balance, flag "E", and counts as complying.
    EXPECT_EQ(QStringList({c.IngresosNoFinancieros, c.GastosNoFinancieros, c.Diferencia, c.Estabilidad, c.Cumple}),
              QStringList({"0,00", "0,00", "0,00", "E", "SÍ"}));
    EXPECT_EQ(QStringList({c.Entidad, c.Provincia, c.Comunidad, c.Cif, c.Ejercicio}),
              QStringList({"AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO", "VALLADOLID", "CASTILLA Y LEÓN", "P4712345A",
                           "2024"}));
    EXPECT_EQ(QStringList({c.Alcalde, c.Secretario, c.Tesorero}),
              QStringList({"D. JUAN ALCALDE", "D.ª ANA SECRETARIA", "D. LUIS TESORERO"}));
    // What the budget documents left stays.
    EXPECT_EQ(c.Ingresos[0], "1.234,00");
    EXPECT_EQ(c.TotalGastos, "99,00");
}

TEST(EstabilidadLiquidacion, CapitulosNoFinancierosYDevolucionesPagadas)
{
    struct Caso {
        const char* nombre;
        // The cases are captureless lambdas that receive the keys as arguments, because the lines
        // are created anew for each case after the table is built.
        QList<Apunte> (*apuntes)(const QString& i1, const QString& i9, const QString& g2, const QString& g8);
        QStringList esperado;   // income, expense, difference, flag, answer
    };
    const Caso casos[] = {
        {"superavit; los capítulos 8 y 9 no entran",
         [](const QString& i1, const QString& i9, const QString& g2, const QString& g8) {
             // Had chapters 8 and 9 counted, the difference would be 8000 - 5600,50 = 2399,50
             // instead of 399,50.
             return QList<Apunte>{{"PCTEIRD", i1, "1000"}, {"PCTEGRO", g2, "600,5"},
                                  {"PCTEIRD", i9, "7000"}, {"PCTEGRO", g8, "5000"}};
         },
         {"1.000,00", "600,50", "399,50", "S", "SÍ"}},
        {"una devolución reconocida y sin pagar no baja los ingresos",
         [](const QString& i1, const QString&, const QString& g2, const QString&) {
             // PCTEIDR only recognises the refund, so the 600 of income stays whole; compare
             // PCTEIDV in the next case.
             return QList<Apunte>{{"PCTEIRD", i1, "600"}, {"PCTEIDR", i1, "30"}, {"PCTEGRO", g2, "600"}};
         },
         {"600,00", "600,00", "0,00", "E", "SÍ"}},
        {"una devolución pagada vuelve déficit el equilibrio",
         [](const QString& i1, const QString&, const QString& g2, const QString&) {
             // The refund of 50 is paid here: 600 - 50 = 550 against 600 of expense gives -50,
             // which turns the flag to "D" and the answer to "NO".
             return QList<Apunte>{{"PCTEIRD", i1, "600"}, {"PCTEIDV", i1, "50"}, {"PCTEGRO", g2, "600"}};
         },
         {"550,00", "600,00", "-50,00", "D", "NO"}},
    };
    for (const Caso& caso : casos) {
        // A new year for each case, so entries do not add up from one to the next.
        AnioPrueba anio;
        // The four lines have an estimate or credit of 0, so the expected figures can come only
        // from the entries. The first digit of the code sets the chapter: 1 and 2 count, 9 and 8
        // do not.
        const QString i1 = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "0");
        const QString i9 = anio.ingreso("913.00", "Préstamos recibidos", "0");
        const QString g2 = anio.gasto("1", "221.00", "Energía eléctrica", "0");
        const QString g8 = anio.gasto("9", "830.00", "Préstamos concedidos", "0");
        Asienta(anio, caso.apuntes(i1, i9, g2, g8));
        CargaEstabilidadLiquidacion();
        const TCamposTexto& c = CamposTexto;
        EXPECT_EQ(QStringList({c.IngresosNoFinancieros, c.GastosNoFinancieros, c.Diferencia, c.Estabilidad, c.Cumple}),
                  caso.esperado)
            << caso.nombre;
    }
}

TEST(EstabilidadLiquidacion, LaOrdenDelMenuEsperaAlEditorYLeDaSusCifrasEsperaAlEditorYLeDaSusCifras)
{
    AnioPrueba anio;
    const QString i1 = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "0");
    Asienta(anio, {{"PCTEIRD", i1, "250"}});
    const char* manejador = "MnInformeEstabilidadLiqClick";
    // A reference to the shared service, so assigning to it changes what the command finds; antes
    // is a copy to put back at the end.
    auto& editor = ServicioEditaDocumento();
    const auto antes = editor;
    editor = nullptr;
    EXPECT_FALSE(ComandoDisponible(manejador));

    int documento = -1;
    QString titulo, diferencia;
    editor = [&](int tipo, const QString& t) {
        documento = tipo;
        titulo = t;
        // Read inside the callback, so it shows that the figures were already loaded when the
        // editor was asked to open.
        diferencia = CamposTexto.Diferencia;
    };
    EXPECT_TRUE(ComandoDisponible(manejador));
    EXPECT_TRUE(EjecutaComando(manejador));
    // The editor above captures locals by reference and must not outlive this test. The checks
    // before this line are EXPECT, so a failed one still lets it be restored.
    editor = antes;
    EXPECT_EQ(documento, 10);
    EXPECT_EQ(titulo, "Informe sobre Estabilidad. Liquidación");
    EXPECT_EQ(diferencia, "250,00");
}

} // namespace
