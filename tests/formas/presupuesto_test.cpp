// The current-budget expense and income entries driven through their edits:
// every kind with the code, dates and amounts it writes, the phase boxes,
// the net amount and the order of the checks.
#include "Formas.h"

#include "budget/FichaGastoPpto.h"
#include "budget/FichaIngresoppto.h"
#include "platform/db/Database.h"

#include <QCheckBox>
#include <QGroupBox>
#include <gtest/gtest.h>

namespace {

// What one case types: line, amounts (empty = left alone), boxes unticked.
struct Tecleo {
    const char* subtipo;
    const char* quita;       // "R" unticks the first phase, "P" the second, "" none
    const char* reconocido;
    const char* iva;
    const char* tipo;
    const char* segSocial;
    const char* irpf;
    const char* tesoreria;
};

// What the journal row holds afterwards.
struct Fila {
    const char* operacion;
    const char* fechaa;
    const char* fechab;
    const char* importea;
    const char* importeb;
    const char* tipopago;
};

void Rellena(TFormaPresupuesto* f, const Tecleo& t, bool gastos)
{
    AnoFormas::teclea(f->edDescripcion, "apunte");
    if (gastos)
        AnoFormas::teclea(f->Linea->nGetGrupo, "1");
    AnoFormas::teclea(f->Linea->nGetPartida, gastos ? "221" : "112");
    if (QString(t.quita) == "R")
        AnoFormas::pulsa(f->CBReconoc);
    if (QString(t.quita) == "P")
        AnoFormas::pulsa(f->CBIngreso);
    if (*t.reconocido)
        AnoFormas::teclea(f->nReconocido, t.reconocido);
    if (*t.iva) {
        AnoFormas::teclea(f->nIva, t.iva);
        f->CbIVA->PonTexto(t.tipo);
    }
    if (*t.segSocial)
        AnoFormas::teclea(f->nSegSocial, t.segSocial);
    if (*t.irpf)
        AnoFormas::teclea(f->nIrpf, t.irpf);
    AnoFormas::teclea(f->nGetTercero, "12");
    if (*t.tesoreria)
        AnoFormas::teclea(f->nGetTesoreria, t.tesoreria);
}

void Comprueba(int r, const Fila& e)
{
    ASSERT_GT(r, 0);
    EXPECT_EQ(AnoPrueba::asiento(r, "OPERACION"), e.operacion);
    EXPECT_EQ(AnoPrueba::asiento(r, "FECHAA"), e.fechaa);
    EXPECT_EQ(AnoPrueba::asiento(r, "FECHAB"), e.fechab);
    EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEA"), e.importea);
    EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEB"), e.importeb);
    EXPECT_EQ(AnoPrueba::asiento(r, "TIPOPAGO"), e.tipopago);
}

TEST(GastoPpto, CadaClaseEscribeSuCodigoFechasEImportes)
{
    AnoFormas ano;
    const struct { Tecleo t; Fila e; } casos[] = {
        // Recognition and payment together: the net amount follows the withholdings.
        {{"G", "", "1000", "160", "16", "", "150", "5711"},
         {"PCTEGRP", "15/03/2013", "15/03/2013", "1000", "1010", "1"}},
        // Payment alone: the engine puts its date in both columns and 0 first.
        {{"G", "R", "", "", "", "", "", "5711"},
         {"PCTEGPO", "15/03/2013", "15/03/2013", "0", "80", "1"}},
        {{"G", "P", "300", "", "", "", "", ""}, {"PCTEGRO", "15/03/2013", "", "300", "0", ""}},
        // One-phase kinds carry the first phase into the second.
        {{"A", "", "-40", "", "", "", "", ""}, {"PCTEGAO", "15/03/2013", "15/03/2013", "-40", "-40", ""}},
        {{"C", "", "500", "", "", "", "", ""}, {"PCTEGCO", "15/03/2013", "15/03/2013", "500", "500", ""}},
        {{"D", "", "200", "", "", "", "", ""}, {"PCTEGAC", "15/03/2013", "15/03/2013", "200", "200", ""}},
        {{"R", "", "75,25", "", "", "", "", "5711"},
         {"PCTEGRE", "15/03/2013", "15/03/2013", "75,25", "75,25", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.t.subtipo) + c.t.quita + " " + c.e.operacion);
        AnoFormas::muestra(GastoPpto.get(), "A", c.t.subtipo);
        Rellena(GastoPpto.get(), c.t, true);
        if (QString(c.e.operacion) == "PCTEGPO")
            AnoFormas::teclea(GastoPpto->nLiquido, "80");
        AnoFormas::acepta(GastoPpto.get());
        ASSERT_FALSE(GastoPpto->isVisible()) << GastoPpto->FocoRechazo()->metaObject()->className();
        Comprueba(GastoPpto->Registro, c.e);
    }
}

TEST(GastoPpto, LiquidoExactoYComprobacionesEnOrden)
{
    AnoFormas ano;
    TGastoPpto& f = *GastoPpto;
    AnoFormas::muestra(&f, "A", "G");
    Rellena(&f, {"G", "", "0,10", "0,20", "21", "", "", "5711"}, true);
    // 0,10 + 0,20 typed by hand as 0,30 is the computed net amount exactly.
    AnoFormas::teclea(f.nLiquido, "0,30");
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    EXPECT_EQ(AnoPrueba::asiento(f.Registro, "IMPORTEB"), "0,3");
    EXPECT_EQ(AnoPrueba::asiento(f.Registro, "TIPOIVA"), "21");

    struct Caso {
        const char* que;
        std::function<void()> estropea;
        std::function<QWidget*()> foco;
    };
    const Caso casos[] = {
        {"liquido distinto", [&] { AnoFormas::teclea(f.nLiquido, "1009"); }, [&] { return f.nReconocido; }},
        {"fechas distintas", [&] { f.FechaLiquido->SetText("16/03/2013"); }, [&] { return f.FechaLiquido; }},
        {"linea sin resolver", [&] { AnoFormas::teclea(f.Linea->nGetPartida, "999"); },
         [&] { return f.Linea->nGetPartida; }},
        {"proyecto sin resolver", [&] { AnoFormas::teclea(f.nGetProyecto, "4"); }, [&] { return f.nGetProyecto; }},
        {"pago cero", [&] { f.nLiquido->setValue(Importe()); }, [&] { return f.nLiquido; }},
        {"iva sin tipo", [&] { f.CbIVA->PonTexto(""); }, [&] { return f.CbIVA; }},
        {"tipo sin iva", [&] { f.nIva->setValue(Importe()); AnoFormas::teclea(f.nLiquido, "850"); f.CbIVA->PonTexto("21"); },
         [&] { return f.CbIVA; }},
        {"sin tesoreria", [&] { f.nGetTesoreria->Limpia(); }, [&] { return f.nGetTesoreria; }},
        {"sin tercero", [&] { f.nGetTercero->Limpia(); }, [&] { return f.nGetTercero; }},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        AnoFormas::muestra(&f, "A", "G");
        Rellena(&f, {"G", "", "1000", "160", "16", "", "150", "5711"}, true);
        c.estropea();
        const int antes = AnoPrueba::cuenta("ASIENTOS");
        AnoFormas::acepta(&f);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.FocoRechazo(), c.foco());
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), antes);
        f.hide();
    }
}

// A recognition and a payment ticked together pay the whole net amount on
// the same day: a partial or later payment typed there is refused with the
// rule itself, not as a value that "is not valid", and with the focus on the
// field to change; leaving an amount puts the net amount as payment again.
TEST(GastoPpto, ReconocimientoYPagoALaVezDicenLaRegla)
{
    AnoFormas ano;
    TGastoPpto& f = *GastoPpto;
    AnoFormas::muestra(&f, "A", "G");
    Rellena(&f, {"", "", "2345,67", "", "", "", "", "5711"}, true);
    AnoFormas::tecleaFecha(f.FechaReconoc, "15/03/2013");
    AnoFormas::teclea(f.nLiquido, "1000");
    ano.ui.vistos.clear();
    AnoFormas::acepta(&f);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.FocoRechazo(), f.nReconocido);
    EXPECT_EQ(ano.mensajes(),
              QStringList{"Con reconocimiento y pago a la vez, el pago es el líquido y en la misma fecha: el líquido "
                          "es 2.345,67 (el importe más el I.V.A., menos las retenciones), que se pone como pago al "
                          "salir de los importes. Un pago parcial o en otra fecha se graba como un apunte aparte, con "
                          "solo «Pago» marcado."});
    // Leaving the amount puts the net amount back as payment.
    AnoFormas::sal(f.nReconocido);
    EXPECT_EQ(f.nLiquido->value(), Importe::desdeTexto("2345,67"));
    AnoFormas::tecleaFecha(f.FechaLiquido, "30/03/2013");
    ano.ui.vistos.clear();
    AnoFormas::acepta(&f);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.FocoRechazo(), f.FechaLiquido);
    EXPECT_EQ(ano.mensajes(),
              QStringList{"Con reconocimiento y pago a la vez, el pago es el líquido y en la misma fecha: la fecha "
                          "del pago ha de ser 15/03/2013. Un pago parcial o en otra fecha se graba como un apunte "
                          "aparte, con solo «Pago» marcado."});
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 0);
    f.hide();
    // The income form names its own phases.
    TIngresoPpto& i = *IngresoPpto;
    AnoFormas::muestra(&i, "A", "I");
    Rellena(&i, {"", "", "50", "", "", "", "", "5711"}, false);
    AnoFormas::teclea(i.nLiquido, "20");
    ano.ui.vistos.clear();
    AnoFormas::acepta(&i);
    ASSERT_EQ(ano.mensajes().size(), 1);
    EXPECT_TRUE(ano.mensajes()[0].startsWith("Con reconocimiento e ingreso a la vez, el ingreso es el líquido"))
        << ano.mensajes()[0].toStdString();
    EXPECT_EQ(i.FocoRechazo(), i.nReconocido);
    i.hide();
}

// An amount of the wrong sign is told as such.
TEST(GastoPpto, ImporteDeSignoContrarioDiceLoQueHaDeSer)
{
    AnoFormas ano;
    TGastoPpto& f = *GastoPpto;
    AnoFormas::muestra(&f, "A", "G");
    Rellena(&f, {"", "", "", "", "", "", "", "5711"}, true);
    ano.ui.vistos.clear();
    AnoFormas::acepta(&f);
    EXPECT_EQ(f.FocoRechazo(), f.nReconocido);
    EXPECT_EQ(ano.mensajes(), QStringList{"Importe: el importe no puede ser cero."});
    f.hide();
    AnoFormas::muestra(&f, "A", "G");
    Rellena(&f, {"", "", "10", "", "", "", "", "5711"}, true);
    AnoFormas::teclea(f.nLiquido, "-10");
    ano.ui.vistos.clear();
    AnoFormas::acepta(&f);
    EXPECT_EQ(f.FocoRechazo(), f.nLiquido);
    EXPECT_EQ(ano.mensajes(), QStringList{"Importe: el importe ha de ser mayor que cero."});
    f.hide();
}

TEST(GastoPpto, CasillasDeFaseYValoresPorDefecto)
{
    AnoFormas ano;
    TGastoPpto& f = *GastoPpto;
    AnoFormas::muestra(&f, "A", "G");
    // Unticking the only ticked box ticks the other one.
    AnoFormas::pulsa(f.CBIngreso);
    EXPECT_FALSE(f.nGetTesoreria->isVisibleTo(&f));
    EXPECT_FALSE(f.nIrpf->isVisibleTo(&f));
    EXPECT_TRUE(f.FechaLiquido->EsVacia());
    AnoFormas::pulsa(f.CBReconoc);
    EXPECT_TRUE(f.CBIngreso->isChecked());
    EXPECT_FALSE(f.CBReconoc->isChecked());
    EXPECT_TRUE(f.nGetTesoreria->isVisibleTo(&f));
    // VAT above zero with no rate takes the highest rate; zero empties it.
    AnoFormas::teclea(f.nIva, "5");
    EXPECT_EQ(f.CbIVA->Texto(), "21");
    AnoFormas::teclea(f.nIva, "0");
    EXPECT_EQ(f.CbIVA->Texto(), "");
    f.hide();

    // Kind "C" asks for neither third party nor treasury.
    AnoFormas::muestra(&f, "A", "C");
    EXPECT_FALSE(f.GrpTesorerias->isVisibleTo(&f));
    EXPECT_EQ(f.CBReconoc->text(), "Compromiso");
    EXPECT_FALSE(f.CBReconoc->isEnabled());
    f.hide();
}

TEST(GastoPpto, ModificarUnReconocimientoYPostearSuPredefinido)
{
    AnoFormas ano;
    ano.fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "PCTEGRO"}, {"PARTIDA", "G122100"},
                          {"DESCRIPCION", "RECONOCIDO"}, {"FECHAA", "2013-02-01"}, {"IMPORTEA", "300"},
                          {"TERCERO", "0000000012"}});
    ano.fila("PREDEF", {{"REGISTRO", 1}, {"NOMBRE", "P"}, {"OPERACION", "PCTEGRO"}, {"PARTIDA", "G122100"},
                        {"DESCRIPCION", "PLANTILLA"}, {"FECHAA", "2013-01-02"}, {"IMPORTEA", "40"},
                        {"TERCERO", "0000000012"}});
    TGastoPpto& f = *GastoPpto;
    AnoFormas::muestra(&f, "M", "G", 1);
    EXPECT_FALSE(f.CBIngreso->isChecked());
    EXPECT_FALSE(f.nGetTesoreria->isVisibleTo(&f));
    EXPECT_EQ(f.Linea->EdSubconcepto->text(), "Linea 221.00");
    EXPECT_EQ(f.FechaReconoc->Text(), "01/02/2013");
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible()) << (f.FocoRechazo() ? f.FocoRechazo()->metaObject()->className() : "");
    EXPECT_EQ(f.Registro, 1);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);

    // "AP": the accounting date also goes into the greyed payment date.
    AnoFormas::muestra(&f, "AP", "G", 1);
    EXPECT_EQ(f.FechaLiquido->Text(), "15/03/2013");
    AnoFormas::acepta(&f);
    ASSERT_EQ(f.Registro, 2);
    EXPECT_EQ(AnoPrueba::asiento(2, "FECHAB"), "15/03/2013");
    EXPECT_EQ(AnoPrueba::asiento(2, "OPERACION"), "PCTEGRO");
}

TEST(IngresoPpto, CadaClaseEscribeSuCodigoFechasEImportes)
{
    AnoFormas ano;
    const struct { Tecleo t; Fila e; } casos[] = {
        {{"I", "", "500", "35", "7", "", "", "5711"}, {"PCTEIRC", "15/03/2013", "15/03/2013", "500", "535", ""}},
        // The greyed net amount still follows recognised + VAT.
        {{"I", "P", "500", "", "", "", "", ""}, {"PCTEIRD", "15/03/2013", "", "500", "500", ""}},
        {{"B", "", "20", "", "", "", "", ""}, {"PCTEIBD", "15/03/2013", "15/03/2013", "20", "20", ""}},
        {{"D", "", "60", "", "", "", "", "5711"}, {"PCTEIDV", "15/03/2013", "15/03/2013", "60", "60", "1"}},
        {{"D", "P", "60", "", "", "", "", ""}, {"PCTEIDR", "15/03/2013", "", "60", "60", ""}},
        {{"A", "", "15", "", "", "", "", ""}, {"PCTEIDA", "15/03/2013", "15/03/2013", "15", "15", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.t.subtipo) + c.t.quita + " " + c.e.operacion);
        AnoFormas::muestra(IngresoPpto.get(), "A", c.t.subtipo);
        Rellena(IngresoPpto.get(), c.t, false);
        AnoFormas::acepta(IngresoPpto.get());
        ASSERT_FALSE(IngresoPpto->isVisible());
        Comprueba(IngresoPpto->Registro, c.e);
        EXPECT_EQ(AnoPrueba::asiento(IngresoPpto->Registro, "PARTIDA"), "I 11200");
    }
    // Collection alone, negative: passes; the recognised amount is not asked.
    for (const char* subtipo : {"I", "D"}) {
        AnoFormas::muestra(IngresoPpto.get(), "A", subtipo);
        Rellena(IngresoPpto.get(), {subtipo, "R", "", "", "", "", "", "5711"}, false);
        AnoFormas::teclea(IngresoPpto->nLiquido, "-50");
        AnoFormas::acepta(IngresoPpto.get());
        Comprueba(IngresoPpto->Registro, {QString(subtipo) == "I" ? "PCTEICD" : "PCTEIDP", "15/03/2013",
                                          "15/03/2013", "0", "-50", QString(subtipo) == "I" ? "" : "1"});
    }
}

TEST(IngresoPpto, SignosYTerceroSiempre)
{
    AnoFormas ano;
    TIngresoPpto& f = *IngresoPpto;
    const struct { const char* que; const char* subtipo; const char* reconocido; bool tercero; QWidget* foco; } casos[] = {
        {"reconocido negativo", "I", "-5", true, f.nReconocido},
        {"reconocido cero", "I", "0", true, f.nReconocido},
        {"baja sin tercero", "B", "10", false, f.nGetTercero},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        AnoFormas::muestra(&f, "A", c.subtipo);
        Rellena(&f, {c.subtipo, "P", c.reconocido, "", "", "", "", ""}, false);
        if (!c.tercero)
            f.nGetTercero->Limpia();
        AnoFormas::acepta(&f);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.FocoRechazo(), c.foco);
        f.hide();
    }
    // VAT with no rate takes the middle rate.
    AnoFormas::muestra(&f, "A", "I");
    AnoFormas::teclea(f.nIva, "3");
    EXPECT_EQ(f.CbIVA->Texto(), "10");
    f.hide();
}

} // namespace

TEST(FormasPresupuesto, UnAsientoSinIvaSeReabreSinTipoYSeAcepta)
{
    // An entry posted without VAT keeps the rate "0"; reopened to change it,
    // or its template to post it, the combo shows no rate and the VAT check passes.
    AnoFormas ano;
    const struct { TFormaPresupuesto* f; const char* subtipo; bool gastos; } formas[] = {
        {GastoPpto.get(), "G", true}, {IngresoPpto.get(), "I", false}};
    for (const auto& c : formas) {
        SCOPED_TRACE(c.subtipo);
        AnoFormas::muestra(c.f, "A", c.subtipo);
        Rellena(c.f, {c.subtipo, "P", "300", "", "", "", "", ""}, c.gastos);
        AnoFormas::acepta(c.f);
        ASSERT_FALSE(c.f->isVisible());
        const int r = c.f->Registro;
        EXPECT_EQ(AnoPrueba::asiento(r, "TIPOIVA"), "0");
        AnoFormas::muestra(c.f, "M", c.subtipo, r);
        EXPECT_EQ(c.f->CbIVA->Texto(), "");
        AnoFormas::teclea(c.f->nReconocido, "310");
        AnoFormas::acepta(c.f);
        ASSERT_FALSE(c.f->isVisible()) << c.f->FocoRechazo()->metaObject()->className();
        EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEA"), "310");
    }
    // Saved as a template and posted from it.
    AnoFormas::muestra(GastoPpto.get(), "PA", "G");
    Rellena(GastoPpto.get(), {"G", "P", "45", "", "", "", "", ""}, true);
    ano.ui.textos.push_back({true, "PLANTILLA"});
    AnoFormas::acepta(GastoPpto.get());
    ASSERT_FALSE(GastoPpto->isVisible());
    const int p = GastoPpto->Registro;
    AnoFormas::muestra(GastoPpto.get(), "AP", "G", p);
    AnoFormas::acepta(GastoPpto.get());
    ASSERT_FALSE(GastoPpto->isVisible()) << GastoPpto->FocoRechazo()->metaObject()->className();
    EXPECT_EQ(AnoPrueba::asiento(GastoPpto->Registro, "IMPORTEA"), "45");
}

namespace {
// Alt+A as the user presses it, with the focus where it is; the button's
// click comes from its animation.
void AltA(TFormaAsiento* f)
{
    int pulsado = 0;
    auto c = QObject::connect(f->BtnAceptar, &QPushButton::clicked, [&] { ++pulsado; });
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier);
    for (int i = 0; i < 250 && !pulsado; ++i)
        QTest::qWait(20);
    QObject::disconnect(c);
    ASSERT_EQ(pulsado, 1);
}
} // namespace

// Alt+A right after retyping a line or a code leaves no field, so its lookup
// on leaving has not run: the accept runs it, and a name that changes is
// shown and stops that accept, never posting under the previous one.
TEST(GastoPpto, AltATrasReescribirNoUsaLaBusquedaAnterior)
{
    AnoFormas ano;
    AnoPrueba::tercero("0000000013", "PROVEEDOR TRECE");
    TGastoPpto& f = *GastoPpto;
    QLineEdit* const linea = f.Linea->nGetPartida;
    const struct {
        QLineEdit* edit;
        const char* tecleo;
        const char* nombre;     // shown after the first Alt+A
        bool paraPrimero;       // the first Alt+A is stopped
        const char* columna;
        const char* valor;      // written by the next one ("" = refused too)
    } casos[] = {
        {linea, "222", "Linea 222.00", true, "PARTIDA", "G122200"},
        {linea, "221", "Linea 221.00", false, "PARTIDA", "G122100"},   // the same line: nothing new to see
        {linea, "999", "", true, "PARTIDA", ""},
        {f.nGetTercero, "13", "PROVEEDOR TRECE", true, "TERCERO", "0000000013"},
        {f.nGetTercero, "5", "", true, "TERCERO", ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.tecleo);
        AnoFormas::muestra(&f, "A", "G");
        Rellena(&f, {"G", "P", "300", "", "", "", "", ""}, true);
        const int antes = AnoPrueba::cuenta("ASIENTOS");
        c.edit->setFocus();
        if (c.edit == linea) {
            f.Linea->nGetPartida->SetText(QString());
            linea->setCursorPosition(0);
        } else {
            c.edit->clear();
        }
        QTest::keyClicks(c.edit, c.tecleo);
        AltA(&f);
        const QLineEdit* nombre = c.edit == linea ? f.Linea->EdSubconcepto : f.nGetTercero->Nombre;
        EXPECT_EQ(nombre->text(), c.nombre);
        if (c.paraPrimero) {
            ASSERT_TRUE(f.isVisible());
            EXPECT_EQ(f.FocoRechazo(), c.edit);
            EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), antes);
            AltA(&f);
        }
        if (*c.valor) {
            ASSERT_FALSE(f.isVisible());
            EXPECT_EQ(AnoPrueba::asiento(f.Registro, c.columna), c.valor);
        } else {
            EXPECT_TRUE(f.isVisible());
            EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), antes);
            f.hide();
        }
    }
}

// A lookup that fails (here the budget table is gone) is told and the form
// stays, whichever way it was started.
TEST(GastoPpto, UnaBusquedaDeLineaQueFallaSeAvisaYLaFormaSigue)
{
    AnoFormas ano;
    TGastoPpto& f = *GastoPpto;
    const struct {
        const char* como;
        std::function<void()> busca;
    } casos[] = {
        {"al salir", [&] { AnoFormas::teclea(f.Linea->nGetPartida, "222"); }},
        {"F1", [&] { QTest::keyClick(f.Linea->nGetPartida, Qt::Key_F1); }},
        {"boton", [&] { QTest::mouseClick(f.Linea->BtnBuscar, Qt::LeftButton); }},
    };
    AnoFormas::muestra(&f, "A", "G");
    db::deleteTable(RutaDatos, QStringLiteral("PRESUPUESTOG.DB"));
    for (const auto& c : casos) {
        SCOPED_TRACE(c.como);
        ano.ui.vistos.clear();
        f.Linea->nGetPartida->setFocus();
        c.busca();
        EXPECT_EQ(ano.mensajes().size(), 1);
        EXPECT_TRUE(f.isVisible());
    }
    f.hide();
}
