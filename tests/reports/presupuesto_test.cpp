// The printed budget: the summary arrays, the rules of each printout on a
// small year added up by hand, and every page against its golden dump
// (tests/golden/presupuesto/; TM_GOLDEN_ACTUALIZA=1 rewrites the dumps).
#include "Vista.h"
#include "common/Golden.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "reports/prnPresupuesto.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Setup for the "_vacio" cases: it adds no budget lines, so those dumps hold what each printout
// gives for a year just as AnioPrueba builds it.
void Nada(AnioPrueba&) {}

// Area 1: 2.000,50 (chapter 1 1.800, chapter 2 200,50 with a zero line);
// area 9: 145 (chapter 2 95 with a negative line, chapter 5 50);
// area 5, which has no row: 400 in chapter 6. Total 2.545,50.
void Gastos(AnioPrueba& anio)
{
    AnioPrueba::Relleno r;
    // The code carries the grouping: 120.01 is chapter 1 by its first digit and article 12 by its
    // first two. These three lines thus make one article of 1.800, while the chapter 2 lines below
    // fall in article 22.
    anio.gasto("1", "120.00", "Sueldos del Grupo A1", "1000");
    anio.gasto("1", "120.01", "Sueldos del Grupo A2", "500");
    anio.gasto("1", "121.00", "Complemento de destino", "300");
    anio.gasto("1", "221.00", "Energía eléctrica", "200,5");
    anio.gasto("1", "221.01", "Agua", "0");
    anio.gasto("9", "226.01", "Atenciones protocolarias y representativas", "100");
    // A negative line on purpose: the chapter sums take it in, 100 - 5 = 95, but the subconcept
    // printout drops it, so the two kinds of total differ by 5.
    anio.gasto("9", "227.00", "Limpieza y aseo", "-5");
    anio.gasto("9", "500.00", "Fondo de contingencia", "50");
    // Area 5 goes in after area 9, yet its page is expected between those of areas 1 and 9. The
    // order of the pages must therefore come from the printout and not from the order of these
    // calls.
    anio.gasto("5", "609.00", "Otras inversiones", "400");
    r.termina();
}

// Chapter 1 8.000, chapter 2 1.000, chapter 5 200, chapter 7 a zero line.
void Ingresos(AnioPrueba& anio)
{
    AnioPrueba::Relleno r;
    anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "5000");
    anio.ingreso("113.00", "Sobre bienes inmuebles de naturaleza urbana", "3000");
    anio.ingreso("290.00", "Impuesto sobre construcciones, instalaciones y obras", "1000");
    anio.ingreso("550.00", "De concesiones administrativas", "200");
    anio.ingreso("750.80", "Otras transferencias de la Comunidad Autónoma", "0");
    r.termina();
}

// Enough articles and concepts in area 1 to run over a page, and area 9.
void GastosLargos(AnioPrueba& anio)
{
    AnioPrueba::Relleno r;
    // Each article gets two lines, for 10 the codes 100.00 and 101.00, with the article number as
    // the amount of both, so article 10 adds up to 20. The 59 articles give 118 lines in area 1.
    // Changing the list moves the page breaks, and with them the page counts in the table of cases
    // and the "_largo" dumps.
    for (const int articulo : {10, 11, 12, 13, 14, 15, 16, 20, 21, 22, 23, 24, 25, 26, 27, 30, 31, 32, 33, 34, 35,
                               40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 60, 61, 62, 63, 64, 65, 68, 69, 70, 71,
                               72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 90, 91})
        for (int c = 0; c < 2; ++c)
            anio.gasto("1", QStringLiteral("%1%2.00").arg(articulo).arg(c), {}, QStringLiteral("%1").arg(articulo));
    anio.gasto("9", "226.01", "Atenciones protocolarias y representativas", "100");
    r.termina();
}

// Income counterpart of GastosLargos: 56 articles over the nine chapters, again with two lines
// each, 112 in all. Incomes have no area, so these page breaks come from length and headings
// alone.
void IngresosLargos(AnioPrueba& anio)
{
    AnioPrueba::Relleno r;
    for (const int articulo : {10, 11, 12, 13, 17, 21, 28, 29, 30, 31, 32, 33, 34, 35, 36, 38, 39, 40, 41, 42, 45,
                               46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 57, 59, 60, 61, 68, 70, 71, 72, 75, 76,
                               77, 78, 79, 80, 81, 82, 83, 84, 85, 86, 87, 90, 91, 93, 94})
        for (int c = 0; c < 2; ++c)
            anio.ingreso(QStringLiteral("%1%2.00").arg(articulo).arg(c), {}, QStringLiteral("%1").arg(articulo));
    r.termina();
}

// One printout over one prepared year. The table below fills the fields by position, so a new
// field or a change of order has to be carried to every row.
struct CasoGolden {
    // Also the suffix of the test name, so it has to be unique in the table and keep to ASCII
    // letters, digits and underscores, as GoogleTest demands.
    const char* nombre;   // tests/golden/presupuesto/<nombre>.txt
    void (*prepara)(AnioPrueba&);
    void (*listado)(bool);
    // Compared whole with the title the preview received, spaces included: the trailing blank of
    // "Resumen por Áreas " is part of the expected value.
    const char* titulo;
    // Kept apart from the dump, so rewriting the dumps cannot hide a change in the number of
    // pages.
    int paginas;
    // GoogleTest finds this by argument lookup and shows the case name in its messages; without it
    // a failing case would be printed as raw bytes.
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

// The page counts follow from the data: the article and concept printouts of Gastos take 3 pages
// because areas 1, 5 and 9 each start one, while the subconcepts run on in a single page. Cuadro 1
// takes 2 pages even with no lines.
const CasoGolden casos[] = {
    {"areas_vacio", Nada, ListadoAreasGastos, "Estado de Gastos. Resumen por Áreas ", 1},
    {"areas", Gastos, ListadoAreasGastos, "Estado de Gastos. Resumen por Áreas ", 1},
    {"capitulos_gastos_vacio", Nada, ListadoCapitulosGastos, "Estado de Gastos. Resumen Económico por Capítulos", 1},
    {"capitulos_gastos", Gastos, ListadoCapitulosGastos, "Estado de Gastos. Resumen Económico por Capítulos", 1},
    {"articulos_gastos_vacio", Nada, ListadoArticulosGastos, "Artículos de Gastos", 1},
    {"articulos_gastos", Gastos, ListadoArticulosGastos, "Artículos de Gastos", 3},
    {"articulos_gastos_largo", GastosLargos, ListadoArticulosGastos, "Artículos de Gastos", 3},
    {"conceptos_gastos_vacio", Nada, ListadoConceptosGastos, "Conceptos de Gastos", 1},
    {"conceptos_gastos", Gastos, ListadoConceptosGastos, "Conceptos de Gastos", 3},
    {"conceptos_gastos_largo", GastosLargos, ListadoConceptosGastos, "Conceptos de Gastos", 9},
    {"subconceptos_gastos_vacio", Nada, ListadoSubconceptosGastos, "Subconceptos de Gastos", 1},
    {"subconceptos_gastos", Gastos, ListadoSubconceptosGastos, "Subconceptos de Gastos", 1},
    {"subconceptos_gastos_largo", GastosLargos, ListadoSubconceptosGastos, "Subconceptos de Gastos", 3},
    {"cuadro1_vacio", Nada, ListadoCuadroGastos1, "Resumen por Áreas yEconómico . Parte I", 2},
    {"cuadro1", Gastos, ListadoCuadroGastos1, "Resumen por Áreas yEconómico . Parte I", 2},
    {"cuadro2_vacio", Nada, ListadoCuadroGastos2, "Resumen por Áreas y Económico II", 1},
    {"cuadro2", Gastos, ListadoCuadroGastos2, "Resumen por Áreas y Económico II", 1},
    {"capitulos_ingresos_vacio", Nada, ListadoCapitulosIngresos, "Estado de Ingresos por Capítulos", 1},
    {"capitulos_ingresos", Ingresos, ListadoCapitulosIngresos, "Estado de Ingresos por Capítulos", 1},
    {"articulos_ingresos_vacio", Nada, ListadoArticulosIngresos, "Estado de Ingresos por Artículos", 1},
    {"articulos_ingresos", Ingresos, ListadoArticulosIngresos, "Estado de Ingresos por Artículos", 1},
    {"articulos_ingresos_largo", IngresosLargos, ListadoArticulosIngresos, "Estado de Ingresos por Artículos", 2},
    {"conceptos_ingresos_vacio", Nada, ListadoConceptosIngresos, "Conceptos de Ingresos", 1},
    {"conceptos_ingresos", Ingresos, ListadoConceptosIngresos, "Conceptos de Ingresos", 1},
    {"conceptos_ingresos_largo", IngresosLargos, ListadoConceptosIngresos, "Conceptos de Ingresos", 7},
    {"subconceptos_ingresos_vacio", Nada, ListadoSubconceptosIngresos, "Subconceptos de Ingresos", 1},
    {"subconceptos_ingresos", Ingresos, ListadoSubconceptosIngresos, "Subconceptos de Ingresos", 1},
};

// Empty on purpose: the year is built inside the test body, so each case starts from its own
// AnioPrueba and nothing passes from one row of the table to the next.
class PresupuestoGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(PresupuestoGolden, CoincideConSuVolcado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    const Mostrado m = Ejecuta([&] { c.listado(true); });
    // Stops here unless the printout was shown exactly once; otherwise the preview read below
    // might hold no pages, or those of another run.
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, QString::fromUtf8(c.titulo));
    EXPECT_FALSE(m.apaisado);
    EXPECT_EQ(m.paginas, c.paginas);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("presupuesto/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

INSTANTIATE_TEST_SUITE_P(Presupuesto, PresupuestoGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Loads the same year twice and expects the sums of one load: if the arrays were not reset, area 1
// would give 4.001 instead of 2.000,50.
TEST(ResumenPresupuesto, LasCargasNoSeAcumulanYCadaLineaCuentaUnaVez)
{
    AnioPrueba anio;
    Gastos(anio);
    Ingresos(anio);
    CargaPresupuestoGastos();
    CierraPresupuestoGastos();
    CargaPresupuestoGastos();
    CierraPresupuestoGastos();
    EXPECT_EQ(AreasGastos[1].Prevision, Importe::desdeTexto("2000,5"));
    EXPECT_EQ(AreasGastos[5].Prevision, Importe::desdeTexto("400"));
    EXPECT_EQ(AreasGastos[9].Prevision, Importe::desdeTexto("145"));
    EXPECT_EQ(AreasGastos[1].Codigo.texto(), QStringLiteral("1"));
    EXPECT_EQ(AreasGastos[1].Nombre.texto(), QStringLiteral("SERVICIOS PÚBLICOS BÁSICOS"));
    EXPECT_EQ(CapitulosGastos[1].Prevision, Importe::desdeTexto("1800"));
    // Chapters add across areas: 200,50 from area 1 and 95 from area 9.
    EXPECT_EQ(CapitulosGastos[2].Prevision, Importe::desdeTexto("295,5"));
    EXPECT_EQ(CapitulosGastos[5].Prevision, Importe::desdeTexto("50"));
    EXPECT_EQ(CapitulosGastos[6].Prevision, Importe::desdeTexto("400"));
    // No line falls in chapter 3, so its entry must read as zero and not keep an earlier value.
    EXPECT_TRUE(CapitulosGastos[3].Prevision.esCero());
    EXPECT_EQ(CapitulosGastos[1].Nombre.texto(), QStringLiteral("GASTOS DE PERSONAL"));

    // Here the second load comes with no close in between, so starting again from zero has to be
    // the work of the load itself and not of the close.
    CargaPresupuestoIngresos();
    CargaPresupuestoIngresos();
    CierraPresupuestoIngresos();
    EXPECT_EQ(CapitulosIngresos[1].Prevision, Importe::desdeTexto("8000"));
    EXPECT_EQ(CapitulosIngresos[5].Prevision, Importe::desdeTexto("200"));
    // Chapter 9 has no income line, yet its entry must still carry its code.
    EXPECT_EQ(CapitulosIngresos[9].Codigo.texto(), QStringLiteral("9"));
}

TEST(ResumenPresupuesto, SinTablaDeClasificacionFallaYNoDejaNadaAbierto)
{
    AnioPrueba anio;
    Gastos(anio);
    // The tables go first, so that no open handle holds on to the file being removed and the
    // printout has to open it afresh.
    db::closeAll();
    ASSERT_TRUE(QFile::remove(RutaBases + QStringLiteral("GRUPOG.DB")));
    EXPECT_ANY_THROW(Ejecuta([] { ListadoAreasGastos(true); }));
    // The exception must not leave a document half built in the preview, which is shared with the
    // printouts that follow.
    EXPECT_FALSE(VistaPreliminar->Visor->isBuilding());
}

// The rules the dumps hold, stated once by hand.
TEST(ListadosPresupuesto, ReglasDeTotalesFilasYSaltos)
{
    AnioPrueba anio;
    Gastos(anio);
    Ingresos(anio);

    // Area 5 counts in the total and has no row.
    Ejecuta([] { ListadoAreasGastos(true); });
    // TextoEn takes the horizontal position and then the height, while FilaEn takes a height and
    // gives the texts of that row. Pagina reads the latest printout, so each group of checks must
    // come before the next Ejecuta. The total is 2.000,50 + 145 + 400.
    EXPECT_EQ(TextoEn(Pagina(0), 188, 194), QStringLiteral("2.545,50"));
    EXPECT_EQ(FilaEn(Pagina(0), 120), (QStringList{"1", "SERVICIOS PÚBLICOS BÁSICOS", "2.000,50"}));
    EXPECT_FALSE(Contiene(Pagina(0), QStringLiteral("400,00")));

    // Chapter 5 counts in the total and has no row in the expenses...
    Ejecuta([] { ListadoCapitulosGastos(true); });
    EXPECT_EQ(TextoEn(Pagina(0), 188, 224), QStringLiteral("2.545,50"));
    // The other amounts of this page, such as 295,50 and 2.545,50, do not contain "50,00", so only
    // a row for chapter 5 could make this fail.
    EXPECT_FALSE(Contiene(Pagina(0), QStringLiteral("50,00")));
    // ...and a row of its own in the incomes.
    Ejecuta([] { ListadoCapitulosIngresos(true); });
    EXPECT_EQ(FilaEn(Pagina(0), 168).value(2), QStringLiteral("200,00"));
    EXPECT_EQ(TextoEn(Pagina(0), 188, 224), QStringLiteral("9.200,00"));

    // Articles: the last article line, the chapter total, the next heading;
    // area 5 and area 9 each on a page of their own, heading on top.
    Ejecuta([] { ListadoArticulosGastos(true); });
    // Asserted, not just expected, because pages 1 and 2 are read below.
    ASSERT_EQ(Paginas(), 3);
    EXPECT_EQ(FilaEn(Pagina(0), 73), (QStringList{"12", "Personal funcionario", "1.800,00"}));
    EXPECT_EQ(FilaEn(Pagina(0), 78), (QStringList{"TOTAL CAPÍTULO 1", "1.800,00"}));
    EXPECT_EQ(FilaEn(Pagina(0), 88).value(0), QStringLiteral("2.-GASTOS EN BIENES CORRIENTES Y SERVICIOS"));
    // Equality, not a prefix: area 5 prints its number with no name after it, unlike area 9 in the
    // next line.
    EXPECT_EQ(TextoEn(Pagina(1), 55, 55), QStringLiteral("5.-"));
    EXPECT_TRUE(TextoEn(Pagina(2), 55, 55).startsWith(QStringLiteral("9.-")));

    // Subconcepts: lines at zero or below are left out of lines and total.
    Ejecuta([] { ListadoSubconceptosGastos(true); });
    EXPECT_FALSE(Contiene(Pagina(0), QStringLiteral("Agua")));
    EXPECT_FALSE(Contiene(Pagina(0), QStringLiteral("Limpieza y aseo")));
    EXPECT_TRUE(Contiene(Pagina(0), QStringLiteral("5 609.00")));
    // Higher than the 2.545,50 of the other printouts because the line of -5 is left out: 2.545,50
    // + 5.
    EXPECT_TRUE(Contiene(Pagina(0), QStringLiteral("2.550,50")));

    // Cuadro 1: area 5 only in the row totals of page 2.
    Ejecuta([] { ListadoCuadroGastos1(true); });
    EXPECT_EQ(TextoEn(Pagina(0), 196, 274), QStringLiteral("2.000,50"));
    // The areas with a column give 2.000,50 + 145 = 2.145,50; the 400 still lacking is area 5.
    EXPECT_EQ(TextoEn(Pagina(1), 196, 274), QStringLiteral("2.545,50"));
    EXPECT_EQ(TextoEn(Pagina(1), 144, 274), QStringLiteral("145,00"));

    // Cuadro 2: area 5 only in the chapter totals.
    Ejecuta([] { ListadoCuadroGastos2(true); });
    EXPECT_EQ(TextoEn(Pagina(0), 146, 167), QStringLiteral("0,00"));
    EXPECT_EQ(TextoEn(Pagina(0), 111, 167), QStringLiteral("400,00"));
    // The negative line is netted here, 100 - 5, unlike in the subconcepts.
    EXPECT_EQ(TextoEn(Pagina(0), 110, 91), QStringLiteral("95,00"));   // area 9, chapter 2
}

// Commands are looked up by handler name as text, so a renamed handler breaks its menu item
// without a compile error. This checks only that they are registered and runs none of them.
TEST(ListadosPresupuesto, LosComandosDelMenuEstanRegistrados)
{
    for (const char* m : {"MnGruposdeFuncionClick", "MnCapitulosdeGastosClick", "MnArtculosdeGastosClick",
                          "MnConceptosdeGastosClick", "MnSubconceptosdeGastoClick",
                          "MnCuadrodeGastosFuncinArtculoClick", "MnResumenGeneralFuncionalyEconmicoClick",
                          "CapitulosngresoClick", "ArticulosdeIngreso1Click", "ConceptosdeIngreso1Click",
                          "SubconceptosdeIngreso1Click"})
        EXPECT_TRUE(ComandoRegistrado(QString::fromLatin1(m))) << m;
}

TEST(ListadosPresupuesto, ElResumenPorCapitulosSeGuardaComoPdf)
{
    // Both poppler tools are needed, one to read the text back and the other to draw the page;
    // without them the test is skipped, not failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    Gastos(anio);
    const QString pdf = anio.carpeta("capitulos.pdf");
    // Starts as false so that a save that never ran fails below just like one that returned false.
    bool guardado = false;
    Ejecuta([] { ListadoCapitulosGastos(true); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    // The final "-" sends the text to standard output, and -layout keeps the words placed as on
    // the page.
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"ESTADO DE GASTOS", "RESUMEN POR CAPÍTULOS", "GASTOS DE PERSONAL", "1.800,00",
                                 "TOTAL DEL ESTADO DE GASTOS", "2.545,50"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_PRESUPUESTO");
    ASSERT_FALSE(imagen.isNull());
    // Taller than wide: the saved page must be upright too, as the golden cases require of the
    // preview.
    EXPECT_LT(imagen.width(), imagen.height());
}

} // namespace
