// The master-data cards on their common base: new codes, loading and
// rewriting, the bank-account digits, and the checks that keep a card open.
#include "Maestros.h"
#include "masterdata/FichaBancos.h"
#include "masterdata/FichaCompromisoF.h"
#include "masterdata/FichaDeuda.h"
#include "masterdata/FichaMultiEntidad.h"
#include "masterdata/FichaPersonal.h"
#include "masterdata/FichaProyectos.h"
#include "masterdata/FichaTerceros.h"
#include "masterdata/FichaValores.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "masterdata/GrupoCCC.h"
#include "journal/FichaConciliacion.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest/QTest>
#include <memory>

namespace {

// A template, so that it takes both the concrete cards and a TFichaMaestra reference. Mode and key
// go in before show(), which loads the card from them. An omitted key clears the one left by an
// earlier showing.
template <class F>
void muestra(F& f, const QString& modo, const QString& clave = {})
{
    f.Modo = modo;
    f.Clave = clave;
    f.show();
    QApplication::processEvents();
}

// Types into an edit and leaves it with Enter, as the user does.
void escribe(QLineEdit* e, const QString& texto)
{
    // Keys are sent one by one so that the edit can filter them, which setText would bypass.
    // Return then ends the entry and triggers work such as padding "418" to "0418".
    e->clear();
    QTest::keyClicks(e, texto);
    QTest::keyClick(e, Qt::Key_Return);
}

// Returns the stored column as text for the row with that code. Table names carry ".DB" here,
// while the SQL helpers take them without it.
QString campo(const char* tabla, const QString& codigo, const char* columna)
{
    return BuscaCampo(RutaDatos, tabla, "", {codigo}, columna);
}

// Rows of a table of any folder, by SQL.
void Inserta(const QString& carpeta, const QString& tabla, const AnioPrueba::Columnas& columnas)
{
    // Builds names and markers in step: columns NOMBRE and TIPO give "(NOMBRE,TIPO) VALUES (?,?)".
    // The values are bound, but table and column names go into the text as they are, so pass fixed
    // names.
    QStringList nombres, marcas;
    db::Query q(carpeta);
    for (const auto& [nombre, v] : columnas) {
        nombres << nombre;
        marcas << "?";
    }
    q.setSql(QString("INSERT INTO %1 (%2) VALUES (%3)").arg(tabla, nombres.join(','), marcas.join(',')));
    // Binds in the same order as the names were joined; another order would put values in the
    // wrong columns.
    for (const auto& c : columnas)
        q.addBind(c.second);
    q.exec();
}

// Takes the folder as well, so that tables outside RutaDatos can be counted too.
int Cuenta(const QString& carpeta, const QString& tabla)
{
    db::Query q(carpeta, "SELECT COUNT(*) FROM " + tabla);
    q.open();
    return int(q.asInteger(0));
}

} // namespace

using Fichas = Maestros;

// The code offered depends on the table and on what it holds. With no third parties it is 1, the
// first new bank account is 5710000000 and the next 5710000001, and a debt table holding code 1
// gives 2.
TEST_F(Fichas, PrimerosCodigosLibres)
{
    TFichaTercero t;
    muestra(t, "A");
    EXPECT_EQ(t.Codigo->text(), "0000000001");
    TFichaBanco b;
    muestra(b, "A", "5700000000");   // the current row's code is ignored in "A"
    EXPECT_EQ(b.Codigo->text(), "5710000000");
    b.Nombre->setText("banco uno");
    b.BtnAceptarClick();
    EXPECT_FALSE(b.isVisible());
    // After a save, Clave holds the new row's code, which is how the caller learns it.
    EXPECT_EQ(b.Clave, "5710000000");
    EXPECT_EQ(campo("BANCOS.DB", "5710000000", "NOMBRE"), "BANCO UNO");
    muestra(b, "A");
    EXPECT_EQ(b.Codigo->text(), "5710000001");
    b.reject();
    EXPECT_EQ(b.Clave, "");   // unchanged by Cancelar
    AnoPrueba::fila("DEUDA", {{"CODIGO", "0000000001"}, {"NOMBRE", "X"}});
    TDeuda d;
    muestra(d, "A");
    EXPECT_EQ(d.Codigo->text(), "0000000002");
}

TEST_F(Fichas, CuentaBancariaConDigitosDeControl)
{
    TFichaTercero t;
    muestra(t, "A");
    // Entity and branch have four digits and the account ten, with shorter entries padded by zeros
    // on the left. The check digits fill in once the parts are complete.
    escribe(t.Cuenta->Entidad, "2100");
    escribe(t.Cuenta->Sucursal, "418");
    EXPECT_EQ(t.Cuenta->Sucursal->text(), "0418");
    escribe(t.Cuenta->cta, "200051332");
    EXPECT_EQ(t.Cuenta->cta->text(), "0200051332");
    // The first digit covers entity and branch, the second the account. The weighted sum for 2100
    // 0418 is 95, which leaves 7 over 11, and 11 - 7 = 4. For 0200051332 it is 105, which leaves
    // 6, and 11 - 6 = 5.
    EXPECT_EQ(t.Cuenta->Digito->text(), "45");
    EXPECT_TRUE(CompruebaCCC(t.Cuenta->CCC()));
    QTest::keyClicks(t.Cuenta->cta, "x-");   // typed non-digits are dropped
    EXPECT_EQ(t.Cuenta->cta->text(), "0200051332");
    t.Nombre->setText("ana");
    t.BtnAceptarClick();
    // Stored as one text of 20 places: entity 2100, branch 0418, check digits 45, account
    // 0200051332.
    EXPECT_EQ(campo("TERCEROS.DB", "0000000001", "CCC"), "21000418450200051332");

    // Zeros on either side give a blank check digit, stored as such.
    muestra(t, "A");
    escribe(t.Cuenta->Entidad, "0");
    escribe(t.Cuenta->Sucursal, "0");
    escribe(t.Cuenta->cta, "0");
    EXPECT_EQ(t.Cuenta->Digito->text(), "  ");
    t.Nombre->setText("luis");
    t.BtnAceptarClick();
    // The check digits take places 8 and 9, after entity and branch. The two blanks must survive
    // storage, since trimming or dropping them would shift the account number; the size of 20
    // confirms that they are kept.
    EXPECT_EQ(campo("TERCEROS.DB", "0000000002", "CCC").mid(8, 2), "  ");
    EXPECT_EQ(campo("TERCEROS.DB", "0000000002", "CCC").size(), 20);

    // Loaded again, the stored digits are shown as stored.
    muestra(t, "M", "0000000001");
    EXPECT_EQ(t.Nombre->text(), "ANA");
    EXPECT_EQ(t.Cuenta->Digito->text(), "45");
    EXPECT_EQ(t.Cuenta->Sucursal->text(), "0418");
}

// A name of spaces counts as missing, for a third party and for a project alike. After the refusal
// the same card is completed and saved, and the new row gets code 1 because the failed try wrote
// nothing.
TEST_F(Fichas, NombreEnBlancoDejaLaFichaAbierta)
{
    TFichaTercero t;
    muestra(t, "A");
    t.Dir1->setText("calle mayor 1");
    t.Nombre->setText("   ");
    t.BtnAceptarClick();
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(t.CampoRechazado(), t.Nombre);
    EXPECT_EQ(t.Dir1->text(), "CALLE MAYOR 1");   // what was typed stays
    EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), 0);
    t.Nombre->setText("pepa");
    t.BtnAceptarClick();
    EXPECT_FALSE(t.isVisible());
    EXPECT_EQ(campo("TERCEROS.DB", "0000000001", "DIRECCION"), "CALLE MAYOR 1");

    TFichaProyecto p;
    muestra(p, "A");
    p.FechaInicio->SetText("01/02/2013");
    p.BtnAceptarClick();
    EXPECT_TRUE(p.isVisible());
    EXPECT_EQ(p.CampoRechazado(), p.Nombre);
    p.Nombre->setText("obra");
    p.BtnAceptarClick();
    EXPECT_FALSE(p.isVisible());
    EXPECT_EQ(AnoPrueba::valor("SELECT INICIO FROM PROYECTO"), "01/02/2013");
    // The end date was left empty and must be stored as NULL, not as an empty text or some default
    // day.
    EXPECT_EQ(AnoPrueba::valor("SELECT COUNT(*) FROM PROYECTO WHERE FIN IS NULL"), "1");
}

TEST_F(Fichas, ModificarReescribeLaFila)
{
    // INGRESOS is filled in the row although the card does not handle it. The save must update the
    // card's own columns and leave this one at 12; deleting and reinserting the row would lose it.
    AnoPrueba::fila("TERCEROS", {{"CODIGO", "0000000004"}, {"NOMBRE", "VIEJO"}, {"INGRESOS", "12"}});
    TFichaTercero t;
    muestra(t, "M", "0000000004");
    EXPECT_EQ(t.Codigo->text(), "0000000004");
    t.Nombre->setText("nuevo");
    t.BtnAceptarClick();
    EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), 1);
    EXPECT_EQ(campo("TERCEROS.DB", "0000000004", "NOMBRE"), "NUEVO");
    EXPECT_EQ(campo("TERCEROS.DB", "0000000004", "INGRESOS"), "12");   // not a column of the card
    EXPECT_EQ(t.Clave, "0000000004");
}

TEST_F(Fichas, BancosFijosYRestringida)
{
    // Gives the cash account figures from two sources: a debit of 100 in its own row and an entry
    // of 30 paid from it. The card must combine them as 100 - 30 = 70.
    AnoPrueba::sql("UPDATE BANCOS SET DEBE = '100', CCC = '21000418450200051332' WHERE CODIGO = '5700000000'");
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "NPGASTO"}, {"TESORERIA", "5700000000"},
                                 {"IMPORTEA", "30"}, {"FECHAA", QDate(2013, 3, 1)}});
    TFichaBanco b;
    muestra(b, "M", "5700000000");
    EXPECT_EQ(b.Nombre->text(), "CAJA");
    // For this account the name, the bank digits and the restricted mark cannot be edited.
    EXPECT_FALSE(b.Nombre->isEnabled());
    EXPECT_FALSE(b.Cuenta->isEnabled());
    EXPECT_FALSE(b.CBRestringida->isEnabled());
    EXPECT_EQ(b.Debe->value(), Importe::desdeEntero(100));
    EXPECT_EQ(b.Haber->value(), Importe::desdeEntero(30));
    EXPECT_EQ(b.Saldo->value(), Importe::desdeEntero(70));
    b.reject();

    // The same card goes from the fixed account to a new one, so it must enable again what the
    // previous showing disabled and clear the check box.
    muestra(b, "A");
    EXPECT_TRUE(b.Nombre->isEnabled());
    EXPECT_FALSE(b.CBRestringida->isChecked());
    b.Nombre->setText("fondos restringidos");
    b.CBRestringida->setChecked(true);
    b.BtnAceptarClick();
    // The check box is kept as the text RESTRINGIDA in GRUPO, and the showing below turns it back
    // into a tick.
    EXPECT_EQ(campo("BANCOS.DB", "5710000000", "GRUPO"), "RESTRINGIDA");
    muestra(b, "M", "5710000000");
    EXPECT_TRUE(b.CBRestringida->isChecked());
    EXPECT_EQ(b.Saldo->value(), Importe());
}

TEST_F(Fichas, DeudaComprobacionesYSaldosIniciales)
{
    TDeuda d;
    muestra(d, "A");
    EXPECT_FALSE(d.nSaldoPte->isEnabled());
    // Here tipo is an index of ComboTipo, with -1 for no choice, and campo is the object name of
    // the widget that the refusal must point to.
    struct Paso { const char* nombre; int tipo; const char* fecha; const char* mensaje; const char* campo; };
    const Paso pasos[] = {
        {"", 0, "01/01/2010", "Debe especificar un Nombre para la Deuda", "NOMBRE"},
        {"prestamo", -1, "01/01/2010", "Debe especificar un Tipo para la Deuda", "MODALIDAD"},
        {"prestamo", 0, "", "Debe especificar una fecha de inicio para la Deuda", "FECHAINICIO"},
        {"prestamo", 0, "01/01/2014", "La fecha de inicio para la Deuda, no es válida", "FECHAINICIO"},
    };
    // A step sets all three inputs, so nothing carries over from the one before, and it leaves a
    // single fault for the card to find.
    for (const auto& p : pasos) {
        ui.vistos.clear();
        d.Nombre->setText(p.nombre);
        d.ComboTipo->setCurrentIndex(p.tipo);
        d.FechaIni->SetText(p.fecha);
        d.BtnAceptarClick();
        EXPECT_TRUE(d.isVisible());
        // Exactly one message: the card stops at the first failed check. ASSERT is used because
        // the next line reads element 0.
        ASSERT_EQ(ui.textosVistos().size(), 1);
        EXPECT_EQ(ui.textosVistos()[0], QString::fromUtf8(p.mensaje));
        EXPECT_EQ(d.CampoRechazado()->objectName(), p.campo);
    }
    EXPECT_EQ(AnoPrueba::cuenta("DEUDA"), 0);

    // The opening balances are typed only for a debt started in an earlier year.
    d.FechaIni->SetText("15/06/2010");
    // The date is set by code, not typed and left, so the exit handler is called by hand. It
    // enables the opening balances for 2010 and 2012 and disables them for 2013.
    d.FechaIniExit();
    EXPECT_TRUE(d.nSaldoPte->isEnabled());
    EXPECT_TRUE(d.nInteres->isEnabled());
    d.FechaIni->SetText("15/06/2013");
    d.FechaIniExit();
    EXPECT_FALSE(d.nSaldoPte->isEnabled());
    d.FechaIni->SetText("15/06/2012");
    d.FechaIniExit();
    d.ComboTipo->setCurrentIndex(2);
    d.nCapitaltotal->setValue(Importe::desdeTexto("1000,5"));
    d.nSaldoPte->setValue(Importe::desdeEntero(800));
    d.BtnAceptarClick();
    EXPECT_FALSE(d.isVisible());
    const QString c = d.Clave;
    // MODALIDAD holds the index of the chosen type, here 2, and the card sets the list back from
    // it when loaded.
    EXPECT_EQ(campo("DEUDA.DB", c, "MODALIDAD"), "2");
    EXPECT_EQ(campo("DEUDA.DB", c, "CAPITALTOTAL"), "1000,5");
    EXPECT_EQ(campo("DEUDA.DB", c, "SALDOINICIO"), "800");
    // Puts figures into three columns behind the card's back. Saving the loaded card, with no
    // field changed, must set them back to 0.
    AnoPrueba::sql("UPDATE DEUDA SET ALTAS = '5', CANCELACIONES = '6', INTERESES = '7'");
    muestra(d, "M", c);
    EXPECT_EQ(d.ComboTipo->currentIndex(), 2);
    EXPECT_TRUE(d.nSaldoPte->isEnabled());
    d.BtnAceptarClick();
    for (const char* k : {"ALTAS", "CANCELACIONES", "INTERESES"})
        EXPECT_EQ(campo("DEUDA.DB", c, k), "0") << k;
}

TEST_F(Fichas, ValorNoCancelaMasDeLoDepositado)
{
    TFichaValor v;
    muestra(v, "A");
    EXPECT_EQ(v.windowTitle(), "Añadir Valor recibido en depósito");
    EXPECT_EQ(v.ComboTipo->currentIndex(), 0);
    v.Nombre->setText("aval obra");
    // A deposit of 100 with 150 cancelled is refused. The limit itself is allowed, so cancelling
    // the full 100 saves.
    v.Inicial->setValue(Importe::desdeEntero(100));
    v.Cancelado->setValue(Importe::desdeEntero(150));
    v.BtnAceptarClick();
    EXPECT_TRUE(v.isVisible());
    EXPECT_EQ(ui.textosVistos(), QStringList{"Error: No puede cancelarse por mayor importe que el depositado."});
    EXPECT_EQ(v.CampoRechazado(), v.Cancelado);
    v.Cancelado->setValue(Importe::desdeEntero(100));
    v.BtnAceptarClick();
    EXPECT_FALSE(v.isVisible());
    EXPECT_EQ(campo("VALORES.DB", v.Clave, "CANCELADO"), "100");
    EXPECT_EQ(campo("VALORES.DB", v.Clave, "TIPO"), "0");
    // The key passed is a reference to the card's own Clave. Assigning it to itself inside muestra
    // leaves the text intact.
    muestra(v, "M", v.Clave);
    EXPECT_EQ(v.windowTitle(), "Modificar Valor recibido en depósito");
    EXPECT_EQ(v.Nombre->text(), "AVAL OBRA");
}

// A row removed by another window or program while its card is open: every
// card refuses the change with its own message, writes nothing (no deleted
// record comes back) and stays open.
TEST_F(Fichas, CambioDeUnaFilaBorradaEntretantoNoSeGraba)
{
    // The budget item and the bank account that the commitment and reconciliation cases refer to.
    // They must exist, or those cards would be stopped by a field check before reaching the check
    // for the removed row.
    AnoPrueba::gasto("1", "221.00", "MATERIAL");
    AnoPrueba::tesoreria("5710000005", "BANCO RURAL");
    // The last two members have defaults, so a case states them when its key is not CODIGO or its
    // table is outside RutaDatos. The card is given as a factory, which lets the loop create it
    // after its row is in place.
    struct Caso {
        const char* tabla;
        const char* codigo;
        AnioPrueba::Columnas columnas;   // besides CODIGO: what the card's checks need
        std::function<std::unique_ptr<TFichaMaestra>()> crea;
        const char* mensaje;
        const char* clave = "CODIGO";          // the key column
        const QString* carpeta = &RutaDatos;   // the folder the card writes to
    };
    // The cards have different classes, so a generic lambda wraps a new one in a pointer to their
    // common base. The pointer owns the card and deletes it at the end of its turn in the loop.
    auto crea = [](auto* f) { return std::unique_ptr<TFichaMaestra>(f); };
    // The three PERSONAL cases use different codes because their rows stay in the table after
    // their turn.
    const Caso casos[] = {
        {"TERCEROS", "0000000005", {{"NOMBRE", "ANA"}}, [&] { return crea(new TFichaTercero); },
         "El tercero ya no existe."},
        {"BANCOS", "5710000007", {{"NOMBRE", "CAJA RURAL"}}, [&] { return crea(new TFichaBanco); },
         "La cuenta de tesorería ya no existe."},
        {"PROYECTO", "0000000005", {{"NOMBRE", "OBRA"}}, [&] { return crea(new TFichaProyecto); },
         "El proyecto ya no existe."},
        {"DEUDA", "0000000005",
         {{"NOMBRE", "PRESTAMO"}, {"MODALIDAD", "0"}, {"FECHAINICIO", QDate(2013, 2, 1)}},
         [&] { return crea(new TDeuda); }, "La deuda ya no existe."},
        {"VALORES", "0000000005", {{"NOMBRE", "AVAL"}}, [&] { return crea(new TFichaValor); },
         "El valor en depósito ya no existe."},
        {"COMPROMISOS", "0000000005", {{"NOMBRE", "OBRA"}, {"PARTIDA", "G122100"}},
         [&] { return crea(new TFichaCompromiso); }, "El compromiso de gasto ya no existe."},
        {"PERSONAL", "0000000005", {{"NOMBRE", "AUXILIAR"}, {"TIPO", "F"}},
         [&] { return crea(new TFPersonalFuncionario); }, "La plaza de personal ya no existe."},
        {"PERSONAL", "0000000006", {{"NOMBRE", "PEON"}, {"TIPO", "L"}},
         [&] { return crea(new TFPersonalLaboral); }, "La plaza de personal ya no existe."},
        {"PERSONAL", "0000000007", {{"NOMBRE", "MONITOR"}, {"TIPO", "E"}},
         [&] { return crea(new TFPersonalEventual); }, "La plaza de personal ya no existe."},
        {"CONCILIACION", "0000000005",
         {{"NOMBRE", "RECIBO"}, {"FECHA", QDate(2013, 5, 3)}, {"IMPORTE", "10"}, {"OPERACION", "C"},
          {"BANCO", "5710000005"}},
         [&] { return crea(new TConciliacion); }, "El apunte de conciliación ya no existe."},
        // The shared list of BASES, keyed by the name.
        {"Multi", "AYUNTAMIENTO DE SOTO", {{"NIF", "P2400000A"}, {"PROVINCIA", "LEON"}, {"COMUNIDAD", "CYL"}},
         [&] { return crea(new TFichaEntidad); }, "La entidad AYUNTAMIENTO DE SOTO ya no existe en la lista.",
         "NOMBRE", &RutaBases},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tabla + std::string(" ") + c.codigo);
        AnioPrueba::Columnas fila = c.columnas;
        // The key is added to the columns once, so the same complete row serves for the first
        // insert and for putting it back later.
        fila.push_back({c.clave, c.codigo});
        Inserta(*c.carpeta, c.tabla, fila);
        // Counted with the row present. In a table that was empty this gives 1, then 0 after the
        // deletion, and 1 again after the row is put back and rewritten. A result of 2 would mean
        // that the card had added a row.
        const int filas = Cuenta(*c.carpeta, c.tabla);
        auto f = c.crea();
        muestra(*f, "M", c.codigo);
        // The entity card shows its key in VarNombre, the others in Codigo. Either way the row
        // must have been loaded before it is deleted, or the test would prove nothing about a row
        // lost meanwhile.
        if (auto* e = qobject_cast<TFichaEntidad*>(f.get()))
            ASSERT_EQ(e->VarNombre->text(), c.codigo);
        else
            ASSERT_EQ(f->Codigo->text(), c.codigo);
        // Deletes through a separate query, so the open card gets no notice and must find out when
        // it saves.
        db::Query borra(*c.carpeta, QString("DELETE FROM %1 WHERE %2 = ?").arg(c.tabla, c.clave));
        borra.addBind(QString(c.codigo));
        borra.exec();
        ui.vistos.clear();
        f->BtnAceptarClick();
        EXPECT_EQ(ui.textosVistos(), QStringList{QString::fromUtf8(c.mensaje)});
        EXPECT_TRUE(f->isVisible());
        // No field is at fault, so the card points to its Cancel button instead of an input.
        EXPECT_EQ(f->CampoRechazado(), f->BtnCancelar);
        EXPECT_EQ(Cuenta(*c.carpeta, c.tabla), filas - 1);

        // Put back meanwhile: the same card now rewrites it.
        Inserta(*c.carpeta, c.tabla, fila);
        ui.vistos.clear();
        // The card still holds the data it loaded, so a second try succeeds without showing it
        // again.
        f->BtnAceptarClick();
        EXPECT_FALSE(f->isVisible());
        EXPECT_EQ(Cuenta(*c.carpeta, c.tabla), filas);
    }
}

// A change whose row was not there when the card was shown has no code: it
// is refused too, and never rewrites a row whose code is blank.
TEST_F(Fichas, CambioDeUnaFilaQueNoEstabaNoSeGraba)
{
    // A row with a blank code is the trap here. The card found no row, so its own code is blank
    // too, and an update by that code would match this one. Its name must still be SIN CODIGO
    // after the refusal.
    tercero("", "SIN CODIGO");
    TFichaTercero t;
    muestra(t, "M", "0000000009");
    EXPECT_EQ(t.Codigo->text(), "");
    t.Nombre->setText("ana");
    t.BtnAceptarClick();
    EXPECT_EQ(ui.textosVistos(), QStringList{"El tercero ya no existe."});
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), 1);
    EXPECT_EQ(campo("TERCEROS.DB", "", "NOMBRE"), "SIN CODIGO");
}
