// The listings of debtors and creditors by third party: the closed-budget
// lists built from the opening entries and their movements, and the four
// printouts (golden dumps in tests/golden/terceros/, page breaks, totals).
#include "OrdenListado.h"
#include "common/Golden.h"

#include "books/prnLibrosTerceros.h"
#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "reports/prnLiquidacionPpto.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using Campos = QList<QPair<QString, QString>>;

// The second amount is fixed at "0" and the deductions default to "0", so a call gives just what
// its case needs. EJERCICIO is the year of the opening that the movement belongs to, not the
// current one.
int Cerrado(const char* op, const QString& partida, const char* anio, const char* tercero, const QString& a,
            const QString& iva = QStringLiteral("0"), const QString& ss = QStringLiteral("0"),
            const QString& irpf = QStringLiteral("0"), const char* nombrePartida = "")
{
    return anotaFila(op, partida, a, QStringLiteral("0"), iva, ss, irpf,
                     Campos{{"EJERCICIO", anio}, {"TERCERO", tercero}, {"NOMBREPARTIDA", nombrePartida}});
}

// These keys must name the same lines that Terceros creates, because the entries are posted with
// them directly and not with the keys that gasto and ingreso return.
const QString kG1 = ClavePartidaGastos("1", "221", "221.00");
const QString kG9 = ClavePartidaGastos("9", "226", "226.01");
const QString kI1 = ClavePartidaIngresos("113", "113.00");
const QString kI2 = ClavePartidaIngresos("290", "290.00");

// Three third parties (one unknown to TERCEROS), openings of two closed
// years on both sides, and every movement those openings can have.
void Terceros(AnioPrueba& anio)
{
    AnioPrueba::tercero("0000000001", "ZAPATA OBRAS SL");
    AnioPrueba::tercero("0000000002", "ÁLVAREZ PÉREZ, ANA");
    anio.gasto("1", "221.00", "Energía eléctrica", "3000");
    anio.gasto("9", "226.01", "Atenciones protocolarias y representativas", "1000");
    anio.ingreso("113.00", "Impuesto sobre Bienes Inmuebles de naturaleza urbana", "0");
    anio.ingreso("290.00", "Impuesto sobre Construcciones, Instalaciones y Obras", "0");
    // Code 0000000009 is never registered as a third party, so its entries keep their code and
    // come out with an empty name.
    const Campos t1{{"TERCERO", "0000000001"}}, t2{{"TERCERO", "0000000002"}}, t9{{"TERCERO", "0000000009"}};

    // Current budget: 1.234 counts as 1,23 and 1.236 as 1,24.
    anotaFila("PCTEGRO", kG1, "1000", "0", "0", "0", "0", t1);
    // Leaves ZAPATA 1000 - 400 = 600 on this line.
    anotaFila("PCTEGPO", kG1, "0", "400", "0", "0", "0", t1);
    anotaFila("PCTEGRO", kG9, "1,234", "0", "0", "0", "0", t1);
    anotaFila("PCTEGRO", kG9, "1,236", "0", "0", "0", "0", t1);
    anotaFila("PCTEGRO", kG1, "250", "0", "0", "0", "0", t2);
    anotaFila("PCTEGPO", kG1, "0", "250", "0", "0", "0", t2);      // paid off: not printed
    anotaFila("PCTEGRO", kG9, "80", "0", "0", "0", "0", t9);
    anotaFila("PCTEGPO", kG9, "0", "100", "0", "0", "0", t9);      // overpaid: -20,00
    // 1,23 + 1,24 - 30 = -27,53, so this balance turns negative and is printed with its sign.
    anotaFila("PCTEGAO", kG9, "30", "0", "0", "0", "0", t1);       // lowers ZAPATA's 2,47
    anotaFila("PCTEIRD", kI1, "900", "0", "0", "0", "0", t2);
    anotaFila("PCTEICD", kI1, "0", "300", "0", "0", "0", t2);
    anotaFila("PCTEIBD", kI1, "100", "0", "0", "0", "0", t2);
    anotaFila("PCTEIRD", kI2, "60", "0", "0", "0", "0", t1);

    // Closed budgets.
    Cerrado("PCDOGAP", kG1, "2022", "0000000001", "500", "0", "0", "0", "Energía eléctrica 2022");
    // The gross amount is corrected by the deductions: 100 - 21 + 5 + 10 = 94, which leaves 500 -
    // 94 = 406.
    Cerrado("PCDOGPO", kG1, "2022", "0000000001", "100", "21", "5", "10");   // lowers it by 94
    Cerrado("PCDOGAP", kG1, "2023", "0000000001", "300", "0", "0", "0", "Energía eléctrica");
    // This one raises the opening and the next lowers it: 300 + 25 - 45 = 280.
    Cerrado("PCDOGRS", kG1, "2023", "0000000001", "25");
    Cerrado("PCDOGBO", kG1, "2023", "0000000001", "45");
    Cerrado("PCDOGAP", kG9, "2023", "0000000009", "70", "0", "0", "0", "Atenciones");
    // The line and year match the opening above but the party does not, so the 70 of 0000000009
    // stay whole. A movement needs all three to match.
    Cerrado("PCDOGPO", kG9, "2023", "0000000002", "70");               // no opening of its own
    Cerrado("PCDOGPO", kG1, "2021", "0000000001", "70");               // nor for that year
    Cerrado("PCDOIAP", kI1, "2023", "0000000002", "800", "0", "0", "0", "IBI urbana");
    Cerrado("PCDOIRD", kI1, "2023", "0000000002", "121", "21");        // lowers it by 100
    // Raises the debt, while the next one lowers it: 800 - 100 + 10 - 60 = 650.
    Cerrado("PCDOIRS", kI1, "2023", "0000000002", "10");
    Cerrado("PCDOIBD", kI1, "2023", "0000000002", "60");
    Cerrado("PCDOIAP", kI2, "2022", "0000000001", "40", "0", "0", "0", "ICIO");
    Cerrado("PCDOIRD", kI2, "2022", "0000000001", "40");               // collected in full
}

// Texts are UTF-8 and importe is the plain form of the amount, "406" and not the printed "406,00".
struct Esperado {
    const char* tercero;
    const char* nombre;
    const char* partida;
    const char* anio;
    const char* nombrePartida;
    const char* importe;
};

void Compara(const TRtercero& lista, std::initializer_list<Esperado> esperado)
{
    // The loop indexes lista by the length of esperado, so a different size has to stop the
    // comparison first.
    ASSERT_EQ(lista.size(), esperado.size());
    size_t i = 0;
    for (const Esperado& e : esperado) {
        const RegistroTercero& r = lista[i++];
        // The index has already moved on, so the trace counts entries from 1.
        SCOPED_TRACE(testing::Message() << "entrada " << i);
        EXPECT_EQ(r.Tercero.texto(), QString::fromUtf8(e.tercero));
        EXPECT_EQ(r.Nombre.texto(), QString::fromUtf8(e.nombre));
        EXPECT_EQ(r.Partida.texto(), QString::fromUtf8(e.partida));
        EXPECT_EQ(r.Anio.texto(), QString::fromUtf8(e.anio));
        EXPECT_EQ(r.NombrePartida.texto(), QString::fromUtf8(e.nombrePartida));
        EXPECT_EQ(r.Importe.aTexto(), QString::fromUtf8(e.importe));
    }
}

TEST(TercerosCerrados, UnaEntradaPorTerceroPartidaYAnioDeApertura)
{
    AnioPrueba anio;
    Terceros(anio);
    // Named variables keep the bytes alive while Esperado holds bare pointers into them.
    const QByteArray g1 = kG1.toUtf8(), g9 = kG9.toUtf8(), i1 = kI1.toUtf8(), i2 = kI2.toUtf8();

    TRtercero lista(3);   // what the list held goes
    CalculaAcreedoresCerradosTerceros(lista);
    Compara(lista, {
                       {"0000000001", "ZAPATA OBRAS SL", g1, "2022", "Energía eléctrica 2022", "406"},
                       {"0000000001", "ZAPATA OBRAS SL", g1, "2023", "Energía eléctrica", "280"},
                       {"0000000009", "", g9, "2023", "Atenciones", "70"},
                   });

    // Takes the list with the three creditors still in it and must leave only the two debtors. The
    // expected order puts party 1 on 290.00 before party 2 on 113.00, the reverse of the posting
    // order, so the party weighs more than the line. The debt collected in full stays as an entry
    // of 0.
    CalculaDeudoresCerradosTerceros(lista);
    Compara(lista, {
                       {"0000000001", "ZAPATA OBRAS SL", i2, "2022", "ICIO", "0"},
                       {"0000000002", "ÁLVAREZ PÉREZ, ANA", i1, "2023", "IBI urbana", "650"},
                   });
}

TEST(TercerosCerrados, SinAperturasLaListaQuedaVacia)
{
    AnioPrueba anio;
    // A payment with no opening to lower must not create an entry by itself, not even a negative
    // one.
    Cerrado("PCDOGPO", kG1, "2023", "0000000001", "70");
    // Starts with two blank entries, so an empty result means the list was cleared and not merely
    // left alone.
    TRtercero lista(2);
    CalculaAcreedoresCerradosTerceros(lista);
    EXPECT_TRUE(lista.empty());
    CalculaDeudoresCerradosTerceros(lista);
    EXPECT_TRUE(lista.empty());
}

struct CasoGolden {
    const char* nombre;   // tests/golden/terceros/<nombre>.txt
    // The listing is reached through the name of its menu handler, so a row also covers the link
    // between the menu and the report.
    const char* manejador;
    const char* titulo;
    void (*prepara)(AnioPrueba&);
    // Shows the case by name in gtest messages instead of as raw bytes.
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

void Nada(AnioPrueba&) {}

// The first four rows share one fixture and differ in side and budget. The last two run one
// listing of each budget on a year without entries.
const CasoGolden casos[] = {
    {"acreedores_corriente", "Acreedores1Click", "Acreedores de Presupuesto Corriente", Terceros},
    {"deudores_corriente", "Deudores1Click", "Deudores de Presupuesto Corriente", Terceros},
    {"acreedores_cerrados", "Acreedores2Click", "Acreedores de Presupuestos Cerrados", Terceros},
    {"deudores_cerrados", "Deudores2Click", "Deudores de Presupuestos Cerrados", Terceros},
    {"vacio_corriente", "Acreedores1Click", "Acreedores de Presupuesto Corriente", Nada},
    {"vacio_cerrados", "Deudores2Click", "Deudores de Presupuestos Cerrados", Nada},
};

class TercerosGolden : public ::testing::TestWithParam<CasoGolden> {};

// Each menu item shows its listing once, portrait, and every page stands
// as its dump.
TEST_P(TercerosGolden, SuOrdenDelMenuSacaElListado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    c.prepara(anio);
    // Has to come before the dump, which reads the pages this run left in the preview.
    EjecutaOrdenVertical(c.manejador, c.titulo);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("terceros/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

// The name of the dump is the suffix of the test, so it must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Terceros, TercerosGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

TEST(TercerosListado, CuentaLoQueSeLeeDeLaLista)
{
    AnioPrueba anio;
    Terceros(anio);
    Ejecuta(ListadoTercerosAcreedoresCorriente);
    ASSERT_EQ(Paginas(), 1);
    // The total adds the negative balances too: 600 - 27,53 - 20 = 552,47.
    const PreviewPage& p = Pagina(0);
    // ZAPATA 600 on 1.221.00, 2,47 - 30 on 9.226.01; ÁLVAREZ paid off; the
    // unknown party overpaid.
    EXPECT_EQ(TextoEn(p, 194, 269), QStringLiteral("552,47"));
    EXPECT_TRUE(Contiene(p, QStringLiteral("-27,53")));
    EXPECT_TRUE(Contiene(p, QStringLiteral("-20,00")));
    // 250 recognised and 250 paid leave zero, and such a balance is not printed in the
    // current-budget list, unlike the closed list, which keeps its zero entry.
    EXPECT_FALSE(Contiene(p, QStringLiteral("ÁLVAREZ PÉREZ, ANA")));
    EXPECT_EQ(TextoEn(p, 195, 277), QStringLiteral("Página: 1"));
}

// 51 rows a page; the break comes when the next entry is looked at, so a
// blank entry after a full page still opens a page with the grand total.
TEST(TercerosListado, CambioDePaginaYTotalArrastrado)
{
    // In the third case the payment lowers the first creditor to 9, so the total is 50 x 10 + 9 =
    // 509. With 52 creditors the foot of page 1 carries 510 and the last page adds the remaining
    // 10.
    const struct {
        int recibos;           // one creditor each
        bool pagoParcial;      // a payment row: one blank entry at the end
        int paginas;
        const char* pie1;      // total at the foot of page 1
        const char* total;     // on the last page
        int filasUltima;
    } casos[] = {
        {51, false, 1, "510,00", "510,00", 51},
        {52, false, 2, "510,00", "520,00", 1},
        {51, true, 2, "509,00", "509,00", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.recibos << (c.pagoParcial ? " con pago" : ""));
        AnioPrueba anio;
        {
            // Lives in its own block, and termina is called before the listing reads the entries.
            AnioPrueba::Relleno relleno;
            for (int i = 1; i <= c.recibos; ++i) {
                const QString codigo = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
                // Codes and names are padded with zeros, so sorting by either gives the order of
                // the loop.
                AnioPrueba::tercero(codigo, QStringLiteral("TERCERO %1").arg(i, 3, 10, QLatin1Char('0')));
                anotaFila("PCTEGRO", kG1, "10", "0", "0", "0", "0", {{"TERCERO", codigo}});
            }
            if (c.pagoParcial)
                anotaFila("PCTEGPO", kG1, "0", "1", "0", "0", "0", {{"TERCERO", "0000000001"}});
            relleno.termina();
        }
        Ejecuta(ListadoTercerosAcreedoresCorriente);
        ASSERT_EQ(Paginas(), c.paginas);
        EXPECT_EQ(TextoEn(Pagina(0), 194, 269), QString::fromLatin1(c.pie1));
        // The 51st row of a full page, at 66 + 50 x 4 = 266. It reads 10,00 in the third case as
        // well, since the payment belongs to the first creditor.
        EXPECT_EQ(TextoEn(Pagina(0), 194, 266), QStringLiteral("10,00"));
        const PreviewPage& ultima = Pagina(c.paginas - 1);
        EXPECT_EQ(TextoEn(ultima, 194, 269), QString::fromLatin1(c.total));
        EXPECT_EQ(TextoEn(ultima, 195, 277), QStringLiteral("Página: %1").arg(c.paginas));
        int filas = 0;
        // Goes over the 51 possible rows by their amount column; a page opened only for the total
        // gives 0.
        for (int y = 66; y <= 266; y += 4)
            filas += TextoEn(ultima, 194, y).isEmpty() ? 0 : 1;
        EXPECT_EQ(filas, c.filasUltima);
    }
}

} // namespace

namespace {

// Saved from the preview as PDF: the texts are there and fit the portrait
// page. With TM_IMAGEN_TERCEROS set, the PNG of the page is copied there.
TEST(TercerosPdf, SeGuardaDesdeLaVista)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    Terceros(anio);
    const QString pdf = anio.carpeta("cerrados.pdf");
    bool guardado = false;
    // The callback saves while Ejecuta runs the listing, and guardado stays false if it is never
    // called.
    Ejecuta(ListadoTercerosAcreedoresCerrados, [&] { guardado = VistaPreliminar->GuardaComoPDF(pdf); });
    ASSERT_TRUE(guardado);
    // Keeps the file for viewing by hand. QFile::copy does not overwrite, so an older copy at that
    // path stays as it was.
    if (qEnvironmentVariableIsSet("TM_PDF_TERCEROS"))
        QFile::copy(pdf, qEnvironmentVariable("TM_PDF_TERCEROS"));
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    // 756,00 is the total of the three entries, 406 + 280 + 70. The year and the line are printed
    // joined, as in 2022-1.221.00.
    for (const char* esperado : {"ACREEDORES DE PRESUPUESTOS CERRADOS", "ZAPATA OBRAS SL", "2022-1.221.00",
                                 "Energía eléctrica 2022", "406,00", "756,00", "TOTAL", "Página: 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_TERCEROS");
    ASSERT_FALSE(imagen.isNull());
    // Higher than wide: portrait, unlike the execution summaries.
    EXPECT_LT(imagen.width(), imagen.height());
}

} // namespace
