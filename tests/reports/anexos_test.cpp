// The investment and staff annexes: which lines and posts each lists, the
// row totals by posts, page breaks, and whole pages compared with
// tests/golden/anexos/.
#include "Vista.h"
#include "common/Golden.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "reports/prnAnexosPresupuesto.h"

#include <QScopeGuard>
#include <QStandardPaths>
#include <utility>
#include <gtest/gtest.h>

namespace {

// Pads to ten digits, so codes sort as text in numeric order: 3 gives "0000000003".
QString Codigo(int n)
{
    return QStringLiteral("%1").arg(n, 10, 10, QLatin1Char('0'));
}

// Chapter-6 lines of two areas entered out of order, one without estimate,
// and lines of other chapters that the annex leaves out.
void Inversiones(AnioPrueba& anio)
{
    AnioPrueba::Relleno r;
    // Amounts are entered as text with a decimal comma; this one is printed as 1.200,50.
    anio.gasto("9", "625.00", "Mobiliario de la Casa Consistorial", "1200,5");
    anio.gasto("1", "619.00", "Otras inversiones de reposición en infraestructuras y bienes destinados al uso "
                              "general del municipio",
               "45000");
    // A zero estimate does not drop the line: it still gets its row, with 0,00.
    anio.gasto("1", "609.00", "Pavimentación de calles", "0");
    anio.gasto("1", "212.00", "Reparación de edificios", "800");
    anio.gasto("3", "761.00", "A la Diputación", "300");
    // Ends the fill before the caller runs the listing that reads these lines.
    r.termina();
}

TEST(AnexoInversiones, SoloLasPartidasDelCapitulo6PorAreaYSubconcepto)
{
    AnioPrueba anio;
    Inversiones(anio);
    // Alcalde is a global that the signature prints. The guard puts the old name back even when a
    // failed ASSERT returns early, so later tests don't inherit this one.
    const QString alcalde = std::exchange(Alcalde, QStringLiteral("D. JUAN ALCALDE"));
    const auto restaura = qScopeGuard([&] { Alcalde = alcalde; });
    ASSERT_TRUE(ComandoDisponible("MnAnexodeInversionesClick"));
    // The count must be the same once the command returns: the listing leaves no entry of its own
    // behind.
    const int esperas = anio.ui.esperas.size();
    const Mostrado m = Ejecuta([] { EXPECT_TRUE(EjecutaComando("MnAnexodeInversionesClick")); });
    EXPECT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Anexo de Inversiones");
    EXPECT_FALSE(m.apaisado);
    EXPECT_EQ(anio.ui.esperas.size(), esperas);
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    // Rows go down from y 74 in steps of 6 mm, by area and then by line. So 9.625.00, though
    // entered first, comes third at y 86, and y 92, where a fourth would go, must be empty.
    EXPECT_EQ(FilaEn(p, 74), QStringList({"1.609.00", "Pavimentación de calles", "0,00"}));
    EXPECT_EQ(TextoEn(p, 30, 80), "1.619.00");
    EXPECT_EQ(TextoEn(p, 189, 80), "45.000,00");
    EXPECT_EQ(TextoEn(p, 30, 86), "9.625.00");
    EXPECT_EQ(TextoEn(p, 189, 86), "1.200,50");
    EXPECT_TRUE(FilaEn(p, 92).isEmpty());
    EXPECT_FALSE(Contiene(p, "Reparación de edificios"));
    EXPECT_FALSE(Contiene(p, "A la Diputación"));
    EXPECT_EQ(TextoEn(p, 190, 232), "Página: 1");
    EXPECT_EQ(TextoEn(p, 105, 245), "EL ALCALDE-PRESIDENTE");
    EXPECT_EQ(TextoEn(p, 105, 280), "FDO.: D. JUAN ALCALDE");
    // The dump compares the whole document, which catches changes in texts or places that the
    // checks above don't name.
    EXPECT_TRUE(golden::Coincide(QStringLiteral("anexos/inversiones.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

TEST(AnexoInversiones, SinInversionesUnaPaginaConMarcoYFirma)
{
    AnioPrueba anio;
    // A chapter 2 line, so the year has data but nothing that this annex lists.
    anio.gasto("1", "212.00", "Reparación de edificios", "800");
    Ejecuta([] { ListadoAnexoInversiones(); });
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    // The column heads, the page number and the signature don't depend on there being a row to
    // print.
    EXPECT_EQ(TextoEn(p, 30, 63), "PARTIDA");
    EXPECT_EQ(TextoEn(p, 190, 232), "Página: 1");
    EXPECT_EQ(TextoEn(p, 105, 245), "EL ALCALDE-PRESIDENTE");
    EXPECT_TRUE(FilaEn(p, 74).isEmpty());
}

// A 27th row would be drawn over the foot of the frame and the page number.
TEST(AnexoInversiones, VeintiseisLineasPorPaginaDentroDelMarcoYLaFirmaEnLaUltima)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        for (int i = 0; i < 28; ++i)
            anio.gasto("1", QStringLiteral("6%1.00").arg(i, 2, 10, QLatin1Char('0')), {}, "10");
        r.termina();
    }
    Ejecuta([] { ListadoAnexoInversiones(); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(0), 30, 224), "1.625.00");
    EXPECT_TRUE(FilaEn(Pagina(0), 230).isEmpty());
    EXPECT_EQ(TextoEn(Pagina(0), 190, 232), "Página: 1");
    // The signature belongs to the last page only, so the first must not have it.
    EXPECT_FALSE(Contiene(Pagina(0), "EL ALCALDE-PRESIDENTE"));
    EXPECT_EQ(TextoEn(Pagina(1), 30, 74), "1.626.00");
    EXPECT_EQ(TextoEn(Pagina(1), 30, 80), "1.627.00");
    EXPECT_TRUE(FilaEn(Pagina(1), 86).isEmpty());
    EXPECT_EQ(TextoEn(Pagina(1), 190, 232), "Página: 2");
    EXPECT_TRUE(Contiene(Pagina(1), "EL ALCALDE-PRESIDENTE"));
}

TEST(PlantillaPersonal, ElTotalEsLoDeUnaPlazaPorLasPlazas)
{
    const Importe plaza = Importe::desdeTexto("1000,25");
    // Spaces around the number are ignored, and a text that is empty or not a number counts as one
    // post. A written "0" is kept as zero and gives no amount.
    const struct {
        const char* plazas;
        const char* total;
    } casos[] = {{"3", "3000,75"}, {" 2", "2000,5"}, {"1", "1000,25"}, {"0", "0"}, {"", "1000,25"}, {"x", "1000,25"}};
    for (const auto& c : casos)
        EXPECT_EQ(TotalPlazas(plaza, QString::fromUtf8(c.plazas)), Importe::desdeTexto(c.total)) << c.plazas;
}

void Puesto(int codigo, const char* tipo, const char* nombre, const char* plazas, const char* sueldo,
            const char* trienios = "0", const char* extras = "0", const char* destino = "0",
            const char* especifico = "0", const char* grupo = "", const char* nivel = "",
            const char* clasificacion = "")
{
    // TIPO decides the part where the post is printed: F for civil servants, L for permanent
    // labour staff, E for temporary staff. The posts stay as text, so an empty value can be stored
    // and tested.
    AnioPrueba::fila("PERSONAL", {{"CODIGO", Codigo(codigo)}, {"TIPO", tipo}, {"NOMBRE", nombre},
                                  {"PLAZAS", plazas}, {"SUELDO", sueldo}, {"TRIENIOS", trienios},
                                  {"EXTRAS", extras}, {"DESTINO", destino}, {"ESPECIFICO", especifico},
                                  {"GRUPO", grupo}, {"NIVEL", nivel}, {"CLASIFICACION", clasificacion}});
}

// Civil servants and permanent labour staff, none temporary; codes out of
// the order of entry.
void Plantilla(AnioPrueba&)
{
    AnioPrueba::Relleno r;
    // Among the F posts the listing follows the code, not the entry: code 1 prints at y 70, this
    // one at 76 and code 4 at 82.
    Puesto(3, "F", "Secretario-Interventor", "1", "15000", "1200,5", "2500", "8000", "6000", "A1", "26");
    Puesto(1, "F", "Auxiliar Administrativo", "3", "9000", "300", "1500", "4000", "2000,25", "C2", "16");
    Puesto(2, "L", "Operario de servicios múltiples", "2", "14000", "700", "0", "0", "0", "", "",
           "Oficial de primera");
    Puesto(4, "F", "Agente de policía local", "", "10000", "0", "0", "1000", "0", "C1", "18");
    r.termina();
}

TEST(PlantillaPersonal, TresPartesCadaUnaEnSuPagina)
{
    AnioPrueba anio;
    Plantilla(anio);
    ASSERT_TRUE(ComandoDisponible("MnPlantilladePersonalClick"));
    const int esperas = anio.ui.esperas.size();
    const Mostrado m = Ejecuta([] { EXPECT_TRUE(EjecutaComando("MnPlantilladePersonalClick")); });
    EXPECT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Plantilla de Personal");
    EXPECT_TRUE(m.apaisado);
    // The listing turns the viewer to landscape for its showing and leaves it in portrait for the
    // next report.
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    EXPECT_EQ(anio.ui.esperas.size(), esperas);
    ASSERT_EQ(Paginas(), 3);

    const PreviewPage& f = Pagina(0);
    EXPECT_EQ(TextoEn(f, 148, 40), "PERSONAL FUNCIONARIO");
    // Basic 10.800, complementary 6.000,25, three posts.
    EXPECT_EQ(FilaEn(f, 70), QStringList({"Auxiliar Administrativo", "C2", "9.000,00", "300,00", "1.500,00",
                                          "10.800,00", "16", "4.000,00", "2.000,25", "6.000,25", "3",
                                          "50.400,75"}));
    // Basic 15.000 + 1.200,50 + 2.500 = 18.700,50, complementary 8.000 + 6.000 = 14.000, one post.
    EXPECT_EQ(TextoEn(f, 284, 76), "32.700,50");
    // No posts stored: the amount of one.
    EXPECT_EQ(TextoEn(f, 255, 82), "");
    // 10.000 basic plus 1.000 complementary; the posts column stays blank, but the amount is not
    // zero.
    EXPECT_EQ(TextoEn(f, 284, 82), "11.000,00");

    const PreviewPage& l = Pagina(1);
    EXPECT_EQ(TextoEn(l, 148, 40), "PERSONAL LABORAL FIJO");
    // Labour rows have no complementary columns: (14.000 + 700) × 2 = 29.400.
    EXPECT_EQ(FilaEn(l, 70), QStringList({"Operario de servicios múltiples", "Oficial de primera", "2",
                                          "14.000,00", "700,00", "29.400,00"}));
    EXPECT_FALSE(Contiene(l, "Auxiliar Administrativo"));

    // Nobody temporary: the page and its heads still print.
    const PreviewPage& e = Pagina(2);
    EXPECT_EQ(TextoEn(e, 148, 40), "PERSONAL LABORAL EVENTUAL");
    EXPECT_EQ(TextoEn(e, 160, 56), "Función Asignada");
    EXPECT_TRUE(FilaEn(e, 70).isEmpty());
    EXPECT_TRUE(golden::Coincide(QStringLiteral("anexos/personal.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

TEST(PlantillaPersonal, VeintiunPuestosPorPagina)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        // One civil servant more than a page holds, to force the break inside the first part.
        for (int i = 1; i <= 22; ++i)
            Puesto(i, "F", QStringLiteral("Puesto %1").arg(i).toUtf8().constData(), "1", "100");
        Puesto(23, "E", "Socorrista", "2", "1500,5", "0", "0", "0", "0", "", "", "Piscina municipal");
        r.termina();
    }
    Ejecuta([] { ListadoPlantillaPersonal(); });
    // Two pages of civil servants, one of permanent staff with no rows, and one of temporary
    // staff.
    ASSERT_EQ(Paginas(), 4);
    // The 21st row is at 70 + 20 × 6 = 190.
    EXPECT_EQ(TextoEn(Pagina(0), 12, 190), "Puesto 21");
    // The part's title is printed again on its second page.
    EXPECT_EQ(TextoEn(Pagina(1), 148, 40), "PERSONAL FUNCIONARIO");
    EXPECT_EQ(TextoEn(Pagina(1), 12, 70), "Puesto 22");
    EXPECT_TRUE(FilaEn(Pagina(1), 76).isEmpty());
    EXPECT_EQ(TextoEn(Pagina(2), 148, 40), "PERSONAL LABORAL FIJO");
    // 1.500,50 for each of two posts gives 3.001,00.
    EXPECT_EQ(FilaEn(Pagina(3), 70), QStringList({"Socorrista", "Piscina municipal", "1.500,50", "2", "3.001,00"}));
}

// Saved as PDF and read back with poppler. With TM_IMAGEN_ANEXOS set, the
// PNG of the first page is copied there.
TEST(PlantillaPersonal, SeGuardaComoPdf)
{
    // Without the poppler tools the test is skipped, not failed, since the listing itself doesn't
    // need them.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    Plantilla(anio);
    const QString pdf = anio.carpeta("personal.pdf");
    bool guardado = false;
    // The PDF is saved from inside the showing, as a user would do it, while the viewer still has
    // the landscape orientation of the listing.
    Ejecuta([] { ListadoPlantillaPersonal(); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"ANEXO DE PERSONAL", "PERSONAL LABORAL EVENTUAL", "Secretario-Interventor",
                                 "50.400,75", "29.400,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_ANEXOS");
    ASSERT_FALSE(imagen.isNull());
    // Wider than high: the landscape orientation reached the PDF page.
    EXPECT_GT(imagen.width(), imagen.height());
}

} // namespace
