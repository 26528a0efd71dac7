// The payment and income orders of an entry, read back from the page.
#include "Documentos.h"

#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "reports/PrnDocumentos.h"
#include "common/Golden.h"

#include <gtest/gtest.h>

namespace {

// One entry and what its page must show. Each En gives x, y and the text expected there; an empty
// text means that nothing may be printed at that point.
struct CasoOrden {
    // Also the suffix of the test's name, so it must be unique in the suite and keep to letters,
    // digits and underscores.
    const char* nombre;
    // The cases below are filled by position and the amounts are all plain strings, so swapping
    // two members would compile and quietly change the cases.
    QString op, a, b, iva, ss, irpf;
    std::vector<En> esperado;
    QString certificado;   // the amount the closing sentence certifies
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type. A failure then shows the case's name and not a dump of bytes.
void PrintTo(const CasoOrden& c, std::ostream* os) { *os << c.nombre; }

class Ordenes : public ::testing::TestWithParam<CasoOrden> {};

// Draws through DibujaDocumento, which is handed the operation code, and then checks three things
// that must agree: the figures, the sign of the amount in words and the amount in the closing
// sentence.
TEST_P(Ordenes, ImportesSignoYPosiciones)
{
    const CasoOrden& c = GetParam();
    AnioDocumentos anio;
    const int r = anio.entrada(c.op, c.a, c.b, c.iva, c.ss, c.irpf, {{"PARTIDA2", "4200001"}});
    // ASSERT_TRUE leaves just the lambda. If the document is not drawn, the failure is recorded
    // and the checks below still run.
    const PreviewPage& p = Dibuja([&] { ASSERT_TRUE(DibujaDocumento(r, c.op, false)); });
    // Comprueba answers with an empty string when everything matches, so on failure the message
    // itself carries what it found.
    EXPECT_EQ(Comprueba(p, c.esperado), "");
    // The words follow the total's sign.
    EXPECT_EQ(TextoEn(p, 17, 182).startsWith("MENOS "), c.certificado.startsWith('-') && !c.op.startsWith("NP"));
    // Just the end of the sentence is compared, because its beginning holds the entry's number and
    // date, which are tested apart in CertificadoConCuatroCifrasAlMenos.
    const QString certificado = Ajustado(p, 17, 232);
    EXPECT_TRUE(certificado.endsWith(", por un importe líquido de " + c.certificado + " euros, todo lo cual, certifico."))
        << certificado.toStdString();
}

// The expense label is expected at x 17 and the income one at x 72. Both sit at y 155 on budget
// orders and at y 160 on non-budgetary ones, where y 155 holds the base.
const QString IvaSoportado = "HACIENDA PÚBLICA. IVA SOPORTADO.(+)";
const QString IvaRepercutido = "HACIENDA PÚBLICA. IVA REPERCUTIDO.";

// The total at y 171 is base plus VAT less retentions: 1000 + 210 - 50 - 150 = 1010. Where the
// entry holds the total, the base is worked back: PCTEGPO with B 121 and VAT 21 prints 100, and
// PCDOGPO with A 1000 prints 1000 - 210 + 50 + 150 = 990. PCTEGPD prints A and B on two lines, 800
// and 200. PCDOIDB stays positive although PCDOIDA, from the same group, is negative.
INSTANTIATE_TEST_SUITE_P(
    Documentos, Ordenes,
    ::testing::Values(
        // A refund (sign "-"): every figure negative, the words too.
        CasoOrden{"reintegro", "PCTEGRE", "100", "0", "21", "0", "0",
                  {{198, 110, "-100,00"}, {17, 155, IvaSoportado}, {198, 155, "-21,00"}, {198, 171, "-121,00"}},
                  "-121,00"},
        // An income refund prints its (negative) VAT, so the lines add up.
        CasoOrden{"devolucion_ingreso", "PCTEIDR", "100", "0", "21", "0", "0",
                  {{198, 110, "-100,00"}, {72, 155, IvaRepercutido}, {198, 155, "-21,00"}, {198, 171, "-121,00"}},
                  "-121,00"},
        CasoOrden{"pago_ordenado", "PCTEGPO", "0", "121", "21", "0", "0",
                  {{198, 110, "100,00"}, {198, 155, "21,00"}, {198, 171, "121,00"}}, "121,00"},
        CasoOrden{"pago_con_retenciones", "PCTEGRP", "1000", "0", "210", "50", "150",
                  {{198, 110, "1.000,00"}, {198, 155, "210,00"}, {17, 160, "RETENIDO POR SEGURIDAD SOCIAL.(-)"},
                   {198, 160, "50,00"}, {17, 165, "RETENIDO POR I.R.P.F.(-)"}, {198, 165, "150,00"},
                   {198, 171, "1.010,00"}},
                  "1.010,00"},
        CasoOrden{"deuda_dos_lineas", "PCTEGPD", "800", "200", "0", "0", "0",
                  {{198, 110, "800,00"}, {198, 114, "200,00"}, {198, 171, "1.000,00"}, {17, 155, ""}}, "1.000,00"},
        CasoOrden{"ingreso_por_b", "PCTEICD", "0", "121", "21", "0", "0",
                  {{198, 110, "100,00"}, {198, 155, "21,00"}, {198, 171, "121,00"}}, "121,00"},
        CasoOrden{"cerrados_devolucion", "PCDOIDA", "50", "0", "0", "0", "0",
                  {{198, 110, "-50,00"}, {198, 171, "-50,00"}}, "-50,00"},
        CasoOrden{"cerrados_baja_sin_signo", "PCDOIDB", "50", "0", "0", "0", "0",
                  {{198, 110, "50,00"}, {198, 171, "50,00"}}, "50,00"},
        CasoOrden{"cerrados_pago", "PCDOGPO", "1000", "0", "210", "50", "150",
                  {{198, 110, "990,00"}, {198, 155, "210,00"}, {198, 160, "50,00"}, {198, 165, "150,00"},
                   {198, 171, "1.000,00"}},
                  "1.000,00"},
        // Non-budgetary: the income totals A - IVA, the payment A; both
        // certify A - IVA.
        CasoOrden{"np_ingreso", "NPINGRE", "121", "0", "21", "0", "0",
                  {{198, 155, "100,00"}, {72, 160, IvaRepercutido}, {198, 160, "21,00"}, {198, 171, "100,00"}},
                  "100,00"},
        CasoOrden{"np_pago", "NPGASTO", "121", "0", "21", "0", "0",
                  {{198, 155, "100,00"}, {17, 160, IvaSoportado}, {198, 160, "21,00"}, {198, 171, "121,00"}},
                  "100,00"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// The words under the figure, as a council signs them: the figure's own
// cents, singular for one, "DE" after round millions.
TEST(Documentos, ImporteEnLetrasComoSeFirma)
{
    AnioDocumentos anio;
    // Amounts go in with a decimal comma. 1,995 has three decimals on purpose: the figure rounds
    // to 2,00, and the words must follow the rounded figure, not the stored one.
    const struct {
        const char* importe;
        const char* cifra;
        const char* letras;
    } casos[] = {
        {"21000000", "21.000.000,00", "VEINTIÚN MILLONES DE EUROS"},
        {"1", "1,00", "UN EURO"},
        {"1,995", "2,00", "DOS EUROS"},
        {"16,01", "16,01", "DIECISÉIS EUROS CON UN CÉNTIMO"},
    };
    for (const auto& c : casos) {
        // With no VAT or retentions the total at y 171 is the amount itself, so the figure and the
        // words can be compared directly.
        const int r = anio.entrada("PCTEGRO", c.importe, "0", "0", "0", "0");
        const PreviewPage& p = Dibuja([&] { DibujaPagoCorriente(r); });
        EXPECT_EQ(Comprueba(p, {{198, 171, c.cifra}}), "") << c.importe;
        // The words may wrap, so they are read with Ajustado from their first line at y 182.
        EXPECT_EQ(Ajustado(p, 17, 182), QString::fromUtf8(c.letras)) << c.importe;
    }
}

TEST(Documentos, LineasDeLasAplicacionesMultiples)
{
    AnioDocumentos anio;
    // Each extra line is a pair of fields with the same number, PARTIDA2 with IMPORTE2 and
    // PARTIDA4 with IMPORTE4. The two amounts add up to the entry's B: 70 + 30 = 100.
    const std::vector<std::pair<QString, QString>> multi{
        {"PARTIDA2", anio.gastoA}, {"IMPORTE2", "70"}, {"PARTIDA4", anio.gastoB}, {"IMPORTE4", "30"}};
    const int g = anio.entrada("PCTEGAM", "0", "100", "0", "0", "0", multi);
    const PreviewPage& pg = Dibuja([&] { DibujaPagoCorriente(g); });
    // On the expense page the split starts at y 114 and the amount at y 110 stays blank. The check
    // at y 122 makes sure that no third line follows.
    EXPECT_EQ(Comprueba(pg, {{17, 114, "1.221.00 Energía eléctrica"}, {198, 114, "70,00"},
                             {17, 118, "9.226.01 Atenciones protocolarias"}, {198, 118, "30,00"}, {198, 110, ""},
                             {198, 122, ""}}),
              "");

    // The same income line is given twice. It must print as two lines of 70 and 30, not merged
    // into one of 100.
    const int i = anio.entrada("PCTEIAM", "0", "100", "0", "0", "0",
                               {{"PARTIDA2", anio.ingresoA}, {"IMPORTE2", "70"}, {"PARTIDA4", anio.ingresoA},
                                {"IMPORTE4", "30"}});
    const PreviewPage& pi = Dibuja([&] { DibujaIngresoCorriente(i, false); });
    // Unlike the expense page, the income one starts its split at y 110, so its first free line is
    // y 118.
    EXPECT_EQ(Comprueba(pi, {{17, 110, "870.00 Para gastos generales"}, {198, 110, "70,00"}, {198, 114, "30,00"},
                             {198, 118, ""}}),
              "");
}

TEST(Documentos, MarcoYCabecerasDelAsiento)
{
    AnioDocumentos anio;
    // The entry carries a free text and an endorsee, so that the optional lines at y 94 and y 206
    // are printed too.
    const int r = anio.entrada("PCTEGRO", "150", "0", "0", "0", "0",
                               {{"TEXTOLIBRE", "TEXTO LIBRE"}, {"ENDOSATARIO", "ENDOSADO SA"}}, "05/03/2024");
    const PreviewPage& p = Dibuja([&] { DibujaPagoCorriente(r); });
    EXPECT_EQ(Comprueba(p, {{20, 16, "Entidad Local:"}, {57, 16, Entidad}, {172, 22, CifEntidad}, {172, 28, "2024"},
                            {105, 42, "MANDAMIENTO DE PAGO"}, {46, 54, "ÁREA DEL"}, {46, 59, "PRESUPUESTO DE GASTOS"},
                            {46, 66, "PRESUPUESTO CORRIENTE"}, {105, 54, "RECONOCIMIENTO"}, {170, 59, "2024"},
                            {198, 66, "05/03/2024"}, {17, 85, "Prueba PCTEGRO"}, {17, 94, "TEXTO LIBRE"},
                            {17, 110, "1.221.00 Energía eléctrica"}, {198, 110, "150,00"},
                            {17, 151, "Aplicaciones No Presupuestarias: "},
                            {40, 199, "B47000001 SUMINISTROS DEL CAMPO SL"}, {40, 206, "ENDOSADO SA"},
                            // A recognition moves no treasury.
                            {40, 216, ""}, {40, 220, ""}}),
              "");
    // The sentence read back from the page must equal the one TextoCertificado builds, whatever
    // its line breaks.
    EXPECT_EQ(Ajustado(p, 17, 232), TextoCertificado(r, "05/03/2024", "150,00"));
    // The frames' geometry as a whole.
    EXPECT_TRUE(golden::Coincide("documentos/pago_corriente.txt", golden::Volcado(*VistaPreliminar->Visor)));
}

TEST(Documentos, MarcoDeIngresoYCartaDePago)
{
    AnioDocumentos anio;
    const int r = anio.entrada("PCTEIRC", "0", "80");
    const int ms = anio.entrada("NPIPAMS", "80", "0", "0", "0", "0", {{"PARTIDA2", "4200001"}});
    // The flag swaps the title of the budget order and leaves the rest of the frame alone.
    for (bool carta : {false, true}) {
        const PreviewPage& p = Dibuja([&] { DibujaIngresoCorriente(r, carta); });
        EXPECT_EQ(Comprueba(p, {{105, 42, carta ? "CARTA DE PAGO" : "MANDAMIENTO DE INGRESO"},
                                {17, 106, "Aplicación Presupuestaria: "}, {171, 106, "Importe:"},
                                {17, 151, "Aplicación No Presupuestaria: "}}),
                  "");
        // The NPIPAMS entry keeps its own title with either value of the flag.
        const PreviewPage& np = Dibuja([&] { DibujaIngresoNP(ms, carta); });
        EXPECT_EQ(TextoEn(np, 105, 42), "RESUMEN CONTABLE");
    }
}

TEST(Documentos, CertificadoConCuatroCifrasAlMenos)
{
    // Four digits are a minimum and not a fixed width: 7 is padded to 0007, while 12345 is printed
    // whole and not cut.
    EXPECT_TRUE(TextoCertificado(7, "01/02/2024", "1,00").contains("asiento nº: 0007 de fecha 01/02/2024"));
    EXPECT_TRUE(TextoCertificado(12345, "01/02/2024", "1,00").contains("asiento nº: 12345 de fecha"));
    EXPECT_EQ(TextoCertificado(7, "01/02/2024", "1.234,50"),
              "El presente documento queda reflejado en la contabilidad de la entidad con el asiento nº: 0007 de "
              "fecha 01/02/2024, por un importe líquido de 1.234,50 euros, todo lo cual, certifico.");
}

// What the page prints at x 40 for a treasury account and a form of payment: the account's name at
// y 216 and the form at y 220.
struct CasoTesoreria {
    const char* nombre;
    QString op, tesoreria, tipoPago;
    QString en216, en220;
};

void PrintTo(const CasoTesoreria& c, std::ostream* os) { *os << c.nombre; }

class TesoreriaPago : public ::testing::TestWithParam<CasoTesoreria> {};

TEST_P(TesoreriaPago, NombreYFormaDePago)
{
    const CasoTesoreria& c = GetParam();
    AnioDocumentos anio;
    // A and B are both 100, so the entry has an amount whichever of the two its code reads. The
    // amounts themselves are not checked here.
    const int r = anio.entrada(c.op, "100", "100", "0", "0", "0",
                               {{"TESORERIA", c.tesoreria}, {"TIPOPAGO", c.tipoPago}, {"PARTIDA2", "4200001"}});
    const PreviewPage& p = Dibuja([&] { DibujaDocumento(r, c.op, false); });
    EXPECT_EQ(Comprueba(p, {{40, 216, c.en216}, {40, 220, c.en220}}), "");
}

// The form is read together with the account: "2" gives CONTADO for the cash account and
// TRANSFERENCIA BANCARIA for the bank. An income collected prints the account but no form, even
// with "2" stored, and a recognition prints neither.
INSTANTIATE_TEST_SUITE_P(
    Documentos, TesoreriaPago,
    ::testing::Values(CasoTesoreria{"sin_forma", "PCTEGPO", Banco, "", "", NombreBanco},
                      CasoTesoreria{"caja_contado", "PCTEGPO", "5700000000", "2", "CAJA", "CONTADO"},
                      CasoTesoreria{"talon", "PCDOGPO", Banco, "1", NombreBanco, "TALÓN NOMINATIVO O AL PORTADOR"},
                      CasoTesoreria{"transferencia_np", "NPGASTO", Banco, "2", NombreBanco, "TRANSFERENCIA BANCARIA"},
                      // A form that is no digit 0-4 prints no form of payment.
                      CasoTesoreria{"forma_desconocida", "PCTEGPO", Banco, "7", NombreBanco, ""},
                      CasoTesoreria{"reconocimiento", "PCTEGRO", Banco, "2", "", ""},
                      CasoTesoreria{"ingreso", "PCTEIRC", Banco, "2", NombreBanco, ""},
                      CasoTesoreria{"reconocimiento_ingreso", "PCTEIRD", Banco, "", "", ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

TEST(Documentos, AperturasYAsientosQueNoEstanDejanLaPaginaVacia)
{
    AnioDocumentos anio;
    // These two entries exist, yet their opening codes must leave the page without a single text,
    // the frame included.
    const int g = anio.entrada("PCDOGAP", "100");
    const int i = anio.entrada("PCDOIAP", "100");
    EXPECT_TRUE(Dibuja([&] { DibujaPagoCerrados(g); }).texts().isEmpty());
    EXPECT_TRUE(Dibuja([&] { DibujaIngresoCerrados(i, false); }).texts().isEmpty());
    // 999 is an entry number that this year does not hold. Drawing it must leave an empty page and
    // not fail.
    EXPECT_TRUE(Dibuja([&] { DibujaPagoCorriente(999); }).texts().isEmpty());
    EXPECT_TRUE(Dibuja([&] { DibujaModificacionCredito(999); }).texts().isEmpty());
}

TEST(Documentos, CodigoAusenteDeSuGrupoSinTitulosYConSignoMas)
{
    AnioDocumentos anio;
    // The code has the prefix of the expense group but is not one of its operations. The titles at
    // y 54 and y 64 stay blank, and the amounts still print with a plus sign: 100 + 21 = 121.
    const int r = anio.entrada("PCTEGZZ", "100", "0", "21");
    const PreviewPage& p = Dibuja([&] { DibujaPagoCorriente(r); });
    EXPECT_EQ(Comprueba(p, {{105, 54, ""}, {105, 64, ""}, {198, 110, "100,00"}, {198, 171, "121,00"}}), "");
}

TEST(Documentos, EntradasDeUnAsientoTitulanYVuelvenAVertical)
{
    AnioDocumentos anio;
    const int r = anio.entrada("PCTEGRO", "100");
    const int i = anio.entrada("PCTEIRC", "0", "80");
    // The preview is shared by all reports, so its orientation outlives the one that set it. An
    // order has to set portrait itself.
    VistaPreliminar->Visor->setOrientation(QPageLayout::Landscape);   // a report left it so
    Mostrado m = Ejecuta([&] { ImprimePagoCorriente(r); });
    EXPECT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Mandamiento de Pago");
    EXPECT_FALSE(m.apaisado);
    EXPECT_EQ(m.paginas, 1);
    // Here the window's title follows the flag as well as the page's.
    EXPECT_EQ(Ejecuta([&] { ImprimeIngresoCorriente(i, true); }).titulo, "Carta de Pago");
    // Pagina reads what the preview holds now, so this has to come before the next Ejecuta.
    EXPECT_EQ(TextoEn(Pagina(0), 105, 42), "CARTA DE PAGO");
    // The non-budgetary entry point gives the same window title even when a payment letter is
    // asked for.
    EXPECT_EQ(Ejecuta([&] { ImprimeIngresoNP(i, true); }).titulo, "Mandamiento de Ingreso");
}

} // namespace
