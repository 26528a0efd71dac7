// The treasury books (bank book, formalisation book, cash-count certificate,
// bank reconciliation) and the non-budgetary report, read back from the
// pages they leave on the preview.
#include "Vista.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "reports/PrnLiquidacionNP.h"
#include "books/prnlibrobancos.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Ten-digit code shared by the tests that need one bank. The account itself has to be created in
// each test year before an opening balance can be set on it.
const QString Banco1 = QStringLiteral("5720000001");

// One journal row as it stands; dates "dd/mm/yyyy".
void Movimiento(const QString& op, const QString& fecha, const QString& tesoreria, const QString& a,
                const QString& b = QStringLiteral("0"), const QString& tercero = {},
                const QString& descripcion = {})
{
    // The counter lives as long as the process, so numbers are unique across tests but do not
    // start at 1 in each of them. No expectation may rely on a given REGISTRO.
    static int registro = 0;
    AnioPrueba::fila("ASIENTOS", {{"REGISTRO", ++registro}, {"OPERACION", op},
                                  {"FECHAA", QDate::fromString(fecha, "dd/MM/yyyy")}, {"TESORERIA", tesoreria},
                                  {"TERCERO", tercero}, {"IMPORTEA", a}, {"IMPORTEB", b},
                                  {"DESCRIPCION", descripcion}});
}

// Sets the opening balance of an account that already exists: it is an UPDATE, so for an unknown
// code it changes no row. The balance is text and may be empty, which the book prints as 0,00. The
// bound values follow the placeholders, the reverse of the parameter order.
void Apertura(const QString& codigo, const QString& debe)
{
    AnioPrueba::sql("UPDATE BANCOS SET DEBE = ? WHERE CODIGO = ?", {debe, codigo});
}

// Every text of the page in the column that ends (or is centred) at x.
int TextosEnColumna(const PreviewPage& p, double x, double desde, double hasta)
{
    int n = 0;
    // Anchors are doubles in millimetres, so x is compared with a small tolerance, while both ends
    // of the y range count as inside.
    for (const PageText& t : p.texts())
        if (std::abs(t.anchorMm.x() - x) < 0.005 && t.anchorMm.y() >= desde && t.anchorMm.y() <= hasta)
            ++n;
    return n;
}

// Reads the receipts, payments and balance columns at one height. It works for the carried-in
// line, a movement and the foot alike, and a blank cell comes back as an empty string, so the
// position tells which column was filled.
QStringList Saldos(const PreviewPage& p, int y)
{
    return {TextoEn(p, 144, y), TextoEn(p, 169, y), TextoEn(p, 194, y)};
}

} // namespace

// A bank with 51 printed movements in the period runs onto a second page
// that starts from the first one's foot; the cash account's own section
// restarts the page count.
TEST(LibroBancos, SaldosArrastradosYPaginasPorCuenta)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        AnioPrueba::tesoreria(Banco1, "BANCO DEL CAMPO");
        Apertura(Banco1, "1000");
        // Folded into the opening line: 1.000 + 200 gives the 1.200,00 expected at y 66.
        Movimiento("PCTEIRC", "10/01/2024", Banco1, "0", "200");         // before the period
        // Fifty consecutive days, from 1 February to 21 March (2024 is a leap year). Even days
        // receive 10 and odd days pay 3. The 999 in the payments' first amount must not surface,
        // since the book takes the second one for this operation.
        for (int i = 0; i < 50; ++i) {
            const QString fecha = QDate(2024, 2, 1).addDays(i).toString("dd/MM/yyyy");
            if (i % 2 == 0)
                Movimiento("PCTEIRC", fecha, Banco1, "0", "10", {}, QString("COBRO %1").arg(i));
            else
                Movimiento("PCTEGPO", fecha, Banco1, "999", "3", {}, QString("PAGO %1").arg(i));
        }
        // Dated inside the period with a striking amount, so that counting it by mistake would
        // upset both the line count and the balances.
        Movimiento("PCTEGRO", "05/02/2024", Banco1, "777");             // moves no treasury
        // A single journal row that has to appear twice: as a receipt on the cash page and as the
        // 51st movement, a payment, in the bank's section.
        Movimiento("NPMVINT", "20/06/2024", CuentaCaja, "300", "0", Banco1, "TRASPASO A CAJA");
        Movimiento("PCTEIRC", "15/12/2024", Banco1, "0", "5000");       // after the period
        r.termina();
    }
    // Differs from the whole year that the dialog proposes, so the page heading proves that the
    // answer was used and not the default.
    anio.ui.fechas.push_back(QPair<QString, QString>("01/02/2024", "30/11/2024"));

    const Mostrado m = Ejecuta([] { ListadoLibroBancos(); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Libro de Bancos");
    EXPECT_FALSE(m.apaisado);
    ASSERT_EQ(anio.ui.fechasPedidas.size(), 1);
    const PeticionFechas& f = anio.ui.fechasPedidas.first();
    EXPECT_EQ(f.titulo, "Seleccione Fechas");
    EXPECT_EQ(f.etiqueta1, "Desde fecha:");
    EXPECT_EQ(f.etiqueta2, "Hasta fecha:");
    EXPECT_EQ(f.fecha1, "01/01/2024");
    EXPECT_EQ(f.fecha2, "31/12/2024");
    EXPECT_TRUE(f.validaEjercicio);
    EXPECT_EQ(anio.ui.esperas, QStringList{"Espere por favor|Calculando datos para Listado."});

    // CAJA (5700000000) first, then the bank on two pages; never the
    // formalisation account.
    ASSERT_EQ(Paginas(), 3);
    const PreviewPage& caja = Pagina(0);
    EXPECT_EQ(TextoEn(caja, 15, 45), "CAJA");
    EXPECT_EQ(TextoEn(caja, 105, 38), "LIBRO DE BANCOS");
    EXPECT_EQ(TextoEn(caja, 15, 50), "Desde 01/02/2024 Hasta: 30/11/2024");
    EXPECT_EQ(TextoEn(caja, 195, 50), "Fecha de Impresión: 31/12/2024");
    EXPECT_EQ(TextoEn(caja, 195, 277), "Página: 1");
    // Four texts, not five, because the blank payment cell contributes none. FilaEn therefore does
    // not show which column an amount stands in; the check of the foot with Saldos does.
    EXPECT_EQ(FilaEn(caja, 70), (QStringList{"20/06/2024", "TRASPASO A CAJA", "300,00", "300,00"}));
    EXPECT_EQ(Saldos(caja, 269), (QStringList{"300,00", "0,00", "300,00"}));

    const PreviewPage& p1 = Pagina(1);
    const PreviewPage& p2 = Pagina(2);
    EXPECT_EQ(TextoEn(p1, 15, 45), "BANCO DEL CAMPO");
    EXPECT_EQ(TextoEn(p1, 195, 277), "Página: 1");
    EXPECT_EQ(TextoEn(p2, 195, 277), "Página: 2");
    // The opening balance and what came before the period are the receipts
    // carried in.
    EXPECT_EQ(TextoEn(p1, 119, 66), "SALDOS ANTERIORES...");
    EXPECT_EQ(Saldos(p1, 66), (QStringList{"1.200,00", "0,00", "1.200,00"}));
    EXPECT_EQ(FilaEn(p1, 70), (QStringList{"01/02/2024", "COBRO 0", "10,00", "1.210,00"}));
    EXPECT_EQ(FilaEn(p1, 74), (QStringList{"02/02/2024", "PAGO 1", "3,00", "1.207,00"}));
    // 49 movements on the first page (y 70 to 262), the PCTEGRO row taking none.
    EXPECT_EQ(TextosEnColumna(p1, 194, 70, 262), 49);
    EXPECT_FALSE(TextoEn(p1, 194, 262).isEmpty());
    // 25 receipts and 24 payments on page 1.
    EXPECT_EQ(Saldos(p1, 269), (QStringList{"1.450,00", "72,00", "1.378,00"}));
    // All three columns are carried over, not just the balance, so the totals keep accumulating
    // across the account's pages.
    EXPECT_EQ(Saldos(p2, 66), Saldos(p1, 269));
    EXPECT_EQ(TextoEn(p2, 119, 66), "SALDOS ANTERIORES...");
    // Page 2: the 50th movement and the internal movement paid out of the bank.
    EXPECT_EQ(FilaEn(p2, 70), (QStringList{"21/03/2024", "PAGO 49", "3,00", "1.375,00"}));
    EXPECT_EQ(FilaEn(p2, 74), (QStringList{"20/06/2024", "TRASPASO A CAJA", "300,00", "1.075,00"}));
    EXPECT_TRUE(TextoEn(p2, 194, 78).isEmpty());
    // Payments are the 72 carried over plus 3 and 300. Receipts stay at 1.450,00 because page 2
    // has none, and the 5.000 received in December is left out.
    EXPECT_EQ(Saldos(p2, 269), (QStringList{"1.450,00", "375,00", "1.075,00"}));
    EXPECT_EQ(TextoEn(p2, 119, 269), "TOTAL");
}

TEST(LibroBancos, CancelarLasFechasNoSacaNada)
{
    AnioPrueba anio;
    // An empty optional stands for the user cancelling the dialog.
    anio.ui.fechas.push_back(std::nullopt);
    const Mostrado m = Ejecuta([] { ListadoLibroBancos(); });
    EXPECT_EQ(m.veces, 0);
    // No wait message either: the cancellation ends the listing before the calculation is
    // announced.
    EXPECT_TRUE(anio.ui.esperas.isEmpty());
}

// The formalisation account over the year; without movements its one page
// carries the opening balance through; without the account, nothing is drawn.
TEST(LibroFormalizacion, TodoElEjercicioYSinCuentaNada)
{
    AnioPrueba anio;
    // An empty opening balance has to print as 0,00 on the carried-in line.
    Apertura(CuentaFormalizacion, "");
    Movimiento("PCTEIRC", "10/01/2024", CuentaFormalizacion, "0", "55,5");
    // Dated on the last day of the year, to check that the end of the range is included.
    Movimiento("PCTEGPO", "31/12/2024", CuentaFormalizacion, "0", "20");
    // A movement of another account, which must not leak into this book.
    Movimiento("PCTEGPO", "05/05/2024", CuentaCaja, "0", "99");

    Mostrado m = Ejecuta([] { ListadoFormalizacion(); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Formalización");
    ASSERT_EQ(Paginas(), 1);
    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 105, 38), "FORMALIZACIÓN");
    EXPECT_EQ(TextoEn(p, 15, 45), "FORMALIZACIÓN");
    EXPECT_EQ(TextoEn(p, 15, 50), "Desde 01/01/2024 Hasta: 31/12/2024");
    EXPECT_EQ(Saldos(p, 66), (QStringList{"0,00", "0,00", "0,00"}));
    // The blank string is the column without an amount: a movement line leaves it empty, while the
    // carried-in line and the foot print 0,00.
    EXPECT_EQ(Saldos(p, 70), (QStringList{"55,50", "", "55,50"}));
    EXPECT_EQ(Saldos(p, 74), (QStringList{"", "20,00", "35,50"}));
    EXPECT_EQ(Saldos(p, 269), (QStringList{"55,50", "20,00", "35,50"}));

    // The same test year is reused with its journal emptied, so the next listing has an opening
    // balance and no movements.
    AnioPrueba::sql("DELETE FROM ASIENTOS");
    Apertura(CuentaFormalizacion, "12");
    m = Ejecuta([] { ListadoFormalizacion(); });
    ASSERT_EQ(Paginas(), 1);
    EXPECT_EQ(Saldos(Pagina(0), 66), (QStringList{"12,00", "0,00", "12,00"}));
    EXPECT_EQ(Saldos(Pagina(0), 269), (QStringList{"12,00", "0,00", "12,00"}));
    EXPECT_TRUE(TextoEn(Pagina(0), 194, 70).isEmpty());

    AnioPrueba::sql("DELETE FROM BANCOS WHERE CODIGO = ?", {CuentaFormalizacion});
    m = Ejecuta([] { ListadoFormalizacion(); });
    // Unlike a cancelled listing, a missing account still opens the preview once, with a single
    // blank page.
    EXPECT_EQ(m.veces, 1);
    ASSERT_EQ(Paginas(), 1);
    EXPECT_TRUE(Pagina(0).isEmpty());
}

// The certificate holds 33 accounts a page; past them the lines go on over
// another page under the same frame, with the totals and the certificate
// text only on the last.
TEST(ActaArqueo, CuarentaCuentasSiguenEnOtraPagina)
{
    // bancos leaves out the cash account, which takes a line of its own. So 32 banks fill the 33
    // lines of one page, and 39 banks make 40 lines: 33 on the first page and 7 on the second.
    struct Caso { int bancos; int paginas; int enUltima; };
    for (const Caso c : {Caso{32, 1, 33}, Caso{39, 2, 7}}) {
        SCOPED_TRACE(c.bancos);
        AnioPrueba anio;
        Alcalde = "JUAN ALCALDE";
        {
            AnioPrueba::Relleno r;
            Apertura(CuentaCaja, "100");
            // The large balance and the movement below would show in the totals if this account
            // were added without being listed.
            Apertura(CuentaFormalizacion, "5000");   // never listed
            Movimiento("PCTEIRC", "01/03/2024", CuentaFormalizacion, "0", "1");
            Movimiento("PCTEGPO", "01/04/2024", CuentaCaja, "0", "30");
            for (int i = 1; i <= c.bancos; ++i) {
                // The two-digit padding keeps every code at ten digits, as in 5720000001, so BANCO
                // 1 follows the cash account and BANCO 10 does not come before BANCO 2.
                const QString codigo = QString("57200000%1").arg(i, 2, 10, QChar('0'));
                AnioPrueba::tesoreria(codigo, QString("BANCO %1").arg(i));
                Apertura(codigo, QString::number(i));
                Movimiento("PCTEIRC", "15/06/2024", codigo, "0", "10");
            }
            r.termina();
        }
        const Mostrado m = Ejecuta([] { ListadoActaArqueo(true, true); });
        ASSERT_EQ(m.veces, 1);
        EXPECT_EQ(m.titulo, "Acta de Arqueo");
        // With these arguments the certificate covers the whole year and asks for no dates.
        EXPECT_TRUE(anio.ui.fechasPedidas.isEmpty());
        ASSERT_EQ(Paginas(), c.paginas);

        const PreviewPage& primera = Pagina(0);
        EXPECT_EQ(TextoEn(primera, 195, 46), "Desde el día 01/01/2024 Hasta el día 31/12/2024");
        EXPECT_EQ(FilaEn(primera, 60), (QStringList{"CAJA", "100,00", "0,00", "30,00", "70,00"}));
        EXPECT_EQ(FilaEn(primera, 64), (QStringList{"BANCO 1", "1,00", "10,00", "0,00", "11,00"}));
        // Lines run from y 60 to 188 in steps of 4 mm, which makes (188 - 60) / 4 + 1 = 33 places.
        EXPECT_EQ(TextosEnColumna(primera, 17, 60, 188), std::min(33, c.bancos + 1));

        const PreviewPage& ultima = Pagina(c.paginas - 1);
        EXPECT_EQ(TextosEnColumna(ultima, 17, 60, 188), c.enUltima);
        const int n = c.bancos;
        // Opening balances are 100 in cash plus 1 + 2 + ... + n in the banks. For 32 banks that is
        // 100 + 528 = 628; with 320 received and 30 paid the total is 918. The total on the last
        // page covers the accounts of the earlier pages too.
        const Importe anterior = Importe::desdeTexto(QString::number(100 + n * (n + 1) / 2));
        const Importe cobros = Importe::desdeTexto(QString::number(10 * n));
        EXPECT_EQ(FilaEn(ultima, 194), (QStringList{"TOTAL:", anterior.formato(), cobros.formato(), "30,00",
                                                    (anterior + cobros - Importe::desdeTexto("30")).formato()}));
        EXPECT_EQ(TextoEn(ultima, 30, 208), "En VILLAPRUEBA DEL CAMPO, a martes, 31 de diciembre "
                                            "de 2024, constituidos en la Depositaría de esta ");
        EXPECT_EQ(TextoEn(ultima, 35, 220), "-D. JUAN ALCALDE, Presidente - Ordenador de pagos.");
        EXPECT_EQ(TextoEn(ultima, 105, 255), " El Tesorero");
        // Covers the pages before the last, so it does not run at all for the one-page case.
        for (int i = 0; i + 1 < c.paginas; ++i) {
            EXPECT_EQ(TextoEn(Pagina(i), 105, 38), "ACTA DE ARQUEO");
            EXPECT_TRUE(TextoEn(Pagina(i), 94, 194).isEmpty());
            EXPECT_TRUE(TextoEn(Pagina(i), 30, 208).isEmpty());
            EXPECT_TRUE(TextoEn(Pagina(i), 119, 194).isEmpty());
        }
        for (int i = 0; i < c.paginas; ++i)
            EXPECT_FALSE(Contiene(Pagina(i), "FORMALIZACIÓN"));
    }
}

// The certificate reads as the comptroller signs it: the town it is signed
// in (the general account's "Localidad", else the entity's name without
// "AYUNTAMIENTO DE"), each keyholder with the title his stored name already
// carries, or "D." when it has none, and "la presente acta".
TEST(ActaArqueo, ElLugarYLosClaverosComoSeFirman)
{
    AnioPrueba anio;
    // These globals are overwritten below and put back by hand at the end. The checks in between
    // are all EXPECT, because a failing ASSERT would return early and leave the changed names for
    // the tests that follow.
    const QString alcalde = Alcalde, secretario = Secretario, tesorero = Tesorero, entidad = Entidad;
    Alcalde = QStringLiteral("D. ÍÑIGO ZUBIZARRETA ECHEVARRÍA");
    Secretario = QStringLiteral("Dª. MARÍA SECRETARIA GIL");
    Tesorero = QStringLiteral("LUIS TESORERO SANZ");
    Movimiento("PCTEIRC", "01/03/2024", CuentaCaja, "0", "40");
    // The page's texts as one line, whatever the lines a sentence wraps into.
    auto acta = [] {
        // The certificate text is on the last page, whatever the number of accounts.
        Ejecuta([] { ListadoActaArqueo(true, true); });
        const QStringList t = Pagina(Paginas() - 1).textStrings();
        return t.join(u' ').simplified();
    };
    struct Caso {
        const char* entidad;
        QByteArray cta;        // the general account's data file, "" none
        const char* lugar;
    };
    // A blank Localidad counts as none and falls back to the entity's name. There "DEL" gives the
    // article back, so "AYUNTAMIENTO DEL BARCO DE ÁVILA" becomes "EL BARCO DE ÁVILA", and a name
    // with no "AYUNTAMIENTO" in front is kept whole.
    const Caso casos[] = {
        {"AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO", "[EntLocal]\r\nLocalidad=Villaprueba del Campo\r\n",
         "En Villaprueba del Campo, a martes, 31 de diciembre de 2024, constituidos"},
        {"AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO", "", "En VILLAPRUEBA DEL CAMPO, a martes"},
        {"AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO", "[EntLocal]\r\nLocalidad=   \r\n", "En VILLAPRUEBA DEL CAMPO, a martes"},
        {"AYUNTAMIENTO DEL BARCO DE ÁVILA", "", "En EL BARCO DE ÁVILA, a martes"},
        {"MANCOMUNIDAD DEL VALLE", "", "En MANCOMUNIDAD DEL VALLE, a martes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.lugar);
        Entidad = QString::fromUtf8(c.entidad);
        // All the cases share one test year, so the previous case's file must go first. Otherwise
        // the second case would still read the locality written by the first.
        QFile::remove(RutaDatos + "CTA_2024.DAT");
        if (!c.cta.isEmpty())
            testutil::writeFile(RutaDatos + "CTA_2024.DAT", c.cta);
        const QString texto = acta();
        EXPECT_TRUE(texto.contains(QString::fromUtf8(c.lugar))) << texto.toStdString();
        EXPECT_FALSE(texto.contains("En AYUNTAMIENTO")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("-D. ÍÑIGO ZUBIZARRETA ECHEVARRÍA, Presidente - Ordenador de pagos."));
        EXPECT_TRUE(texto.contains("-Dª. MARÍA SECRETARIA GIL, Interventor de Fondos."));
        EXPECT_TRUE(texto.contains("-D. LUIS TESORERO SANZ, Tesorero."));
        // A title already stored with the name must not get a second one in front.
        EXPECT_FALSE(texto.contains("D. D.")) << texto.toStdString();
        EXPECT_FALSE(texto.contains("D. Dª")) << texto.toStdString();
        EXPECT_TRUE(texto.contains("Y para que conste, se extiende la presente acta que firman"));
    }
    Alcalde = alcalde;
    Secretario = secretario;
    Tesorero = tesorero;
    Entidad = entidad;
}

TEST(ActaArqueo, ActasPorFechasPreguntaElPeriodo)
{
    AnioPrueba anio;
    // Falls before the period asked for, so its 40 appears as the previous balance and not as a
    // receipt; only the payment of 15 belongs to the period, leaving 25.
    Movimiento("PCTEIRC", "01/03/2024", CuentaCaja, "0", "40");
    Movimiento("PCTEGPO", "01/05/2024", CuentaCaja, "0", "15");
    anio.ui.fechas.push_back(QPair<QString, QString>("01/04/2024", "30/06/2024"));
    const Mostrado m = Ejecuta([] { EXPECT_TRUE(EjecutaComando("ActasdeArqueo1Click")); });
    ASSERT_EQ(m.veces, 1);
    ASSERT_EQ(anio.ui.fechasPedidas.size(), 1);
    EXPECT_EQ(anio.ui.fechasPedidas.first().etiqueta1, "Desde fecha:");
    EXPECT_EQ(TextoEn(Pagina(0), 195, 46), "Desde el día 01/04/2024 Hasta el día 30/06/2024");
    EXPECT_EQ(FilaEn(Pagina(0), 60), (QStringList{"CAJA", "40,00", "0,00", "15,00", "25,00"}));

    anio.ui.fechas.push_back(std::nullopt);
    // A first argument of false makes the certificate ask for its period, and cancelling the
    // dialog shows nothing.
    EXPECT_EQ(Ejecuta([] { ListadoActaArqueo(false, true); }).veces, 0);
}

// One section per account with items: the book figures, the unbooked
// items, the bank's balance; items past y 241 go on at y 40 of a page
// without frame, and the closing text follows the last item.
TEST(Conciliacion, SeccionesPorCuentaYContinuacion)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        AnioPrueba::tesoreria(Banco1, "BANCO DEL CAMPO");
        Apertura(Banco1, "1000");
        Movimiento("PCTEIRC", "10/03/2024", Banco1, "0", "500");
        Movimiento("PCTEGPO", "10/04/2024", Banco1, "0", "200");
        // Captured by reference, so each item gets the next ten-digit CODIGO, whichever account it
        // belongs to.
        int codigo = 0;
        auto partida = [&](const QString& banco, const char* op, const QString& fecha, const QString& importe,
                           const QString& nombre) {
            AnioPrueba::fila("CONCILIACION", {{"CODIGO", QString("%1").arg(++codigo, 10, 10, QChar('0'))},
                                              {"BANCO", banco}, {"OPERACION", op},
                                              {"FECHA", QDate::fromString(fecha, "dd/MM/yyyy")},
                                              {"IMPORTE", importe}, {"NOMBRE", nombre}});
        };
        // Out of order on purpose: printed by kind, then date.
        partida(Banco1, "P", "20/12/2024", "30", "COMISION");
        // Twenty-five receipts of 2, one a day from 1 to 25 December, fill the lines from y 120 to
        // y 240 at 5 mm each. The payment inserted before them would fall at 245, past the limit,
        // and so opens the next page.
        for (int i = 0; i < 25; ++i)
            partida(Banco1, "C", QDate(2024, 12, 1).addDays(i).toString("dd/MM/yyyy"), "2", QString("ABONO %1").arg(i));
        // This code has no row in BANCOS. Its item alone is enough to give it a section, and so
        // the third page.
        partida("5720000099", "C", "31/12/2024", "7,25", "INTERESES");
        r.termina();
    }
    const Mostrado m = Ejecuta([] { ListadoConciliacion(true); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Conciliación de Saldos Bancarios");
    ASSERT_EQ(Paginas(), 3);

    const PreviewPage& p = Pagina(0);
    EXPECT_EQ(TextoEn(p, 105, 38), "CONCILIACIÓN DE SALDOS BANCARIOS");
    EXPECT_EQ(TextoEn(p, 25, 60), "SALDO INICIAL a 1 de enero de 2024");
    EXPECT_EQ(TextoEn(p, 50, 50), "5720000001 BANCO DEL CAMPO");
    // S, C, P, S + C - P, the unbooked receipts and payments, the bank's balance.
    auto cifras = [](const PreviewPage& pagina) {
        QStringList l;
        for (int y : {60, 65, 70, 75, 80, 85, 90})
            l << TextoEn(pagina, 194, y);
        return l;
    };
    // The books give 1.000 + 500 - 200 = 1.300. Adding the 50 of unbooked receipts and taking off
    // the 30 of unbooked payments gives the bank's 1.320.
    EXPECT_EQ(cifras(p), (QStringList{"1.000,00", "500,00", "200,00", "1.300,00", "50,00", "30,00", "1.320,00"}));
    EXPECT_EQ(TextoEn(p, 25, 120), "01/12/2024 ABONO 0");
    EXPECT_EQ(TextoEn(p, 195, 120), "2,00");
    EXPECT_EQ(TextoEn(p, 25, 240), "25/12/2024 ABONO 24");
    // Past y 241 the payment goes on at the top of a page without frame.
    const PreviewPage& sigue = Pagina(1);
    EXPECT_FALSE(Contiene(sigue, "CONCILIACIÓN DE SALDOS BANCARIOS"));
    EXPECT_TRUE(sigue.boxes().isEmpty());
    EXPECT_EQ(TextoEn(sigue, 25, 40), "20/12/2024 COMISION");
    EXPECT_EQ(TextoEn(sigue, 195, 40), "30,00");
    EXPECT_TRUE(TextoEn(sigue, 25, 45).contains("Y para que así conste, firmo la presente en"));
    EXPECT_EQ(TextoEn(sigue, 50, 55), " Intervenido y toma de razón");
    EXPECT_EQ(TextoEn(sigue, 50, 60), " El Interventor");
    EXPECT_EQ(TextoEn(sigue, 140, 60), " El Tesorero");

    // An account the bank table lacks: no name, zeros from the books.
    const PreviewPage& otra = Pagina(2);
    // The trailing space is expected: the heading is the code, a space and the name, and here the
    // name is empty.
    EXPECT_EQ(TextoEn(otra, 50, 50), "5720000099 ");
    EXPECT_EQ(cifras(otra), (QStringList{"0,00", "0,00", "0,00", "0,00", "7,25", "0,00", "7,25"}));
    // One item at y 120, so the closing text follows 5 mm below it, just as it follows the item at
    // y 40 on the continuation page.
    EXPECT_TRUE(TextoEn(otra, 25, 125).contains("Y para que así conste, firmo la presente en"));
}

TEST(Conciliacion, SinPartidasNoSeMuestraNada)
{
    AnioPrueba anio;
    const Mostrado m = Ejecuta([] { ListadoConciliacion(true); });
    EXPECT_EQ(m.veces, 0);
    // The check for items comes before the wait message, so an empty table leaves no trace on the
    // screen.
    EXPECT_TRUE(anio.ui.esperas.isEmpty());
}

// The two landscape pages of the non-budgetary report, from the journal
// through the rebuild of the account balances.
TEST(NoPresupuestarios, PaginasDeudoraYAcreedora)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        // An empty amount, to check that the rebuild of the balances turns it into the "0" read
        // back from the table further down.
        AnioPrueba::sql("UPDATE SUBCONNP SET DEBE = '' WHERE CODIGO = '5620'");
        // Opening balances go in HABER for the creditor accounts and in DEBE for the debtor
        // account 4720.
        AnioPrueba::sql("UPDATE SUBCONNP SET HABER = '250' WHERE CODIGO = '4750'");
        AnioPrueba::sql("UPDATE SUBCONNP SET HABER = '40' WHERE CODIGO = '4751'");
        AnioPrueba::sql("UPDATE SUBCONNP SET DEBE = '80' WHERE CODIGO = '4720'");
        // The 121 splits into 21 of tax and 100 credited to 5600; each shows up on its own line of
        // the creditor page.
        AnioPrueba::anota({"NPINGRE", "", "121", "0", "21", "0", "0", "5600"});
        AnioPrueba::anota({"PCTEGPO", "", "0", "1000", "0", "0", "150"});       // 4750 credited 150
        AnioPrueba::anota({"NPPAIVA", "", "30", "0", "0", "0", "0", "4751"});     // 4751 debited 30
        // The 300 clears input tax on the debtor page and the 500 clears output tax on the
        // creditor page. The difference of 200 is what 4751 is credited.
        AnioPrueba::anota({"NPLQIVA", "", "300", "500"});                         // 4751 credited 200
        AnioPrueba::anota({"NPGASTO", "", "50", "0", "0", "0", "0", "5650"});
        r.termina();
    }
    const Mostrado m = Ejecuta([] { EXPECT_TRUE(EjecutaComando("MnNoPresupuestariasClick")); });
    ASSERT_EQ(m.veces, 1);
    EXPECT_EQ(m.titulo, "Operaciones No Presupuestarias");
    EXPECT_TRUE(m.apaisado);
    // Landscape belongs to the sheets: each page reports it while the viewer itself reads portrait
    // once the listing is over.
    EXPECT_EQ(VistaPreliminar->Visor->orientation(), QPageLayout::Portrait);
    ASSERT_EQ(Paginas(), 2);
    EXPECT_TRUE(Pagina(0).isLandscape());
    EXPECT_TRUE(Pagina(1).isLandscape());
    EXPECT_EQ(AnioPrueba::valor("SELECT DEBE FROM SUBCONNP WHERE CODIGO = '5620'"), "0");

    struct Fila { int y; QStringList textos; };
    // The first three amounts add up to the fourth, and the fourth less the fifth gives the last,
    // as in 290 + 0 + 350 = 640 and 640 - 30 = 610. The result may be negative: 80 - 300 prints as
    // -220,00. The headings at x 182 and 232 swap between the two pages because charges increase a
    // debtor account and credits increase a creditor one.
    const struct { const char* subtitulo; const char* columna182; const char* columna232; QList<Fila> filas; } paginas[] = {
        {"5.1 OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA DEUDORA.", "CARGOS DEL", "ABONOS DEL", {
            {70, {"Anticipos de Caja Fija.", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}},
            {80, {"Fianzas y Depósitos Constituidos.", "0,00", "0,00", "50,00", "50,00", "0,00", "50,00"}},
            {90, {"Organismos de Previsión Social Deudores.", "0,00", "0,00", "0,00", "0,00", "0,00", "0,00"}},
            {110, {"Impuestos soportados pendientes de liquidar.", "80,00", "0,00", "0,00", "80,00", "300,00", "-220,00"}},
            {155, {"TOTAL", "80,00", "0,00", "50,00", "130,00", "300,00", "-170,00"}}}},
        {"5.2 OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA ACREEDORA.", "ABONOS DEL", "CARGOS DEL", {
            {75, {"Fianzas y Depósitos Recibidos.", "0,00", "0,00", "100,00", "100,00", "0,00", "100,00"}},
            // 4750 and 4751 together: 250 + 40 opening, 150 + 200 credited, 30 debited.
            {95, {"Hacienda Pública Acreedora.", "290,00", "0,00", "350,00", "640,00", "30,00", "610,00"}},
            {105, {"Impuestos repercutidos pendientes de liquidar.", "0,00", "0,00", "21,00", "21,00", "500,00", "-479,00"}},
            {155, {"TOTAL", "290,00", "0,00", "471,00", "761,00", "530,00", "231,00"}}}},
    };
    for (int i = 0; i < 2; ++i) {
        const PreviewPage& p = Pagina(i);
        EXPECT_EQ(TextoEn(p, 20, 32), "5. INFORMACIÓN SOBRE OPERACIONES NO PRESUPUESTARIAS");
        EXPECT_EQ(TextoEn(p, 20, 38), paginas[i].subtitulo);
        EXPECT_EQ(TextoEn(p, 182, 54), paginas[i].columna182);
        EXPECT_EQ(TextoEn(p, 232, 54), paginas[i].columna232);
        for (const Fila& f : paginas[i].filas)
            EXPECT_EQ(FilaEn(p, f.y), f.textos) << i << " " << f.y;
    }
}

// Every menu item of the treasury books reaches its printout.
TEST(ComandosLibros, CadaOrdenSacaSuListado)
{
    AnioPrueba anio;
    // The reconciliation shows nothing without items, so its command needs at least this one to
    // reach the preview.
    AnioPrueba::fila("CONCILIACION", {{"CODIGO", "0000000001"}, {"BANCO", CuentaCaja}, {"OPERACION", "C"},
                                      {"IMPORTE", "1"}, {"NOMBRE", "X"}});
    // fechas marks the commands that open the period dialog, and an answer is queued just for
    // those. Two handlers may lead to the same printout, as the last two do.
    const struct { const char* manejador; const char* titulo; bool fechas; } casos[] = {
        {"LibrodeBancos1Click", "Libro de Bancos", true},
        {"Formalizacin1Click", "Formalización", false},
        {"ActadeArqueo1Click", "Acta de Arqueo", false},
        {"ActadeArqueo2Click", "Acta de Arqueo", false},
        {"ActasdeArqueo1Click", "Acta de Arqueo", true},
        {"ConcilicacinBancaria1Click", "Conciliación de Saldos Bancarios", false},
        {"OperacionesNoPresupuestarias1Click", "Operaciones No Presupuestarias", false},
        {"MnNoPresupuestariasClick", "Operaciones No Presupuestarias", false},
    };
    for (const auto& c : casos) {
        ASSERT_TRUE(ComandoDisponible(c.manejador)) << c.manejador;
        if (c.fechas)
            anio.ui.fechas.push_back(QPair<QString, QString>("01/01/2024", "31/12/2024"));
        // Kept apart from the count of previews, so a failure tells whether the command was not
        // carried out or ran without showing its listing.
        bool ejecutado = false;
        const Mostrado m = Ejecuta([&] { ejecutado = EjecutaComando(c.manejador); });
        EXPECT_TRUE(ejecutado) << c.manejador;
        EXPECT_EQ(m.veces, 1) << c.manejador;
        EXPECT_EQ(m.titulo, c.titulo) << c.manejador;
    }
}
