// Credit transfers, credit modifications and write-offs driven through their
// forms: the entry each writes, their checks in order, loading in "M" and
// the final forecast shown beside a line.
#include "Formas.h"

#include "budget/FichaBajasAnulacion.h"
#include "budget/FichaModCreditos.h"
#include "budget/FichatransfCreditos.h"
#include "core/forms/RegistroFormas.h"
#include "core/print/ShwPreview.h"
#include "reports/prnLiquidacionPpto.h"

#include <QComboBox>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Adds the lines that credit modifications need to the test year and drives the transfer,
// modification and write-off forms over them. A test opens a form in "A" or "M", types the lines
// and the common fields, accepts, and then looks either at the widget that was refused or at the
// columns of the entry written. Entries that must exist beforehand are booked directly, without a
// form. The last tests follow the amounts into the stored budget figures and the printout, and
// check that the forms are registered by operation code.
struct AnoModificaciones : AnoFormas {
    AnoModificaciones()
    {
        // This line starts with a forecast of 1000, the base of the final forecasts checked below.
        // The two income lines tell the treasury remainder (870) from ordinary income (391).
        gasto("2", "131.00", "Laboral temporal", "1000");
        ingreso("870.00", "Remanente de tesoreria");
        ingreso("391.00", "Multas");
    }
};

void Linea(TEditPartida* l, const QString& linea) { AnoFormas::tecleaLinea(l, linea); }

// Takes the base class, so the same three fields can be typed in the three forms. The lines are
// typed separately, as they differ from form to form.
void Comunes(TFormaModificacion* f, const QString& numero, const QString& fecha, const QString& importe)
{
    AnoFormas::teclea(f->nNumero, numero);
    AnoFormas::tecleaFecha(f->Fecha, fecha);
    AnoFormas::teclea(f->nImporte, importe);
}

// An empty column leaves two bars together, so "MCBAJAS||-50" would mean a blank between the two.
// The order is that of the list passed in.
QString Columnas(int r, const QStringList& columnas)
{
    QStringList l;
    for (const QString& c : columnas)
        l << AnoPrueba::asiento(r, c);
    return l.join('|');
}

// Each case differs from an acceptable transfer in what its name says, and the expected widget
// shows which check stopped it. The last case is accepted and its row is compared column by
// column.
TEST(Transferencia, ChecksInOrder)
{
    AnoModificaciones ano;
    TTransfercredito& f = *Transfercredito;
    struct Caso {
        const char* que;
        const char* disminuye;
        const char* aumenta;
        const char* numero;
        const char* fecha;
        const char* importe;
        const char* bloqueo;
        // A function and not a pointer, so the widget is looked up after the form has been
        // accepted.
        std::function<QWidget*()> foco;   // nullptr: accepted
        const char* mensaje = "";         // a rule's own message
    };
    // The lock date is inclusive: an entry dated on that same day is refused. The number is judged
    // as text, so "0" is refused while "00" passes and is stored as typed. A transfer may carry a
    // negative amount but not zero.
    const Caso casos[] = {
        {"unknown source", "1.999.00", "1.222.00", "7", "20/03/2013", "10", "", [&] { return f.LineaD->nGetPartida; }},
        {"unknown target", "1.221.00", "4.221.00", "7", "20/03/2013", "10", "", [&] { return f.LineaA->nGetPartida; }},
        {"same line", "1.221.00", "1.221.00", "7", "20/03/2013", "10", "", [&] { return f.LineaD->nGetPartida; },
         "La partida que cede el crédito y la que lo recibe han de ser dos partidas distintas."},
        {"blank date", "1.221.00", "1.222.00", "7", "", "10", "", [&] { return f.Fecha; }},
        {"lock date", "1.221.00", "1.222.00", "7", "20/03/2013", "10", "20/03/2013", [&] { return f.Fecha; }},
        {"number 0", "1.221.00", "1.222.00", "0", "20/03/2013", "10", "", [&] { return f.nNumero; },
         "Número: la modificación no puede llevar el número 0."},
        {"no number", "1.221.00", "1.222.00", "", "20/03/2013", "10", "", [&] { return f.nNumero; }},
        // Typed as the agreement is numbered: kept in sight and refused, never stored as 12026.
        {"number with a slash", "1.221.00", "1.222.00", "1/2026", "20/03/2013", "10", "", [&] { return f.nNumero; }},
        {"number with letters", "1.221.00", "1.222.00", "12A", "20/03/2013", "10", "", [&] { return f.nNumero; }},
        {"other year", "1.221.00", "1.222.00", "7", "20/03/2012", "10", "", [&] { return f.Fecha; }},
        {"zero amount", "1.221.00", "1.222.00", "7", "20/03/2013", "0", "", [&] { return f.nImporte; }},
        {"number 00, negative amount", "1.221.00", "1.222.00", "00", "20/03/2013", "-100", "", [] { return nullptr; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        // A global setting that outlives the form, so each case sets its own, blank in all but
        // one, and it is cleared after the loop.
        FechaBloqueo = QString::fromLatin1(c.bloqueo);
        const int antes = AnoPrueba::cuenta("ASIENTOS");
        // Notices pile up over the cases; the size before this one lets the test count just its
        // own.
        const qsizetype vistos = ano.ui.vistos.size();
        AnoFormas::muestra(&f, "A");
        EXPECT_EQ(f.Fecha->Text(), "15/03/2013");
        Linea(f.LineaD, c.disminuye);
        Linea(f.LineaA, c.aumenta);
        Comunes(&f, c.numero, c.fecha, c.importe);
        AnoFormas::acepta(&f);
        QWidget* foco = c.foco();
        if (foco) {
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.FocoRechazo(), foco);
            EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), antes);
            // One box: the lock date's, or the one naming the field.
            EXPECT_EQ(ano.ui.vistos.size() - vistos, 1);
            // Left out for the lock date, whose notice is about the lock and does not name the
            // field.
            if (!*c.bloqueo && !ano.ui.vistos.isEmpty())
                EsperaAviso({ano.ui.vistos.last().texto}, foco,
                            *c.mensaje ? QStringList{QString::fromUtf8(c.mensaje)} : QStringList{});
            // Longer than one character picks "1/2026" and "12A". The refused "0" and the blank
            // number have messages of their own.
            if (foco == f.nNumero && QString(c.numero).size() > 1)
                EXPECT_EQ(ano.ui.vistos.last().texto,
                          QString("Número: solo admite cifras (hasta 10); «%1» no es un número válido.").arg(QString::fromUtf8(c.numero)));
            f.hide();
        } else {
            ASSERT_FALSE(f.isVisible());
            // The line key is the type, the group, the concept and the subconcept without dots:
            // 1.221.00 becomes G122100. PARTIDA is the line that gives and PARTIDA2 the one that
            // receives. FECHAB stays empty in a transfer.
            EXPECT_EQ(Columnas(f.Registro, {"PARTIDA", "PARTIDA2", "OPERACION", "DESCRIPCION", "NUMEROMC", "FECHAA",
                                            "FECHAB", "IMPORTEA", "EJERCICIO"}),
                      "G122100|G122200|MCTRFCR|MODIFICACIÓN DE CRÉDITO POR TRANSFERENCIA DE CRÉDITO|00|20/03/2013||"
                      "-100|2013");
        }
    }
    FechaBloqueo.clear();
}

TEST(Transferencia, ChangeLoadsAndRewritesTheSameRow)
{
    AnoModificaciones ano;
    // Booked without the form, so that loading is tested apart from writing. PARTIDA is the giving
    // line and must come back in LineaD.
    const int r = AnoPrueba::asienta({.operacion = "MCTRFCR", .partida = "G213100", .importeA = "250",
                                      .partida2 = "G122100", .fecha = "10/04/2013"});
    AnoPrueba::sql("UPDATE ASIENTOS SET NUMEROMC = '12' WHERE REGISTRO = ?", {r});
    TTransfercredito& f = *Transfercredito;
    AnoFormas::muestra(&f, "M", "", r);
    EXPECT_EQ(f.LineaD->Linea(), "2.131.00");
    EXPECT_EQ(f.LineaD->EdSubconcepto->text(), "Laboral temporal");
    EXPECT_EQ(f.LineaA->Linea(), "1.221.00");
    EXPECT_EQ(f.Fecha->Text(), "10/04/2013");
    EXPECT_EQ(f.nImporte->value(), Importe::desdeEntero(250));
    EXPECT_EQ(f.nNumero->text(), "12");
    // The line that gave 250 away shows 1000 - 250.
    EXPECT_EQ(f.PrevisionD->value(), Importe::desdeEntero(750));
    AnoFormas::teclea(f.nImporte, "300");
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    // The same number and a count still at 1 show that the change rewrote the entry instead of
    // adding another.
    EXPECT_EQ(f.Registro, r);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
    EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEA"), "300");
}

TEST(Modificacion, KindAndIncomeLine)
{
    AnoModificaciones ano;
    TModicredito& f = *Modicredito;
    // Qt emits activated() when the user chooses, not when the index is set from code, so it is
    // emitted by hand to make the form react.
    auto elige = [&](int i) {
        f.ComboTipo->setCurrentIndex(i);
        emit f.ComboTipo->activated(i);
    };
    struct Caso {
        int tipo;
        const char* ingreso;
        const char* importe;
        std::function<QWidget*()> foco;
    };
    // Kind 0 demands concept 870 and kind 1 refuses it; in both cases, as with no kind chosen
    // (-1), the refusal lands on the combo and not on the line. An income line that is not in the
    // budget is refused on the line itself. Unlike a transfer, a negative amount is refused here.
    const Caso casos[] = {
        {-1, "870.00", "10", [&] { return f.ComboTipo; }},
        {0, "391.00", "10", [&] { return f.ComboTipo; }},
        {1, "870.00", "10", [&] { return f.ComboTipo; }},
        {1, "999.00", "10", [&] { return f.LineaI->nGetPartida; }},
        {1, "391.00", "0", [&] { return f.nImporte; }},
        {1, "391.00", "-50", [&] { return f.nImporte; }},
        {0, "870.00", "200", [] { return nullptr; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.tipo << " " << c.ingreso << " " << c.importe);
        AnoFormas::muestra(&f, "A");
        // Set without activated(), so the form does not put or remove concept 870 and the line
        // typed below is what gets checked.
        f.ComboTipo->setCurrentIndex(c.tipo);
        Linea(f.LineaI, c.ingreso);
        Linea(f.LineaG, "2.131.00");
        Comunes(&f, "3", "20/03/2013", c.importe);
        AnoFormas::acepta(&f);
        if (QWidget* foco = c.foco()) {
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(f.FocoRechazo(), foco);
            f.hide();
        } else {
            ASSERT_FALSE(f.isVisible());
            // An income line has a space where an expense has its group: 870.00 becomes "I 87000".
            // Here FECHAB repeats the date, while a transfer leaves it empty.
            EXPECT_EQ(Columnas(f.Registro, {"PARTIDA", "PARTIDA2", "OPERACION", "DESCRIPCION", "FECHAA", "FECHAB",
                                            "IMPORTEA"}),
                      "I 87000|G213100|MCMCRTE|MODIFICACIÓN DE CRÉDITOS CON CARGO AL REMTE. DE TESORERÍA|"
                      "20/03/2013|20/03/2013|200");
        }
    }
    // One entry from seven cases: the refused ones wrote nothing.
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);

    // Choosing the remainder kind puts concept 870; another kind takes it away.
    AnoFormas::muestra(&f, "A");
    Linea(f.LineaI, "391.00");
    elige(0);
    // Choosing the kind replaces 391 with the bare concept. The subconcept and the name appear
    // when the edit is left, which is what the next step does.
    EXPECT_EQ(f.LineaI->nGetPartida->Text().left(3), "870");
    AnoFormas::sal(f.LineaI->nGetPartida);
    EXPECT_EQ(f.LineaI->Linea(), "870.00");
    EXPECT_EQ(f.LineaI->EdSubconcepto->text(), "Remanente de tesoreria");
    elige(2);
    EXPECT_EQ(f.LineaI->nGetPartida->Text().trimmed(), "");
    f.hide();
}

// The concept the kind puts or takes away is not the line whose name was
// shown: accepting before the edit is left must not write a half key.
TEST(Modificacion, AKindChangeLeavesTheLineToResolveAgain)
{
    AnoModificaciones ano;
    TModicredito& f = *Modicredito;
    // The first pair has the kind put 870 over a resolved 391; the second has it take away a
    // resolved 870.
    for (const auto& [tipo, antes] : {std::pair{0, "391.00"}, {1, "870.00"}}) {
        SCOPED_TRACE(tipo);
        AnoFormas::muestra(&f, "A");
        // The form is shared between turns, so the kind is blanked before typing the line.
        f.ComboTipo->setCurrentIndex(-1);
        Linea(f.LineaI, antes);
        // The case means something only if the line was resolved before the kind changed.
        ASSERT_TRUE(f.LineaI->Resuelto());
        Linea(f.LineaG, "2.131.00");
        Comunes(&f, "3", "20/03/2013", "10");
        f.ComboTipo->setCurrentIndex(tipo);
        emit f.ComboTipo->activated(tipo);
        // Accepted without leaving the line first. The form must notice that the line is no longer
        // resolved and refuse there.
        AnoFormas::acepta(&f);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.FocoRechazo(), f.LineaI->nGetPartida);
        f.hide();
    }
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 0);
}

TEST(Modificacion, ChangeOfAGeneratedCredit)
{
    AnoModificaciones ano;
    // Booked directly as a credit generated by income, the operation that loads as index 3 of the
    // combo.
    const int r = AnoPrueba::asienta({.operacion = "MCMCGCI", .partida = "I 39100", .importeA = "80",
                                      .partida2 = "G213100", .fecha = "05/05/2013"});
    TModicredito& f = *Modicredito;
    AnoFormas::muestra(&f, "M", "", r);
    EXPECT_EQ(f.ComboTipo->currentIndex(), 3);
    EXPECT_EQ(f.LineaI->Linea(), "391.00");
    EXPECT_EQ(f.LineaG->Linea(), "2.131.00");
    // The loaded entry already counts in the final forecast: 1000 + 80 = 1080.
    EXPECT_EQ(f.nPrevisionG->value(), Importe::desdeEntero(1080));
    f.hide();
}

TEST(Baja, FinalForecastAndEntry)
{
    AnoModificaciones ano;
    // The line receives 200 from one entry and gives 50 in the other, so its final forecast is
    // 1000 + 200 - 50 = 1150. Both directions are needed to see that the sign follows the side the
    // line is on.
    AnoPrueba::asienta({.operacion = "MCMCNMI", .partida = "I 39100", .importeA = "200", .partida2 = "G213100"});
    AnoPrueba::asienta({.operacion = "MCTRFCR", .partida = "G213100", .importeA = "50", .partida2 = "G122100"});
    TBajasaNulacion& f = *BajasaNulacion;
    AnoFormas::muestra(&f, "A");
    // The form is shared, so a refusal from an earlier use must not show on opening.
    EXPECT_EQ(f.FocoRechazo(), nullptr);
    Linea(f.Linea, "2.131.00");
    EXPECT_EQ(f.PrevisionD->value(), Importe::desdeEntero(1150));
    Comunes(&f, "4", "20/03/2013", "0");
    AnoFormas::acepta(&f);
    EXPECT_EQ(f.FocoRechazo(), f.nImporte);
    // Just the amount is typed again: the refusal kept the other fields. A write-off accepts a
    // negative amount but not zero.
    AnoFormas::teclea(f.nImporte, "-50");
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    EXPECT_EQ(Columnas(f.Registro, {"PARTIDA", "PARTIDA2", "OPERACION", "DESCRIPCION", "FECHAB", "IMPORTEA"}),
              "G213100||MCBAJAS|MODIFICACIÓN DE CRÉDITO. BAJA POR ANULACIÓN||-50");
    // A line not in the budget shows no forecast.
    AnoFormas::muestra(&f, "A");
    Linea(f.Linea, "2.999.00");
    // An unknown line clears the forecast, so the 1150 shown before can't be taken for its own.
    EXPECT_EQ(f.PrevisionD->value(), Importe());
    AnoFormas::acepta(&f);
    EXPECT_EQ(f.FocoRechazo(), f.Linea->nGetPartida);
    f.hide();
}

// A transfer and a supplementary credit typed in their forms reach the
// stored budget figures of every line they name.
TEST(Modificaciones, BudgetTotalsFollow)
{
    AnoModificaciones ano;
    TTransfercredito& t = *Transfercredito;
    AnoFormas::muestra(&t, "A");
    Linea(t.LineaD, "2.131.00");
    Linea(t.LineaA, "1.221.00");
    Comunes(&t, "1", "20/03/2013", "300,25");
    AnoFormas::acepta(&t);
    ASSERT_FALSE(t.isVisible());
    TModicredito& m = *Modicredito;
    AnoFormas::muestra(&m, "A");
    // Kind 1 takes ordinary income, so it goes with 391 and not with 870.
    m.ComboTipo->setCurrentIndex(1);
    Linea(m.LineaI, "391.00");
    Linea(m.LineaG, "1.221.00");
    Comunes(&m, "2", "21/03/2013", "99,75");
    AnoFormas::acepta(&m);
    ASSERT_FALSE(m.isVisible());
    // Credit modifications recompute nothing when posted: the printout does.
    ListaLiquidacionGastos(false);
    // The first figure is the net modification. 2.131.00 gave 300,25, and 1.221.00 received 300,25
    // + 99,75 = 400.
    EXPECT_EQ(AnoPrueba::cifrasGastos("2", "131.00").value(0), "-300,25");
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(0), "400");
    // Gathers the texts of all preview pages, because the lines may fall on any of them. The
    // search is for whole texts, so "400,00" must be printed on its own.
    QStringList textos;
    for (int i = 0; i < VistaPreliminar->Visor->pageCount(); ++i)
        textos << VistaPreliminar->Visor->page(i).textStrings();
    // Forecast 1000, modified -300,25, final 699,75; the other line 0 + 400.
    for (const char* t : {"-300,25", "699,75", "400,00"})
        EXPECT_TRUE(textos.contains(QString::fromLatin1(t))) << t;
    // What the transfer form shows next follows too.
    AnoFormas::muestra(&t, "A");
    Linea(t.LineaD, "2.131.00");
    // 1000 - 300,25 = 699,75, the same final forecast as in the printout.
    EXPECT_EQ(t.PrevisionD->value(), Importe::desdeTexto("699,75"));
    t.hide();
}

} // namespace

namespace {

// The journal browser finds these forms by code, and its three lists of
// credit modifications open; the forms answer only to "A" and "M".
TEST(Modificaciones, RegisteredWithTheJournalBrowser)
{
    AnoModificaciones ano;
    // Six operation codes lead to three forms: the four kinds of credit modification share one,
    // which tells them apart by its combo.
    const struct { const char* codigo; const char* forma; } casos[] = {
        {"MCTRFCR", "Transfercredito"}, {"MCBAJAS", "BajasaNulacion"}, {"MCMCRTE", "Modicredito"},
        {"MCMCNMI", "Modicredito"},     {"MCMCAMC", "Modicredito"},    {"MCMCGCI", "Modicredito"},
    };
    for (const auto& c : casos) {
        const FormaAsientoRegistrada* f = FormaDeOperacion(c.codigo);
        // Stops here for an unknown code, since the pointer is used on the next step.
        ASSERT_NE(f, nullptr) << c.codigo;
        EXPECT_EQ(f->familia, c.forma);
    }
    for (const char* m : {"TransferenciasdeCreditoClick", "ModificaciondecreditoClick", "BajasporAnulacionClick"})
        EXPECT_TRUE(ComandoDisponible(m)) << m;
    // A mode these forms don't handle: the request comes back with -1 in place of the 5 it
    // carried, and no dialog opens.
    PeticionFamilia p{.modo = "PA", .registro = 5};
    FormaDeOperacion("MCTRFCR")->abre(p);
    EXPECT_EQ(p.registro, -1);
    EXPECT_TRUE(ano.modales.isEmpty());
}

} // namespace
