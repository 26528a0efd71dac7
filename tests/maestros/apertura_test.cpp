// Wiping the budget or the journal, the opening balances of the treasury and
// non-budgetary accounts, and the staff register.
#include "Maestros.h"
#include "core/services/Pregunta.h"
#include "masterdata/ShwSubNP.h"
#include "core/services/Comandos.h"
#include "masterdata/FichaApertura.h"
#include "budget/FichaBorraPresupuestos.h"
#include "masterdata/FichaPersonal.h"
#include "engine/Globales.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwBancos.h"
#include "masterdata/ShwPersonal.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using Borrado = Maestros;

// Runs both wipe dialogs with both options and looks at what is left in each table. TBorraPpto
// works on the budget lines and leaves the journal alone; TBorraConta works on the journal and
// leaves the forecasts alone.
TEST_F(Borrado, LasCuatroOpciones)
{
    // Run before each case because the one before has wiped or zeroed the data. BANCOS and
    // SUBCONNP keep their rows and just get known balances again; the other tables are emptied and
    // refilled.
    auto prepara = [](bool conApuntes) {
        for (const char* t : {"ASIENTOS", "PRESUPUESTOG", "PRESUPUESTOI", "TERCEROS"})
            AnoPrueba::sql(QStringLiteral("DELETE FROM ") + t);
        AnoPrueba::gasto("9", "220.00", {}, "100");
        AnoPrueba::sql("UPDATE PRESUPUESTOG SET RECONOCIDO = '40'");
        AnoPrueba::ingreso("450.00", {}, "200");
        AnoPrueba::sql("UPDATE BANCOS SET DEBE = '5', CARGOS = '6'");
        AnoPrueba::sql("UPDATE SUBCONNP SET HABER = '7', ABONOS = '8'");
        AnoPrueba::fila("TERCEROS", {{"CODIGO", "0000000001"}, {"NOMBRE", "ANA"}, {"INGRESOS", "9"}});
        if (conApuntes) {
            int r = 0;
            // The mix matters: two operations that TBorraConta's first option keeps, and others it
            // removes, among them an empty one and one in lower case.
            for (const char* op : {"PCDOGAP", "PCDOIAP", "PCTEGRO", "", "cdogsc", "PCDOIDA", "CIERRE"})
                AnoPrueba::fila("ASIENTOS", {{"REGISTRO", ++r}, {"OPERACION", op}});
        }
    };
    struct Caso {
        bool conta, segunda, conApuntes;
        const char* lineas;      // budget lines left, expense + income
        const char* prevision;   // sum of PREVISION left, as text
        const char* asientos;    // operations left
        const char* bancos;      // DEBE of the cash account
    };
    // For TBorraPpto the second option deletes the lines just when the journal is empty; with
    // entries present it zeroes them, like the first option. For TBorraConta the first option
    // keeps PCDOGAP and PCDOIAP, and the second empties the journal and zeroes the balances.
    const Caso casos[] = {
        {false, false, true, "2", "000", "PCDOGAP,PCDOIAP,PCTEGRO,,cdogsc,PCDOIDA,CIERRE", "5"},
        {false, true, true, "2", "000", "PCDOGAP,PCDOIAP,PCTEGRO,,cdogsc,PCDOIDA,CIERRE", "5"},
        {false, true, false, "0", "", "", "5"},
        {true, false, true, "2", "100200", "PCDOGAP,PCDOIAP", "5"},
        {true, true, true, "2", "100200", "", "0"},
    };
    for (const auto& c : casos) {
        prepara(c.conApuntes);
        std::unique_ptr<TDialogoBorrado> d;
        if (c.conta)
            d = std::make_unique<TBorraConta>();
        else
            d = std::make_unique<TBorraPpto>();
        d->show();
        // Both dialogs open on the first option, so accepting without choosing never runs the
        // wider wipe.
        EXPECT_TRUE(d->Opcion1->isChecked());
        (c.segunda ? d->Opcion2 : d->Opcion1)->setChecked(true);
        d->BtnAceptarClick();
        EXPECT_EQ(d->result(), int(QDialog::Accepted));
        const QString que = QStringLiteral("%1 %2 %3").arg(c.conta).arg(c.segunda).arg(c.conApuntes);
        EXPECT_EQ(AnoPrueba::cuenta("PRESUPUESTOG") + AnoPrueba::cuenta("PRESUPUESTOI"), QString(c.lineas).toInt()) << que.toStdString();
        // Expense forecast, recognised amount and income forecast joined without a separator: 100,
        // 40 and 200 give 10040200 when untouched, and three zeros give 000.
        EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(PREVISION || RECONOCIDO, '') FROM (SELECT PREVISION, RECONOCIDO FROM PRESUPUESTOG UNION ALL SELECT PREVISION, '' FROM PRESUPUESTOI)"),
                  c.conta ? QString("10040200") : QString(c.prevision)) << que.toStdString();
        // The inner query fixes the order. The entry with an empty operation shows as two commas
        // in a row, so losing it would be noticed.
        EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(OPERACION) FROM (SELECT OPERACION FROM ASIENTOS ORDER BY REGISTRO)"),
                  c.asientos) << que.toStdString();
        EXPECT_EQ(AnoPrueba::valor("SELECT DEBE FROM BANCOS WHERE CODIGO = '5700000000'"), c.bancos);
        // Balances are cleared just by the second option of TBorraConta. The values set in prepara
        // differ from one another, so a mixed-up column shows: HABER 7 and ABONOS 8 read 78, or 00
        // once cleared.
        const bool saldos = c.conta && c.segunda;
        EXPECT_EQ(AnoPrueba::valor("SELECT CARGOS FROM BANCOS WHERE CODIGO = '5700000000'"), saldos ? "0" : "6");
        EXPECT_EQ(AnoPrueba::valor("SELECT HABER || ABONOS FROM SUBCONNP WHERE CODIGO = '4770'"), saldos ? "00" : "78");
        EXPECT_EQ(AnoPrueba::valor("SELECT INGRESOS FROM TERCEROS"), saldos ? "0" : "9");
        // The third party itself stays; just its amounts are reset.
        EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), 1);
    }
    // Cancel changes nothing.
    prepara(true);
    TBorraConta d;
    d.show();
    d.reject();
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 7);
}

TEST_F(Borrado, ComandosRegistrados)
{
    // Commands are looked up by text, so a missing or misspelled registration would compile and
    // show up just when the command is run.
    for (const char* c : {"MnBorrarelPresupuestoClick", "BorrarMovimientos1Click", "BancosyEntidadesdeCrdito1Click",
                          "ConceptosNoPresupuestarios1Click", "PersonalFuncionario1Click", "PersonalLaboralFijo1Click",
                          "PersonalLaboralEventual1Click", "MnDatosIngresosClick", "MnDatosGastosClick", "TercerosClick",
                          "BancosClick", "NoPresupuestariosClick", "ProyectosClick", "MnEstadoDeudaClick",
                          "mnGastosAfectadosClick", "AreadeRecursosAfectados2Click", "mnValoresRecibidosenDepsito1Click",
                          "mnCompromisosdeGastoFuturosClick", "ConciliacinBancaria1Click"})
        EXPECT_TRUE(ComandoRegistrado(c)) << c;
    // Queued before the command runs, because EjecutaComando opens the list modally and comes back
    // after it has closed.
    acciones.push_back([](QDialog* d) {
        EXPECT_EQ(d->windowTitle(), "Relación de Terceros");
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(EjecutaComando("TercerosClick"));
    EXPECT_EQ(abiertas, QStringList{"MuestraTablas"});
}

using Apertura = Maestros;

TEST_F(Apertura, SaldosInicialesDeBancos)
{
    // The blank DEBE has to open as 0, and the 3 in HABER has to survive the save.
    AnoPrueba::fila("BANCOS", {{"CODIGO", "5710000000"}, {"NOMBRE", "Banco Rural"}, {"DEBE", ""}, {"HABER", "3"}});
    TMuestraBancos l;
    // With "AP" the list sets opening balances: its button reads Importes and opens a TFApertura
    // for the current account. Without a mode the same kind of list is a picker.
    l.Modo = "AP";
    l.show();
    QApplication::processEvents();
    EXPECT_EQ(l.BtnAceptar->text(), "Importes");
    EXPECT_EQ(l.NombreActual(), "Banco Rural");   // the first by name
    // Accepted: written as amount text; the list stands on the account.
    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFApertura*>(d);
        EXPECT_EQ(f->windowTitle(), "Asiento de Apertura de Bancos y Cajas");
        EXPECT_EQ(f->EdNombre->text(), "Banco Rural");
        EXPECT_EQ(f->nImporte->value(), Importe());   // an empty DEBE opens as 0
        EXPECT_TRUE(f->nImporte->isEnabled());
        f->nImporte->setValue(Importe::desdeTexto("1234,56"));
        f->BtnAceptar->click();
        return f->result();
    });
    l.BtnAceptarClick();
    // The amount is stored as text with a decimal comma, so the comparison is with text and not
    // with a number.
    EXPECT_EQ(AnoPrueba::valor("SELECT DEBE || '|' || HABER FROM BANCOS WHERE CODIGO = '5710000000'"), "1234,56|3");
    EXPECT_EQ(l.NombreActual(), "Banco Rural");
    // Cancelled: unchanged.
    acciones.push_back([](QDialog* d) {
        // The amount is changed but Accept is not pressed. The fixture then closes the form with
        // Rejected, and nothing may be written.
        static_cast<TFApertura*>(d)->nImporte->setValue(Importe::desdeEntero(9));
        return int(QDialog::Rejected);
    });
    l.BtnAceptarClick();
    EXPECT_EQ(AnoPrueba::valor("SELECT DEBE FROM BANCOS WHERE CODIGO = '5710000000'"), "1234,56");
    // An account further down the list: the list stands on it again after its amount.
    ASSERT_GE(l.Modelo()->rowCount(), 2);
    // The last row is taken because the list opens on the first one: a reload that lost its place
    // would go unnoticed there.
    l.Browse->setCurrentIndex(l.Modelo()->index(l.Modelo()->rowCount() - 1, 0));
    const QString otra = l.NombreActual();
    // Without this guard the check after the save could pass on the first row.
    ASSERT_NE(otra, "Banco Rural");
    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFApertura*>(d);
        f->BtnAceptar->click();
        return f->result();
    });
    l.BtnAceptarClick();
    EXPECT_EQ(l.NombreActual(), otra);
    // Closed year: shown, not changed, written back as it was.
    EjercicioCerrado = true;
    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFApertura*>(d);
        EXPECT_FALSE(f->nImporte->isEnabled());
        f->BtnAceptar->click();
        return f->result();
    });
    l.BtnAceptarClick();
    // A global, so it has to go back to false or the tests that follow would find the year closed.
    EjercicioCerrado = false;
    EXPECT_EQ(AnoPrueba::valor("SELECT DEBE FROM BANCOS WHERE CODIGO = '5710000000'"), "1234,56");
    // Only the listed accounts, bound one by one.
    l.reject();
    // Pasted into the query text, the second entry would make the condition true for every
    // account. Bound as a value it is a code that no account has, so one row is left.
    l.Cuentas = QStringList{"5700000000", "' OR 1=1 --"};
    l.show();
    QApplication::processEvents();
    EXPECT_EQ(l.Modelo()->rowCount(), 1);
    l.reject();
}

// The balance typed the moment the dialog shows, as a user does: the window
// becomes active with the amount field focused, then the keys arrive.
TEST_F(Apertura, ElSaldoTecleadoAlAbrirseElDialogoEsElQueSeGraba)
{
    // Starts with an amount in the field, so keys that were added to the old text instead of
    // replacing it would give a wrong balance.
    AnoPrueba::fila("BANCOS", {{"CODIGO", "5710000000"}, {"NOMBRE", "Banco Rural"}, {"DEBE", "12,5"}});
    TMuestraBancos l;
    l.Modo = "AP";
    l.show();
    QApplication::processEvents();
    // Dots between thousands are accepted and not stored, and a final zero is dropped: 45.678,90
    // is saved as 45678,9. Each round opens on the amount saved by the one before.
    for (const auto& [tecleado, grabado] : {std::pair{"45.678,90", "45678,9"}, {"1234,56", "1234,56"}, {"7", "7"}}) {
        // The text is copied into the action under its own name, because C++17 does not let a
        // lambda capture a structured binding directly.
        acciones.push_back([tecleado = QString::fromLatin1(tecleado)](QDialog* d) {
            d->activateWindow();
            QApplication::setActiveWindow(d);
            // The activation has to be processed before the keys are sent; until then
            // focusWidget() may be null or belong to another window.
            QApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), tecleado);
            QTest::mouseClick(static_cast<TFApertura*>(d)->BtnAceptar, Qt::LeftButton);
            return d->result();
        });
        // Stops the test if the list has moved, since the next amount would go to another account.
        ASSERT_EQ(l.NombreActual(), "Banco Rural");
        l.BtnAceptarClick();
        EXPECT_EQ(AnoPrueba::valor("SELECT DEBE FROM BANCOS WHERE CODIGO = '5710000000'"), grabado) << tecleado;
    }
}

TEST_F(Apertura, SaldosInicialesNoPresupuestarios)
{
    // CARGOS gets a 5 that the opening balance must leave alone, and the blank HABER has to open
    // as 0.
    AnoPrueba::sql("UPDATE SUBCONNP SET HABER = '', CARGOS = '5' WHERE CODIGO = '4770'");
    AnoPrueba::sql("UPDATE SUBCONNP SET DEBE = '12' WHERE CODIGO = '4720'");
    const QString n4770 = AnoPrueba::valor("SELECT NOMBRE FROM SUBCONNP WHERE CODIGO = '4770'");
    // A form shared through a global pointer, so Modo, Cuentas and Codigo keep their values
    // between one showing and the next and have to be set for each use.
    TMuestraSubNP& l = *MuestraSubNP;
    l.Modo = "AP";
    l.Cuentas = QStringList{"4770", "4720"};
    l.show();
    QApplication::processEvents();
    ASSERT_EQ(l.Modelo()->rowCount(), 2);
    // Found by its key, so the test does not depend on how the list is sorted.
    const int fila = l.Modelo()->FilaClave("4770");
    l.Browse->setCurrentIndex(l.Modelo()->index(fila, 0));
    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFApertura*>(d);
        EXPECT_EQ(f->windowTitle(), "Asiento de Apertura de No Presupuestarios");
        EXPECT_EQ(f->nImporte->value(), Importe());   // a creditor account with a blank HABER
        f->nImporte->setValue(Importe::desdeEntero(70));
        f->BtnAceptar->click();
        return f->result();
    });
    l.BtnAceptarClick();
    // The 70 went to HABER, the side of this creditor account. DEBE reads 0 and CARGOS keeps its
    // 5.
    EXPECT_EQ(AnoPrueba::valor("SELECT HABER || '|' || DEBE || '|' || CARGOS FROM SUBCONNP WHERE CODIGO = '4770'"), "70|0|5");
    EXPECT_EQ(l.NombreActual(), n4770);
    // In this mode the button saves and leaves the list open for the next account; closing it
    // afterwards leaves Codigo empty, as nothing was picked.
    EXPECT_TRUE(l.isVisible());
    l.reject();
    EXPECT_EQ(l.Codigo, "");

    // As a picker: the button accepts.
    l.Modo.clear();
    l.Cuentas = QStringList{"4720"};
    l.show();
    QApplication::processEvents();
    EXPECT_EQ(l.BtnAceptar->text(), "Aceptar");
    l.BtnAceptarClick();
    EXPECT_EQ(l.Codigo, "4720");
    // Still the one balance form from before: as a picker the list opens no form and hands back
    // the code in Codigo.
    EXPECT_TRUE(abiertas.size() == 1);
}

using Personal = Maestros;

TEST_F(Personal, PlantillaPorTipos)
{
    // Codes 1, 2 and 4 are taken, by two types of post, which leaves a gap at 3.
    AnoPrueba::fila("PERSONAL", {{"CODIGO", "0000000001"}, {"NOMBRE", "PEON"}, {"TIPO", "L"}});
    AnoPrueba::fila("PERSONAL", {{"CODIGO", "0000000002"}, {"NOMBRE", "SECRETARIO"}, {"TIPO", "F"}, {"NIVEL", "26"}});
    AnoPrueba::fila("PERSONAL", {{"CODIGO", "0000000004"}, {"NOMBRE", "ALBAÑIL"}, {"TIPO", "L"}});
    TMuestraPersonal& l = *MuestraPersonal;
    // Filters the list and also sets the type of the posts added from it, as the L in the saved
    // row shows.
    l.Tipo = "L";
    l.show();
    QApplication::processEvents();
    ASSERT_EQ(l.Modelo()->rowCount(), 2);
    // ALBAÑIL was added after PEON but comes first: the list is sorted by name.
    EXPECT_EQ(l.NombreActual(), "ALBAÑIL");

    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFichaPersonal*>(d);
        EXPECT_EQ(f->Codigo->text(), "0000000003");   // the first free code of the whole table
        EXPECT_EQ(f->nPlazas->text(), "1");
        EXPECT_EQ(f->nSueldo->value(), Importe());
        f->BtnAceptarClick();                          // no name: stays open
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->CampoRechazado(), f->cNombre);
        // Typed in lower case and saved in capitals, as the row read back shows.
        f->cNombre->setText("conductor");
        f->nSueldo->setValue(Importe::desdeTexto("15000,5"));
        f->BtnAceptarClick();
        return f->result();
    });
    l.BtnAniadirClick();
    EXPECT_EQ(l.CodigoActual(), "0000000003");
    // Type L, the name, 15000,5 and the single post offered by default, joined without separators.
    EXPECT_EQ(AnoPrueba::valor("SELECT TIPO || NOMBRE || SUELDO || PLAZAS FROM PERSONAL WHERE CODIGO = '0000000003'"),
              "LCONDUCTOR15000,51");
    // Answers the first question alone. The second deletion finds no answer queued, and the
    // scripted services then let it go ahead.
    ui.respuestas.push_back(mrCancel);
    l.BtnBorrarClick();
    // Three rows from the set-up and the one just added: the cancelled deletion removed nothing.
    EXPECT_EQ(AnoPrueba::cuenta("PERSONAL"), 4);
    l.BtnBorrarClick();
    EXPECT_EQ(ui.textosVistos().last(), "¿Confirmación de Borrado?\n0000000003 CONDUCTOR");
    EXPECT_EQ(ui.vistos.last().botones, BotonAceptar | BotonCancelar | BotonNoPorDefecto);   // Enter never deletes
    EXPECT_EQ(AnoPrueba::cuenta("PERSONAL"), 3);
    EXPECT_EQ(AnoPrueba::valor("SELECT COUNT(*) FROM PERSONAL WHERE CODIGO = '0000000003'"), "0");
    l.reject();

    // A civil-servant post added right after modifying another starts empty.
    l.Tipo = "F";
    l.show();
    QApplication::processEvents();
    // Opens the existing post first, so that a value of 26 left behind in the form would show in
    // the next one.
    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFichaPersonal*>(d);
        EXPECT_EQ(f->nNivel->text(), "26");
        return int(QDialog::Rejected);
    });
    l.BtnModificarClick();
    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFichaPersonal*>(d);
        EXPECT_EQ(f->nNivel->text(), "");
        return int(QDialog::Rejected);
    });
    l.BtnAniadirClick();
    l.reject();
}
