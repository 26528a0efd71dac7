// The reconciliation item card and the read-only card of a non-budgetary
// account, alone and as the generic list opens them.
#include "Maestros.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "masterdata/ShwTablas.h"
#include "journal/FichaConciliacion.h"
#include "journal/FichaDatosNPtario.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

namespace {

// Reads one stored column back through the row's code, so the tests compare what reached the
// table, not what the card still shows. The result is text: a date comes back as "31/03/2024" and
// an amount with a decimal comma, as in "-12,5".
QString campo(const QString& codigo, const char* columna)
{
    return BuscaCampo(RutaDatos, "CONCILIACION.DB", "", {codigo}, columna);
}

// Modo and Clave must be set before show(), because the card fills itself from them when it is
// shown. Running the pending events lets that finish before a test looks at the fields. The same
// card can be shown again with another mode or key.
void muestra(TConciliacion& c, const QString& modo, const QString& clave = {})
{
    c.Modo = modo;
    c.Clave = clave;
    c.show();
    QApplication::processEvents();
}

// Picks an account in the list as the user does: the item, then its activation.
void eligeBanco(TConciliacion& c, int item)
{
    // Qt sends activated when the user picks an item, not when code sets the index. Both steps are
    // needed for the card to react as it does to a real choice, for example by putting the code in
    // nCodBanco.
    c.CbBancos->setCurrentIndex(item);
    emit c.CbBancos->activated(item);
}

} // namespace

class Conciliaciones : public Maestros {
protected:
    void SetUp() override
    {
        // Two accounts of one name: only their codes tell them apart.
        AnoPrueba::tesoreria("5710000001", "BANCO RURAL");
        AnoPrueba::tesoreria("5710000002", "BANCO RURAL");
    }
    // Looks up the item by the code kept as its data, since the two visible names are equal.
    // findData gives -1 for a code that is not in the list, so call it after the card has been
    // shown and its accounts loaded.
    int item(const TConciliacion& c, const QString& codigo) { return c.CbBancos->findData(codigo); }
};

// Walks a new item through its checks with one card. The values of earlier steps stay in place, so
// filling one more field moves the refusal to the next one: description, date, amount, account.
TEST_F(Conciliaciones, CadaComprobacionFallidaDejaLaFichaAbiertaEnSuCampo)
{
    TConciliacion c;
    muestra(c, "A");
    // A new item starts as a receipt with no account chosen, and takes the first code because the
    // table is empty.
    EXPECT_TRUE(c.RbCobro->isChecked());
    EXPECT_EQ(c.CbBancos->currentIndex(), -1);
    EXPECT_EQ(c.Codigo->text(), "0000000001");
    EXPECT_EQ(QApplication::focusWidget(), c.edDescripcion);

    // Filled in the order of the checks; each step is refused on the next field.
    const std::vector<std::pair<std::function<void()>, QWidget*>> pasos = {
        {[] {}, c.edDescripcion},
        {[&] { c.edDescripcion->setText("   "); }, c.edDescripcion},
        {[&] { c.edDescripcion->setText("comision de mantenimiento"); }, c.Fecha},
        {[&] { c.Fecha->SetText("31/02/2024"); }, c.Fecha},
        {[&] { c.Fecha->SetText("31/03/2024"); }, c.nImporte},
        {[&] { c.nImporte->setValue(Importe::desdeTexto("-12,5")); }, c.CbBancos},
    };
    for (const auto& [paso, campoEsperado] : pasos) {
        // A step changes one field and tries to save. Three spaces still count as no description,
        // and 31/02/2024 is refused as a day that does not exist. The amount -12,5 passes its
        // check, so the last refusal falls on the account list.
        paso();
        c.BtnAceptar->click();
        EXPECT_TRUE(c.isVisible());
        EXPECT_EQ(c.CampoRechazado(), campoEsperado);
        EXPECT_EQ(AnoPrueba::cuenta("CONCILIACION"), 0);
    }
    EXPECT_EQ(c.edDescripcion->text(), "COMISION DE MANTENIMIENTO");   // what was typed stays

    // Moves away from the default receipt, so the "P" read back below proves that the choice was
    // saved.
    c.RbPago->setChecked(true);
    eligeBanco(c, item(c, "5710000002"));
    EXPECT_EQ(c.nCodBanco->text(), "5710000002");
    c.BtnAceptar->click();
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(c.result(), QDialog::Accepted);
    EXPECT_EQ(campo("0000000001", "NOMBRE"), "COMISION DE MANTENIMIENTO");
    EXPECT_EQ(campo("0000000001", "FECHA"), "31/03/2024");
    EXPECT_EQ(campo("0000000001", "OPERACION"), "P");
    EXPECT_EQ(campo("0000000001", "IMPORTE"), "-12,5");   // a negative amount keeps its sign
    EXPECT_EQ(campo("0000000001", "BANCO"), "5710000002");
}

TEST_F(Conciliaciones, LaCuentaSeGuardaPorSuCodigo)
{
    // The first item points to the second of the two accounts set up for the test, and the other
    // to a code that neither of them has. Dates go in as 2024-05-02 and are expected on the card
    // as 02/05/2024.
    AnoPrueba::fila("CONCILIACION", {{"CODIGO", "0000000001"}, {"NOMBRE", "INTERESES"},
                                     {"FECHA", "2024-05-02"}, {"OPERACION", "C"},
                                     {"IMPORTE", "3,2"}, {"BANCO", "5710000002"}});
    AnoPrueba::fila("CONCILIACION", {{"CODIGO", "0000000002"}, {"NOMBRE", "RECIBO"},
                                     {"FECHA", "2024-05-03"}, {"OPERACION", "P"},
                                     {"IMPORTE", "10"}, {"BANCO", "5719999999"}});
    TConciliacion c;
    muestra(c, "M", "0000000001");
    EXPECT_EQ(c.edDescripcion->text(), "INTERESES");
    EXPECT_EQ(c.Fecha->Text(), "02/05/2024");
    EXPECT_EQ(c.nImporte->value(), Importe::desdeTexto("3,2"));
    EXPECT_TRUE(c.RbCobro->isChecked());
    // The second of two equal names, not the first nor the last by chance.
    EXPECT_EQ(c.CbBancos->currentIndex(), item(c, "5710000002"));
    // Changes the amount alone. The account list is not touched, so BANCO must keep its code
    // through the save, and a count still at 2 shows that the row was rewritten rather than added
    // again.
    c.nImporte->setValue(Importe::desdeTexto("3,25"));
    c.BtnAceptar->click();
    EXPECT_EQ(campo("0000000001", "IMPORTE"), "3,25");
    EXPECT_EQ(campo("0000000001", "BANCO"), "5710000002");
    EXPECT_EQ(AnoPrueba::cuenta("CONCILIACION"), 2);

    // An account since removed: its code shows, none is chosen, and the
    // item is refused until one is.
    muestra(c, "M", "0000000002");
    EXPECT_TRUE(c.RbPago->isChecked());
    EXPECT_EQ(c.nCodBanco->text(), "5719999999");
    EXPECT_EQ(c.CbBancos->currentIndex(), -1);
    // The refused save must also leave the old account code in the row, as the read of BANCO after
    // it checks.
    c.BtnAceptar->click();
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(c.CampoRechazado(), c.CbBancos);
    EXPECT_EQ(campo("0000000002", "BANCO"), "5719999999");
    // Choosing an existing account is enough to let the same card through. OPERACION stays "P"
    // because the loaded payment was not changed.
    eligeBanco(c, item(c, "5710000001"));
    c.BtnAceptar->click();
    EXPECT_FALSE(c.isVisible());
    EXPECT_EQ(campo("0000000002", "BANCO"), "5710000001");
    EXPECT_EQ(campo("0000000002", "OPERACION"), "P");
}

// No row has the key 0000000009. The fields are all filled with acceptable values first, so that
// the refusal can come from the absent row and not from a field check.
TEST_F(Conciliaciones, UnApunteQueYaNoExisteNoSeGraba)
{
    TConciliacion c;
    muestra(c, "M", "0000000009");
    c.edDescripcion->setText("recibo");
    c.Fecha->SetText("03/05/2024");
    c.nImporte->setValue(Importe::desdeTexto("10"));
    eligeBanco(c, item(c, "5710000001"));
    c.BtnAceptar->click();
    EXPECT_EQ(ui.textosVistos(), QStringList{"El apunte de conciliación ya no existe."});
    EXPECT_TRUE(c.isVisible());
    EXPECT_EQ(AnoPrueba::cuenta("CONCILIACION"), 0);
    // The refused card is still open, so the test closes it itself.
    c.reject();
}

// The balance is debit less credit for both types, but RECTIFICACIONES changes sides. Type D:
// debit 100 - 10 + 50 = 140, credit 0 + 30 = 30, balance 110. Type H: debit 100 + 50 = 150, credit
// 0 - 10 + 30 = 20, balance 130. Another type shows zeros.
TEST_F(Conciliaciones, FichaDeCuentaNoPresupuestariaSegunSuTipo)
{
    struct Caso {
        const char* tipo;
        const char *debe, *haber, *saldo;
    };
    // DEBE 100, RECTIFICACIONES -10, CARGOS 50, HABER 0, ABONOS 30.
    const Caso casos[] = {
        {"D", "140,00", "30,00", "110,00"},
        {"H", "150,00", "20,00", "130,00"},
        {"X", "0,00", "0,00", "0,00"},
    };
    for (const Caso& k : casos) {
        AnoPrueba::sql("UPDATE SUBCONNP SET TIPO = ?, DEBE = '100', RECTIFICACIONES = '-10', CARGOS = '50', "
                       "HABER = '0', ABONOS = '30' WHERE CODIGO = '5600'",
                       {QString(k.tipo)});
        // The card takes the account from EdCodigo when it is shown, so the row is updated and the
        // code set before show().
        FichaDatosNP->EdCodigo->setText("5600");
        FichaDatosNP->show();
        QApplication::processEvents();
        EXPECT_FALSE(FichaDatosNP->EdNombre->text().isEmpty()) << k.tipo;
        EXPECT_EQ(FichaDatosNP->EdDebe->text(), k.debe) << k.tipo;
        EXPECT_EQ(FichaDatosNP->EdHaber->text(), k.haber) << k.tipo;
        EXPECT_EQ(FichaDatosNP->EdSaldo->text(), k.saldo) << k.tipo;
        FichaDatosNP->BtnAceptar->click();
        EXPECT_FALSE(FichaDatosNP->isVisible());
    }
    // A creditor account in credit shows a negative balance.
    AnoPrueba::sql("UPDATE SUBCONNP SET TIPO = 'H', DEBE = '0', RECTIFICACIONES = '0', CARGOS = '20', "
                   "HABER = '500', ABONOS = '0' WHERE CODIGO = '5600'");
    // EdCodigo still holds 5600 from the loop. Debit is now 20 and credit 500, hence -480,00.
    FichaDatosNP->show();
    QApplication::processEvents();
    EXPECT_EQ(FichaDatosNP->EdSaldo->text(), "-480,00");
    FichaDatosNP->reject();
}

TEST_F(Conciliaciones, LaListaAbreLasFichasDeSusLetras)
{
    MuestraTablas->Tipo = "C";
    MuestraTablas->show();
    QApplication::processEvents();
    ASSERT_TRUE(MuestraTablas->BtnAniadir->isEnabled());
    // The action is queued before the click that opens the card, and then plays the user's part on
    // the dialog it receives. The cast is not checked at run time: it relies on type "C" opening a
    // TConciliacion.
    acciones.push_back([](QDialog* d) {
        auto* c = static_cast<TConciliacion*>(d);
        c->edDescripcion->setText("transferencia recibida");
        c->Fecha->SetText("10/06/2024");
        c->nImporte->setValue(Importe::desdeTexto("250"));
        c->CbBancos->setCurrentIndex(c->CbBancos->findData("5710000001"));
        emit c->CbBancos->activated(c->CbBancos->currentIndex());
        c->BtnAceptar->click();
        // Hands the card's own result back to the list, so a refused save would not pass for an
        // accepted one.
        return c->result();
    });
    MuestraTablas->BtnAniadirClick();
    EXPECT_EQ(abiertas, QStringList{"Conciliacion"});
    EXPECT_EQ(MuestraTablas->CodigoActual(), "0000000001");
    // The action leaves the radio buttons alone, so "C" is the default of a new item.
    EXPECT_EQ(campo("0000000001", "OPERACION"), "C");
    MuestraTablas->reject();

    // "S" only shows an account: no adding, and its card for the current row.
    MuestraTablas->Tipo = "S";
    MuestraTablas->show();
    QApplication::processEvents();
    EXPECT_FALSE(MuestraTablas->BtnAniadir->isEnabled());
    ASSERT_TRUE(MuestraTablas->BtnModificar->isEnabled());
    const QString codigo = MuestraTablas->CodigoActual();
    // Capturing codigo by reference is sound because the action runs inside BtnModificarClick,
    // while the variable is alive. It checks that the list passed on the current row's code, then
    // accepts without touching the card.
    acciones.push_back([&](QDialog* d) {
        EXPECT_EQ(static_cast<TFichaDatosNP*>(d)->EdCodigo->text(), codigo);
        return int(QDialog::Accepted);
    });
    MuestraTablas->BtnModificarClick();
    // The names of opened cards accumulate over the test, so the first one is still in the list.
    EXPECT_EQ(abiertas, (QStringList{"Conciliacion", "FichaDatosNP"}));
    MuestraTablas->reject();
}
