// The book of one third party, the withholding listings and the third
// parties above an amount: their figures, page breaks, the dialogs of their
// menu commands and golden dumps in tests/golden/libro_terceros/.
#include "OrdenListado.h"
#include "common/Golden.h"

#include "books/prnLibroTerceros.h"
#include "books/prnTercerosImporte.h"
#include "core/services/Formas.h"
#include "core/print/ShwPreview.h"
#include "masterdata/ShwTablas.h"
#include "core/print/prnComunes.h"

#include <QFile>
#include <QStandardPaths>
#include <gtest/gtest.h>

namespace {

using Campos = QList<QPair<QString, QString>>;

// The codes run against the alphabet: the first one has the last name. Expected rows therefore
// tell whether a listing goes by code, as the withholdings do, or by name, as the listings above
// an amount do.
const QString kZapata = QStringLiteral("0000000001");
const QString kAlvarez = QStringLiteral("0000000002");
const QString kBarrio = QStringLiteral("0000000003");
// Terceros does not register this code, so entries that use it have no tax id or name to look up.
const QString kDesconocido = QStringLiteral("0000000009");
const QString kBanco = QStringLiteral("5720000001");

// Writes one journal row through anotaFila and returns its result. The amounts go by position: a,
// b, VAT, social security, income tax. With tesoreria false the account field is left out
// altogether, which is how a payment without a treasury account is made.
int Mueve(const char* op, const QString& tercero, const char* fecha, const char* a, const char* b = "0",
          const char* iva = "0", const char* ss = "0", const char* irpf = "0", bool tesoreria = true,
          const char* descripcion = "")
{
    Campos campos{{"TERCERO", tercero}, {"DESCRIPCION", QString::fromUtf8(descripcion)}};
    if (tesoreria)
        campos.append({"TESORERIA", kBanco});
    return anotaFila(op, QString(), a, b, iva, ss, irpf, campos, QString::fromLatin1(fecha));
}

// Master data for the fixtures below. It writes into the year of the test, so an AnioPrueba has to
// exist before the call.
void Terceros()
{
    AnioPrueba::tercero(kZapata, "ZAPATA OBRAS SL", "B12345678");
    AnioPrueba::tercero(kAlvarez, "ÁLVAREZ PÉREZ, ANA", "12345678Z");
    AnioPrueba::tercero(kBarrio, "BARRIO SUR SA", "A87654321");
    AnioPrueba::tesoreria(kBanco, "BANCO DEL PUEBLO");
}

// ZAPATA's treasury rows around the period 01/02 - 30/06 and the payments
// that withheld income tax or social security.
void Movimientos(AnioPrueba&)
{
    Terceros();
    // The two January entries give the balance before the period, 100 - 300 = -200. Inside it the
    // balance goes to -1.050, then -650 with the receipt of 400 and -600 with the refund of 50.
    Mueve("PCTEGPO", kZapata, "10/01/2024", "0", "300", "0", "0", "0", true, "Pago enero");
    Mueve("PCTEICD", kZapata, "20/01/2024", "0", "100", "0", "0", "0", true, "Cobro enero");
    // Paid 850 net of 50 of social security and 150 of income tax, so the base of the withholding
    // is 850 + 50 + 150 = 1.050.
    Mueve("PCTEGPO", kZapata, "01/02/2024", "0", "850", "0", "50", "150", true, "Certificación 1 de obra");
    Mueve("PCTEGRO", kZapata, "15/03/2024", "1200", "0", "0", "0", "0", true, "Reconocida: no mueve caja");
    Mueve("PCTEGPO", kZapata, "01/03/2024", "0", "777", "0", "0", "0", false, "Sin cuenta de tesorería");
    Mueve("PCTEICD", kZapata, "10/04/2024", "0", "400", "0", "0", "0", true, "Cobro de tasa");
    Mueve("PCTEGRE", kZapata, "30/06/2024", "0", "50", "0", "0", "0", true, "Reintegro");
    // One day after the period used in the tests of the book, to show that the end date does not
    // let later rows in.
    Mueve("PCTEGPO", kZapata, "01/07/2024", "0", "999", "0", "0", "0", true, "Pago julio");

    Mueve("PCTEGRP", kAlvarez, "05/05/2024", "1000", "0", "0", "0", "150");
    Mueve("PCTEGRE", kAlvarez, "06/05/2024", "1000", "0", "0", "0", "150");   // cancels its IRPF
    // Social security without income tax: this third party gets a row in one withholding listing
    // and none in the other.
    Mueve("PCTEGAM", kAlvarez, "07/05/2024", "200", "0", "0", "30", "0");
    Mueve("PCDOGPO", kDesconocido, "08/05/2024", "500", "0", "0", "20", "75");
    Mueve("PCTEGPO", kBarrio, "09/05/2024", "0", "300");   // withheld nothing
}

// Year totals per third party: incomes and expenses, refunds included.
void Importes(AnioPrueba&)
{
    // Entries are chosen so that the year totals differ by kind: the first third party has 50 of
    // income and 1.210 + 150 - 60 = 1.300 of expense.
    Terceros();
    Mueve("PCTEGRO", kZapata, "01/02/2024", "1000", "0", "210");   // 1.210
    Mueve("PCTEGPD", kZapata, "02/02/2024", "100", "50");          // 150
    Mueve("PCTEGRE", kZapata, "03/02/2024", "60");                 // -60
    Mueve("PCTEIRD", kZapata, "04/02/2024", "50");
    Mueve("PCTEIRD", kAlvarez, "05/02/2024", "1000", "0", "210");
    Mueve("PCTEIDR", kAlvarez, "06/02/2024", "1210");              // refunded in full
    Mueve("NPGASTO", kAlvarez, "07/02/2024", "500");
    Mueve("PCTEGRD", kAlvarez, "08/02/2024", "100", "20");         // -120
    Mueve("PCTEIBD", kBarrio, "09/02/2024", "100");                // -100
    Mueve("PCTEIRD", kDesconocido, "10/02/2024", "5000");
}

// A printout procedure drawn into a document of its own, not shown.
void Dibuja(const std::function<void()>& imprime)
{
    // The drawing has to stand between Comienza and Termina. The pages stay in the preview after
    // listado is gone, and the tests read them from there once Dibuja has returned.
    TEjecucionListado listado(QString(), false);
    listado.Comienza(QStringLiteral("Listado"), false);
    imprime();
    listado.Termina();
}

TEST(LibroTerceros, SaldosAnterioresPeriodoYTotales)
{
    AnioPrueba anio;
    Movimientos(anio);
    // Both ends of the period have an entry on the very day, so a strict comparison of dates in
    // the listing would lose one.
    Dibuja([] { ImprimeLibroTerceros(kZapata, "ZAPATA OBRAS SL", QDate(2024, 2, 1), QDate(2024, 6, 30)); });
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(FilaEn(p, 66), (QStringList{"SALDOS ANTERIORES...", "100,00", "300,00", "-200,00"}));
    // The row dated Desde opens the period, the one dated Hasta closes it.
    EXPECT_EQ(FilaEn(p, 70), (QStringList{"01/02/2024", "Certificación 1 de obra", "850,00", "-1.050,00"}));
    // The third and last row of the period: 70 + 2 x 4 = 78. The next position has to be empty.
    EXPECT_EQ(TextoEn(p, 25, 78), QStringLiteral("30/06/2024"));
    EXPECT_EQ(TextoEn(p, 25, 82), QString());
    // The totals include the balance before the period: 100 + 400 + 50 = 550 and 300 + 850 =
    // 1.150.
    EXPECT_EQ(FilaEn(p, 269), (QStringList{"TOTAL", "550,00", "1.150,00", "-600,00"}));
    // The payment without a treasury account and the expense that was just recognised move no
    // money, so neither amount may appear.
    EXPECT_FALSE(Contiene(p, QStringLiteral("777,00")));
    EXPECT_FALSE(Contiene(p, QStringLiteral("1.200,00")));
}

TEST(LibroTerceros, SinMovimientosAnterioresEmpiezaEnCero)
{
    AnioPrueba anio;
    Movimientos(anio);
    // The period starts on the first day of the year, so nothing can come before it; the opening
    // row is printed all the same.
    Dibuja([] { ImprimeLibroTerceros(kAlvarez, "ÁLVAREZ PÉREZ, ANA", QDate(2024, 1, 1), QDate(2024, 12, 31)); });
    EXPECT_EQ(FilaEn(Pagina(0), 66), (QStringList{"SALDOS ANTERIORES...", "0,00", "0,00", "0,00"}));
}

// 32 rows a page; the 33rd opens page 2 with the totals of page 1, the
// balance before the period included, as its carried row.
TEST(LibroTerceros, CambioDePaginaArrastraLosTotales)
{
    // 32 fills the page exactly and must not open a second one; 33 is the first count that does.
    for (int filas : {32, 33}) {
        SCOPED_TRACE(filas);
        AnioPrueba anio;
        {
            AnioPrueba::Relleno relleno;
            Terceros();
            // A receipt dated before the period, so that the carried totals have something besides
            // the rows: 5 of income in every total below.
            Mueve("PCTEICD", kZapata, "02/01/2024", "0", "5");
            for (int i = 0; i < filas; ++i)
                Mueve("PCTEGPO", kZapata, "01/03/2024", "0", "10");
            relleno.termina();
        }
        Dibuja([] { ImprimeLibroTerceros(kZapata, "ZAPATA OBRAS SL", QDate(2024, 2, 1), QDate(2024, 12, 31)); });
        ASSERT_EQ(Paginas(), filas == 32 ? 1 : 2);
        // Row 32 stands at 70 + 31 x 4 = 194.
        EXPECT_EQ(TextoEn(Pagina(0), 169, 194), QStringLiteral("10,00"));
        // 32 payments of 10 against the earlier 5 give -315. The same holds with 33 rows, as the
        // last one is not on this page.
        EXPECT_EQ(FilaEn(Pagina(0), 269), (QStringList{"TOTAL", "5,00", "320,00", "-315,00"}));
        if (filas == 33) {
            const PreviewPage& p = Pagina(1);
            EXPECT_EQ(FilaEn(p, 66), (QStringList{"SALDOS ANTERIORES...", "5,00", "320,00", "-315,00"}));
            EXPECT_EQ(TextoEn(p, 194, 70), QStringLiteral("-325,00"));
            EXPECT_EQ(FilaEn(p, 269), (QStringList{"TOTAL", "5,00", "330,00", "-325,00"}));
            EXPECT_EQ(TextoEn(p, 195, 277), QStringLiteral("Página: 2"));
        }
    }
}

// The menu command asks the period, then the third party; cancelling
// either shows nothing.
TEST(LibroTerceros, OrdenPideFechasYTercero)
{
    AnioPrueba anio;
    Movimientos(anio);
    int elegidos = 0;
    bool elige = true;
    // Stands in for the user in the third party dialog: it picks one or rejects, as elige says,
    // and counts its calls. It captures locals by reference, so the previous handler has to be put
    // back before the test ends.
    const ManejadorModal previo = EstableceManejadorModal([&](QDialog* d) {
        auto* t = qobject_cast<TMuestraTablas*>(d);
        EXPECT_TRUE(t);
        // A fatal assertion cannot be used in a lambda that returns a value, so another kind of
        // dialog is reported by the expectation and then rejected, before the pointer is used.
        if (!t)
            return int(QDialog::Rejected);
        ++elegidos;
        EXPECT_EQ(t->Tipo, QStringLiteral("T"));
        EXPECT_EQ(t->windowTitle(), QStringLiteral("Terceros"));
        t->Codigo = elige ? kZapata : QString();
        t->Nombre = elige ? QStringLiteral("ZAPATA OBRAS SL") : QString();
        return int(elige ? QDialog::Accepted : QDialog::Rejected);
    });

    anio.ui.fechas.push_back(QPair<QString, QString>("01/02/2024", "30/06/2024"));
    EjecutaOrdenVertical("OperacionesConTerceros1Click", "Libro de Terceros");
    // One request for dates, proposing the whole year; the period printed is the one answered,
    // February to June.
    ASSERT_EQ(anio.ui.fechasPedidas.size(), 1);
    const PeticionFechas& f = anio.ui.fechasPedidas[0];
    EXPECT_EQ(f.titulo, QStringLiteral("Seleccione Fechas"));
    EXPECT_EQ(f.etiqueta1, QStringLiteral("Desde fecha:"));
    EXPECT_EQ(f.etiqueta2, QStringLiteral("Hasta fecha:"));
    EXPECT_EQ(f.fecha1, QStringLiteral("01/01/2024"));
    EXPECT_EQ(f.fecha2, QStringLiteral("31/12/2024"));
    EXPECT_TRUE(f.validaEjercicio);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("libro_terceros/libro.txt"),
                                 golden::Volcado(*VistaPreliminar->Visor)));

    // Two runs are cancelled. The first gets its dates and the third party is rejected; the second
    // has its dates cancelled.
    elige = false;
    anio.ui.fechas.push_back(QPair<QString, QString>("01/02/2024", "30/06/2024"));
    anio.ui.fechas.push_back(std::nullopt);
    for (int i = 0; i < 2; ++i) {
        const Mostrado m = Ejecuta([] { EjecutaComando("OperacionesConTerceros1Click"); });
        EXPECT_EQ(m.veces, 0);
    }
    // One call from the printed run and one from the first cancelled run. A third would mean that
    // the third party is asked for after the dates were cancelled.
    EXPECT_EQ(elegidos, 2);
    EstableceManejadorModal(previo);
}

TEST(Retenciones, BaseYCuotaPorTercero)
{
    AnioPrueba anio;
    Movimientos(anio);
    Dibuja([] { ImprimeRetencionesIRPF("01/01/2024", "31/12/2024"); });
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    // 850 + 50 + 150 - 0; ÁLVAREZ's refund cancels its quota; the unknown
    // third party keeps its row without tax id or name.
    EXPECT_EQ(FilaEn(p, 66), (QStringList{"B12345678", "ZAPATA OBRAS SL", "1.050,00", "150,00"}));
    // The closed-budget payment stores the net paid at IMPORTEA: 500 + 20 + 75.
    EXPECT_EQ(FilaEn(p, 70), (QStringList{"595,00", "75,00"}));
    // A third row would stand here. The payment to the third party that withheld nothing must not
    // take it.
    EXPECT_EQ(FilaEn(p, 74), QStringList());
    // 1.050 + 595 = 1.645 of base and 150 + 75 = 225 withheld. Payments without a withholding add
    // nothing to the base.
    EXPECT_EQ(FilaEn(p, 269), (QStringList{"TOTAL", "1.645,00", "225,00"}));
    EXPECT_EQ(TextoEn(p, 15, 50), QStringLiteral("Desde 01/01/2024 Hasta: 31/12/2024"));

    Dibuja([] { ImprimeRetencionesSS("01/01/2024", "31/12/2024"); });
    const PreviewPage& s = Pagina(0);
    // This listing has no base, so a row ends with the amount withheld.
    EXPECT_EQ(FilaEn(s, 66), (QStringList{"B12345678", "ZAPATA OBRAS SL", "50,00"}));
    // Absent from the income tax listing, where its refund cancels the withholding, but present
    // here with the 30 of its other payment.
    EXPECT_EQ(FilaEn(s, 70), (QStringList{"12345678Z", "ÁLVAREZ PÉREZ, ANA", "30,00"}));
    // The unregistered third party again: the row keeps its amount of 20 and leaves tax id and
    // name blank.
    EXPECT_EQ(FilaEn(s, 74), (QStringList{"20,00"}));
    EXPECT_EQ(FilaEn(s, 269), (QStringList{"TOTAL", "100,00"}));

    // Only the period counts: from May on ZAPATA withheld nothing.
    Dibuja([] { ImprimeRetencionesIRPF("01/05/2024", "31/12/2024"); });
    EXPECT_EQ(FilaEn(Pagina(0), 66), (QStringList{"595,00", "75,00"}));
}

// A closed-budget payment of 1.000 with 150 withheld stores 850 at IMPORTEA;
// with VAT inside, the base leaves it out: 1.210 paid gross, 210 VAT, 100
// withheld, so IMPORTEA 1.110 and a base of 1.000.
TEST(Retenciones, PagoDeCerradosConRetencionesDaSuBaseBruta)
{
    AnioPrueba anio;
    Terceros();
    Mueve("PCDOGPO", kZapata, "02/03/2024", "850", "0", "0", "0", "150");
    Mueve("PCDOGPO", kAlvarez, "03/03/2024", "1110", "0", "210", "0", "100");
    Dibuja([] { ImprimeRetencionesIRPF("01/01/2024", "31/12/2024"); });
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(FilaEn(p, 66), (QStringList{"B12345678", "ZAPATA OBRAS SL", "1.000,00", "150,00"}));
    EXPECT_EQ(FilaEn(p, 70), (QStringList{"12345678Z", "ÁLVAREZ PÉREZ, ANA", "1.000,00", "100,00"}));
    EXPECT_EQ(FilaEn(p, 269), (QStringList{"TOTAL", "2.000,00", "250,00"}));
}

// 33 third parties a page; third parties without a withholding of the
// kind take no row.
TEST(Retenciones, CambioDePagina)
{
    // The last count that fits on the page and the first that does not.
    for (int terceros : {33, 34}) {
        SCOPED_TRACE(terceros);
        AnioPrueba anio;
        {
            AnioPrueba::Relleno relleno;
            for (int i = 1; i <= terceros; ++i) {
                // Those that withheld nothing come first in code order.
                const QString codigo = QStringLiteral("1%1").arg(i, 9, 10, QLatin1Char('0'));
                AnioPrueba::tercero(codigo, QStringLiteral("TERCERO %1").arg(i, 3, 10, QLatin1Char('0')));
                Mueve("PCTEGRP", codigo, "01/03/2024", "100", "0", "0", "0", "15");
                // The same payment without a withholding, on an unregistered code that starts with
                // 0. If such codes used up a row, the page would fill before the 33 that count.
                Mueve("PCTEGRP", QStringLiteral("0%1").arg(i, 9, 10, QLatin1Char('0')), "01/03/2024", "100");
            }
            relleno.termina();
        }
        Dibuja([] { ImprimeRetencionesIRPF("01/01/2024", "31/12/2024"); });
        ASSERT_EQ(Paginas(), terceros == 33 ? 1 : 2);
        // Row 33 stands at 66 + 32 x 4 = 194, and the total below is 33 x 100 and 33 x 15.
        EXPECT_EQ(TextoEn(Pagina(0), 194, 194), QStringLiteral("15,00"));
        EXPECT_EQ(FilaEn(Pagina(0), 269), (QStringList{"TOTAL", "3.300,00", "495,00"}));
        if (terceros == 34) {
            EXPECT_EQ(TextoEn(Pagina(1), 77, 58), QStringLiteral("Denominación"));
            // The totals run on from the first page: 34 x 100 = 3.400 and 34 x 15 = 510.
            EXPECT_EQ(FilaEn(Pagina(1), 269), (QStringList{"TOTAL", "3.400,00", "510,00"}));
        }
    }
}

TEST(TercerosImporte, TotalesDelAnioYMinimo)
{
    AnioPrueba anio;
    Importes(anio);
    // Expected rows go by name. The second third party has 1.210 - 1.210 = 0 of income and 500 -
    // 120 = 380 of expense. The last case asks for one cent more than the 1.300,00 of the largest
    // expense and must give a page without rows.
    const struct {
        bool ingresos;
        const char* minimo;
        QStringList nombres;
        QStringList importes;
    } casos[] = {
        // A total equal to the minimum is listed, a negative one only under it.
        {true, "0", {"ÁLVAREZ PÉREZ, ANA", "ZAPATA OBRAS SL"}, {"0,00", "50,00"}},
        {true, "50", {"ZAPATA OBRAS SL"}, {"50,00"}},
        {true, "-100", {"ÁLVAREZ PÉREZ, ANA", "BARRIO SUR SA", "ZAPATA OBRAS SL"}, {"0,00", "-100,00", "50,00"}},
        {false, "0", {"ÁLVAREZ PÉREZ, ANA", "ZAPATA OBRAS SL"}, {"380,00", "1.300,00"}},
        {false, "1300,01", {}, {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << (c.ingresos ? "ingresos " : "gastos ") << c.minimo);
        const Importe minimo = Importe::desdeTexto(QString::fromLatin1(c.minimo));
        Dibuja([&] { c.ingresos ? ImprimeTercerosIngresos(minimo) : ImprimeTercerosGastos(minimo); });
        ASSERT_EQ(Paginas(), 1);
        QStringList nombres, importes;
        // Walks the 51 row positions of a page. A printed row has three texts, tax id, name and
        // amount, so empty positions are passed over.
        for (int y = 66; y <= 266; y += 4) {
            const QStringList fila = FilaEn(Pagina(0), y);
            if (fila.size() == 3) {
                nombres << fila[1];
                importes << fila[2];
            }
        }
        EXPECT_EQ(nombres, c.nombres);
        EXPECT_EQ(importes, c.importes);
        EXPECT_FALSE(Contiene(Pagina(0), QStringLiteral("5.000,00")));   // not in TERCEROS
    }
}

// A non-budgetary income or payment keeps its VAT inside IMPORTEA: it counts
// once. Totals added by hand from the entries below; BARRIO is over 1.100
// only when its VAT is counted twice.
TEST(TercerosImporte, NoPresupuestariasConIvaCuentanUnaVez)
{
    AnioPrueba anio;
    Terceros();
    // 1.000 + 210 on a budgetary entry equals 1.210 with the VAT already inside on the next one;
    // together 2.420. Counted twice, the VAT would give 2.630.
    Mueve("PCTEIRD", kZapata, "01/03/2024", "1000", "0", "210");    // 1.210
    Mueve("NPINGRE", kZapata, "02/03/2024", "1210", "0", "210");    // 1.210
    Mueve("PCTEGRO", kAlvarez, "03/03/2024", "1000", "0", "210");   // 1.210
    Mueve("NPGASTO", kAlvarez, "04/03/2024", "605", "0", "105");    // 605
    // 1.000 stays below the minimum of 1.100 used in the last case, while 1.000 + 173,55 would
    // pass it and list a row too many.
    Mueve("NPGASTO", kBarrio, "05/03/2024", "1000", "0", "173,55"); // 1.000
    const struct {
        bool ingresos;
        const char* minimo;
        QStringList nombres, importes;
    } casos[] = {
        {true, "0", {"ZAPATA OBRAS SL"}, {"2.420,00"}},
        {false, "0", {"ÁLVAREZ PÉREZ, ANA", "BARRIO SUR SA"}, {"1.815,00", "1.000,00"}},
        {false, "1100", {"ÁLVAREZ PÉREZ, ANA"}, {"1.815,00"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << (c.ingresos ? "ingresos " : "gastos ") << c.minimo);
        const Importe minimo = Importe::desdeTexto(QString::fromLatin1(c.minimo));
        Dibuja([&] { c.ingresos ? ImprimeTercerosIngresos(minimo) : ImprimeTercerosGastos(minimo); });
        QStringList nombres, importes;
        for (int y = 66; y <= 266; y += 4) {
            const QStringList fila = FilaEn(Pagina(0), y);
            if (fila.size() == 3) {
                nombres << fila[1];
                importes << fila[2];
            }
        }
        EXPECT_EQ(nombres, c.nombres);
        EXPECT_EQ(importes, c.importes);
    }
}

// 51 rows a page; the break is taken before an entry is looked at, so
// entries below the minimum after a full page still open an empty page.
TEST(TercerosImporte, CambioDePagina)
{
    // Entries at or above the minimum, entries below it, pages, and rows on the last page. In the
    // third case the 52nd entry opens page 2 and is then left out, so that page has no rows.
    const struct {
        int encima, debajo, paginas, filasUltima;
    } casos[] = {{51, 0, 1, 51}, {52, 0, 2, 1}, {51, 1, 2, 0}};
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.encima << " + " << c.debajo);
        AnioPrueba anio;
        {
            AnioPrueba::Relleno relleno;
            for (int i = 1; i <= c.encima + c.debajo; ++i) {
                const QString codigo = QStringLiteral("%1").arg(i, 10, 10, QLatin1Char('0'));
                AnioPrueba::tercero(codigo, QStringLiteral("TERCERO %1").arg(i, 3, 10, QLatin1Char('0')));
                // Entries under the minimum have the highest codes and names, so they come after
                // the page is full; 99 against a minimum of 100.
                Mueve("PCTEIRD", codigo, "01/03/2024", i <= c.encima ? "100" : "99");
            }
            relleno.termina();
        }
        Dibuja([] { ImprimeTercerosIngresos(Importe::desdeEntero(100)); });
        ASSERT_EQ(Paginas(), c.paginas);
        const PreviewPage& ultima = Pagina(c.paginas - 1);
        int filas = 0;
        // Counts the positions with text in the amount column, since an empty page has nothing
        // there.
        for (int y = 66; y <= 266; y += 4)
            filas += TextoEn(ultima, 194, y).isEmpty() ? 0 : 1;
        EXPECT_EQ(filas, c.filasUltima);
        EXPECT_EQ(TextoEn(ultima, 195, 277), QStringLiteral("Página: %1").arg(c.paginas));
        EXPECT_EQ(TextoEn(ultima, 119, 269), QString());   // no total row
    }
}

TEST(TercerosImporte, OrdenPideLaCantidad)
{
    AnioPrueba anio;
    Importes(anio);
    anio.ui.numeros.push_back(QStringLiteral("1.000,00"));
    // The amount answered in the dialog becomes part of the title. Of the expenses in Importes,
    // 1.300 passes the 1.000 and 380 does not.
    EjecutaOrdenVertical("Gastosdemsde1Click", "Gastos de más de 1.000,00");
    ASSERT_EQ(anio.ui.numerosPedidos.size(), 1);
    const PeticionNumero& n = anio.ui.numerosPedidos[0];
    EXPECT_EQ(n.titulo, QStringLiteral("Gastos de más de.."));
    EXPECT_EQ(n.etiqueta, QStringLiteral("Cantidad mínima: "));
    EXPECT_EQ(n.decimales, 2);
    EXPECT_EQ(n.minimo, 0);
    EXPECT_EQ(n.longitud, 0);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("libro_terceros/gastos_mas_de.txt"),
                                 golden::Volcado(*VistaPreliminar->Visor)));

    // Cancelling the amount, here on the income command, must show nothing.
    anio.ui.numeros.push_back(std::nullopt);
    EXPECT_EQ(Ejecuta([] { EjecutaComando("Ingresosdemsde1Click"); }).veces, 0);
}

// These cases name a menu command instead of a print function, so the test also covers the way
// from the menu to the listing.
struct CasoGolden {
    const char* nombre;   // tests/golden/libro_terceros/<nombre>.txt
    const char* manejador;
    const char* titulo;
    bool vacio;
    friend void PrintTo(const CasoGolden& c, std::ostream* os) { *os << c.nombre; }
};

const CasoGolden casos[] = {
    {"irpf", "RetencionesdeirpfClick", "Libro de IRPF", false},
    {"seguridad_social", "RetencionesdeSeguridadSocialClick", "Retenciones de Seguridad Social", false},
    {"irpf_vacio", "RetencionesdeirpfClick", "Libro de IRPF", true},
};

class RetencionesGolden : public ::testing::TestWithParam<CasoGolden> {};

TEST_P(RetencionesGolden, SuOrdenDelMenuSacaElListado)
{
    const CasoGolden& c = GetParam();
    AnioPrueba anio;
    // An empty case skips the fixture altogether, so there are no third parties either, and the
    // listing must still be shown.
    if (!c.vacio)
        Movimientos(anio);
    // The command asks for the period, so the answer has to be queued before it runs.
    anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
    EjecutaOrdenVertical(c.manejador, c.titulo);
    EXPECT_TRUE(golden::Coincide(QStringLiteral("libro_terceros/%1.txt").arg(QLatin1String(c.nombre)),
                                 golden::Volcado(*VistaPreliminar->Visor)));
}

INSTANTIATE_TEST_SUITE_P(Terceros, RetencionesGolden, ::testing::ValuesIn(casos),
                         [](const auto& info) { return std::string(info.param.nombre); });

// Saved from the preview as PDF. With TM_PDF_LIBRO_TERCEROS or
// TM_IMAGEN_LIBRO_TERCEROS set, the PDF or the PNG of its page is copied there.
TEST(LibroTercerosPdf, SeGuardaDesdeLaVista)
{
    // Both tools come from outside the build; without them the PDF cannot be read back, so the
    // test is skipped and not failed.
    if (QStandardPaths::findExecutable("pdftotext").isEmpty() || QStandardPaths::findExecutable("pdftoppm").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    AnioPrueba anio;
    Movimientos(anio);
    const QString pdf = anio.carpeta("libro.pdf");
    Dibuja([] { ImprimeLibroTerceros(kZapata, "ZAPATA OBRAS SL", QDate(2024, 2, 1), QDate(2024, 6, 30)); });
    // The pages drawn by Dibuja are still in the preview, so they can be saved without showing it.
    ASSERT_TRUE(VistaPreliminar->GuardaComoPDF(pdf));
    // QFile::copy does not overwrite: if the target exists, the old file stays, so remove it to
    // get a new copy.
    if (qEnvironmentVariableIsSet("TM_PDF_LIBRO_TERCEROS"))
        QFile::copy(pdf, qEnvironmentVariable("TM_PDF_LIBRO_TERCEROS"));
    const QString texto = Programa("pdftotext", {"-layout", pdf, "-"});
    for (const char* esperado : {"LIBRO DE TERCEROS", "ZAPATA OBRAS SL", "SALDOS ANTERIORES...",
                                 "Certificación 1 de obra", "-1.050,00", "-600,00", "Página: 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado;
    const QImage imagen = PrimeraPaginaPng(pdf, anio.carpeta(""), "TM_IMAGEN_LIBRO_TERCEROS");
    ASSERT_FALSE(imagen.isNull());
    // Taller than wide: this book is printed in portrait.
    EXPECT_LT(imagen.width(), imagen.height());
}

} // namespace
