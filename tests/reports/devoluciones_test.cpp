// Income refunds: the figures per line gathered from the journal, and the
// printout's subtotals, page breaks and carried totals. Whole pages are
// compared with tests/golden/devoluciones/.
#include "Vista.h"
#include "common/Golden.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "reports/prnDevolucionesIngresos.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

void Refund(const QString& op, const QString& partida, const QString& a, const QString& b = QStringLiteral("0"),
            const QString& nombre = {})
{
    QList<QPair<QString, QString>> campos;
    if (!nombre.isEmpty())
        campos.append({QStringLiteral("NOMBREPARTIDA"), nombre});
    anotaFila(op, partida, a, b, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), campos);
}

// Five lines over three chapters: one moved by every refund code, one with
// only its pending amount, two the budget no longer holds (one named by its
// opening entry, one with no name at all, sorted first).
void AnioDeDevoluciones(AnioPrueba& anio)
{
    AnioPrueba::Relleno r;
    const QString a = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "5000");
    const QString b = anio.ingreso("113.00", "Sobre bienes inmuebles de naturaleza urbana", "1000");
    const QString d = anio.ingreso("450.00", "De la Comunidad Autónoma", "2000");
    Refund("PCTEIDR", "I 10100", "7");
    Refund("PCDOIDA", a, "100", "0", "NOMBRE DE LA APERTURA");
    Refund("PCDOIDS", a, "10");
    Refund("PCDOIDB", a, "5");
    Refund("PCTEIDA", a, "3");     // a cancellation: lowers the rectifications
    Refund("PCTEIDR", a, "200");
    Refund("PCTEIDV", a, "40");
    Refund("PCDOIDE", a, "60");
    Refund("PCTEIDP", a, "999", "80");
    Refund("PCDOIDP", a, "1000");   // not a figure of this section
    Refund("PCTEIRD", a, "5000");   // not a refund
    Refund("PCDOIDA", b, "50");
    Refund("PCDOIDA", "I 39100", "25", "0", "MULTAS ANTIGUAS");
    Refund("PCTEIDV", d, "100");
    r.termina();
}

struct Esperado {
    const char* partida;
    const char* capitulo;
    const char* nombre;
    const char* pendiente;
    const char* rectificaciones;
    const char* reconocidas;
    const char* pagadas;
};

TEST(DevolucionesIngresos, CadaCodigoSumaEnSuColumnaPorPartida)
{
    AnioPrueba anio;
    AnioDeDevoluciones(anio);
    CalculaDevolucionesIngresos();
    const Esperado esperado[] = {
        {"I 10100", "1", "", "0", "0", "7", "0"},
        // PCTEIDP pays its IMPORTEB; PCTEIDV both recognises and pays.
        {"I 11200", "1", "Sobre bienes inmuebles de naturaleza rústica", "100", "12", "240", "180"},
        {"I 11300", "1", "Sobre bienes inmuebles de naturaleza urbana", "50", "0", "0", "0"},
        {"I 39100", "3", "MULTAS ANTIGUAS", "25", "0", "0", "0"},
        {"I 45000", "4", "De la Comunidad Autónoma", "0", "0", "100", "100"},
    };
    ASSERT_EQ(DevolucionesIngresos.size(), std::size(esperado));
    for (size_t i = 0; i < std::size(esperado); ++i) {
        const RegistroDevolucion& r = DevolucionesIngresos[i];
        const Esperado& e = esperado[i];
        SCOPED_TRACE(e.partida);
        EXPECT_EQ(r.Partida.texto(), e.partida);
        EXPECT_EQ(r.Capitulo.texto(), e.capitulo);
        EXPECT_EQ(r.Denominacion.texto(), QString::fromUtf8(e.nombre));
        EXPECT_EQ(r.PendienteInicial, Importe::desdeTexto(e.pendiente));
        EXPECT_EQ(r.Rectificaciones, Importe::desdeTexto(e.rectificaciones));
        EXPECT_EQ(r.Reconocidas, Importe::desdeTexto(e.reconocidas));
        EXPECT_EQ(r.Pagadas, Importe::desdeTexto(e.pagadas));
    }
    EXPECT_EQ(DevolucionesIngresos[4].Total(), Importe::desdeTexto("100"));
    EXPECT_TRUE(DevolucionesIngresos[4].Pendiente().esCero());
    EXPECT_EQ(TotalDevolucionesIngresos(), Importe::desdeTexto("280"));
}

TEST(DevolucionesIngresos, SinDevolucionesUnaFilaVaciaYTotalCero)
{
    AnioPrueba anio;
    anio.ingreso("112.00", "Rústica", "100");
    anotaFila("PCTEIRD", "I 11200", "100");
    CalculaDevolucionesIngresos();
    ASSERT_EQ(DevolucionesIngresos.size(), 1u);
    EXPECT_TRUE(DevolucionesIngresos[0].Vacio());
    EXPECT_TRUE(TotalDevolucionesIngresos().esCero());

    const Mostrado m = Ejecuta([] { ListadoDevolucionesIngresos(true); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Devoluciones de Ingresos");
    EXPECT_TRUE(m.apaisado);
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    EXPECT_EQ(anio.ui.esperas.value(anio.ui.esperas.size() - 1), "Espere por favor|Calculando datos para Listado.");
    ASSERT_EQ(Paginas(), 1);
    // Only the two closing subtotal lines, and the totals.
    EXPECT_EQ(TextoEn(Pagina(0), 31, 62), "TOTAL ARTÍCULO ");
    EXPECT_EQ(TextoEn(Pagina(0), 31, 68), "TOTAL CAPÍTULO ");
    EXPECT_EQ(TextoEn(Pagina(0), 20, 62), "");
    EXPECT_EQ(FilaEn(Pagina(0), 194).mid(1), QStringList(6, "0,00"));
    EXPECT_TRUE(golden::Coincide(QStringLiteral("devoluciones/vacio.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

QStringList Cifras(const PreviewPage& p, int y)
{
    QStringList c;
    for (int x : {129, 159, 189, 219, 249, 279})
        c << TextoEn(p, x, y);
    return c;
}

TEST(DevolucionesIngresos, SubtotalesDeArticuloYCapituloConLineaSinNombre)
{
    AnioPrueba anio;
    AnioDeDevoluciones(anio);
    Ejecuta([] { ListadoDevolucionesIngresos(true); });
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    // A first line without a name still prints, and counts.
    EXPECT_EQ(TextoEn(p, 20, 62), "101.00");
    EXPECT_EQ(Cifras(p, 62), QStringList({"0,00", "0,00", "7,00", "7,00", "0,00", "7,00"}));
    EXPECT_EQ(TextoEn(p, 31, 68), "TOTAL ARTÍCULO 10");
    EXPECT_EQ(Cifras(p, 74), QStringList({"100,00", "12,00", "240,00", "352,00", "180,00", "172,00"}));
    // Only a pending amount: columns 1, 4 and 6.
    EXPECT_EQ(Cifras(p, 80), QStringList({"50,00", "0,00", "0,00", "50,00", "0,00", "50,00"}));
    // A change of chapter: the article line first, then the chapter line.
    EXPECT_EQ(TextoEn(p, 31, 86), "TOTAL ARTÍCULO 11");
    EXPECT_EQ(Cifras(p, 86), QStringList({"150,00", "12,00", "240,00", "402,00", "180,00", "222,00"}));
    EXPECT_EQ(TextoEn(p, 31, 92), "TOTAL CAPÍTULO 1");
    EXPECT_EQ(Cifras(p, 92), QStringList({"150,00", "12,00", "247,00", "409,00", "180,00", "229,00"}));
    EXPECT_EQ(TextoEn(p, 20, 98), "391.00");
    EXPECT_EQ(TextoEn(p, 31, 104), "TOTAL ARTÍCULO 39");
    EXPECT_EQ(TextoEn(p, 31, 110), "TOTAL CAPÍTULO 3");
    EXPECT_EQ(Cifras(p, 116), QStringList({"0,00", "0,00", "100,00", "100,00", "100,00", "0,00"}));
    EXPECT_EQ(TextoEn(p, 31, 128), "TOTAL CAPÍTULO 4");
    EXPECT_EQ(Cifras(p, 194), QStringList({"175,00", "12,00", "347,00", "534,00", "280,00", "254,00"}));
    EXPECT_TRUE(golden::Coincide(QStringLiteral("devoluciones/ejercicio.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

// `n` lines of article 11 recognising 10 each, then one of chapter 3.
void Lineas(int n)
{
    AnioPrueba::Relleno r;
    for (int i = 0; i < n; ++i)
        Refund("PCTEIDR", QStringLiteral("I 110%1").arg(i, 2, 10, QLatin1Char('0')), "10");
    Refund("PCTEIDR", "I 30000", "1");
    r.termina();
}

// Every text of the page lower than y, but the foot's totals.
QStringList Debajo(const PreviewPage& p, double y)
{
    QStringList t;
    for (const PageText& x : p.texts())
        if (x.anchorMm.y() > y && std::abs(x.anchorMm.y() - 194) > 0.005)
            t << x.text;
    return t;
}

TEST(DevolucionesIngresos, LaPaginaSeCierraTrasLaLinea21ConLosTotalesCorridos)
{
    AnioPrueba anio;
    Lineas(25);
    Ejecuta([] { ListadoDevolucionesIngresos(true); });
    ASSERT_EQ(Paginas(), 2);
    // 21 lines (y 62 .. 182), then the foot with what they add up to.
    EXPECT_EQ(TextoEn(Pagina(0), 20, 182), "110.20");
    EXPECT_TRUE(Debajo(Pagina(0), 182).isEmpty()) << Debajo(Pagina(0), 182).join('|').toStdString();
    EXPECT_EQ(Cifras(Pagina(0), 194).at(2), "210,00");
    EXPECT_EQ(TextoEn(Pagina(1), 20, 62), "110.21");
    EXPECT_TRUE(Contiene(Pagina(1), "TOTAL"));
    EXPECT_EQ(Cifras(Pagina(1), 194).at(2), "251,00");
    EXPECT_TRUE(golden::Coincide(QStringLiteral("devoluciones/saltos.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

TEST(DevolucionesIngresos, UnSubtotalNuncaCaeSobreLaFilaDeTotal)
{
    AnioPrueba anio;
    Lineas(20);   // lines at y 62 .. 176, the article at 182, the chapter would be at 188
    Ejecuta([] { ListadoDevolucionesIngresos(true); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(0), 31, 182), "TOTAL ARTÍCULO 11");
    EXPECT_TRUE(Debajo(Pagina(0), 182).isEmpty()) << Debajo(Pagina(0), 182).join('|').toStdString();
    EXPECT_EQ(Cifras(Pagina(0), 194).at(2), "200,00");
    EXPECT_EQ(TextoEn(Pagina(1), 31, 62), "TOTAL CAPÍTULO 1");
    EXPECT_EQ(Cifras(Pagina(1), 62).at(2), "200,00");
    EXPECT_EQ(TextoEn(Pagina(1), 20, 68), "300.00");
    EXPECT_EQ(Cifras(Pagina(1), 194).at(2), "201,00");
}

TEST(DevolucionesIngresos, LasDosOrdenesDelMenuSacanElListado)
{
    AnioPrueba anio;
    for (const char* manejador : {"DevolucionesdeIngresos3Click", "mnDevolucionesIngClick"}) {
        ASSERT_TRUE(ComandoDisponible(manejador)) << manejador;
        const Mostrado m = Ejecuta([&] { EXPECT_TRUE(EjecutaComando(manejador)); });
        EXPECT_EQ(m.veces, 1) << manejador;
        EXPECT_EQ(m.titulo, "Devoluciones de Ingresos") << manejador;
    }
}

// Saved as PDF from the preview and read back with poppler. With
// TM_IMAGEN_DEVOLUCIONES set, the PNG of the page is copied there.
TEST(DevolucionesIngresos, SeGuardaComoPdfConSusCifras)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    AnioDeDevoluciones(anio);
    const QString pdf = anio.carpeta("devoluciones.pdf");
    bool guardado = false;
    Ejecuta([] { ListadoDevolucionesIngresos(true); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"2.1 DEVOLUCIONES DE INGRESOS", "CLASIFICACIÓN ECONÓMICA", "MULTAS ANTIGUAS",
                                 "TOTAL CAPÍTULO 1", "534,00", "254,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_DEVOLUCIONES");
    ASSERT_FALSE(imagen.isNull());
    EXPECT_GT(imagen.width(), imagen.height());
}

} // namespace
