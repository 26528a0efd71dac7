// The classification walk, the budget-line browser and its two cards, and the
// commitment card that picks a line from the browser.
#include "Maestros.h"
#include "core/services/Pregunta.h"
#include "masterdata/FichaCompromisoF.h"
#include "masterdata/FichaSubconcepto.h"
#include "core/controls/GetMasked.h"
#include "core/controls/Teclado.h"
#include "engine/Globales.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwClasificacion.h"
#include "masterdata/ShwPresupuesto.h"
#include "masterdata/ShwTablas.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

namespace {

// Selects the row with this code so that the next accept takes it. A failed ASSERT leaves only
// this helper, not its caller, so a code not found is reported and the caller goes on with the row
// that was current.
void vaA(TMuestraClasificacion* m, const QString& codigo)
{
    const int f = m->Modelo()->FilaClave(codigo);
    ASSERT_GE(f, 0) << codigo.toStdString();
    m->Browse->setCurrentIndex(m->Modelo()->index(f, 0));
}

// Reads column 0 of the rows the model holds now, in list order, so the result describes what the
// dialog offers at that moment.
QStringList codigos(TMuestraClasificacion* m)
{
    QStringList r;
    for (int i = 0; i < m->Modelo()->rowCount(); ++i)
        r << m->Modelo()->Valor(i, 0);
    return r;
}

} // namespace

// Walks the classification dialogs by script. Each dialog that opens takes the next entry of
// `acciones`, so the entries must be queued from the top level down, before the first dialog is
// shown.
class Clasificacion : public Maestros {
protected:
    // Each level checks where it opened and takes the next row chosen.
    // `prefijo`: every code listed starts with it (the children of the level above).
    void nivel(const char* esperado, const char* elegir, const char* prefijo = nullptr)
    {
        // Captured by value because the lambda runs long after `nivel` has returned. The `const
        // char*` arguments are copied as pointers, which is enough for the string literals passed
        // here.
        acciones.push_back([=](QDialog* d) {
            auto* m = static_cast<TMuestraClasificacion*>(d);
            EXPECT_EQ(m->CodigoActual(), esperado);
            if (prefijo) {
                // A list with only the expected row would pass the prefix check without proving
                // much, so more than one child is required first.
                EXPECT_GT(codigos(m).size(), 1);
                for (const QString& c : codigos(m))
                    EXPECT_TRUE(c.startsWith(prefijo)) << c.toStdString();
            }
            vaA(m, elegir);
            // Accepting opens the level below inside this click, so the next queued action runs
            // before the click returns. The result is read after that, when the levels below have
            // finished.
            m->Button1->click();
            return m->result();
        });
    }
};

TEST_F(Clasificacion, PaseoDeGastosHastaElSubconcepto)
{
    // The starting position is given once, on the top level, and each level derives its own row
    // from it: concept 220 opens chapter 2, article 22 and concept 220, and suffix 00 completes
    // 220.00.
    MuestraGrupos->Grupo = "9";
    MuestraGrupos->Concepto = "220";
    MuestraGrupos->Sufijo = "00";
    nivel("9", "9");
    nivel("2", "2");
    nivel("22", "22", "2");
    nivel("220", "220", "22");
    // Opens on 220.00, from the suffix given, but takes 220.02, so the checks below tell the row
    // chosen from the row proposed.
    nivel("220.00", "220.02", "220.");
    MuestraModal(MuestraGrupos.get());
    // Also proves the order: each level is opened once, from the area down to the subconcept.
    EXPECT_EQ(abiertas, (QStringList{"MuestraGRUPO", "MuestraCAPITULO", "MuestraARTICULO", "MuestraCONCEPTO",
                                     "MuestraSUBCONCEPTO"}));
    EXPECT_EQ(MuestraGrupos->Grupo, "9");
    EXPECT_EQ(MuestraCapitulos->Capitulo, "2");
    EXPECT_EQ(MuestraArticulos->Articulo, "22");
    EXPECT_EQ(MuestraConceptos->Concepto, "220");
    EXPECT_EQ(MuestraConceptos->Nombre, "Material de oficina");
    // The last level returns its code whole and also split: 220.02 gives concept 220 and suffix
    // 02, together with the area chosen four levels above.
    EXPECT_EQ(MuestraSubconceptos->Subconcepto, "220.02");
    EXPECT_EQ(MuestraSubconceptos->Sufijo, "02");
    EXPECT_EQ(MuestraSubconceptos->Concepto, "220");
    EXPECT_EQ(MuestraSubconceptos->Grupo, "9");
    EXPECT_EQ(MuestraSubconceptos->Nombre, "Material informático no inventariable");
    // The first and the last level are checked: accepting at the bottom must close the chain up to
    // the top, not just the last dialog.
    for (TMuestraClasificacion* m : {MuestraNivel(TMuestraClasificacion::Area), MuestraNivel(TMuestraClasificacion::Subconcepto_)})
        EXPECT_FALSE(m->isVisible());
}

TEST_F(Clasificacion, CancelarVuelveAlNivelDeArriba)
{
    MuestraGrupos->Grupo = "9";
    MuestraGrupos->Concepto = "220";
    MuestraGrupos->Sufijo = "";
    // Queues one level that goes down with Button1 and, once the level below has been cancelled,
    // cancels itself with Button2. The visibility check sits between the two clicks because only
    // there has control come back from below.
    auto baja = [this](bool) {
        acciones.push_back([this](QDialog* d) {
            auto* m = static_cast<TMuestraClasificacion*>(d);
            m->Button1->click();
            // The level below was cancelled: this one is still open.
            EXPECT_TRUE(m->isVisible()) << m->objectName().toStdString();
            m->Button2->click();
            return m->result();
        });
    };
    // Four levels go down and the fifth action, queued after them, is the subconcept that cancels
    // first. The cancels then unwind from the bottom to the top.
    for (int i = 0; i < 4; ++i)
        baja(true);
    acciones.push_back([](QDialog* d) {
        auto* m = static_cast<TMuestraClasificacion*>(d);
        EXPECT_EQ(m->CodigoActual(), "220.00");   // no suffix typed: the first row
        m->Button2->click();
        return m->result();
    });
    MuestraModal(MuestraGrupos.get());
    EXPECT_EQ(abiertas.size(), 5);
    // Grupo was set to 9 before the walk, so an empty value shows that cancelling clears the field
    // and does not leave the starting position looking like a choice.
    EXPECT_EQ(MuestraGrupos->Grupo, "");
    EXPECT_EQ(MuestraSubconceptos->Subconcepto, "");
}

TEST_F(Clasificacion, PaseoDeIngresosSinAreas)
{
    // Income starts at the chapter level. The area 7 set here is a leftover on purpose: it must
    // come back empty, since income lines have no area.
    MuestraCapitulos->Tipo = "I";
    MuestraCapitulos->Grupo = "7";
    MuestraCapitulos->Capitulo = "4";
    MuestraCapitulos->Concepto = "450";
    MuestraCapitulos->Sufijo = "01";
    nivel("4", "4");
    nivel("45", "45");
    nivel("450", "450");
    nivel("450.01", "450.01");
    MuestraModal(MuestraCapitulos.get());
    EXPECT_EQ(abiertas.first(), "MuestraCAPITULO");
    EXPECT_EQ(MuestraCapitulos->Grupo, "");
    EXPECT_EQ(MuestraSubconceptos->Subconcepto, "450.01");
}

class Presupuesto : public Maestros {
protected:
    // Tipo and Partida are set before `show()` because the browser picks its table and its
    // starting row when it opens. An empty Partida asks for no particular line. The pointer
    // returned is not owned by the caller.
    TMuestraPresupuesto* abre(const char* tipo, const QString& partida = {})
    {
        MuestraPresupuesto->Tipo = tipo;
        MuestraPresupuesto->Partida = partida;
        MuestraPresupuesto->show();
        QApplication::processEvents();
        return MuestraPresupuesto.get();
    }
    // Most of these tests end with the browser still open; it is closed here so that the next one
    // starts from a hidden dialog.
    void TearDown() override
    {
        if (MuestraPresupuesto->isVisible())
            MuestraPresupuesto->reject();
    }
    // The card adds the key and amount given; `nombre` is typed when the name can be.
    void alta(const QString& area, const QString& linea, const char* importe, const QString& nombre = {},
              bool esperaCerrada = true)
    {
        // Only queues the work: nothing happens until the test calls `BtnAniadirClick()`, so each
        // `alta` must come before its click.
        acciones.push_back([=](QDialog* d) {
            auto* f = static_cast<TFichaSubcon*>(d);
            if (f->nGetGrupo)
                f->nGetGrupo->SetText(area);
            f->nGetPartida->SetText(linea);
            // Setting the text from code does not move the focus, so the exit handler is called by
            // hand. It must run before the name is touched, because the line decides whether the
            // name can be typed.
            f->nGetPartidaExit();
            if (!nombre.isEmpty()) {
                EXPECT_FALSE(f->EdNombreSubconcepto->isReadOnly());
                f->EdNombreSubconcepto->setText(nombre);
            }
            f->nGetConsignacion->setValue(Importe::desdeTexto(importe));
            f->Button1->click();
            // A refused card must still be visible after the accept button, and an accepted one
            // must not.
            EXPECT_EQ(f->isVisible(), !esperaCerrada);
            return f->result();
        });
    }
};

TEST_F(Presupuesto, AltasDeLineasYSuTotal)
{
    auto* p = abre("G");
    EXPECT_EQ(p->TotalPpto->text(), "0,00");
    alta("9", "220.00", "1500,25");
    p->BtnAniadirClick();
    EXPECT_EQ(FichaSubconG->windowTitle(), "Añadir Subconcepto al Presupuesto de Gastos");
    // Only the line was typed; the levels above are derived from it. Chapter 2, article 22 and
    // concept 220 joined give 222220. The amount is stored with a decimal comma and no thousands
    // separator.
    EXPECT_EQ(AnoPrueba::valor("SELECT NOMBRE || '|' || CAPITULO || ARTICULO || CONCEPTO || '|' || PREVISION "
                               "FROM PRESUPUESTOG WHERE GRUPO = '9' AND SUBCONCEPTO = '220.00'"),
              "ORDINARIO NO INVENTARIABLE|222220|1500,25");
    EXPECT_TRUE(FichaSubconG->EdNombreSubconcepto->isReadOnly());   // not an editable concept
    alta("1", "226.99", "10", "fiestas patronales");
    p->BtnAniadirClick();
    // The browser stays on the line just added. It is row 0 although it was added second, because
    // area 1 sorts before area 9; the first line moves to row 1.
    EXPECT_EQ(p->GrupoActual() + "." + p->SubconceptoActual(), "1.226.99");
    EXPECT_EQ(p->Modelo()->data(p->Modelo()->index(0, 0), Qt::DisplayRole).toString(), "1.226.99");
    // The name was typed in lower case and is kept in capitals.
    EXPECT_EQ(p->Modelo()->data(p->Modelo()->index(0, 1), Qt::DisplayRole).toString(), "FIESTAS PATRONALES");
    EXPECT_EQ(p->Modelo()->data(p->Modelo()->index(1, 3), Qt::DisplayRole).toString(), "1.500,25");
    // 1500,25 + 10 = 1510,25, shown with a thousands separator.
    EXPECT_EQ(p->TotalPpto->text(), "1.510,25");

    // Refused, the card stays open and nothing is written.
    struct Caso { const char* area; const char* linea; };
    // Among the refusals are a line that is already in the budget, 9.220.00 from the first step,
    // and an expense line without an area. The count and the total after the loop prove that none
    // of them was written.
    for (const Caso& c : {Caso{"9", "220.55"}, Caso{"9", "000.00"}, Caso{"9", "220.00"}, Caso{"", "220.00"}}) {
        ui.vistos.clear();
        alta(c.area, c.linea, "5", {}, false);
        p->BtnAniadirClick();
        ASSERT_EQ(ui.vistos.size(), 1) << c.linea;
        EXPECT_EQ(ui.vistos[0].texto, "Compruebe los datos introducidos");
        EXPECT_EQ(ui.vistos[0].tipo, TipoPeligro);
    }
    EXPECT_EQ(AnoPrueba::cuenta("PRESUPUESTOG"), 2);
    EXPECT_EQ(p->TotalPpto->text(), "1.510,25");
}

TEST_F(Presupuesto, ModificarSoloCambiaNombreYCredito)
{
    AnoPrueba::gasto("9", "220.00", {}, "123456789,12");   // a credit of twelve characters
    auto* p = abre("G", "9.220.00");
    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFichaSubcon*>(d);
        EXPECT_EQ(f->nGetConsignacion->value(), Importe::desdeTexto("123456789,12"));
        // The area and the line form the key, so they are locked when modifying.
        EXPECT_FALSE(f->nGetPartida->isEnabled());
        EXPECT_FALSE(f->nGetGrupo->isEnabled());
        EXPECT_EQ(f->EdNombreSubconcepto->text(), "LINEA 220.00");
        f->nGetConsignacion->setValue(Importe::desdeTexto("7,5"));
        f->Button1->click();
        return f->result();
    });
    p->BtnModificarClick();
    EXPECT_EQ(FichaSubconG->windowTitle(), "Modificar Subconcepto al Presupuesto de Gastos");
    // The query needs no WHERE because the table holds a single row. The stored text is 7,5 while
    // the total below shows two decimals.
    EXPECT_EQ(AnoPrueba::valor("SELECT PREVISION FROM PRESUPUESTOG"), "7,5");
    EXPECT_EQ(AnoPrueba::cuenta("PRESUPUESTOG"), 1);
    EXPECT_EQ(p->TotalPpto->text(), "7,50");
}

TEST_F(Presupuesto, BorrarUnaLineaUsada)
{
    // The credits 1, 2, 4 and 8 make each possible total unique: 15 means that all four lines
    // remain, and 7 that exactly the one of 8 has gone.
    AnoPrueba::gasto("9", "220.00", {}, "1");
    AnoPrueba::gasto("9", "220.01", {}, "2");
    AnoPrueba::gasto("9", "220.02", {}, "4");
    AnoPrueba::gasto("9", "221.00", {}, "8");
    // Entries name a line by a compact key: G for expenses, the area, then the digits without the
    // dot, so 9.220.00 is G922000.
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "MCTRFCR"}, {"PARTIDA", "G922000"},
                                 {"PARTIDA2", "G922001"}});
    AnoPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", "G922002"}});
    struct Caso { const char* linea; const char* mensaje; const char* total; };
    const Caso casos[] = {
        {"9.220.00", "El Subconcepto tiene apuntes", "15,00"},
        {"9.220.01", "El Subconcepto tiene apuntes", "15,00"},   // only the transfer's destination
        {"9.220.02", "El Subconcepto tiene apuntes", "15,00"},   // only an earmarked project's line
        {"9.221.00", "¿Desea eliminar el Subconcepto?\n9.221.00 Linea 221.00", "7,00"},
    };
    for (const auto& c : casos) {
        auto* p = abre("G", c.linea);
        EXPECT_EQ(p->GrupoActual() + "." + p->SubconceptoActual(), c.linea);
        ui.vistos.clear();
        // No answer is queued in `ui.respuestas`, and the scripted user then accepts, so the last
        // case really deletes its line.
        p->BtnBorrarClick();
        EXPECT_EQ(ui.textosVistos(), QStringList{QString::fromUtf8(c.mensaje)});
        if (ui.vistos.last().tipo == TipoConfirmacion)
            EXPECT_EQ(ui.vistos.last().botones, BotonSi | BotonNo | BotonNoPorDefecto);   // Enter never deletes
        EXPECT_EQ(p->TotalPpto->text(), c.total);
        // Closed on each turn so that the next `abre` opens again on its own line.
        p->reject();
    }
}

TEST_F(Presupuesto, IngresosYSuForma)
{
    AnoPrueba::ingreso("450.00", {}, "100");
    AnoPrueba::ingreso("450.01", {}, "50");
    auto* p = abre("I", "450.01");
    // Without an area, two blanks take the place of the digit and dot that expense lines show, as
    // in 1.226.99.
    EXPECT_EQ(p->Modelo()->data(p->Modelo()->index(0, 0), Qt::DisplayRole).toString(), "  450.00");
    EXPECT_EQ(p->SubconceptoActual(), "450.01");
    p->BtnAceptarClick();
    // The key returned keeps the dot after the empty area, unlike the text shown in the grid.
    EXPECT_EQ(p->Partida, ".450.01");
    EXPECT_EQ(p->Nombre, "Linea 450.01");

    p = abre("I");
    alta({}, "450.30", "3");
    p->BtnAniadirClick();
    EXPECT_EQ(p->SubconceptoActual(), "450.30");
    // No name was typed, so the one stored is the text the card found for 450.30; the area is
    // stored empty.
    EXPECT_EQ(AnoPrueba::valor("SELECT GRUPO || '|' || NOMBRE FROM PRESUPUESTOI WHERE SUBCONCEPTO = '450.30'"),
              "|TRANSF. CORRIENTES POR CONVENIOS CON LA C.A. EN MATERIA DE EDUCACIÓN");
    // A global, so it is put back by hand at the end. The checks in between are EXPECTs, which do
    // not leave the test; an ASSERT here could skip the reset and close the year for later tests.
    EjercicioCerrado = true;
    ui.vistos.clear();
    p->BtnBorrarClick();
    EXPECT_EQ(ui.textosVistos(), QStringList{"El ejercicio está cerrado."});
    EjercicioCerrado = false;
}

TEST_F(Presupuesto, CompromisoConSuLinea)
{
    AnoPrueba::gasto("9", "220.00", {}, "1");
    AnoPrueba::gasto("3", "221.00", {}, "1");
    TFichaCompromiso& f = *FichaCompromiso;
    f.Modo = "A";
    f.show();
    QApplication::processEvents();
    f.Nombre->setText("obra plurianual");
    f.nGetGrupo->SetText("9");
    f.nGetPartida->SetText("220.05");   // not in the budget
    f.BtnAceptarClick();
    EXPECT_TRUE(f.isVisible());
    // The pair of area and line is what fails, and the card points to the first of the two fields.
    EXPECT_EQ(f.CampoRechazado(), f.nGetGrupo);
    // Picked from the budget browser.
    acciones.push_back([](QDialog* d) {
        auto* p = static_cast<TMuestraPresupuesto*>(d);
        EXPECT_EQ(p->windowTitle(), "Presupuesto de Gastos");
        // Row 0 is 3.221.00, although it was inserted second, because the browser sorts by area.
        p->Browse->setCurrentIndex(p->Modelo()->index(0, 0));
        p->BtnAceptarClick();
        return p->result();
    });
    f.BtnBuscarClick();
    // The choice overwrites both rejected fields, so the card can be accepted without typing the
    // line again.
    EXPECT_EQ(f.nGetGrupo->Text(), "3");
    EXPECT_EQ(f.nGetPartida->EditText(), "221.00");
    EXPECT_EQ(f.EdSubconcepto->text(), "Linea 221.00");
    f.nMasdos->setValue(Importe::desdeEntero(20));
    f.BtnAceptarClick();
    EXPECT_FALSE(f.isVisible());
    // 3.221.00 is stored as G322100, and the amount left untouched as 0, not as an empty text.
    EXPECT_EQ(AnoPrueba::valor("SELECT PARTIDA || '|' || MASDOS || '|' || MASUNO FROM COMPROMISOS"), "G322100|20|0");
}

// Enter walks the same fields in the same order on every line, whether its
// name can be typed (an EDITABLE concept) or not, never stopping on the
// search button; the read-only texts show the start of what they hold.
TEST_F(Presupuesto, EnterRecorreLosMismosCamposEnCadaLinea)
{
    // Installs the Enter handling for this test only; the destructor removes it however the test
    // ends.
    struct Teclas {
        Teclas() { InstalaTeclado(); }
        ~Teclas() { DesinstalaTeclado(); }
    } teclas;
    AnoPrueba::gasto("9", "220.00", {}, "1");
    AnoPrueba::gasto("1", "226.99", "FIESTAS", "2");
    auto* p = abre("G");
    // Each Enter from where the focus is, after typing what `teclas` gives for that stop.
    auto recorre = [](TFichaSubcon* f, const QStringList& teclas) {
        // Turns the focused widget into a short name. A widget outside the list gives its class
        // name and no focus gives a dash, so a failed comparison shows where the focus went.
        auto nombre = [f](QWidget* w) -> QString {
            const QPair<QWidget*, const char*> campos[] = {
                {f->nGetGrupo, "area"}, {f->nGetPartida, "linea"}, {f->BtnBuscar, "..."},
                {f->EdNombreSubconcepto, "nombre"}, {f->nGetConsignacion, "consignacion"}, {f->Button1, "aceptar"}};
            for (const auto& [c, n] : campos)
                if (w == c)
                    return QString::fromLatin1(n);
            return w ? QString::fromLatin1(w->metaObject()->className()) : QStringLiteral("-");
        };
        f->activateWindow();
        // Without an active window `focusWidget()` returns null and the walk would end at its
        // first stop.
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
        QStringList r;
        for (const QString& t : teclas) {
            QWidget* w = QApplication::focusWidget();
            // Each stop is noted before its key is sent, and the last one after the loop, so n
            // texts give n + 1 stops: 9, 22000 and an empty text give area, linea, nombre,
            // consignacion.
            r << nombre(w);
            if (!w)
                break;
            QTest::keyClicks(w, t);
            QTest::keyClick(w, Qt::Key_Return);
        }
        r << nombre(QApplication::focusWidget());
        return r;
    };
    struct Caso { const char* area; const char* linea; };
    // The first line has a fixed name and the second one a name that can be typed; both must give
    // the same walk.
    for (const Caso& c : {Caso{"9", "22000"}, Caso{"1", "22699"}}) {
        SCOPED_TRACE(c.linea);
        QStringList alta, modifica;
        // Capturing by reference works because `BtnAniadirClick()` runs the action before it
        // returns, while these locals still exist. The card is rejected, so the walk adds no line.
        acciones.push_back([&](QDialog* d) {
            alta = recorre(static_cast<TFichaSubcon*>(d), {c.area, c.linea, ""});
            return int(QDialog::Rejected);
        });
        p->BtnAniadirClick();
        EXPECT_EQ(alta, (QStringList{"area", "linea", "nombre", "consignacion"}));

        // This browser searches by area and digits joined, without dots: 922000 for 9.220.00.
        const int fila = p->Modelo()->FilaNombre(QString::fromLatin1(c.area) + c.linea);
        p->Browse->setCurrentIndex(p->Modelo()->index(fila, 0));
        acciones.push_back([&](QDialog* d) {
            auto* f = static_cast<TFichaSubcon*>(d);
            // `setText` leaves the cursor at the end, which would show the tail of a long text;
            // position 0 shows its start.
            for (QLineEdit* e : {f->edNombreGrupo, f->edNombreCapitulo, f->edNombreArticulo, f->edNombreConcepto})
                EXPECT_EQ(e->cursorPosition(), 0) << e->text().toStdString();
            if (f->EdNombreSubconcepto->isReadOnly())
                EXPECT_EQ(f->EdNombreSubconcepto->cursorPosition(), 0);
            // Starts at the name because the area and the line are disabled here. Two Enters reach
            // the accept button, and none is sent to it.
            modifica = recorre(f, {"", ""});
            return int(QDialog::Rejected);
        });
        p->BtnModificarClick();
        EXPECT_EQ(modifica, (QStringList{"nombre", "consignacion", "aceptar"}));
    }
}
