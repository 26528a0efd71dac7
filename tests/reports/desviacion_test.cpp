// The financing deviation of an earmarked project, its totals and the
// printout of section 2.5 (golden dumps in tests/golden/afectados/). With
// TM_IMAGEN_AFECTADOS set, the PNG of the printout's first page is copied
// there.
#include "reports/prnRecursosAfectados.h"
#include "Vista.h"
#include "common/AnioPrueba.h"
#include "common/Golden.h"
#include "core/print/ShwPreview.h"

#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Short form for expected amounts; the texts use the decimal comma, as in "9,75".
Importe I(const char* t) { return Importe::desdeTexto(QString::fromUtf8(t)); }

void linea(const QString& codigo, const QString& partida, const QString& prevision)
{
    AnioPrueba::fila("LAFECTADOS", {{"CODIGO", codigo}, {"PARTIDA", partida}, {"PCORRIENTE", prevision}});
}

// Posts an entry of the test year marked with a project code in AFECTADO. The amount goes in
// importeA for every operation used here, and the sign comes from the operation: a refund is
// passed as a positive 10.
void asignado(const QString& op, const QString& partida, const QString& importe, const QString& afectado)
{
    AnioPrueba::Apunte a;
    a.operacion = op;
    a.partida = partida;
    a.importeA = importe;
    a.campos = {{"AFECTADO", afectado}};
    AnioPrueba::anota(a);
}

} // namespace

TEST(Desviacion, CoefficientFromTheForecastsUnlessOneIsStored)
{
    struct Caso {
        const char* nombre;
        const char* previsionGastos;   // PCORRIENTE of the expense line
        long double coeficiente;       // on entry
        // The coefficient is passed in and out: 0 on entry asks for it to be worked out from the
        // forecasts, and a stored value comes back unchanged.
        long double coeficienteSale;
        const char* desviacion;
    };
    // Income 100 planned; realised 40 income and 150 expense this year, 20
    // and 50 in earlier years: (1) = 60, (2) = 200.
    const Caso casos[] = {
        {"planned 100 / 400", "400", 0, 0.25L, "10"},
        {"nothing planned on expenses", "0", 0, 0, "60"},
        {"a stored coefficient stays", "400", 0.5L, 0.5L, "-40"},
    };
    // The deviation is (1) - (2) x coefficient: 60 - 200 x 0.25 = 10, 60 - 200 x 0 = 60 and 60 -
    // 200 x 0.5 = -40. The second case also covers the division by a forecast of zero, which must
    // give 0.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AnioPrueba anio;
        const QString g = AnioPrueba::gasto("1", "221.00"), i = AnioPrueba::ingreso("450.00");
        linea("0000000001", i, "100");
        linea("0000000001", g, c.previsionGastos);
        asignado("PCTEIRD", i, "50", "0000000001");
        asignado("PCTEIDR", i, "10", "0000000001");   // refunds count against it
        asignado("PCTEGRO", g, "150", "0000000001");
        // The two entries of 999 are large enough to upset the expenses if the filter by project
        // code let either of them in.
        asignado("PCTEGRO", g, "999", "0000000002");  // another project's
        asignado("PCTEGRO", g, "999", "");            // unassigned
        Importe ingresos, gastos;
        long double coef = c.coeficiente;
        // The pair holds the income and expenses of earlier years. They enter the deviation, but
        // the two output amounts keep to this year: 50 - 10 = 40 and 150.
        const Importe d = DesviacionAfectado("0000000001", ingresos, gastos, {I("20"), I("50")}, coef);
        EXPECT_EQ(ingresos, I("40"));
        EXPECT_EQ(gastos, I("150"));
        // An exact comparison of long doubles works here because 0, 0.25 and 0.5 have exact binary
        // forms; a coefficient such as 0.145 would need a tolerance.
        EXPECT_EQ(coef, c.coeficienteSale);
        EXPECT_EQ(d, I(c.desviacion));
    }
}

TEST(Desviacion, TotalsOverEveryProject)
{
    // Kept as text with a decimal comma, just as the values go into the table.
    struct Proyecto {
        const char* ingresosAcum;
        const char* gastosAcum;
        const char* coeficiente;
    };
    struct Caso {
        const char* nombre;
        std::vector<Proyecto> proyectos;
        const char* exceso;
        const char* positivas;
        const char* negativas;
    };
    // No lines: each deviation is INGRESOSACUM - GASTOSACUM x COEFICIENTE.
    const Caso casos[] = {
        {"7.50, 2.25, -3.00 and an exact 0",
         {{"7,5", "0", "0"}, {"2,25", "0", "0"}, {"0", "6", "0,5"}, {"10", "20", "0,5"}},
         "9,75", "9,75", "3"},
        // Two halves of a cent: the sum is rounded, not each deviation.
        {"rounded once", {{"0,0025", "0", "0"}, {"0,0025", "0", "0"}}, "0,01", "0,005", "0"},
        {"no project", {}, "0", "0", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AnioPrueba anio;
        int n = 0;
        for (const Proyecto& p : c.proyectos)
            AnioPrueba::fila("AFECTADOS", {{"CODIGO", QString::asprintf("%010d", ++n)},
                                           {"NOMBRE", QStringLiteral("PROYECTO")},
                                           {"COEFICIENTE", p.coeficiente},
                                           {"INGRESOSACUM", p.ingresosAcum},
                                           {"GASTOSACUM", p.gastosAcum}});
        EXPECT_EQ(ExcesoFinanciacionAfectada(), I(c.exceso));
        // Starts from 123 so that the test fails if the function adds to its argument instead of
        // setting it, also when there is no project.
        Importe total = I("123");
        TotalDesviaciones(true, total);
        EXPECT_EQ(total, I(c.positivas));
        total = I("123");
        // With false the total comes back as a magnitude, 3 for a deviation of -3, unlike
        // DesviacionesNegativas, which carries the sign.
        TotalDesviaciones(false, total);
        EXPECT_EQ(total, I(c.negativas));
    }
}

namespace {

// Inserts a project whose period is fixed at 2023 to 2025; the check of the printed period relies
// on those years. A coeficiente of "0" leaves the coefficient to be worked out from the project's
// lines.
void proyecto(const QString& codigo, const QString& nombre, const QString& coeficiente, const QString& ingresosAcum,
              const QString& gastosAcum)
{
    AnioPrueba::fila("AFECTADOS", {{"CODIGO", codigo}, {"NOMBRE", nombre}, {"INICIO", "2023"}, {"FIN", "2025"},
                                   {"COEFICIENTE", coeficiente}, {"INGRESOSACUM", ingresosAcum},
                                   {"GASTOSACUM", gastosAcum}});
}

// Three projects:
// 1: CF from the forecasts, 100 / 400 = 0.25; (1) = 40 + 20 = 60,
//    (2) = 150 + 50 = 200; deviation 60 - 50 = 10, positive.
// 2: CF 29 / 200 = 0.145 (printed 0,14: halves go to the even digit);
//    11.60 - 80 x 0.145 = 0, printed as negative; its expense line is not
//    in the budget.
// 3: 20 income lines, more than one page holds; stored CF 1, nothing
//    realised, 3 spent earlier: deviation -3.
void TresProyectos(AnioPrueba&)
{
    // These two budget lines must exist before the listing runs, because their names are printed
    // beside the keys. The income line is shared by projects 1 and 2.
    const QString g = AnioPrueba::gasto("1", "221.00", "Energía eléctrica");
    const QString i = AnioPrueba::ingreso("450.00", "De la Comunidad Autónoma");
    proyecto("0000000001", "Pavimentación de calles con subvención de la Diputación Provincial", "0", "20", "50");
    linea("0000000001", i, "100");
    linea("0000000001", g, "400");
    asignado("PCTEIRD", i, "40", "0000000001");
    asignado("PCTEGRO", g, "150", "0000000001");
    proyecto("0000000002", "Escuela taller", "0", "11,6", "80");
    linea("0000000002", i, "29");
    // This key is written by hand and not created with AnioPrueba::gasto, so there is no name to
    // print after it.
    linea("0000000002", "G199900", "200");
    // Code 13 and not 3, to show that the number is printed without its leading zeros.
    proyecto("0000000013", "Plan de empleo", "1", "0", "3");
    // 20 lines of 5 each give the income forecast of 100,00 printed after the last one.
    for (int n = 0; n < 20; ++n)
        linea("0000000013", AnioPrueba::ingreso(QStringLiteral("461.%1").arg(n, 2, 10, QLatin1Char('0')),
                                                QStringLiteral("De la Diputación %1").arg(n)),
              "5");
}

void Ninguno(AnioPrueba&) {}

} // namespace

TEST(RecursosAfectados, GoldenPages)
{
    // Projects 1 and 2 take one page each, project 3 takes two and the totals one, 5 in all. With
    // no projects 2 pages still come out.
    const struct {
        const char* nombre;
        void (*prepara)(AnioPrueba&);
        int paginas;
    } casos[] = {{"vacio", Ninguno, 2}, {"proyectos", TresProyectos, 5}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        AnioPrueba anio;
        c.prepara(anio);
        const Mostrado m = Ejecuta([] { ListadoRecursosAfectados(true); });
        EXPECT_EQ(m.veces, 1);
        EXPECT_EQ(m.titulo, QStringLiteral("Recursos Afectados"));
        EXPECT_TRUE(m.apaisado);
        EXPECT_EQ(m.paginas, c.paginas);
        EXPECT_TRUE(golden::Coincide(QStringLiteral("afectados/%1.txt").arg(QLatin1String(c.nombre)),
                                     golden::Volcado(*VistaPreliminar->Visor)));
    }
}

TEST(RecursosAfectados, DeviationColumnsAndTotals)
{
    AnioPrueba anio;
    TresProyectos(anio);
    Ejecuta([] { ListadoRecursosAfectados(true); });
    ASSERT_EQ(Paginas(), 5);

    const PreviewPage& uno = Pagina(0);
    EXPECT_EQ(TextoEn(uno, 129, 183), QStringLiteral("0,25"));
    EXPECT_EQ(FilaEn(uno, 163), QStringList({"a) EJERCICIO CORRIENTE", "40,00", "150,00"}));
    // A deviation goes in one of two columns, positive at x 249 or negative at x 279, and the
    // other stays blank.
    EXPECT_EQ(TextoEn(uno, 249, 183), QStringLiteral("10,00"));
    EXPECT_EQ(TextoEn(uno, 279, 183), QString());
    EXPECT_TRUE(Contiene(uno, QStringLiteral("G122100- Energía eléctrica")));
    EXPECT_TRUE(Contiene(uno, QStringLiteral("I 45000- De la Comunidad Autónoma")));

    const PreviewPage& dos = Pagina(1);
    EXPECT_EQ(TextoEn(dos, 129, 183), QStringLiteral("0,14"));
    EXPECT_EQ(TextoEn(dos, 249, 183), QString());
    // An exact zero is not above zero, so it goes in the negative column as 0,00 and not in the
    // positive one.
    EXPECT_EQ(TextoEn(dos, 279, 183), QStringLiteral("0,00"));
    EXPECT_EQ(TextoEn(dos, 31, 100).trimmed(), QStringLiteral("G199900-"));   // not in the budget

    // 18 lines fit from y 85 to 170; the rest go on with name and number
    // but without the period.
    const PreviewPage& tres = Pagina(2);
    // Lines are numbered from 00, so the first page ends with 17 and this one starts with 18 and
    // 19 at y 85 and 90; the forecast total follows at 95.
    const PreviewPage& sigue = Pagina(3);
    EXPECT_EQ(TextoEn(tres, 31, 170), QStringLiteral("I 46117- De la Diputación 17"));
    EXPECT_EQ(TextoEn(sigue, 31, 85), QStringLiteral("I 46118- De la Diputación 18"));
    EXPECT_EQ(TextoEn(sigue, 25, 120), QStringLiteral("13"));
    EXPECT_TRUE(Contiene(sigue, QStringLiteral("Plan de empleo")));
    EXPECT_TRUE(Contiene(tres, QStringLiteral("INICIO EN: 2023   FINALIZACIÓN EN: 2025")));
    EXPECT_FALSE(Contiene(sigue, QStringLiteral("INICIO EN: 2023   FINALIZACIÓN EN: 2025")));
    EXPECT_EQ(TextoEn(sigue, 31, 95), QStringLiteral("PREVISIÓN TOTAL DE INGRESOS:"));
    EXPECT_EQ(TextoEn(sigue, 129, 95), QStringLiteral("100,00"));
    // With coefficient 1 and nothing realised, 0 - 3 x 1 = -3. The figure comes on the project's
    // last page.
    EXPECT_EQ(TextoEn(sigue, 279, 183), QStringLiteral("-3,00"));

    const PreviewPage& totales = Pagina(4);
    EXPECT_EQ(TextoEn(totales, 189, 83), QStringLiteral("10,00"));
    EXPECT_EQ(TextoEn(totales, 219, 83), QStringLiteral("-3,00"));
    // The run leaves its totals in these globals, the negative one with its sign. Project 2 adds
    // 0, so they are the 10 of project 1 and the -3 of project 3.
    EXPECT_EQ(DesviacionesPositivas, I("10"));
    EXPECT_EQ(DesviacionesNegativas, I("-3"));
}

// 18 income lines end at y 170 and the income forecast at 175: the expense
// heading goes on over the next page. With 17, the heading fits at 175 and
// the expense forecast goes over.
TEST(RecursosAfectados, NoHeadingOverTheCoefficientRow)
{
    // Rows are 5 apart. With 17 lines the last is at 165, the income forecast at 170 and the
    // heading at 175, so the expense forecast opens the next page at 85. With 18 the heading takes
    // 85 there and pushes the forecast to 90.
    const struct {
        int lineas;
        double yEncabezado;   // on the first page, 0 when it goes over
        double yPrevisionGastos;
    } casos[] = {{18, 0, 90}, {17, 175, 85}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.lineas);
        AnioPrueba anio;
        proyecto("0000000001", "Plan de empleo", "0", "0", "0");
        for (int n = 0; n < c.lineas; ++n)
            linea("0000000001", QStringLiteral("I 461%1").arg(n, 2, 10, QLatin1Char('0')), "1");
        Ejecuta([] { ListadoRecursosAfectados(true); });
        ASSERT_EQ(Paginas(), 3);
        const PreviewPage& uno = Pagina(0);
        const PreviewPage& dos = Pagina(1);
        // The coefficient row sits at y 183, so the rows around it, 175 to 190, are searched for
        // an expense forecast printed over it.
        for (int y = 175; y <= 190; y += 5)
            EXPECT_NE(TextoEn(uno, 31, y), QStringLiteral("PREVISIÓN TOTAL DE GASTOS:")) << y;
        EXPECT_NE(TextoEn(uno, 31, 180), QStringLiteral("GASTOS AFECTADOS:"));
        if (c.yEncabezado > 0)
            EXPECT_EQ(TextoEn(uno, 31, c.yEncabezado), QStringLiteral("GASTOS AFECTADOS:"));
        else
            EXPECT_EQ(TextoEn(dos, 31, 85), QStringLiteral("GASTOS AFECTADOS:"));
        EXPECT_EQ(TextoEn(dos, 31, c.yPrevisionGastos), QStringLiteral("PREVISIÓN TOTAL DE GASTOS:"));
        // No expense line was added, so there is no forecast to divide by and the coefficient
        // prints as zero.
        EXPECT_EQ(TextoEn(dos, 129, 183), QStringLiteral("0,00"));   // the figures close the project
    }
}

TEST(RecursosAfectados, SavedAsPdf)
{
    // The two external programs are needed to read the PDF back, so without them the test is
    // skipped instead of failing.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    TresProyectos(anio);
    const QString pdf = anio.carpeta("afectados.pdf");
    bool guardado = false;
    // The second callable saves the document as part of the same run; guardado carries its result
    // out, and the assertion below stops the test before a PDF that was not written is read.
    Ejecuta([] { ListadoRecursosAfectados(true); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    // The final dash sends the text to standard output, and -layout keeps the columns in place.
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"2.5. RECURSOS AFECTADOS", "COEFICIENTE DE FINANCIACIÓN (CF)", "Pavimentación",
                                 "TOTAL DESVIACIONES DE FINANCIACIÓN ACUMULADAS", "10,00", "-3,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    // pdftotext ends each page with a form feed, so counting them counts the pages.
    EXPECT_EQ(texto.count(u'\f'), 5);
    EXPECT_FALSE(PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_AFECTADOS").isNull());
}
