// The deposits listing: the pending value of each deposit, the kind labels,
// the running totals at the foot of every page, and whole pages compared
// with tests/golden/valores/.
#include "Vista.h"
#include "common/Golden.h"

#include "books/prnValoresDeposito.h"
#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// Adds one row to VALORES. The amounts are passed as text, so a case can carry a decimal comma or
// a sign, as "-200,5" does.
void Deposito(int codigo, const QString& tipo, const QString& nombre, const char* apertura,
              const char* modificado, const char* recibido, const char* cancelado)
{
    // The code is padded with zeros to ten digits: 2 is stored as "0000000002", so sorting by text
    // gives the same order as sorting by number.
    AnioPrueba::fila("VALORES", {{"CODIGO", QStringLiteral("%1").arg(codigo, 10, 10, QLatin1Char('0'))},
                                 {"TIPO", tipo}, {"NOMBRE", nombre}, {"APERTURA", apertura},
                                 {"MODIFICADO", modificado}, {"RECIBIDO", recibido}, {"CANCELADO", cancelado}});
}

// Entered out of code order; one of each kind and one without kind.
void Depositos(AnioPrueba&)
{
    AnioPrueba::Relleno r;
    Deposito(2, "", "Fianza de la ocupación de la vía pública por la terraza del bar de la plaza mayor",
             "0", "0", "150,25", "0");
    Deposito(1, "0", "Aval de Construcciones del Sur, S.L.", "1000", "0", "500", "300");
    Deposito(4, "2", "Depósito en metálico", "50", "0", "0", "50");
    Deposito(3, "1", "Seguro de caución de la obra de la piscina", "2000", "-200,5", "0", "0");
    r.termina();
}

// Reads the five amounts of the row printed at height y, left to right: opening, modified,
// received, cancelled and pending. The x values are the print positions of the columns, so moving
// a column in the listing means changing them here.
QStringList Cifras(const PreviewPage& p, int y)
{
    QStringList c;
    for (int x : {179, 204, 229, 254, 279})
        c << TextoEn(p, x, y);
    return c;
}

TEST(ValoresDeposito, PendienteEtiquetasYTotales)
{
    AnioPrueba anio;
    Depositos(anio);
    ASSERT_TRUE(ComandoDisponible("mnListadoValoresRecibidosenDepositoClick"));
    // Counted before the run, so the comparison further down shows whether the listing added an
    // entry of its own.
    const int esperas = anio.ui.esperas.size();
    const Mostrado m = Ejecuta([] { EXPECT_TRUE(EjecutaComando("mnListadoValoresRecibidosenDepositoClick")); });
    EXPECT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, QString::fromUtf8("Listado de Valores Recibidos en Depósito."));
    EXPECT_TRUE(m.apaisado);
    // The run reports a landscape page, yet the viewer read after it must be in portrait, ready
    // for the next printout.
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    EXPECT_EQ(anio.ui.esperas.size(), esperas);
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 27, 62), "AVAL");
    // Rows come out by code, 6 units apart from y = 62, though they were entered as 2, 1, 4, 3.
    // Pending is opening + modified + received - cancelled: 1000 + 0 + 500 - 300 = 1200.
    EXPECT_EQ(Cifras(p, 62), QStringList({"1.000,00", "0,00", "500,00", "300,00", "1.200,00"}));
    // No kind stored: no label.
    EXPECT_EQ(TextoEn(p, 27, 68), "");
    EXPECT_EQ(Cifras(p, 68), QStringList({"0,00", "0,00", "150,25", "0,00", "150,25"}));
    EXPECT_EQ(TextoEn(p, 27, 74), "SEG. CAUCIÓN");
    // The negative modification lowers the pending value: 2000 - 200,5 = 1799,50.
    EXPECT_EQ(Cifras(p, 74).last(), "1.799,50");
    EXPECT_EQ(TextoEn(p, 27, 80), "OTROS..");
    EXPECT_EQ(Cifras(p, 80).last(), "0,00");
    // Pending total = 3.050 - 200,50 + 650,25 - 350.
    EXPECT_EQ(Cifras(p, 194), QStringList({"3.050,00", "-200,50", "650,25", "350,00", "3.149,75"}));
    EXPECT_TRUE(golden::Coincide(QStringLiteral("valores/depositos.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

// An empty table still gives a page with its heading and a row of zero totals, and nothing at y =
// 62, where the first deposit would stand.
TEST(ValoresDeposito, SinDepositosUnaPaginaConTotalesCero)
{
    AnioPrueba anio;
    Ejecuta([] { ListadoValoresDeposito(); });
    ASSERT_EQ(Paginas(), 1);
    EXPECT_EQ(TextoEn(Pagina(0), 35, 37), "VALORES RECIBIDOS EN DEPÓSITO.");
    EXPECT_EQ(TextoEn(Pagina(0), 154, 194), "TOTAL");
    EXPECT_EQ(Cifras(Pagina(0), 194), QStringList(5, "0,00"));
    EXPECT_TRUE(FilaEn(Pagina(0), 62).isEmpty());
    EXPECT_TRUE(golden::Coincide(QStringLiteral("valores/vacio.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

// A page holds 21 rows, from y = 62 to 62 + 20 * 6 = 182, above the totals at 194.
TEST(ValoresDeposito, ElDeposito22AbreOtraPaginaConLosTotalesCorridos)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        for (int i = 1; i <= 22; ++i)
            Deposito(i, "0", QStringLiteral("Aval %1").arg(i), "10", "0", "1", "0");
        r.termina();
    }
    Ejecuta([] { ListadoValoresDeposito(); });
    ASSERT_EQ(Paginas(), 2);
    EXPECT_EQ(TextoEn(Pagina(0), 41, 182), "Aval 21");
    // The totals accumulate from page to page: 21 deposits of 10 + 1 give 231 here, and the second
    // page goes on to 242 instead of starting again at 11.
    EXPECT_EQ(Cifras(Pagina(0), 194), QStringList({"210,00", "0,00", "21,00", "0,00", "231,00"}));
    EXPECT_EQ(TextoEn(Pagina(1), 41, 62), "Aval 22");
    EXPECT_TRUE(FilaEn(Pagina(1), 68).isEmpty());
    EXPECT_EQ(TextoEn(Pagina(1), 35, 30), "INFORMACIÓN SOBRE EJECUCIÓN DE VALORES");
    EXPECT_EQ(Cifras(Pagina(1), 194), QStringList({"220,00", "0,00", "22,00", "0,00", "242,00"}));
}

// With TM_IMAGEN_VALORES set, the PNG of the page is copied there.
TEST(ValoresDeposito, SeGuardaComoPdf)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    Depositos(anio);
    const QString pdf = anio.carpeta("valores.pdf");
    bool guardado = false;
    // guardado starts as false, so the test also fails when the saving function is not reached.
    Ejecuta([] { ListadoValoresDeposito(); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"VALORES RECIBIDOS EN DEPÓSITO.", "SEG. CAUCIÓN", "1.200,00", "3.149,75"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_VALORES");
    ASSERT_FALSE(imagen.isNull());
    // The landscape layout has to survive into the PDF.
    EXPECT_GT(imagen.width(), imagen.height());
}

} // namespace
