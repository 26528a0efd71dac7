// The operations on closed-budget balances, both sides on their shared
// base: every code with the record it writes and its sign rule, the amount
// still pending, the re-pick of the opening, the refusals in order, and the
// journal browser's families that pick the opening first.
#include "formas/Formas.h"

#include "budget/FichaGastoCerrados.h"
#include "budget/FichaGastosCeApert.h"
#include "budget/FichaIngresoCerrados.h"
#include "budget/ShwCerrados.h"
#include "core/services/Comandos.h"
#include "core/forms/ModeloConsulta.h"
#include "core/services/Pregunta.h"
#include "journal/ShwAsientos.h"

#include <QLabel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

using F = AnoFormas;

// An opening written as the opening form writes it.
int Apertura(const QString& op, const QString& partida, const QString& importe, const QString& tercero = "0000000012")
{
    // The row is inserted with code, line and amount, then completed by number. CERRADO holds the
    // row's own REGISTRO, so an opening cites itself, except for PCDOIDA, where it stays null.
    const int r = F::anota({op, partida, importe});
    F::sql("UPDATE ASIENTOS SET EJERCICIO = '2012', FECHAA = '2012-12-31', TERCERO = ?, NOMBREPARTIDA = ?, "
           "CERRADO = ? WHERE REGISTRO = ?",
           {tercero, QString("LINEA ") + partida, op == "PCDOIDA" ? QString() : QString::number(r), r});
    return r;
}

// Cerrado goes in before the form is shown, because the form fills in the opening's line, year and
// third party as it appears. To edit a saved row pass 0 and its number: the form then takes the
// opening from the row itself.
void Muestra(TFormaCerrados* f, const QString& modo, const QString& subtipo, int cerrado, int registro = -1)
{
    f->Cerrado = cerrado;
    F::muestra(f, modo, subtipo, registro);
}

// Runs the nine operation codes one after another over three shared openings and checks the
// journal row each one writes. The pending amounts at the end add up the whole table, so adding or
// changing a row means reworking those totals.
TEST(OperacionesCerrados, CadaCodigoConSuRegistroYSuSigno)
{
    F ano;
    F::tercero("0000000020", "OTRO TERCERO");
    const int g = Apertura("PCDOGAP", "G122100", "1000");
    const int i = Apertura("PCDOIAP", "I 11200", "500");
    const int d = Apertura("PCDOIDA", "I 11300", "80");
    // One row per code: which form and subtype to open, the opening cited, the amount as typed and
    // the values expected in the journal. The amounts include the signs each code accepts, such as
    // a negative collection (-10) and negative rectifications (-20, -5, -3).
    const struct {
        bool gastos;
        const char* subtipo;
        int apertura;
        const char* importe;
        bool iva;   // 10 of VAT on its account, and the treasury
        const char* operacion;
        const char* tipopago;
    } casos[] = {
        {true, "G", g, "300", true, "PCDOGPO", "1"},
        {true, "R", g, "-20", false, "PCDOGRS", ""},
        {true, "B", g, "10", false, "PCDOGBO", ""},
        {false, "I", i, "-10", true, "PCDOIRD", ""},
        {false, "R", i, "-5", false, "PCDOIRS", ""},
        {false, "B", i, "50", false, "PCDOIBD", ""},
        {false, "D", d, "30", true, "PCDOIDE", "1"},
        {false, "S", d, "-3", false, "PCDOIDS", ""},
        {false, "A", d, "7", false, "PCDOIDB", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacion);
        // Both forms are handled through their common base. The cast on one branch is needed
        // because the conditional operator finds no common type between pointers to two sibling
        // classes.
        TFormaCerrados* f = c.gastos ? static_cast<TFormaCerrados*>(GastoCerrados.get()) : IngresoCerrados.get();
        Muestra(f, "A", c.subtipo, c.apertura);
        EXPECT_EQ(f->EdSubconcepto->text(), F::asiento(c.apertura, "NOMBREPARTIDA"));
        EXPECT_EQ(f->nEjercicio->text(), "2012");
        // The third party comes from the opening and can't be typed here; it changes only when
        // another opening is picked.
        EXPECT_FALSE(f->nGetTercero->isEnabled());
        // In this table the treasury field shows for the same rows that carry VAT: payment,
        // collection and refund payment. The others move no money, so they are filled without it.
        EXPECT_EQ(f->nGetTesoreria->isVisibleTo(f), c.iva);
        F::teclea(f->edDescripcion, "operacion");
        F::teclea(f->nLiquido, c.importe);
        if (c.iva) {
            F::teclea(f->nIva, "10");
            EXPECT_EQ(f->CbIVA->Texto(), c.gastos ? "21" : "10");   // IVA3 for expenses, IVA2 for incomes
            F::teclea(f->nConceptoNP, c.gastos ? "4720" : "4770");
            // A short account is enough: 5711 is expanded on entry and reaches the journal as
            // 5710000001.
            F::teclea(f->nGetTesoreria, "5711");
        }
        F::acepta(f);
        // A refused form stays open, so the failure text gives the class of the field that was
        // refused. It is an ASSERT because Registro would not point to a new row otherwise.
        ASSERT_FALSE(f->isVisible()) << (f->FocoRechazo() ? f->FocoRechazo()->metaObject()->className() : "");
        const int r = f->Registro;
        EXPECT_EQ(F::asiento(r, "OPERACION"), c.operacion);
        EXPECT_EQ(F::asiento(r, "PARTIDA"), F::asiento(c.apertura, "PARTIDA"));
        EXPECT_EQ(F::asiento(r, "CERRADO"), QString::number(c.apertura));
        // The year stays that of the opening, 2012, while the date below is the working date in
        // 2013: the operation belongs to the open year but settles a closed one.
        EXPECT_EQ(F::asiento(r, "EJERCICIO"), "2012");
        EXPECT_EQ(F::asiento(r, "FECHAA"), "15/03/2013");
        EXPECT_EQ(F::asiento(r, "IMPORTEA"), c.importe);
        EXPECT_EQ(F::asiento(r, "TERCERO"), "0000000012");
        EXPECT_EQ(F::asiento(r, "TIPOPAGO"), c.tipopago);
        // The line's name is shown on the form but not copied to the operation; only the opening's
        // row keeps it.
        EXPECT_EQ(F::asiento(r, "NOMBREPARTIDA"), "");
        EXPECT_EQ(F::asiento(r, "PARTIDA2"), c.iva ? (c.gastos ? "4720" : "4770") : "");
        EXPECT_EQ(F::asiento(r, "TESORERIA"), c.iva ? "5710000001" : "");
    }
    // Pending after them: 1000 - 300 - 20 - 10; 500 + 10 - 5 - 50; refunds unmoved.
    EXPECT_EQ(GastoCerrados->CuantoQueda(g, -1), Importe::desdeEntero(670));
    // A collection is subtracted with its sign, so -10 raises the balance to 510. A rectification
    // is added with its sign, so -5 leaves 505, and the write-off of 50 leaves 455.
    EXPECT_EQ(IngresoCerrados->CuantoQueda(i, -1), Importe::desdeEntero(455));
    // The refund opening still gives its full 80 although 30, -3 and 7 were recorded against it:
    // operations on refunds do not enter this calculation.
    EXPECT_EQ(IngresoCerrados->CuantoQueda(d, -1), Importe::desdeEntero(80));
}

// Checks that the pending amount shown while a payment is edited leaves that same payment out, and
// that exceeding it is a question to the user, not a refusal.
TEST(OperacionesCerrados, PendienteSinLaFilaQueSeEdita)
{
    F ano;
    const int g = Apertura("PCDOGAP", "G122100", "1000");
    TGastoCerrados& f = *GastoCerrados;
    // Saves one operation on the opening and returns its number. Only the payment gets a treasury
    // account, since a rectification has none to fill.
    auto graba = [&](const char* subtipo, const char* importe) {
        Muestra(&f, "A", subtipo, g);
        F::teclea(f.edDescripcion, "op");
        F::teclea(f.nLiquido, importe);
        if (QString(subtipo) == "G")
            F::teclea(f.nGetTesoreria, "5711");
        F::acepta(&f);
        EXPECT_FALSE(f.isVisible());
        return f.Registro;
    };
    const int pago = graba("G", "300");
    // Withholdings do not count here: only the amount paid.
    F::sql("UPDATE ASIENTOS SET IMPORTEIRPF = '40' WHERE REGISTRO = ?", {pago});
    graba("R", "50");
    Muestra(&f, "A", "G", g);
    // 1000 - 300 + 50 = 750: a positive rectification raises what is owed. Had the withholding of
    // 40 counted, the figure would differ by that amount.
    EXPECT_EQ(f.nReconocido->value(), Importe::desdeEntero(750));
    // The form is one shared object, so it is closed before being shown again in another mode.
    F::cancela(&f);
    // The payment being changed does not count against its own opening.
    Muestra(&f, "M", "G", 0, pago);
    // Muestra passed 0, so this number can only come from the CERRADO column of the payment being
    // edited.
    EXPECT_EQ(f.Cerrado, g);
    // 1000 + 50 = 1050, the payment of 300 being left out. If it counted against itself, saving it
    // again unchanged would be measured against 750 instead.
    EXPECT_EQ(f.nReconocido->value(), Importe::desdeEntero(1050));
    EXPECT_EQ(f.nLiquido->value(), Importe::desdeEntero(300));
    // Not enforced: a payment above it is saved once the user says so.
    F::teclea(f.nLiquido, "2000");
    // The answers are used in the order the questions appear, so the one about the pending amount
    // comes before the one about saving.
    ano.ui.respuestas = {mrYes, mrYes};   // above the pending amount; save
    F::acepta(&f);
    ASSERT_FALSE(f.isVisible()) << (f.FocoRechazo() ? f.FocoRechazo()->metaObject()->className() : "");
    EXPECT_EQ(F::asiento(pago, "IMPORTEA"), "2000");
    // An opening that is not there: nothing shown, 0.
    EXPECT_EQ(f.CuantoQueda(9999, -1), Importe());
}

// More than is pending: possible, but asked first with "No" the default; an
// operation that raises the balance, or one within it, asks nothing.
TEST(OperacionesCerrados, MasQueElPendientePreguntaAntes)
{
    F ano;
    const int g = Apertura("PCDOGAP", "G122100", "456,78");
    const int i = Apertura("PCDOIAP", "I 11200", "456,78");
    const QString pregunta = QString::fromUtf8("El importe (500,00) supera el pendiente (456,78). ¿Desea continuar?");
    const QString guardar = QString::fromUtf8("¿Guardar el Asiento en Libros Contables?");
    // The limit itself is included in what may be entered freely: collecting exactly 456,78 asks
    // nothing, while 500 does. Positive rectifications of 500 ask nothing on either side because
    // they add to the balance.
    const struct {
        bool gastos;
        const char* subtipo;
        const char* importe;
        bool pregunta;
    } casos[] = {
        {false, "I", "500", true},  {true, "G", "500", true},   {true, "B", "500", true},
        {false, "B", "500", true},  {false, "I", "456,78", false}, {false, "R", "500", false},
        {true, "R", "500", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.gastos ? "gastos " : "ingresos ") + c.subtipo + " " + c.importe);
        TFormaCerrados* f = c.gastos ? static_cast<TFormaCerrados*>(GastoCerrados.get()) : IngresoCerrados.get();
        const int apertura = c.gastos ? g : i;
        // Fills a new operation with what it needs to pass the other checks, so that the pending
        // amount is the only thing that can stop it.
        auto rellena = [&] {
            Muestra(f, "A", c.subtipo, apertura);
            F::teclea(f->edDescripcion, "op");
            F::teclea(f->nLiquido, c.importe);
            if (f->nGetTesoreria->isVisibleTo(f))
                F::teclea(f->nGetTesoreria, "5711");
        };
        const int antes = F::cuenta("ASIENTOS");
        rellena();
        if (c.pregunta) {
            // "No" (the box's default): nothing written, the form open on the amount.
            ano.ui.vistos.clear();
            ano.ui.respuestas = {mrNo};
            F::acepta(f);
            ASSERT_EQ(ano.ui.vistos.size(), 1);
            EXPECT_EQ(ano.ui.vistos[0].texto, pregunta);
            EXPECT_EQ(ano.ui.vistos[0].tipo, TipoConfirmacion);
            // The No button is the default, so pressing Enter without reading does not let the
            // excess through.
            EXPECT_EQ(ano.ui.vistos[0].botones, BotonSi | BotonNo | BotonNoPorDefecto);
            EXPECT_TRUE(f->isVisible());
            EXPECT_EQ(f->FocoRechazo(), f->nLiquido);
            EXPECT_EQ(F::cuenta("ASIENTOS"), antes);
            // The form is still open with its data after the No, so it is accepted again without
            // refilling. This answer serves the question about the amount; the save question needs
            // no scripted one.
            ano.ui.respuestas = {mrYes};
        }
        // Forgets the question of the first attempt, so the list compared below holds only what
        // the second one asked.
        ano.ui.vistos.clear();
        F::acepta(f);
        ASSERT_FALSE(f->isVisible());
        EXPECT_EQ(ano.mensajes(), (c.pregunta ? QStringList{pregunta, guardar} : QStringList{guardar}));
        EXPECT_EQ(F::cuenta("ASIENTOS"), antes + 1);
        // The saved row is removed so that each case starts again with 456,78 pending; left in
        // place, it would change which of the later cases ask.
        F::sql("DELETE FROM ASIENTOS WHERE REGISTRO = ?", {f->Registro});
    }
    // Once saved, the form shows what is now owed: less than nothing.
    Muestra(IngresoCerrados.get(), "A", "I", i);
    F::teclea(IngresoCerrados->edDescripcion, "cobro");
    F::teclea(IngresoCerrados->nLiquido, "500");
    F::teclea(IngresoCerrados->nGetTesoreria, "5711");
    ano.ui.respuestas = {mrYes, mrYes};
    F::acepta(IngresoCerrados.get());
    ASSERT_FALSE(IngresoCerrados->isVisible());
    Muestra(IngresoCerrados.get(), "A", "I", i);
    // 456,78 - 500 = -43,22: the pending amount is not cut off at zero, so an excess stays visible
    // as a negative balance.
    EXPECT_EQ(IngresoCerrados->nReconocido->value(), Importe::desdeTexto("-43,22"));
    F::cancela(IngresoCerrados.get());
}

// Picks a second opening, with a different third party and amount, from the search list and checks
// that the form replaces everything it had taken from the first one.
TEST(OperacionesCerrados, ElegirOtraAperturaTraeSuTercero)
{
    F ano;
    F::tercero("0000000020", "OTRO TERCERO");
    for (TFormaCerrados* f : {static_cast<TFormaCerrados*>(GastoCerrados.get()),
                              static_cast<TFormaCerrados*>(IngresoCerrados.get())}) {
        SCOPED_TRACE(f->metaObject()->className());
        const QString op = f->Gastos() ? "PCDOGAP" : "PCDOIAP";
        const int a = Apertura(op, f->Gastos() ? "G122100" : "I 11200", "1000");
        const int b = Apertura(op, f->Gastos() ? "G122200" : "I 11300", "400", "0000000020");
        Muestra(f, "A", f->Gastos() ? "G" : "I", a);
        EXPECT_EQ(f->nGetTercero->Nombre->text(), "PROVEEDOR DOCE");
        QString titulo;
        // Stands in for the modal dialog: it opens the list on the second opening, accepts it and
        // reports acceptance, as a user's choice would.
        ano.alModal = [&](QDialog* d) {
            auto* m = qobject_cast<TMuestraCerrados*>(d);
            titulo = m->windowTitle() + " " + m->Operaciones;
            m->AbreConsulta(b);
            m->BtnAceptarClick();
            return int(QDialog::Accepted);
        };
        f->BtnBuscarClick();
        // The list must be limited to the opening code of the form's own side. Operaciones keeps
        // the code between double quotes, which is why they appear in the expected text.
        EXPECT_EQ(titulo, f->Gastos() ? "Asiento de Apertura de Presupuestos Cerrados de Gastos \"PCDOGAP\""
                                      : "Asiento de Apertura de Presupuestos Cerrados de Ingresos \"PCDOIAP\"");
        EXPECT_EQ(f->Cerrado, b);
        EXPECT_EQ(f->nGetTercero->text(), "0000000020");
        EXPECT_EQ(f->nGetTercero->Nombre->text(), "OTRO TERCERO");
        EXPECT_EQ(f->nReconocido->value(), Importe::desdeEntero(400));
        // The earlier handler holds references to the title and the opening's number, which die
        // with this turn of the loop, so it is replaced before they go.
        ano.alModal = [](QDialog*) { return int(QDialog::Rejected); };
        F::cancela(f);
    }
}

TEST(OperacionesCerrados, PlantillaNuevaNoCitaLaAperturaAnterior)
{
    F ano;
    const int g = Apertura("PCDOGAP", "G122100", "1000");
    TGastoCerrados& f = *GastoCerrados;
    // An opening is passed on purpose: a new template must drop it and come up with no opening at
    // all, even though the shared form has just been given one.
    Muestra(&f, "PA", "G", g);
    EXPECT_EQ(f.Cerrado, 0);
    EXPECT_EQ(f.EdSubconcepto->text(), "");
    F::teclea(f.edDescripcion, "plantilla");
    F::acepta(&f);   // saved without the checks
    ASSERT_FALSE(f.isVisible());
    // Saved as 0, so an entry made later from the template does not silently cite an opening
    // nobody picked.
    EXPECT_EQ(F::valor("SELECT CERRADO FROM PREDEF WHERE REGISTRO = ?", {f.Registro}), "0");
    EXPECT_EQ(F::valor("SELECT OPERACION FROM PREDEF WHERE REGISTRO = ?", {f.Registro}), "PCDOGPO");
}

// A template lives in PREDEF: its number says nothing of the journal, so the
// journal's row that shares it still counts against the opening.
TEST(OperacionesCerrados, PlantillaNoDescuentaElAsientoDeSuMismoNumero)
{
    // PREDEF and ASIENTOS number their rows separately, so the same number can exist in both.
    // Excluding the row being edited is right only when that row is in the journal.
    F ano;
    const int g = Apertura("PCDOGAP", "G122100", "1000");
    TGastoCerrados& f = *GastoCerrados;
    Muestra(&f, "A", "G", g);
    F::teclea(f.edDescripcion, "pago");
    F::teclea(f.nLiquido, "300");
    F::teclea(f.nGetTesoreria, "5711");
    F::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    const int pago = f.Registro;
    Muestra(&f, "PA", "G", g);
    F::teclea(f.edDescripcion, "plantilla");
    F::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    // Gives the template the payment's number, the opening and an amount of 800. It is done by SQL
    // because the form numbers its own rows and saves new templates without an opening.
    F::sql("UPDATE PREDEF SET REGISTRO = ?, CERRADO = ?, IMPORTEA = '800', TERCERO = '0000000012' WHERE REGISTRO = ?",
           {pago, g, f.Registro});
    // One mode starts an entry from the template and the other changes the template itself; in
    // both the number passed is that of a PREDEF row.
    for (const char* modo : {"AP", "PM"}) {
        SCOPED_TRACE(modo);
        ano.ui.vistos.clear();
        Muestra(&f, modo, "G", 0, pago);
        EXPECT_EQ(f.Cerrado, g);
        // 1000 - 300 = 700. If the number were taken for a journal row, the payment would be left
        // out and the form would show 1000.
        EXPECT_EQ(f.nReconocido->value(), Importe::desdeEntero(700));
        F::cancela(&f);
    }
    // Its 800 from the template, above the 700 pending: asked before it is written.
    Muestra(&f, "AP", "G", 0, pago);
    // The template was saved without a treasury account, so it is supplied here for the entry to
    // get as far as the question about the amount.
    F::teclea(f.nGetTesoreria, "5711");
    ano.ui.respuestas = {mrNo};   // not above the pending amount
    F::acepta(&f);
    EXPECT_TRUE(ano.ui.textosVistos().contains("El importe (800,00) supera el pendiente (700,00). ¿Desea continuar?"))
        << ano.ui.textosVistos().join("|").toStdString();
    EXPECT_TRUE(f.isVisible());
    F::cancela(&f);
}

// Each case starts from an operation that could be saved and spoils one thing, then checks which
// field is refused, what is said and that no row is written.
TEST(OperacionesCerrados, RechazosEnOrden)
{
    F ano;
    const int g = Apertura("PCDOGAP", "G122100", "1000");
    const int i = Apertura("PCDOIAP", "I 11200", "500");
    const struct {
        bool gastos;
        const char* subtipo;
        const char* que;
        // The spoiling step runs after the valid values are typed. The expected field is a
        // function because the form differs by case; it returns null where the refusal points to
        // no field.
        std::function<void(TFormaCerrados*)> estropea;
        std::function<QWidget*(TFormaCerrados*)> foco;
        const char* mensaje;
    } casos[] = {
        {true, "G", "descripción", [](auto* f) { F::teclea(f->edDescripcion, ""); },
         [](auto* f) { return f->edDescripcion; }, ""},
        {true, "G", "sin apertura", [](auto* f) { f->EdSubconcepto->clear(); }, [](auto*) { return nullptr; },
         "Faltan datos: no se puede grabar."},
        {false, "I", "sin apertura", [](auto* f) { f->EdSubconcepto->clear(); },
         [](auto* f) { return f->nGetPartida; }, ""},
        {true, "G", "proyecto", [](auto* f) { F::teclea(f->nGetProyecto, "77"); },
         [](auto* f) { return f->nGetProyecto; }, ""},
        {true, "G", "fecha vacía", [](auto* f) { f->FechaLiquido->SetText(""); },
         [](auto* f) { return f->FechaLiquido; }, ""},
        {true, "G", "fecha bloqueada", [](auto*) { FechaBloqueo = "15/03/2013"; },
         [](auto* f) { return f->FechaLiquido; }, "Movimientos bloqueados por fecha"},
        {false, "I", "fecha del año siguiente", [](auto* f) { F::tecleaFecha(f->FechaLiquido, "02/01/2014"); },
         [](auto* f) { return f->FechaLiquido; }, ""},
        {true, "G", "importe cero", [](auto* f) { F::teclea(f->nLiquido, "0"); }, [](auto* f) { return f->nLiquido; }, ""},
        {true, "G", "pago negativo", [](auto* f) { F::teclea(f->nLiquido, "-1"); }, [](auto* f) { return f->nLiquido; }, ""},
        {true, "B", "baja negativa", [](auto* f) { F::teclea(f->nLiquido, "-1"); }, [](auto* f) { return f->nLiquido; }, ""},
        {false, "B", "baja de derechos negativa", [](auto* f) { F::teclea(f->nLiquido, "-10"); },
         [](auto* f) { return f->nLiquido; }, ""},
        {false, "A", "baja de devolución negativa", [](auto* f) { F::teclea(f->nLiquido, "-10"); },
         [](auto* f) { return f->nLiquido; }, ""},
        {true, "G", "tipo sin IVA", [](auto* f) { f->CbIVA->PonTexto("21"); }, [](auto* f) { return f->CbIVA; }, ""},
        {true, "G", "IVA sin cuenta", [](auto* f) { F::teclea(f->nIva, "21"); },
         [](auto* f) { return f->nConceptoNP; }, ""},
        {true, "G", "IVA sin tipo", [](auto* f) {
             // Typing a VAT amount selects a rate by itself, so the rate is cleared afterwards.
             // The account is filled in too, or the missing account could be refused in place of
             // the rate.
             F::teclea(f->nIva, "21");
             f->CbIVA->PonTexto("");
             F::teclea(f->nConceptoNP, "4720");
         }, [](auto* f) { return f->CbIVA; }, ""},
        {true, "G", "tesorería", [](auto* f) { F::teclea(f->nGetTesoreria, ""); },
         [](auto* f) { return f->nGetTesoreria; }, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.subtipo) + " " + c.que);
        TFormaCerrados* f = c.gastos ? static_cast<TFormaCerrados*>(GastoCerrados.get()) : IngresoCerrados.get();
        Muestra(f, "A", c.subtipo, c.gastos ? g : i);
        F::teclea(f->edDescripcion, "op");
        F::teclea(f->nLiquido, "10");
        if (f->nGetTesoreria->isVisibleTo(f))
            F::teclea(f->nGetTesoreria, "5711");
        c.estropea(f);
        const int antes = F::cuenta("ASIENTOS");
        ano.ui.vistos.clear();
        F::acepta(f);
        // The blocking date is global. It is cleared right after the attempt, before any check, so
        // that it cannot make the following cases fail on their date.
        FechaBloqueo.clear();
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->FocoRechazo(), c.foco(f));
        EXPECT_EQ(F::cuenta("ASIENTOS"), antes);
        // An empty message in the table means no fixed text is expected from the case itself; the
        // field is passed along so the helper can judge the notice that belongs to it.
        EsperaAviso(ano.mensajes(), c.foco(f), *c.mensaje ? QStringList{c.mensaje} : QStringList{});
        // The refused form is still open and shared by the next case, so it is closed without
        // saving.
        F::cancela(f);
    }
}

// Adding from the journal opens two dialogs for this family: first the list to choose an opening,
// then the form, already pointing at the chosen one.
TEST(OperacionesCerrados, ElDiarioEligeLaAperturaAntesDeLaForma)
{
    F ano;
    const int d = Apertura("PCDOIDA", "I 11300", "80");
    // A second opening of another code, there to show that the list offers only pending refunds:
    // the operation must end up citing the first one.
    Apertura("PCDOIAP", "I 11200", "500");
    const ConfiguracionAsientos* conf = nullptr;
    for (const ConfiguracionAsientos& c : ConfiguracionesAsientos())
        if (QString(c.manejador) == "DevolucionEfectivadeingresos1Click")
            conf = &c;
    // Stops here if the handler's name is not in the configuration table, because the pointer is
    // dereferenced right below.
    ASSERT_NE(conf, nullptr);
    EXPECT_TRUE(ConfiguracionDisponible(conf->operaciones));
    EXPECT_TRUE(ConfiguracionDisponible("\"PCDOGPO\""));
    TMuestraAsientos& m = *MuestraAsientos;
    m.Operaciones = conf->operaciones;
    m.Subtipo = conf->subtipo;
    m.CreaConsulta();
    QStringList orden;
    ano.alModal = [&](QDialog* dlg) {
        // Notes each dialog as it opens, so the comparison at the end proves the order as well as
        // the titles.
        orden << dlg->metaObject()->className();
        if (auto* l = qobject_cast<TMuestraCerrados*>(dlg)) {
            orden << l->windowTitle() << l->Operaciones;
            l->AbreConsulta();
            l->BtnAceptarClick();
            return int(QDialog::Accepted);
        }
        auto* f = qobject_cast<TIngresoCerrados*>(dlg);
        // Shown with the mode, subtype and number the journal has already put in the form, so the
        // test checks that hand-over instead of supplying its own values.
        F::muestra(f, f->Modo, f->Subtipo, f->Registro);
        F::teclea(f->edDescripcion, "devolucion");
        F::teclea(f->nLiquido, "30");
        F::teclea(f->nGetTesoreria, "5711");
        F::acepta(f);
        return f->result();
    };
    m.BtnAniadirClick();
    EXPECT_EQ(orden, (QStringList{"TMuestraCerrados", "Seleccione la Devolución Pendiente", "\"PCDOIDA\"",
                                  "TIngresoCerrados"}));
    const int r = IngresoCerrados->Registro;
    ASSERT_GT(r, 0);
    EXPECT_EQ(F::asiento(r, "OPERACION"), "PCDOIDE");
    EXPECT_EQ(F::asiento(r, "CERRADO"), QString::number(d));
    EXPECT_EQ(F::asiento(r, "TIPOPAGO"), "1");
}

// From the menus, as a user goes: the opening of an obligation through the
// list, its partial payment and its rectification through the journal.
TEST(OperacionesCerrados, AperturaPagoYRectificacionDesdeLosMenus)
{
    F ano;
    // Declared ahead of the dialog handler, which captures it by reference: each stage below swaps
    // in its own way of filling the form while the handler stays the same.
    std::function<int(TFormaAsiento*)> rellena;
    ano.alModal = [&](QDialog* d) {
        if (auto* l = qobject_cast<TMuestraCerrados*>(d)) {
            l->AbreConsulta();
            // The same list serves two uses. With Apertura at 1 it maintains the openings, so a
            // new one is added; otherwise it is there to choose one, so the current row is
            // accepted.
            if (l->Apertura == 1)
                l->BtnAniadirClick();
            else
                l->BtnAceptarClick();
            return int(QDialog::Accepted);
        }
        // The journal is itself a dialog: adding from it re-enters this handler for the list and
        // then for the form, before the journal closes.
        if (auto* diario = qobject_cast<TMuestraAsientos*>(d)) {
            diario->CreaConsulta();
            diario->BtnAniadirClick();
            return int(QDialog::Rejected);
        }
        auto* f = qobject_cast<TFormaAsiento*>(d);
        F::muestra(f, f->Modo, f->Subtipo, f->Registro);
        return rellena(f);
    };
    rellena = [](TFormaAsiento* fa) {
        auto* f = qobject_cast<TApGastoCerrados*>(fa);
        // Group and line are typed apart and joined by the form: 1 and 221.00 become the G122100
        // checked further down.
        F::teclea(f->nGetGrupo, "1");
        F::teclea(f->nGetPartida, "221.00");
        F::teclea(f->nEjercicio, "2012");
        F::teclea(f->nReconocido, "1000");
        F::teclea(f->nGetTercero, "12");
        F::acepta(f);
        return f->result();
    };
    ASSERT_TRUE(EjecutaComando("PresupuestosCerradosdeGastos1Click"));
    const int o = ApGastoCerrados->Registro;
    ASSERT_GT(o, 0);
    EXPECT_EQ(MuestraCerrados->LTotal->text(), "Total : 1.000,00");

    auto opera = [&](const char* menu, const char* importe) {
        // The amount is captured by value because the function stays stored after this call has
        // returned.
        rellena = [importe](TFormaAsiento* fa) {
            auto* f = qobject_cast<TGastoCerrados*>(fa);
            F::teclea(f->edDescripcion, "operacion");
            F::teclea(f->nLiquido, importe);
            if (f->nGetTesoreria->isVisibleTo(f))
                F::teclea(f->nGetTesoreria, "5711");
            F::acepta(f);
            return f->result();
        };
        EXPECT_TRUE(EjecutaComando(menu));
        return GastoCerrados->Registro;
    };
    const int pago = opera("MnPagodeObligacionesClick", "400");
    const int rect = opera("MnRectificaciondeSaldosClick", "-100");
    EXPECT_EQ(F::asiento(pago, "OPERACION"), "PCDOGPO");
    EXPECT_EQ(F::asiento(rect, "OPERACION"), "PCDOGRS");
    for (int r : {pago, rect}) {
        EXPECT_EQ(F::asiento(r, "CERRADO"), QString::number(o));
        EXPECT_EQ(F::asiento(r, "PARTIDA"), "G122100");
        EXPECT_EQ(F::asiento(r, "TERCERO"), "0000000012");
    }
    // 1000 - 400 - 100 still owed; the opening itself keeps its amount.
    EXPECT_EQ(GastoCerrados->CuantoQueda(o, -1), Importe::desdeEntero(500));
    // The pending amount is worked out from the operations each time; the opening's row is not
    // rewritten as they are recorded.
    EXPECT_EQ(F::asiento(o, "IMPORTEA"), "1000");
}

} // namespace
