// The report skeleton: entity header forms, amount mask, printing date, and
// the run of a report (wait window, orientation, modal preview) on every path.
#include "Vista.h"

#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "platform/db/Table.h"
#include "platform/values/Errores.h"
#include "core/print/prnComunes.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>

namespace {

// Exercises the parts that reports share and reads the result back from the preview. Tests that
// draw build an AnioPrueba, then either open a TEjecucionListado themselves (Comienza, print,
// Termina, and only then look at the pages) or run a whole report inside Ejecuta, whose Mostrado
// tells how often the preview was shown, its title and its orientation. The group walkers are
// tested through callbacks that append to one list of events, so order, codes and subtotals are
// compared together. The preview is reached through the global VistaPreliminar, so several tests
// also check the state a report leaves in it.
struct CasoCabecera {
    FormaCabecera forma;
    int x1, y1, x2, y2;    // the box, mm
    // The y of the three text rows. The labels on the right use only the second and third.
    int lineas[3];
    // Left edge of the labels, left edge of their values, and the right end of the right-hand
    // labels, whose own values start 2 mm further on.
    int xEtiqueta, xValor, xFinDerecha;
};

class CabeceraTest : public ::testing::TestWithParam<CasoCabecera> {};

TEST_P(CabeceraTest, CajaEtiquetasYValoresEnSuSitio)
{
    AnioPrueba anio;
    // The widest values the globals hold are printed whole.
    PonEntidad(QString(60, u'E'), QStringLiteral("P-12345678Z"), QString(25, u'P'), QString(25, u'C'));
    const CasoCabecera c = GetParam();

    TEjecucionListado listado(QString(), false);
    // Both landscape forms need the wide page: their boxes end at 238 and 281 mm, beyond the width
    // of an upright A4 sheet.
    listado.Comienza(QStringLiteral("Cabecera"), c.forma != FormaCabecera::Vertical);
    CabeceraEntidad(c.forma);
    listado.Termina();

    const PreviewPage& p = Pagina(0);
    // The box is drawn first: four sides, then its shadow.
    const QList<LineItem> lados = p.lines();
    // Stops here if sides are missing, because the next checks index the list.
    ASSERT_GE(lados.size(), 4);
    // Page coordinates are hundredths of a millimetre, so x1 = 58 is expected at 5800. Side 0
    // starts at the top left corner and side 1 ends at the bottom right one.
    EXPECT_EQ(lados[0].from, QPointF(c.x1 * 100, c.y1 * 100));
    EXPECT_EQ(lados[1].to, QPointF(c.x2 * 100, c.y2 * 100));
    // The thickness when the caller passes none; the taller box below passes 10 and reads 10 back.
    EXPECT_EQ(lados[0].pen.width, 5);
    ASSERT_EQ(p.boxes().size(), 2);
    // The shadow is two filled strips, one reaching 1.5 mm below the box and the other 1.5 mm past
    // its right side: with y2 = 27 the first ends at 2850.
    EXPECT_EQ(p.boxes()[0].rect.bottom(), c.y2 * 100 + 150);
    EXPECT_EQ(p.boxes()[1].rect.right(), c.x2 * 100 + 150);

    EXPECT_EQ(TextoEn(p, c.xEtiqueta, c.lineas[0]), "Entidad Local:");
    EXPECT_EQ(TextoEn(p, c.xEtiqueta, c.lineas[1]), "Provincia:");
    EXPECT_EQ(TextoEn(p, c.xEtiqueta, c.lineas[2]), "Comunidad Autónoma:");
    EXPECT_EQ(TextoEn(p, c.xFinDerecha, c.lineas[1]), "N.I.F.:");
    EXPECT_EQ(TextoEn(p, c.xFinDerecha, c.lineas[2]), "Ejercicio:");
    EXPECT_EQ(TextoEn(p, c.xValor, c.lineas[0]), Entidad);
    EXPECT_EQ(TextoEn(p, c.xValor, c.lineas[1]), Provincia);
    EXPECT_EQ(TextoEn(p, c.xValor, c.lineas[2]), Comunidad);
    EXPECT_EQ(TextoEn(p, c.xFinDerecha + 2, c.lineas[1]), "P-12345678Z");
    // Nothing in this test sets the year; it is the one AnioPrueba works in.
    EXPECT_EQ(TextoEn(p, c.xFinDerecha + 2, c.lineas[2]), "2024");

    for (const PageText& t : p.texts()) {
        EXPECT_EQ(t.font.name, "Arial");
        // Labels are told from values by their final colon, so no test value may end in one.
        const bool etiqueta = t.text.endsWith(u':');
        // A value that would pass the box's right side is set smaller.
        if (etiqueta) {
            EXPECT_EQ(t.font.size, 10);
        } else {
            EXPECT_GE(t.font.size, Listado::TamanoMinimo) << t.text.toStdString();
            // The hundredth of a millimetre absorbs rounding in the measured width.
            EXPECT_LE(t.boundsMm.right(), c.x2 + 0.01) << t.text.toStdString();
        }
        EXPECT_EQ(t.font.style, etiqueta ? 0 : 1) << t.text.toStdString();
        // Only these two labels are anchored at their right end; the values beside them go back to
        // left alignment.
        const bool derecha = t.text == "N.I.F.:" || t.text == "Ejercicio:";
        EXPECT_EQ(t.align, derecha ? TextAlign::Right : TextAlign::Left) << t.text.toStdString();
    }
}

// In the first case the box runs from (58, 10) to (238, 27), the right-hand labels end at 208 and
// their values start at 210, which leaves 28 mm for the tax number before it must shrink.
INSTANTIATE_TEST_SUITE_P(
    Formas, CabeceraTest,
    ::testing::Values(CasoCabecera{FormaCabecera::Apaisada, 58, 10, 238, 27, {12, 17, 22}, 60, 97, 208},
                      CasoCabecera{FormaCabecera::Vertical, 17, 14, 196, 34, {16, 22, 28}, 20, 57, 170},
                      CasoCabecera{FormaCabecera::ApaisadaAncha, 17, 10, 281, 30, {12, 18, 24}, 20, 57, 255}));

TEST(Esqueleto, CajaVerticalMasAltaYConOtroGrosor)
{
    AnioPrueba anio;
    TEjecucionListado listado(QString(), false);
    listado.Comienza(QStringLiteral("Cabecera"), false);
    // The extra arguments replace the thickness and the bottom of the box: 36 gives y 3600 instead
    // of 3400, while the right side stays at 196 mm.
    CabeceraEntidad(FormaCabecera::Vertical, 10, 36);
    listado.Termina();
    const QList<LineItem> lados = Pagina(0).lines();
    ASSERT_GE(lados.size(), 4);
    EXPECT_EQ(lados[1].to, QPointF(19600, 3600));
    EXPECT_EQ(lados[0].pen.width, 10);
}

TEST(Esqueleto, MascaraDeImportes)
{
    // Amounts are held in ten-thousandths and rounded to cents with halves going away from zero:
    // 50 is 0.0050 and prints 0,01, and -50 prints -0,01. An amount that rounds to nothing loses
    // its sign, so -10 prints 0,00.
    const struct { long long diezmilesimas; const char* texto; } casos[] = {
        {12345675000, "1.234.567,50"}, {12345000, "1.234,50"}, {0, "0,00"}, {-10, "0,00"},
        {-12345000, "-1.234,50"}, {9999, "1,00"}, {50, "0,01"}, {-50, "-0,01"}, {1000000000000, "100.000.000,00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(Listado::FormatoImporte(Importe::desdeBruto(c.diezmilesimas)), c.texto) << c.texto;
}

TEST(Esqueleto, FechaDeImpresionEsLaFechaContable)
{
    AnioPrueba anio;
    // A fixed past date, so the text cannot match by taking today's date from the clock.
    FechaContable = QDate(2024, 3, 7);
    EXPECT_EQ(Listado::FechaImpresion(), "Fecha de Impresión: 07/03/2024");
}

TEST(Esqueleto, ListadoApaisadoDevuelveLaVistaEnVertical)
{
    AnioPrueba anio;
    const Mostrado m = Ejecuta([] { ListaLiquidacionGastos(true); });
    EXPECT_EQ(m.veces, 1);
    EXPECT_TRUE(m.apaisado);
    EXPECT_EQ(m.titulo, "Liquidación del Presupuesto de Gastos");
    // The finished page keeps its landscape shape although the viewer itself is back in portrait,
    // ready for the next report.
    EXPECT_TRUE(Pagina(0).isLandscape());
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    EXPECT_FALSE(VistaPreliminar->Visor->isBuilding());
    // Each wait is logged as title and text joined by a bar. With an empty log, value(-1) returns
    // an empty string, so the check fails instead of reading out of range.
    EXPECT_EQ(anio.ui.esperas.value(anio.ui.esperas.size() - 1), "Espere por favor|Calculando datos para Listado.");

    // A portrait report after it prints in portrait.
    const Mostrado v = Ejecuta([] {
        TEjecucionListado listado(Listado::Procesando);
        listado.Comienza(QStringLiteral("Vertical"), false);
        CabeceraEntidad(FormaCabecera::Vertical);
        listado.Termina();
    });
    EXPECT_EQ(v.veces, 1);
    EXPECT_FALSE(v.apaisado);
    EXPECT_FALSE(Pagina(0).isLandscape());
}

// Counts the wait windows still open.
class UiEsperas : public UiGuionada {
public:
    int abiertas = 0;
    // Lets the base class log the wait, drops the object it returns and hands out a counting one
    // instead: the count rises when a window is made and falls when its owner destroys it.
    std::unique_ptr<Espera> espera(const QString& titulo, const QString& texto) override
    {
        UiGuionada::espera(titulo, texto);
        struct E final : Espera {
            // Refers to the counter in the enclosing UiEsperas, which must therefore outlive every
            // wait it hands out.
            int& n;
            explicit E(int& c) : n(c) { ++n; }
            ~E() override { --n; }
            void ponTexto(const QString&) override {}
        };
        return std::make_unique<E>(abiertas);
    }
};

TEST(Esqueleto, UnFalloAMitadCierraLaEsperaYVuelveAVertical)
{
    AnioPrueba anio;
    anio.gasto("1", "120.00", "Sueldos", "100");
    // An amount that is not a number stops the report while it draws.
    {
        // The inner block destroys this table before the report opens the same data.
        db::Table t(RutaDatos, "PRESUPUESTOG.DB");
        t.first();
        t.edit();
        t.setString("PREVISION", "cien");
        t.post();
    }
    // Created after anio, so that the report's wait goes to this object and not to anio.ui.
    UiEsperas ui;
    // Starts at -1 so that a report that does not throw is told apart from one that closed its
    // window: without the exception the value never becomes 0.
    int abiertasAlFallar = -1;
    const Mostrado m = Ejecuta([&] {
        try {
            ListaLiquidacionGastos(true);
        } catch (const ErrorConversion& e) {
            // Read inside the handler, when unwinding has already destroyed the report's locals,
            // so a window still counted here would be a leaked one.
            abiertasAlFallar = ui.abiertas;
            EXPECT_TRUE(e.mensaje().contains("cien")) << e.mensaje().toStdString();
        }
    });
    EXPECT_EQ(m.veces, 0);
    EXPECT_EQ(abiertasAlFallar, 0);
    // One window did open, which gives the zero above its meaning.
    EXPECT_EQ(ui.esperas.size(), 1);
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    EXPECT_FALSE(VistaPreliminar->Visor->isBuilding());
}

TEST(Esqueleto, SinInteractivoNoHayEsperaNiVista)
{
    AnioPrueba anio;
    const Mostrado m = Ejecuta([] { ListaLiquidacionIngresos(false); });
    EXPECT_EQ(m.veces, 0);
    EXPECT_TRUE(anio.ui.esperas.isEmpty());
    // The pages are built all the same, two of them even for a year without budget lines.
    EXPECT_EQ(Paginas(), 2);
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
}

// The group-break walker: the outermost level that changes closes its
// groups and every inner one, with their sets still full; the last row
// closes nothing and leaves Final its sets.
TEST(Esqueleto, RupturasDeGrupoConSusSubtotales)
{
    struct Fila { QString area, capitulo, articulo; int importe; };
    // The walker needs these two operations from its accumulator: suma takes in a row and limpia
    // empties it when its group ends.
    struct Suma {
        int total = 0;
        void suma(const Fila& f) { total += f.importe; }
        void limpia() { total = 0; }
    };
    // The amounts are powers of two, so each sum shows exactly which rows went into it. The last
    // row changes only the area, yet its chapter and article groups must end too.
    const std::vector<Fila> filas = {
        {"1", "1", "12", 1}, {"1", "1", "12", 2}, {"1", "1", "13", 4},
        {"1", "2", "22", 8}, {"9", "2", "22", 16},
    };
    TRupturasListado<Fila, Suma> grupos(3, [](const Fila& f, int nivel) {
        return nivel == 0 ? f.area : nivel == 1 ? f.capitulo : f.articulo;
    });
    QStringList sucesos;
    grupos.Recorre(
        filas, [&](const Fila& f) { sucesos << QStringLiteral("fila %1").arg(f.importe); },
        [&](int nivel, const Fila& sig) {
            // While a group closes, Actual and Subtotal still describe the rows already seen; only
            // sig belongs to the next group.
            sucesos << QStringLiteral("cierra %1 en %2/%3/%4 (%5 %6 %7) antes de %8")
                           .arg(nivel)
                           .arg(grupos.Actual(0), grupos.Actual(1), grupos.Actual(2))
                           .arg(grupos.Subtotal(0).total)
                           .arg(grupos.Subtotal(1).total)
                           .arg(grupos.Subtotal(2).total)
                           .arg(sig.importe);
        },
        [&] {
            sucesos << QStringLiteral("final %1/%2/%3 (%4 %5 %6) total %7")
                           .arg(grupos.Actual(0), grupos.Actual(1), grupos.Actual(2))
                           .arg(grupos.Subtotal(0).total)
                           .arg(grupos.Subtotal(1).total)
                           .arg(grupos.Subtotal(2).total)
                           .arg(grupos.Total().total);
        });
    // The close is called once per break, with the outermost level that changed. Before row 8 that
    // is level 1: the chapter holds 1 + 2 + 4 = 7 but article 13 only 4. At the end the area has
    // restarted at 16, while the total has kept all 31.
    EXPECT_EQ(sucesos, QStringList({
                           "fila 1", "fila 2",
                           "cierra 2 en 1/1/12 (3 3 3) antes de 4",
                           "fila 4",
                           "cierra 1 en 1/1/13 (7 7 4) antes de 8",
                           "fila 8",
                           "cierra 0 en 1/2/22 (15 8 8) antes de 16",
                           "fila 16",
                           "final 9/2/22 (16 16 16) total 31",
                       }))
        << sucesos.join("\n").toStdString();

    // No rows: Final alone, with empty codes and sets.
    TRupturasListado<Fila, Suma> vacio(2, [](const Fila& f, int) { return f.area; });
    int finales = 0;
    vacio.Recorre({}, [](const Fila&) { FAIL(); }, [](int, const Fila&) { FAIL(); }, [&] { ++finales; });
    EXPECT_EQ(finales, 1);
    EXPECT_EQ(vacio.Actual(0), QString());
    EXPECT_EQ(vacio.Total().total, 0);
}

// The streaming walker over levels, page breaks and groups that print no
// row: each event as it comes, with the codes and subtotals it sees.
TEST(Esqueleto, RecorridoPorNivelesPaginasYGruposVacios)
{
    // A row with imprime false still counts in the sums but is not drawn.
    struct Fila { QString a, b; int v; bool imprime = true; };
    struct Suma {
        int v = 0;
        void suma(const Fila& f) { v += f.v; }
        void limpia() { v = 0; }
    };
    struct Caso {
        const char* nombre;
        int niveles;
        std::vector<Fila> filas;
        QStringList sucesos;
    };
    // Three rows a page (y 60, 70, 80).
    const Caso casos[] = {
        {"un nivel, una pagina", 1, {{"A", "", 1}, {"A", "", 2}, {"B", "", 4}},
         {"abre 0 A", "fila 1 @60", "fila 2 @70", "ruptura 0", "cierra 0 A =3 antes de 4", "abre 0 B", "fila 4 @80",
          "cierra 0 B =4 al final", "final 7"}},
        {"dos niveles y salto de pagina", 2, {{"A", "x", 1}, {"A", "x", 2}, {"A", "y", 4}, {"B", "y", 8}},
         {"abre 0 A", "abre 1 x", "fila 1 @60", "fila 2 @70", "ruptura 1", "cierra 1 x =3 antes de 4", "abre 1 y",
          "fila 4 @80", "ruptura 0", "cierra 1 y =4 antes de 8", "cierra 0 A =7 antes de 8", "abre 0 B", "abre 1 y",
          "pie", "cabecera", "arrastre", "fila 8 @60", "cierra 1 y =8 al final", "cierra 0 B =8 al final",
          "final 15"}},
        {"grupo sin filas que imprimir", 1, {{"A", "", 1}, {"B", "", 2, false}, {"B", "", 4, false}, {"C", "", 8}},
         {"abre 0 A", "fila 1 @60", "ruptura 0", "cierra 0 A =1 antes de 2", "abre 0 B", "ruptura 0",
          "cierra 0 B =6 antes de 8", "abre 0 C",
          "fila 8 @70", "cierra 0 C =8 al final", "final 15"}},
        {"sin niveles, salto de pagina", 0, {{"", "", 1}, {"", "", 2}, {"", "", 4}, {"", "", 8}},
         {"fila 1 @60", "fila 2 @70", "fila 4 @80", "pie", "cabecera", "arrastre", "fila 8 @60", "final 15"}},
        {"sin filas", 2, {}, {"vacio", "final 0"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        AnioPrueba anio;
        TEjecucionListado listado(QString(), false);
        listado.Comienza(QStringLiteral("Recorrido"), false);
        QStringList sucesos;
        TFilasListado filas(60, 10, 80, [&] { sucesos << "cabecera"; }, [&] { sucesos << "pie"; });
        filas.Comienza();
        // Comienza has just framed the first page and logged its heading; clearing here leaves
        // only the headings of later page changes in the list.
        sucesos.clear();
        // The walker keeps a pointer to filas, which is declared first and so outlives it.
        TRecorridoListado<Fila, Suma> r(
            c.niveles, [](const Fila& f, int nivel) { return nivel == 0 ? f.a : f.b; }, &filas);
        // Fires once per break, before any group closes. Groups then close from the inside out and
        // open from the outside in, so going from A/y to B/y closes and reopens y although its
        // code is the same.
        r.Ruptura = [&](int nivel, const Fila&) { sucesos << QStringLiteral("ruptura %1").arg(nivel); };
        r.Abre = [&](int nivel, const Fila& f) { sucesos << QStringLiteral("abre %1 %2").arg(nivel).arg(r.Actual(nivel)); };
        // A null sig means that the data has ended, not that another group follows.
        r.Cierra = [&](int nivel, const Fila* sig) {
            sucesos << QStringLiteral("cierra %1 %2 =%3 %4")
                           .arg(nivel)
                           .arg(r.Actual(nivel))
                           .arg(r.Subtotal(nivel).v)
                           .arg(sig ? QStringLiteral("antes de %1").arg(sig->v) : QStringLiteral("al final"));
        };
        // In the case of the silent group, 2 and 4 add up to B's subtotal of 6 but take no place
        // on the page: row 8 lands at 70, right under row 1.
        r.Imprime = [](const Fila& f) { return f.imprime; };
        // Runs after the new page's heading and before the row that forced the change. The page
        // turns only when a row needs the room, after its groups have opened.
        r.Arrastre = [&] { sucesos << "arrastre"; };
        r.Linea = [&](const Fila& f, int y) { sucesos << QStringLiteral("fila %1 @%2").arg(f.v).arg(y); };
        r.Vacio = [&] { sucesos << "vacio"; };
        r.Final = [&] { sucesos << QStringLiteral("final %1").arg(r.Total().v); };
        for (const Fila& f : c.filas)
            r(f);
        // Closes the groups still open after the last row; with no rows it calls Vacio and then
        // Final.
        r.Termina();
        EXPECT_EQ(sucesos, c.sucesos) << sucesos.join("\n").toStdString();
        listado.Termina();
    }
}

// The row-and-page walker: rows at first + step * n, a row below the last
// y goes to a new page framed again; the foot only where asked.
TEST(Esqueleto, FilasYCambioDePagina)
{
    AnioPrueba anio;
    TEjecucionListado listado(QString(), false);
    listado.Comienza(QStringLiteral("Filas"), false);
    int cabeceras = 0, pies = 0;
    TFilasListado filas(60, 10, 80, [&] { ++cabeceras; }, [&] { ++pies; });
    filas.Comienza();
    QList<int> ys;
    for (int i = 0; i < 4; ++i) {
        // Asked before taking the row: only the fourth finds the page full.
        EXPECT_EQ(filas.Salta(), i == 3) << i;
        ys << filas.Siguiente();
    }
    EXPECT_EQ(ys, QList<int>({60, 70, 80, 60}));
    EXPECT_EQ(pies, 1);
    // Forces a page without the foot, so pies stays at 1 while cabeceras still goes up.
    filas.NuevaPagina(false);
    EXPECT_EQ(filas.Y(), 60);
    EXPECT_FALSE(filas.Llena());
    listado.Termina();
    EXPECT_EQ(Paginas(), 3);
    EXPECT_EQ(cabeceras, 3);
    EXPECT_EQ(pies, 1);
}

} // namespace
