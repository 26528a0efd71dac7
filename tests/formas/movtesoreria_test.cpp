// Internal treasury movements through their form, and one run of the
// non-budgetary forms end to end with the balances they leave.
#include "Rechazos.h"

#include "budget/FichaGastoPpto.h"
#include "budget/FichaIngresoppto.h"
#include "journal/FichaLiqIVA.h"
#include "journal/FichaMovTesoreria.h"
#include "journal/FichaNPIVA.h"
#include "journal/FichaNoPptario.h"
#include "reports/PrnLiquidacionNP.h"
#include "books/prnlibrobancos.h"

#include <gtest/gtest.h>

namespace {

// The accounts are typed in short form and the controls complete them: "5711" ends up stored as
// 5710000001. The date is left alone, so the form's own date stands unless a test sets another
// after this call.
void Rellena(TMovTesoreria& f, const char* salida, const char* entrada, const char* importe = "300")
{
    AnoFormas::teclea(f.edDescripcion, "ingreso de caja");
    AnoFormas::teclea(f.nLiquido, importe);
    AnoFormas::teclea(f.nGetSalida, salida);
    AnoFormas::teclea(f.nGetTesoreria, entrada);
}

// Works out the closing balance of one account again on each call, from the opening figure in
// BANCOS and the entries of 2013. The result is text, so amounts compare as strings such as "700"
// or "9340,5", without trailing zeros.
QString Saldo(const QString& cuenta)
{
    const QString apertura = AnoPrueba::valor("SELECT DEBE FROM BANCOS WHERE CODIGO = ?", {cuenta});
    return SaldoTesoreria(cuenta, {}, apertura, QDate(2013, 1, 1), QDate(2013, 12, 31)).final().aTexto();
}

TEST(MovTesoreria, PagaDeUnaCuentaYCobraEnOtra)
{
    AnoFormas ano;
    // The opening figure has to be in place before the total is read below, since that total is
    // the reference after the transfer.
    AnoPrueba::sql("UPDATE BANCOS SET DEBE = '1000' WHERE CODIGO = '5700000000'");
    const QString total = TotalesTesoreria().final().aTexto();
    TMovTesoreria& f = *MovTesoreria;
    AnoFormas::muestra(&f, "A");
    Rellena(f, "5700000000", "5711");
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    // Kept apart because f.Registro changes when the form saves again; the checks on the second
    // entry count from this number.
    const int r = f.Registro;
    // The paying account goes to TERCERO and the receiving one to TESORERIA. PARTIDA2 and the date
    // were not typed: the form supplies both.
    for (const auto& [campo, valor] : std::vector<std::pair<const char*, const char*>>{
             {"OPERACION", "NPMVINT"}, {"PARTIDA2", "5780"}, {"TERCERO", "5700000000"},
             {"TESORERIA", "5710000001"}, {"IMPORTEA", "300"}, {"TIPOPAGO", ""}, {"FECHAA", "15/03/2013"}})
        EXPECT_EQ(AnoPrueba::asiento(r, campo), valor) << campo;
    // 1000 - 300 = 700 in the account that pays and 0 + 300 = 300 in the one that collects, so the
    // total over the accounts must not move.
    EXPECT_EQ(Saldo("5700000000"), "700");
    EXPECT_EQ(Saldo("5710000001"), "300");
    EXPECT_EQ(TotalesTesoreria().final().aTexto(), total);

    // Reopened, both accounts come back with their names.
    AnoFormas::muestra(&f, "M", "", r);
    EXPECT_EQ(f.nGetSalida->Nombre->text(), "CAJA");
    EXPECT_EQ(f.nGetTesoreria->Nombre->text(), "BANCO UNO");
    f.hide();

    // Saved as a template with a date of its own, then posted: the
    // accounting date and both stored accounts, the template unchanged.
    ano.ui.textos.push_back({true, "TRASPASO"});
    // The text queued above answers the question for the template's name, so it has to be queued
    // before accepting. The accounts are swapped against the first entry, which keeps the two rows
    // from being confused.
    AnoFormas::muestra(&f, "PA");
    Rellena(f, "5711", "5700000000", "50");
    // A date unlike the accounting one, so that the checks below can tell which of the two each
    // row received.
    f.FechaLiquido->SetText("01/01/2013");
    AnoFormas::acepta(&f);
    const int plantilla = f.Registro;
    ASSERT_GT(plantilla, 0);
    EXPECT_EQ(AnoPrueba::valor("SELECT NOMBRE FROM PREDEF WHERE REGISTRO = ?", {plantilla}), "TRASPASO");
    // Changed between saving and posting: an entry dated 15/03/2013 or 01/01/2013 would show that
    // the wrong date was taken.
    FechaContable = QDate(2013, 4, 2);
    AnoFormas::muestra(&f, "AP", "", plantilla);
    AnoFormas::acepta(&f);
    // The posted entry comes right after r, so saving the template took no number from ASIENTOS.
    ASSERT_EQ(f.Registro, r + 1);
    EXPECT_EQ(AnoPrueba::asiento(r + 1, "FECHAA"), "02/04/2013");
    EXPECT_EQ(AnoPrueba::asiento(r + 1, "TERCERO"), "5710000001");
    EXPECT_EQ(AnoPrueba::asiento(r + 1, "TESORERIA"), "5700000000");
    EXPECT_EQ(AnoPrueba::cuenta("PREDEF"), 1);
    EXPECT_EQ(AnoPrueba::valor("SELECT FECHAA FROM PREDEF WHERE REGISTRO = ?", {plantilla}), "01/01/2013");
}

TEST(MovTesoreria, RechazosEnOrden)
{
    AnoFormas ano;
    AnoPrueba::tesoreria("5710000002", "BANCO DOS");
    // "5713" resolves to this account. Its code differs from 5710000001 and its name does not, so
    // it reaches the rule on names alone.
    AnoPrueba::tesoreria("5710000003", "BANCO UNO");   // another bank, the same name
    TMovTesoreria& f = *MovTesoreria;
    // Both accounts well written: the rule between them is told.
    const QStringList distintas{
        "La tesorería de salida y la de entrada han de ser cuentas distintas, de nombres distintos."};
    // Each case gives a name, a step that spoils a well filled form and the control the refusal
    // must land on; the last two add the message. They follow the order of the checks:
    // description, date, amount, paying account, receiving account, then the rule between both,
    // told on the paying one even though the receiving one was edited.
    CompruebaRechazos(ano, &f, "", [&] { Rellena(f, "5711", "5712"); },
                      {{
                          {"sin descripcion", [&] { f.edDescripcion->clear(); }, [&] { return f.edDescripcion; }},
                      },
                      RechazosFecha(f.FechaLiquido),
                      {
                          {"importe cero", [&] { f.nLiquido->setValue({}); }, [&] { return f.nLiquido; }},
                          {"importe negativo antes que cuentas",
                           [&] {
                               // Two faults at once: the refusal has to land on the amount, which
                               // proves that it is checked before the accounts.
                               AnoFormas::teclea(f.nLiquido, "-1");
                               f.nGetSalida->Limpia();
                           },
                           [&] { return f.nLiquido; }},
                          {"salida sin resolver", [&] { AnoFormas::teclea(f.nGetSalida, "5719"); },
                           [&] { return f.nGetSalida; }},
                          {"entrada sin resolver", [&] { f.nGetTesoreria->Limpia(); }, [&] { return f.nGetTesoreria; }},
                          {"la misma cuenta", [&] { AnoFormas::teclea(f.nGetTesoreria, "5711"); },
                           [&] { return f.nGetSalida; }, distintas},
                          {"dos cuentas del mismo nombre", [&] { AnoFormas::teclea(f.nGetTesoreria, "5713"); },
                           [&] { return f.nGetSalida; }, distintas},
                      }});
}

// Deposit received and returned, budget entries with VAT, their settlement
// and payment, a transfer between banks: every figure after each step.
TEST(CircuitoNoPresupuestario, SaldosPasoAPaso)
{
    AnoFormas ano;
    AnoPrueba::sql("UPDATE BANCOS SET DEBE = '10000' WHERE CODIGO = '5710000001'");
    AnoPrueba::tesoreria("5710000002", "BANCO DOS");
    // The columns of SUBCONNP are stored totals, so they are recalculated before each reading. The
    // column name is put into the text because a placeholder can stand for a value but not for a
    // name.
    const auto saldoNP = [](const char* cuenta, const char* columna) {
        RecalculaSaldosNP();
        return AnoPrueba::valor(QStringLiteral("SELECT %1 FROM SUBCONNP WHERE CODIGO = ?").arg(columna), {cuenta});
    };
    // A zero final balance could also come from an opening figure that offsets unequal sides, so
    // collections and payments are compared as well.
    const auto formalizacionCuadrada = [] {
        const SaldosTesoreria s = TotalesFormalizacion();
        EXPECT_TRUE(s.final().esCero());
        EXPECT_EQ(s.cobros, s.pagos);
    };
    TNoPresupuestario& np = *NoPresupuestario;
    // An ASSERT inside this lambda leaves the lambda and not the test, so the checks after the
    // call still run when the form refuses.
    const auto fianza = [&](const char* subtipo) {
        AnoFormas::muestra(&np, "A", subtipo);
        AnoFormas::teclea(np.edDescripcion, "fianza obra");
        AnoFormas::teclea(np.nGetConcepto, "5600");
        AnoFormas::teclea(np.nLiquido, "1500,25");
        AnoFormas::teclea(np.nGetTercero, "12");
        AnoFormas::teclea(np.nGetTesoreria, "5711");
        AnoFormas::acepta(&np);
        ASSERT_FALSE(np.isVisible());
    };

    fianza("I");
    EXPECT_EQ(saldoNP("5600", "ABONOS"), "1500,25");
    EXPECT_EQ(Saldo("5710000001"), "11500,25");
    // The return is read in CARGOS, a column apart from the ABONOS of the receipt, and the bank
    // goes back to 11500,25 - 1500,25 = 10000.
    fianza("G");
    EXPECT_EQ(saldoNP("5600", "CARGOS"), "1500,25");
    EXPECT_EQ(Saldo("5710000001"), "10000");
    formalizacionCuadrada();

    // An expense paid with 21 % VAT and an income collected with 10 %; the
    // amounts recognised are without VAT, the net amounts with it.
    TGastoPpto& g = *GastoPpto;
    AnoFormas::muestra(&g, "A", "G");
    AnoFormas::teclea(g.edDescripcion, "suministro");
    AnoFormas::teclea(g.Linea->nGetGrupo, "1");
    AnoFormas::teclea(g.Linea->nGetPartida, "221");
    AnoFormas::teclea(g.nReconocido, "1000");
    AnoFormas::teclea(g.nIva, "210");
    AnoFormas::teclea(g.nGetTercero, "12");
    AnoFormas::teclea(g.nGetTesoreria, "5711");
    AnoFormas::acepta(&g);
    ASSERT_FALSE(g.isVisible()) << g.FocoRechazo()->metaObject()->className();
    TIngresoPpto& i = *IngresoPpto;
    AnoFormas::muestra(&i, "A", "R");
    AnoFormas::teclea(i.edDescripcion, "tasa");
    AnoFormas::teclea(i.Linea->nGetPartida, "112");
    AnoFormas::teclea(i.nReconocido, "500,45");
    AnoFormas::teclea(i.nIva, "50,05");
    // Set after the VAT amount, so this rate replaces whatever the form had proposed. 10 % of
    // 500,45 is 50,045, typed above as 50,05.
    i.CbIVA->PonTexto("10");
    AnoFormas::teclea(i.nGetTercero, "12");
    AnoFormas::teclea(i.nGetTesoreria, "5711");
    AnoFormas::acepta(&i);
    ASSERT_FALSE(i.isVisible()) << i.FocoRechazo()->metaObject()->className();
    // 1000 + 210 = 1210 is paid and 500,45 + 50,05 = 550,5 is collected, which leaves the bank at
    // 10000 - 1210 + 550,5 = 9340,5.
    EXPECT_EQ(AnoPrueba::asiento(g.Registro, "IMPORTEB"), "1210");
    EXPECT_EQ(AnoPrueba::asiento(i.Registro, "OPERACION"), "PCTEIRC");
    EXPECT_EQ(AnoPrueba::asiento(i.Registro, "IMPORTEB"), "550,5");
    EXPECT_EQ(Saldo("5710000001"), "9340,5");

    // The settlement proposes both, and leaves 159.95 to pay.
    TLiquidacionIva& l = *LiquidacionIva;
    // The two proposed figures are the VAT of the entries just saved, so the expense and the
    // income must be accepted before this form is shown.
    AnoFormas::muestra(&l, "A");
    EXPECT_EQ(l.nSoportado->value().aTexto(), "210");
    EXPECT_EQ(l.nRepercutido->value().aTexto(), "50,05");
    AnoFormas::teclea(l.edDescripcion, "liquidacion");
    AnoFormas::acepta(&l);
    ASSERT_FALSE(l.isVisible());
    // The VAT borne is greater than the VAT charged, so the difference, 210 - 50,05 = 159,95, is
    // left in deudora and the other three accounts end at zero.
    SaldosIVA s = SaldosCuentasIVA();
    EXPECT_TRUE(s.soportado.esCero() && s.repercutido.esCero() && s.acreedora.esCero());
    EXPECT_EQ(s.deudora.aTexto(), "159,95");
    EXPECT_EQ(Saldo("5710000001"), "9340,5");   // a settlement moves no money

    TNPIVA& c = *NPIVA;
    // The amount is proposed from the balance the settlement left in deudora, hence the order.
    // Collecting it clears that account and takes the bank to 9340,5 + 159,95 = 9500,45.
    AnoFormas::muestra(&c, "A", "I");
    EXPECT_EQ(c.nLiquido->value().aTexto(), "159,95");
    AnoFormas::teclea(c.edDescripcion, "devolucion hacienda");
    AnoFormas::teclea(c.nGetTesoreria, "5711");
    AnoFormas::acepta(&c);
    ASSERT_FALSE(c.isVisible());
    EXPECT_TRUE(SaldosCuentasIVA().deudora.esCero());
    EXPECT_EQ(Saldo("5710000001"), "9500,45");

    // A transfer between the two banks leaves the total where it was.
    const QString total = TotalesTesoreria().final().aTexto();
    TMovTesoreria& m = *MovTesoreria;
    AnoFormas::muestra(&m, "A");
    // The first bank keeps 9500,45 - 2500,45 = 7000 and the second goes from 0 to 2500,45.
    Rellena(m, "5711", "5712", "2500,45");
    AnoFormas::acepta(&m);
    ASSERT_FALSE(m.isVisible());
    EXPECT_EQ(Saldo("5710000001"), "7000");
    EXPECT_EQ(Saldo("5710000002"), "2500,45");
    EXPECT_EQ(TotalesTesoreria().final().aTexto(), total);
    EXPECT_EQ(total, "9500,45");
    // A transfer row carries 5780 in PARTIDA2, and must still add nothing to the charges of that
    // account.
    EXPECT_EQ(saldoNP("5780", "CARGOS"), "0");   // no non-budgetary balance moves
    formalizacionCuadrada();
}

} // namespace
