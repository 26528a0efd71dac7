// The treasury information of the year: its figures from a small year added
// up by hand, the formalisation account dropping out of the flow, and the
// page (tests/golden/tesoreria/).
#include "Vista.h"
#include "common/Golden.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "books/prnlibrobancos.h"
#include "reports/prnInformacionTesoreria.h"

#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

// The movements name their account by this same code, so it has to match the one opened in
// Cuentas.
const QString Banco = QStringLiteral("5720000001");

// Updates an existing row. For a code not yet in BANCOS the statement would change nothing and
// raise no SQL error, so the account must be created first.
void Apertura(const QString& cuenta, const QString& debe)
{
    AnioPrueba::sql("UPDATE BANCOS SET DEBE = ? WHERE CODIGO = ?", {debe, cuenta});
}

// campos is taken by value because the account is appended to it. The three remaining amounts are
// fixed at "0".
void Mueve(const QString& op, const QString& partida, const QString& a, const QString& b, const QString& tesoreria,
           QList<QPair<QString, QString>> campos = {})
{
    campos.append({QStringLiteral("TESORERIA"), tesoreria});
    anotaFila(op, partida, a, b, QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), campos);
}

// Openings: bank 1000, cash 200, formalisation 50 (left out of the balance).
void Cuentas()
{
    // Must come before the opening of Banco, which needs the row. Cash and formalisation get their
    // openings without being created here.
    AnioPrueba::tesoreria(Banco, "BANCO DEL CAMPO");
    Apertura(Banco, "1000");
    Apertura(CuentaCaja, "200");
    Apertura(CuentaFormalizacion, "50");
}

// 1a 500 + 30 - 40 = 490, 1b 70, 1c 60 + 100 = 160: receipts 720.
// 2a 300 + 100 = 400, 2b 30, 2c 25 + 30 = 55: payments 485.
void AnioDeTesoreria(AnioPrueba& anio)
{
    AnioPrueba::Relleno r;
    Cuentas();
    const QString i = anio.ingreso("112.00", "Sobre bienes inmuebles de naturaleza rústica", "1000");
    const QString g = anio.gasto("1", "221.00", "Energía eléctrica", "1000");
    Mueve("PCTEIRC", i, "500", "500", Banco);
    // A collection through formalisation counts twice, as 30 in 1a and as 30 in 2c, so it adds
    // nothing to the net flow.
    Mueve("PCTEICD", i, "0", "30", CuentaFormalizacion);   // collected through formalisation
    Mueve("PCTEIDV", i, "40", "0", Banco);                 // refund paid
    // Recognising an expense moves no money, so it has no account and none of the sums above
    // includes its 400.
    Mueve("PCTEGRO", g, "400", "0", {});
    Mueve("PCTEGPO", g, "0", "300", Banco);
    // The mirror case: 100 in 2a and the same 100 in 1c.
    Mueve("PCTEGPO", g, "0", "100", CuentaFormalizacion);  // paid through formalisation
    Mueve("PCDOIRD", i, "70", "0", Banco, {{"EJERCICIO", "2023"}});
    Mueve("PCDOGPO", g, "30", "0", Banco, {{"EJERCICIO", "2023"}});
    Mueve("NPINGRE", {}, "60", "0", CuentaCaja, {{"PARTIDA2", "4190"}});
    Mueve("NPGASTO", {}, "25", "0", CuentaCaja, {{"PARTIDA2", "4490"}});
    r.termina();
}

TEST(InformacionTesoreria, LineasDelEstadoSumadasAMano)
{
    AnioPrueba anio;
    AnioDeTesoreria(anio);
    // Leaves its result in the global InformacionTesoreria, which has to be read after this call.
    CalculaInformacionTesoreria();
    const FigurasTesoreria& f = InformacionTesoreria;
    // The flow is 720 - 485 = 235, and 1200 + 235 = 1435 closes the year. The values are compared
    // as amounts, so the text form does not matter.
    const struct { const char* linea; Importe obtenido; const char* esperado; } casos[] = {
        {"1a", f.IngresosCorriente, "490"}, {"1b", f.CobrosCerrados, "70"}, {"1c", f.CobrosNP(), "160"},
        {"1", f.Cobros(), "720"},           {"2a", f.GastosCorriente, "400"}, {"2b", f.PagosCerrados, "30"},
        {"2c", f.PagosNP(), "55"},          {"2", f.Pagos(), "485"},          {"I", f.Flujo(), "235"},
        {"3", f.SaldoInicial(), "1200"},    {"II", f.SaldoFinal(), "1435"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(c.obtenido, Importe::desdeTexto(c.esperado)) << c.linea;

    Importe inicial, cobros, pagos, final;
    // Returns the four main figures through its arguments; they must agree with the statement
    // checked above.
    DatosInformacionTesoreria(inicial, cobros, pagos, final);
    EXPECT_EQ(inicial, Importe::desdeTexto("1200"));
    EXPECT_EQ(cobros, Importe::desdeTexto("720"));
    EXPECT_EQ(pagos, Importe::desdeTexto("485"));
    EXPECT_EQ(final, Importe::desdeTexto("1435"));
}

// A payment through the formalisation account is a budget payment and a
// non-budgetary receipt of the same amount; a refund paid lowers 1a.
TEST(InformacionTesoreria, LaFormalizacionNoMueveElFlujo)
{
    AnioPrueba anio;
    AnioDeTesoreria(anio);
    CalculaInformacionTesoreria();
    // A copy, because the second calculation writes over the global; f below can be a reference
    // since it is read after that.
    const FigurasTesoreria antes = InformacionTesoreria;
    // The fixture posts one PCTEGRO and one PCTEIRC, so each query finds a single line.
    const QString g = AnioPrueba::valor("SELECT PARTIDA FROM ASIENTOS WHERE OPERACION = 'PCTEGRO'");
    const QString i = AnioPrueba::valor("SELECT PARTIDA FROM ASIENTOS WHERE OPERACION = 'PCTEIRC'");
    // Adds 45 to 2a and 45 to 1c, which cancel out. Only the refund of 15 that follows reaches the
    // flow, hence -15.
    Mueve("PCTEGPO", g, "0", "45", CuentaFormalizacion);
    Mueve("PCTEIDP", i, "0", "15", Banco);
    CalculaInformacionTesoreria();
    const FigurasTesoreria& f = InformacionTesoreria;
    EXPECT_EQ(f.GastosCorriente - antes.GastosCorriente, Importe::desdeTexto("45"));
    EXPECT_EQ(f.CobrosNP() - antes.CobrosNP(), Importe::desdeTexto("45"));
    EXPECT_EQ(f.IngresosCorriente - antes.IngresosCorriente, Importe::desdeTexto("-15"));
    EXPECT_EQ(f.Flujo() - antes.Flujo(), Importe::desdeTexto("-15"));
}

// Each amount of the page: the text that ends at x on the line y.
QString En(int x, int y) { return TextoEn(Pagina(0), x, y); }

TEST(InformacionTesoreria, UnaPaginaApaisadaConCadaLineaEnSuColumna)
{
    AnioPrueba anio;
    AnioDeTesoreria(anio);
    const Mostrado m = Ejecuta([] { ListadoInformacionTesoreria(true); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Información Sobre Tesorería");
    EXPECT_TRUE(m.apaisado);
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    EXPECT_EQ(anio.ui.esperas.value(anio.ui.esperas.size() - 1), "Espere por favor|Calculando datos para Listado.");
    ASSERT_EQ(Paginas(), 1);
    // Parts are printed at x 198, the totals of receipts and payments at 228 and the balances at
    // 258. The flow appears in both of the last two columns, since it closes the first sum and
    // opens the second.
    const struct { int x, y; const char* texto; } casos[] = {
        {228, 63, "720,00"}, {198, 70, "490,00"}, {198, 75, "70,00"},  {198, 80, "160,00"},
        {228, 90, "485,00"}, {198, 97, "400,00"}, {198, 102, "30,00"}, {198, 107, "55,00"},
        {228, 116, "235,00"}, {258, 116, "235,00"}, {258, 124, "1.200,00"}, {258, 133, "1.435,00"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(En(c.x, c.y), c.texto) << c.x << "," << c.y;
    EXPECT_TRUE(golden::Coincide(QStringLiteral("tesoreria/ejercicio.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

TEST(InformacionTesoreria, SinMovimientosSoloElSaldoInicial)
{
    AnioPrueba anio;
    Cuentas();
    Importe inicial, cobros, pagos, final;
    // No calculation is asked for beforehand, so the figures must come from this call itself. The
    // formalisation opening of 50 stays out: 1000 + 200 = 1200.
    DatosInformacionTesoreria(inicial, cobros, pagos, final);
    EXPECT_EQ(inicial, Importe::desdeTexto("1200"));
    EXPECT_TRUE(cobros.esCero());
    EXPECT_TRUE(pagos.esCero());
    EXPECT_EQ(final, inicial);

    Ejecuta([] { ListadoInformacionTesoreria(true); });
    EXPECT_EQ(En(258, 124), "1.200,00");
    // With a flow of zero the closing balance repeats the opening one.
    EXPECT_EQ(En(258, 133), "1.200,00");
    EXPECT_EQ(En(228, 116), "0,00");
    EXPECT_TRUE(golden::Coincide(QStringLiteral("tesoreria/vacio.txt"), golden::Volcado(*VistaPreliminar->Visor)));
}

TEST(InformacionTesoreria, LasDosOrdenesDelMenuSacanElEstado)
{
    AnioPrueba anio;
    for (const char* manejador : {"InformacindeTesorera1Click", "MnTesoreriaClick"}) {
        // ASSERT, so that a handler that is not available stops the test before it is run.
        ASSERT_TRUE(ComandoDisponible(manejador)) << manejador;
        // The command runs inside Ejecuta, which counts the times the preview is shown; each
        // handler must show it once.
        const Mostrado m = Ejecuta([&] { EXPECT_TRUE(EjecutaComando(manejador)); });
        EXPECT_EQ(m.veces, 1) << manejador;
        EXPECT_EQ(m.titulo, "Información Sobre Tesorería") << manejador;
    }
}

// Saved as PDF from the preview and read back with poppler. With
// TM_IMAGEN_TESORERIA set, the PNG of the page is copied there.
TEST(InformacionTesoreria, SeGuardaComoPdfConSusCifras)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    AnioDeTesoreria(anio);
    const QString pdf = anio.carpeta("tesoreria.pdf");
    bool guardado = false;
    // The file is saved from the callback, and guardado stays false if that never runs.
    Ejecuta([] { ListadoInformacionTesoreria(true); }, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"3. INFORMACIÓN SOBRE TESORERÍA", "I. Flujo neto de Tesorería del ejercicio (1 + 2).",
                                 "720,00", "1.435,00"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_TESORERIA");
    ASSERT_FALSE(imagen.isNull());
    // The landscape orientation has to survive in the saved page too.
    EXPECT_GT(imagen.width(), imagen.height());
}

} // namespace
