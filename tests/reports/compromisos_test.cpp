// Section 2.4, the commitments against later years' budgets: by line with a
// page per area, and the summaries by area and by chapter (golden dumps in
// tests/golden/compromisos/).
#include "reports/prnCompromisosGasto.h"
#include "Vista.h"
#include "common/AnioPrueba.h"
#include "common/Golden.h"
#include "core/print/ShwPreview.h"
#include "platform/values/Errores.h"

#include <gtest/gtest.h>

namespace {

// Shared by the tests of this program and not set back between them, so the codes a test gets
// depend on what ran before. Expectations should not rest on CODIGO.
int siguiente = 0;

// Adds one commitment with a fresh ten-digit code. The amounts go by position from MASUNO to
// OTROS, and QStringList::value gives an empty string past the end of the list: {"100", "50"}
// leaves the last three columns empty, and the listing counts them as zero.
void compromiso(const QString& partida, const QString& nombre, const QStringList& importes)
{
    AnioPrueba::fila("COMPROMISOS", {{"CODIGO", QString::asprintf("%010d", ++siguiente)},
                                     {"NOMBRE", nombre},
                                     {"PARTIDA", partida},
                                     {"MASUNO", importes.value(0)},
                                     {"MASDOS", importes.value(1)},
                                     {"MASTRES", importes.value(2)},
                                     {"MASCUATRO", importes.value(3)},
                                     {"OTROS", importes.value(4)}});
}

// Areas 1, 3 and 5; chapters 2, 3, 5 and 6. Area 5 and chapter 5 have no
// row in the summaries but count in their totals: 145, 280, 230, 30, 1030.
void Compromisos(AnioPrueba&)
{
    // This line goes in before 1.221.00 on purpose: the page of area 1 is expected in budget line
    // order, whatever the order of insertion.
    compromiso("G162300", "Maquinaria del servicio de limpieza viaria", {"0", "200", "200", "", "1000"});
    compromiso("G122100", "Suministro de energía eléctrica del alumbrado público", {"100", "50"});
    // The first digit after the G is the area and the next one the chapter, so this is area 1,
    // chapter 5: it has a row on the page of area 1 but none in the summary by chapter.
    compromiso("G150000", "Fondo de contingencia", {"10"});
    compromiso("G333200", "Biblioteca municipal", {"30", "30", "30", "30", "30"});
    compromiso("G522600", "Gastos diversos", {"5"});
}

// Does nothing, but has the signature that the prepara pointer of the table needs.
void Ninguno(AnioPrueba&) {}

// Both summaries must end in this same row, since they split the same commitments in two ways.
// First column: 0 + 100 + 10 + 30 + 5 = 145.
const QStringList filaTotal = {"TOTAL", "145,00", "280,00", "230,00", "30,00", "1.030,00"};

} // namespace

TEST(CompromisosGasto, GoldenPages)
{
    // With commitments there is a page for each of the areas 1, 3 and 5 plus the two summaries, 5
    // in all. An empty year still gives 3 pages.
    const struct {
        const char* nombre;
        void (*prepara)(AnioPrueba&);
        int paginas;
    } casos[] = {{"vacio", Ninguno, 3}, {"compromisos", Compromisos, 5}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        AnioPrueba anio;
        c.prepara(anio);
        const Mostrado m = Ejecuta([] { ListadoCompromisosGasto(true); });
        EXPECT_EQ(m.veces, 1);
        EXPECT_EQ(m.titulo, QStringLiteral("Compromisos de Gasto Ejercicios Futuros"));
        EXPECT_TRUE(m.apaisado);
        EXPECT_EQ(m.paginas, c.paginas);
        // The dump is taken from the shared preview after Ejecuta returns, so it must be read
        // before another listing is run.
        EXPECT_TRUE(golden::Coincide(QStringLiteral("compromisos/%1.txt").arg(QLatin1String(c.nombre)),
                                     golden::Volcado(*VistaPreliminar->Visor)));
    }
}

TEST(CompromisosGasto, PagesPerAreaAndSummaries)
{
    AnioPrueba anio;
    Compromisos(anio);
    Ejecuta([] { ListadoCompromisosGasto(true); });
    // The page numbers used below go up to 4, so a wrong count has to stop the test here.
    ASSERT_EQ(Paginas(), 5);

    const PreviewPage& area1 = Pagina(0);
    EXPECT_EQ(FilaEn(area1, 58), QStringList({"CÓDIGO", "DESCRIPCIÓN", "AÑO 2025", "AÑO 2026", "AÑO 2027",
                                              "AÑO 2028", "AÑOS SUCESIVOS"}));
    EXPECT_EQ(TextoEn(area1, 20, 46), QStringLiteral("ÁREA DE GASTO: 1"));
    EXPECT_EQ(TextoEn(area1, 30, 65), QStringLiteral("1.221.00"));
    EXPECT_EQ(TextoEn(area1, 30, 70), QStringLiteral("1.500.00"));
    EXPECT_EQ(TextoEn(area1, 30, 75), QStringLiteral("1.623.00"));
    // Area 1 adds its three lines: 0 + 100 + 10 = 110, 200 + 50 = 250, then 200, 0 and 1.000.
    EXPECT_EQ(FilaEn(area1, 195), QStringList({"TOTAL", "110,00", "250,00", "200,00", "0,00", "1.000,00"}));
    EXPECT_EQ(TextoEn(Pagina(1), 20, 46), QStringLiteral("ÁREA DE GASTO: 3"));
    EXPECT_EQ(FilaEn(Pagina(1), 195), QStringList({"TOTAL", "30,00", "30,00", "30,00", "30,00", "30,00"}));
    EXPECT_EQ(TextoEn(Pagina(2), 30, 65), QStringLiteral("5.226.00"));
    EXPECT_EQ(FilaEn(Pagina(2), 195), QStringList({"TOTAL", "5,00", "0,00", "0,00", "0,00", "0,00"}));

    const PreviewPage& areas = Pagina(3);
    EXPECT_EQ(FilaEn(areas, 73), QStringList({"1", "SERVICIOS PÚBLICOS BÁSICOS", "110,00", "250,00", "200,00",
                                              "0,00", "1.000,00"}));
    EXPECT_EQ(TextoEn(areas, 30, 113), QStringLiteral("0"));
    EXPECT_EQ(FilaEn(areas, 195), filaTotal);

    const PreviewPage& capitulos = Pagina(4);
    // mid(2) drops the number and the name. Chapter 2 gathers lines of two areas, 100 from G122100
    // and 5 from G522600, hence 105.
    EXPECT_EQ(FilaEn(capitulos, 81).mid(2), QStringList({"105,00", "50,00", "0,00", "0,00", "0,00"}));
    EXPECT_EQ(FilaEn(capitulos, 113).mid(2), QStringList({"0,00", "200,00", "200,00", "0,00", "1.000,00"}));
    EXPECT_EQ(TextoEn(capitulos, 30, 105), QString());   // no chapter 5
    EXPECT_EQ(FilaEn(capitulos, 195), filaTotal);
}

// More lines of one area than a page holds: the area goes on over a new page
// with its heading again, each foot carrying the running totals.
TEST(CompromisosGasto, AnAreaLongerThanAPage)
{
    AnioPrueba anio;
    for (int n = 0; n < 27; ++n)
        compromiso(QStringLiteral("G1221%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("Suministro %1").arg(n),
                   {"1"});
    Ejecuta([] { ListadoCompromisosGasto(true); });
    ASSERT_EQ(Paginas(), 4);
    EXPECT_EQ(TextoEn(Pagina(0), 30, 185), QStringLiteral("1.221.24"));
    EXPECT_EQ(FilaEn(Pagina(0), 195).value(1), QStringLiteral("25,00"));
    EXPECT_EQ(TextoEn(Pagina(1), 20, 46), QStringLiteral("ÁREA DE GASTO: 1"));
    EXPECT_EQ(TextoEn(Pagina(1), 30, 65), QStringLiteral("1.221.25"));
    // The foot carries on from the page before: 25 + 2 = 27, not the 2 of this page alone.
    EXPECT_EQ(FilaEn(Pagina(1), 195).value(1), QStringLiteral("27,00"));
}

TEST(CompromisosGasto, ALineWithoutAreaDigitIsRefused)
{
    AnioPrueba anio;
    // The X stands where the area digit should be, so the line belongs to no area page.
    compromiso("GX22100", "Sin área", {"1"});
    int veces = 0;
    // The error has to come out through Ejecuta as an Error, and its message must name the
    // offending line so that the user can find it.
    try {
        veces = Ejecuta([] { ListadoCompromisosGasto(true); }).veces;
        ADD_FAILURE() << "no error";
    } catch (const Error& e) {
        EXPECT_TRUE(e.mensaje().contains(QStringLiteral("GX22100")));
    }
    EXPECT_EQ(veces, 0);
}
