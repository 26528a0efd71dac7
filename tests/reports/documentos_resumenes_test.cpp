// Summaries, credit-modification documents, the transfer order and the runs
// of documents by date range.
#include "Documentos.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "reports/PrnDocumentos.h"

#include <gtest/gtest.h>

namespace {

// A summary's entry and its expected page. VAT and retentions are missing because the test passes
// them as zero for all the cases.
struct CasoResumen {
    const char* nombre;
    QString op, a, b;
    std::vector<En> esperado;
};

void PrintTo(const CasoResumen& c, std::ostream* os) { *os << c.nombre; }

class Resumenes : public ::testing::TestWithParam<CasoResumen> {};

// One test for three families of document, VAT settlement, treasury movement and credit
// modification, which share the same rows: origin at y 116, result or destination at y 133, total
// at y 146.
TEST_P(Resumenes, Filas)
{
    const CasoResumen& c = GetParam();
    AnioDocumentos anio;
    // One set of extra fields serves all the cases. In the internal movement TERCERO is the
    // account that pays and TESORERIA the one that receives; in credit modifications PARTIDA2 is
    // the line that gains credit.
    const int r = anio.entrada(c.op, c.a, c.b, "0", "0", "0",
                               {{"TESORERIA", Banco}, {"TERCERO", "5700000000"}, {"PARTIDA2", anio.gastoB}});
    // The document is chosen by its code, so the table also checks that each operation reaches the
    // right drawing routine.
    const PreviewPage& p = Dibuja([&] { ASSERT_TRUE(DibujaDocumento(r, c.op, false)); });
    EXPECT_EQ(Comprueba(p, c.esperado), "");
}

// A is the input VAT and B the output VAT. With more input than output the result goes to this
// account, 500 - 300 = 200; otherwise to the creditor one, which also takes a tie, with 0,00.
const QString Deudora = "4700 - HACIENDA PÚBLICA DEUDORA POR I.V.A.";
const QString Acreedora = "4751 - HACIENDA PÚBLICA ACREEDORA POR I.V.A.";

// The VAT result prints without a sign: 300 against 500 and 500 against 300 both give 200,00, and
// just the account's name tells them apart. In the internal movement the paying row is negative
// and the total is not. A MCBAJAS entry has no destination, so its row at y 133 must be blank.
INSTANTIATE_TEST_SUITE_P(
    Documentos, Resumenes,
    ::testing::Values(
        CasoResumen{"iva_acreedora", "NPLQIVA", "300", "500",
                    {{105, 42, "RESUMEN DE OPERACIÓN"}, {17, 111, "Conceptos I.V.A.:"}, {17, 128, "Resultado:"},
                     {46, 66, "I.V.A."}, {105, 54, "LIQUIDACIÓN"}, {17, 116, "4720 - I.V.A. SOPORTADO."},
                     {198, 116, "300,00"}, {17, 120, "4770 - I.V.A. REPERCUTIDO."}, {198, 120, "500,00"},
                     {17, 133, Acreedora}, {198, 133, "200,00"}, {198, 146, "200,00"},
                     {17, 156, "DOSCIENTOS EUROS"}}},
        CasoResumen{"iva_deudora", "NPLQIVA", "500", "300", {{17, 133, Deudora}, {198, 133, "200,00"}, {198, 146, "200,00"}}},
        CasoResumen{"iva_igual", "NPLQIVA", "300", "300", {{17, 133, Acreedora}, {198, 133, "0,00"}, {198, 146, "0,00"}}},
        CasoResumen{"movimiento_interno", "NPMVINT", "1000", "0",
                    {{17, 111, "Entidad Pagadora:"}, {17, 128, "Entidad Beneficiaria:"}, {46, 66, "TESORERÍA"},
                     {17, 116, "5700000000 CAJA"}, {198, 116, "-1.000,00"}, {17, 133, Banco + " " + NombreBanco},
                     {198, 133, "1.000,00"}, {198, 146, "1.000,00"}}},
        CasoResumen{"transferencia_credito", "MCTRFCR", "400", "0",
                    {{105, 42, "MODIFICACIÓN DE CRÉDITOS"}, {17, 111, "Aplicación Presupuestaria: "},
                     {17, 116, "(-) 1.221.00 Energía eléctrica"}, {198, 116, "400,00"},
                     {17, 133, "(+) 9.226.01 Atenciones protocolarias"}, {198, 133, "400,00"}, {198, 146, "400,00"}}},
        CasoResumen{"baja", "MCBAJAS", "200", "0",
                    {{17, 116, "(-) 1.221.00 Energía eléctrica"}, {198, 116, "200,00"}, {17, 133, ""}, {198, 133, ""}}},
        CasoResumen{"suplemento", "MCMCRTE", "600", "0",
                    {{17, 116, "(+) 870.00 Para gastos generales"}, {198, 116, "600,00"},
                     {17, 133, "(+) 9.226.01 Atenciones protocolarias"}, {198, 133, "600,00"}}}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Documentos, ResumenSinAsientoDejaElMarco)
{
    AnioDocumentos anio;
    // The heading and the year do not come from the entry, so they are still drawn; its date and
    // total stay blank. DibujaModificacionCredito differs here: with a missing entry it leaves the
    // page empty.
    const PreviewPage& p = Dibuja([&] { DibujaLiquidacionIVA(999); });
    EXPECT_EQ(Comprueba(p, {{105, 42, "RESUMEN DE OPERACIÓN"}, {105, 54, "LIQUIDACIÓN"}, {170, 59, "2024"},
                            {198, 66, ""}, {198, 146, ""}}),
              "");
}

// --- Transfer order -----------------------------------------------------

struct CasoGuarda {
    const char* nombre;
    // The payee's bank account, the treasury account and the form of payment, in the order in
    // which ImprimeOrdenTransferencia takes them.
    QString ccc, tesoreria, tipoPago;
    bool imprime;
};

void PrintTo(const CasoGuarda& c, std::ostream* os) { *os << c.nombre; }

class GuardaTransferencia : public ::testing::TestWithParam<CasoGuarda> {};

// The order is shown just when all its conditions hold. When one fails nothing happens: no window
// and no message to check.
TEST_P(GuardaTransferencia, SoloConCuentaTransferenciaYBanco)
{
    const CasoGuarda& c = GetParam();
    AnioDocumentos anio;
    const int r = anio.entrada("PCTEGRP", "500", "0", "0", "0", "0", {{"TESORERIA", c.tesoreria}, {"TIPOPAGO", c.tipoPago}});
    // A known title is set first, so that an order which is not printed can be seen to leave the
    // preview's window untouched.
    VistaPreliminar->setWindowTitle("antes");
    const Mostrado m = Ejecuta([&] { ImprimeOrdenTransferencia(r, c.ccc, c.tesoreria, c.tipoPago); });
    EXPECT_EQ(m.veces, c.imprime ? 1 : 0);
    EXPECT_EQ(VistaPreliminar->windowTitle(), c.imprime ? "Orden de Transferencia" : "antes");
}

// Each refused case changes one thing from "banco": the cash account as treasury, a form of
// payment other than "2", or no account for the payee. That way a failure points to its condition.
INSTANTIATE_TEST_SUITE_P(Documentos, GuardaTransferencia,
                         ::testing::Values(CasoGuarda{"banco", "21000001110123456789", Banco, "2", true},
                                           CasoGuarda{"caja", "21000001110123456789", "5700000000", "2", false},
                                           CasoGuarda{"ingreso_en_cuenta", "21000001110123456789", Banco, "0", false},
                                           CasoGuarda{"sin_cuenta", "", Banco, "2", false}),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(Documentos, TransferenciaSoloDeLoQueSalePagadoDeTesoreria)
{
    AnioDocumentos anio;
    const QString ccc = "21000001110123456789";
    // Account, bank and form are all valid here, so the operation code alone is what stops the
    // order.
    const int reintegro = anio.entrada("NPGPARF", "300", "0", "0", "0", "0", {{"PARTIDA2", "4200001"}});
    EXPECT_EQ(Ejecuta([&] { ImprimeOrdenTransferencia(reintegro, ccc, Banco, "2"); }).veces, 0);
    // The same arguments with a code that does pay out of the treasury, which shows that the
    // refusal above came from the code.
    const int anticipo = anio.entrada("NPGPAAF", "300", "0", "0", "0", "0", {{"PARTIDA2", "4200001"}});
    EXPECT_EQ(Ejecuta([&] { ImprimeOrdenTransferencia(anticipo, ccc, Banco, "2"); }).veces, 1);
    EXPECT_EQ(TextoEn(Pagina(0), 25, 142), "300,00");
}

// The amount an order must carry for each code, given the entry's A and B.
struct CasoImporteOrden {
    QString op, a, b, importe;
};

TEST(Documentos, OrdenDeTransferencia)
{
    AnioDocumentos anio;
    // The signatories are globals shared with the other tests, so their values are kept here and
    // put back at the end.
    const QString alcalde = Alcalde, secretario = Secretario, tesorero = Tesorero;
    // The spaces around the name must not reach the letter, which expects "D/Dª. JUAN ALCALDE,
    // Presidente".
    Alcalde = "  JUAN ALCALDE ";
    Secretario = "ANA SECRETARIA";
    // An empty name still prints its line, as "D/Dª. , Tesorero."
    Tesorero = "";
    // Which amount is paid depends on the code: PCTEGPD adds both, 800 + 200 = 1.000,00; PCTEGPO
    // takes B; NPGASTO, PCDOGPO and NPPADEU take A.
    const std::vector<CasoImporteOrden> casos{
        {"PCTEGPD", "800", "200", "1.000,00"}, {"NPGASTO", "121", "0", "121,00"}, {"PCTEGPO", "0", "121", "121,00"},
        {"PCTEGRP", "55", "0", "0,00"},   // a recognition and payment pays what it paid (B)
        {"PCDOGPO", "75,5", "0", "75,50"}, {"NPPADEU", "10", "0", "10,00"}};
    for (const CasoImporteOrden& c : casos) {
        const int r = anio.entrada(c.op, c.a, c.b, "0", "0", "0",
                                   {{"TESORERIA", Banco}, {"PARTIDA2", "4200001"}, {"DESCRIPCION", "PAGO FACTURA 12"}},
                                   "05/03/2024");
        // The letter is drawn directly, without the conditions of ImprimeOrdenTransferencia. That
        // is why the entries need no TIPOPAGO, and why an order for 0,00 can be checked at all.
        const PreviewPage& p = Dibuja([&] { DibujaOrdenTransferencia(r); });
        EXPECT_EQ(TextoEn(p, 25, 142), c.importe) << c.op.toStdString();
        // The whole letter is compared once; the other codes differ in the amount.
        if (c.op == "PCTEGPD") {
            // The name held in Secretario signs as Interventor. The payee's account is looked up
            // by the drawing itself, since just the entry's number is passed.
            EXPECT_EQ(Comprueba(p, {{105, 75, "ORDEN DE TRANSFERENCIA"}, {25, 102, Entidad}, {25, 110, NombreBanco},
                                    {25, 122, "B47000001 SUMINISTROS DEL CAMPO SL"},
                                    {25, 130, "C.C.C.: 21000001110123456789"}, {25, 146, "MIL EUROS"},
                                    {25, 162, "PAGO FACTURA 12"}, {105, 180, Entidad + ",a 5 de marzo de 2024"},
                                    {22, 188, "D/Dª. JUAN ALCALDE, Presidente - Ordenador de pagos."},
                                    {22, 192, "D/Dª. ANA SECRETARIA, Interventor de fondos."},
                                    {22, 196, "D/Dª. , Tesorero."}, {40, 205, "El Presidente"},
                                    {105, 205, "El Tesorero"}, {170, 205, "El Interventor"}}),
                      "");
        }
    }
    // Not found: the letter's fixed part and the signatures only.
    const PreviewPage& vacia = Dibuja([&] { DibujaOrdenTransferencia(999); });
    EXPECT_EQ(Comprueba(vacia, {{22, 116, "BENEFICIARIO"}, {25, 142, ""}, {105, 180, ""}, {105, 205, "El Tesorero"}}), "");
    // The checks above are EXPECT, which do not leave the function. An ASSERT among them could
    // skip this and leave the changed names to later tests.
    Alcalde = alcalde;
    Secretario = secretario;
    Tesorero = tesorero;
}

// --- Runs by date range -------------------------------------------------

TEST(Documentos, RunDePagosEnOrdenDeFechaSinAperturas)
{
    // The entries are recorded out of date order, and each one left out of the run has its own
    // reason: an opening, a modification, an income and a date beyond the range.
    AnioDocumentos anio;
    const int b1 = anio.entrada("PCTEGRO", "10", "0", "0", "0", "0", {}, "05/02/2024");
    const int b2 = anio.entrada("PCDOGPO", "20", "0", "0", "0", "0", {}, "05/02/2024");
    const int a = anio.entrada("NPPAIVA", "30", "0", "0", "0", "0", {{"PARTIDA2", "4700000"}}, "03/02/2024");
    anio.entrada("PCDOGAP", "40", "0", "0", "0", "0", {}, "01/01/2024");
    anio.entrada("NPMODIF", "50", "0", "0", "0", "0", {}, "04/02/2024");
    anio.entrada("PCTEIRC", "0", "60", "0", "0", "0", {}, "04/02/2024");
    anio.entrada("PCTEGRO", "70", "0", "0", "0", "0", {}, "01/06/2024");   // outside the range

    // Sorted by date, and within a day in the order they were recorded: a from the 3rd goes before
    // b1 and b2 from the 5th, though it was entered after them.
    EXPECT_EQ(AsientosDeRun(RunDocumentos::Pagos, QDate(2024, 1, 1), QDate(2024, 5, 31)), (QList<int>{a, b1, b2}));
    // The date dialog takes its answer from this queue, so it has to be filled before the run
    // asks.
    anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/05/2024"));
    const Mostrado m = Ejecuta([] { ImprimeMandamientosPago(); });
    // An ASSERT, because the next line reads the first request.
    ASSERT_EQ(anio.ui.fechasPedidas.size(), 1);
    const PeticionFechas& f = anio.ui.fechasPedidas[0];
    EXPECT_EQ(f.titulo, "Seleccione Fechas");
    EXPECT_EQ(f.etiqueta1, "Desde fecha:");
    // The dialog proposes the whole year. The narrower range used by the run comes from the answer
    // queued above.
    EXPECT_EQ(f.fecha1, "01/01/2024");
    EXPECT_EQ(f.fecha2, "31/12/2024");
    EXPECT_TRUE(f.validaEjercicio);
    EXPECT_EQ(m.titulo, "Mandamientos de Pago");
    EXPECT_FALSE(m.apaisado);
    ASSERT_EQ(m.paginas, 3);
    // The pages follow the order of the list: the NPPAIVA payment, then the current budget, then
    // the closed ones.
    EXPECT_EQ(TextoEn(Pagina(0), 46, 66), "PAGOS");
    EXPECT_EQ(TextoEn(Pagina(1), 46, 66), "PRESUPUESTO CORRIENTE");
    EXPECT_EQ(TextoEn(Pagina(2), 46, 66), "PRESUPUESTOS CERRADOS");
    EXPECT_EQ(anio.ui.esperas, QStringList{"Espere por favor|Calculando datos para Listado."});

    // NPMODIF is printed by no run.
    for (RunDocumentos r : {RunDocumentos::Pagos, RunDocumentos::Ingresos, RunDocumentos::ModificacionesCredito,
                            RunDocumentos::Resumenes, RunDocumentos::Todos})
        for (int reg : AsientosDeRun(r, QDate(2024, 1, 1), QDate(2024, 12, 31)))
            EXPECT_NE(AnioPrueba::asiento(reg, "OPERACION"), "NPMODIF");
}

TEST(Documentos, RunSinAsientosMuestraUnaPaginaVaciaYCancelarNoMuestraNada)
{
    AnioDocumentos anio;
    anio.entrada("PCTEGRO", "10", "0", "0", "0", "0", {}, "05/02/2024");
    // The range is valid but misses the February entry, so the run finds nothing to print.
    anio.ui.fechas.push_back(QPair<QString, QString>("01/03/2024", "31/03/2024"));
    const Mostrado m = Ejecuta([] { ImprimeModificacionesCredito(); });
    EXPECT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Modificaciones de crédito");
    // The preview still opens, with one blank page, so a range without entries can be told from a
    // cancelled dialog.
    EXPECT_EQ(m.paginas, 1);
    EXPECT_TRUE(Pagina(0).texts().isEmpty());

    // An empty answer stands for the dialog being cancelled: the preview must not be shown at all.
    anio.ui.fechas.push_back(std::nullopt);
    EXPECT_EQ(Ejecuta([] { ImprimeResumenesOperaciones(); }).veces, 0);
}

TEST(Documentos, CartasDePagoPorElMenu)
{
    AnioDocumentos anio;
    anio.entrada("PCTEIRC", "0", "60", "0", "0", "0", {}, "04/02/2024");
    anio.entrada("NPIPAMS", "80", "0", "0", "0", "0", {{"PARTIDA2", "4200001"}}, "05/02/2024");
    anio.entrada("PCDOIRD", "30", "0", "0", "0", "0", {}, "06/02/2024");
    for (const char* comando : {"CartasdePago1Click", "MandamientosdeIngreso1Click"}) {
        // What the pages should be titled is taken from the handler's name.
        const bool carta = QString(comando).startsWith("Cartas");
        // Each run uses up one answer, so a new one is queued on every turn.
        anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
        const Mostrado m = Ejecuta([&] { EjecutaComando(comando); });
        // Both commands give the preview the same title; the difference is in the pages.
        EXPECT_EQ(m.titulo, "Mandamientos de Ingreso");
        ASSERT_EQ(m.paginas, 3);
        const QString titulo = carta ? "CARTA DE PAGO" : "MANDAMIENTO DE INGRESO";
        EXPECT_EQ(TextoEn(Pagina(0), 105, 42), titulo);
        // The NPIPAMS entry is a summary in both runs, between two pages that do change their
        // title.
        EXPECT_EQ(TextoEn(Pagina(1), 105, 42), "RESUMEN CONTABLE");
        EXPECT_EQ(TextoEn(Pagina(2), 105, 42), titulo);
    }
}

TEST(Documentos, TodosConSuVentanaDeProgreso)
{
    AnioDocumentos anio;
    // Twelve codes from different groups, one for each day from the 1st of April. The run sorts by
    // date, so a page's index is the code's index here: page 2 is MCTRFCR and page 4 NPMVINT.
    const char* codigos[] = {"PCTEGRO", "PCTEIRC", "MCTRFCR", "NPLQIVA", "NPMVINT", "PCDOGPO",
                             "PCDOIRD", "NPINGRE", "NPGASTO", "NPPAIVA", "PCTEGPO", "MCBAJAS"};
    int dia = 1;
    for (const char* c : codigos)
        anio.entrada(c, "10", "10", "0", "0", "0", {{"PARTIDA2", anio.gastoB}},
                     QString("%1/04/2024").arg(dia++, 2, 10, QLatin1Char('0')));
    // An opening entry inside the range. It must not add a thirteenth page, nor be counted in the
    // progress texts.
    anio.entrada("PCDOIAP", "10", "0", "0", "0", "0", {}, "20/04/2024");
    anio.ui.fechas.push_back(QPair<QString, QString>("01/04/2024", "30/04/2024"));
    const Mostrado m = Ejecuta([] { ImprimeTodosDocumentos(); });
    EXPECT_EQ(m.titulo, "Documentos entre 01/04/2024 y 30/04/2024");
    ASSERT_EQ(m.paginas, 12);
    EXPECT_EQ(TextoEn(Pagina(1), 105, 42), "MANDAMIENTO DE INGRESO");
    EXPECT_EQ(TextoEn(Pagina(2), 105, 42), "MODIFICACIÓN DE CRÉDITOS");
    EXPECT_EQ(TextoEn(Pagina(4), 46, 66), "TESORERÍA");
    // This run reports through a progress window, so the waiting message of the other runs must
    // not appear.
    EXPECT_TRUE(anio.ui.esperas.isEmpty());
    // The year's own table check showed the first one.
    ASSERT_EQ(anio.ui.progresos.size(), 2);
    const auto& pr = anio.ui.progresos.last();
    EXPECT_EQ(pr.forma, FormaProgreso::Ventana);
    EXPECT_EQ(pr.titulo, "Generando Listado de Documentos");
    // The number of steps is set once, to the documents that will be printed.
    EXPECT_EQ(pr.pasos, QList<int>{12});
    EXPECT_EQ(pr.textos.first(), "Nº de Documentos a procesar: 12|");
    // The last text names page 11 while the bar ends at 12, so the two counts are checked apart.
    EXPECT_EQ(pr.textos.last(), "Nº de Documentos a procesar: 12|Procesando página: 11");
    EXPECT_EQ(pr.avance.last(), 12);
    EXPECT_TRUE(pr.cerrado);
}

} // namespace
