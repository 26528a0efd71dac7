// The protocol every entry form follows, on a small stand-in form: the five
// modes, cancel, accept, refusals that keep the form open, the lookups of
// the code edits and the lock date.
#include "Formas.h"

#include "core/forms/RegistroFormas.h"
#include "masterdata/ShwTablas.h"

#include <gtest/gtest.h>
#include <QHBoxLayout>
#include <sqlite3.h>

namespace {

// One date, one amount, one third party: enough to walk the protocol.
class TFormaPrueba : public TFormaAsiento {
public:
    // The form is the Qt parent of the three controls, so they are deleted with it and need no
    // destructor here.
    TGetDate* Fecha = new TGetDate(this);
    NumericEdit* nImporte = new NumericEdit(this);
    TEditCodigo* nGetTercero = new TEditCodigo(TipoCodigo::Tercero, this);
    TFormaPrueba()
    {
        auto* l = new QHBoxLayout;
        l->addWidget(Fecha);
        l->addWidget(nImporte);
        l->addWidget(nGetTercero);
        // Until this call the row of controls has no parent; adding it to the body's layout hands
        // over its ownership.
        Cuerpo()->addLayout(l);
    }
protected:
    // Leaves a blank entry behind. The date is emptied too, although mode A is expected to open
    // showing 15/03/2013: that value comes from the activation, not from here.
    void IniciaControles() override
    {
        Fecha->SetText(QString());
        nImporte->setValue(Importe());
        nGetTercero->Limpia();
    }
    // Loads just the columns this form adds. The description is not copied here, yet the tests
    // find "CINCO" in its edit after opening entry 5, so that part belongs to the base form.
    void RellenaDatos(const RegistroApunte& a) override
    {
        Fecha->SetText(a.FECHAA);
        nImporte->setValueText(a.IMPORTEA);
        nGetTercero->PonCodigo(a.TERCERO);
    }
    // Returns at the first check that does not pass, so the order decides which field gets the
    // focus when several are wrong. With a zero amount on a locked day the amount is refused first
    // and the lock date is not looked at.
    bool PuedoGrabar() override
    {
        if (edDescripcion->text().trimmed().isEmpty())
            return Falla(edDescripcion);
        if (!FechaDelEjercicio(Fecha))
            return false;
        if (nImporte->value().esCero())
            return Falla(nImporte);
        if (!FechaLibre(Fecha))
            return false;
        // A code may be typed and still be unresolved: "13" stays in the edit but names no third
        // party, so having text is not enough to post.
        if (!nGetTercero->Resuelto())
            return Falla(nGetTercero);
        return true;
    }
    // Writes four columns and leaves the rest of the record as it received it. Changing entry 5
    // relies on this to keep TEXTOLIBRE and ENDOSATARIO, which the form does not show.
    void LlenaApunte(RegistroApunte& a) override
    {
        a.OPERACION = "PRUEBA";
        a.FECHAA = Fecha->Text();
        a.IMPORTEA = nImporte->value().aTexto();
        a.TERCERO = nGetTercero->text();
    }
    // Names the date the base form may fill when the form opens. In the mode matrix A, AP and PA
    // then show 15/03/2013, while M and PM keep the date stored in their row.
    QList<TGetDate*> FechasActivacion() const override { return {Fecha}; }
};

// Runs a statement on the journal's own file, past the table layer.
void EnFichero(const char* sql)
{
    // The table layer must let go of its connections first, because the statement runs on a second
    // connection of its own and may change the schema of the same file.
    db::closeAll();
    sqlite3* c = nullptr;
    ASSERT_EQ(sqlite3_open((RutaDatos + "ASIENTOS.DB").toUtf8().constData(), &c), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(c, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(c);
    sqlite3_close(c);
}

// Both questions are compared as whole strings, so accents and spaces count, including the space
// before the question mark in the second one.
const QString kLibros = QStringLiteral("¿Guardar el Asiento en Libros Contables?");
const QString kPredef = QStringLiteral("¿Guardar el Apunte como Predefinido ?");

// The year is declared before the form, so it exists when the form is built and is destroyed after
// it.
struct Protocolo : ::testing::Test {
    AnoFormas ano;
    TFormaPrueba f;
    // Besides running before each test, this is called by hand in the mode matrix to put both rows
    // back. The numbers 5 and 7 fix what an append must give: 6 in the journal and 8 among the
    // templates.
    void SetUp() override
    {
        // Entry 5 in the journal, template 7 among the predefined entries.
        ano.fila("ASIENTOS", {{"REGISTRO", 5}, {"OPERACION", "PRUEBA"}, {"DESCRIPCION", "CINCO"},
                              {"FECHAA", "2013-02-01"}, {"IMPORTEA", "50"}, {"TERCERO", "0000000012"},
                              {"TEXTOLIBRE", "LIBRE"}, {"ENDOSATARIO", "ENDOSO"}});
        ano.fila("PREDEF", {{"REGISTRO", 7}, {"NOMBRE", "PLANTILLA"}, {"OPERACION", "PRUEBA"},
                            {"DESCRIPCION", "SIETE"}, {"FECHAA", "2013-01-02"}, {"IMPORTEA", "70"},
                            {"TERCERO", "0000000012"}});
    }
};

// One round of the matrix: how the form is opened, whether it is accepted, and what must be left.
// The question is a letter, L for the books and P for the template, or empty when nothing may be
// asked.
struct CasoModo {
    const char* modo;
    int registro;        // in
    bool acepta;
    int registroFinal;   // out (0: the number appended)
    int asientos, predefinidos;   // rows added
    const char* pregunta;
    const char* fecha;   // the date shown after activation
};

TEST_F(Protocolo, MatrizDeModos)
{
    // Take the first case: the journal holds entry 5, the form opens in A and is accepted, so one
    // row is added as number 6. The 99 passed in matches no row and must not come out. Cancelling
    // gives -1 in A and AP, where there is no entry yet, but keeps 5 or 7 in M and PM. AP reads
    // template 7 and appends to the journal, leaving the template count alone.
    const CasoModo casos[] = {
        {"A", 99, true, 6, 1, 0, "L", "15/03/2013"},
        {"A", 99, false, -1, 0, 0, "", "15/03/2013"},
        {"M", 5, true, 5, 0, 0, "L", "01/02/2013"},
        {"M", 5, false, 5, 0, 0, "", "01/02/2013"},
        {"AP", 7, true, 6, 1, 0, "L", "15/03/2013"},
        {"AP", 7, false, -1, 0, 0, "", "15/03/2013"},
        {"PA", 99, true, 8, 0, 1, "P", "15/03/2013"},
        {"PM", 7, true, 7, 0, 0, "P", "02/01/2013"},
        {"PM", 7, false, 7, 0, 0, "", "02/01/2013"},
    };
    for (const CasoModo& c : casos) {
        SCOPED_TRACE(std::string(c.modo) + (c.acepta ? " aceptar" : " cancelar"));
        // Fresh rows 5 and 7: each accept rewrites them.
        AnoPrueba::sql("DELETE FROM ASIENTOS");
        AnoPrueba::sql("DELETE FROM PREDEF");
        // With entry 5 again the last one, the next append is 6 in whichever round it happens;
        // rows left by an earlier accept would shift the expected numbers.
        SetUp();
        ano.ui.vistos.clear();
        // Counted after the rows are seeded, so the differences below measure this round's accept
        // or cancel alone.
        const int asientos = AnoPrueba::cuenta("ASIENTOS"), predef = AnoPrueba::cuenta("PREDEF");
        f.NombrePredefinido = QStringLiteral("ANTERIOR");
        AnoFormas::muestra(&f, c.modo, "G", c.registro);
        EXPECT_EQ(f.Fecha->Text(), c.fecha);
        // A and PA start blank and need a description; the other modes bring theirs from the row.
        // Amount and third party are typed for A alone, since a new template is saved without
        // those checks.
        if (QString(c.modo) == "A" || QString(c.modo) == "PA")
            AnoFormas::teclea(f.edDescripcion, "nueva");
        if (QString(c.modo) == "A") {
            AnoFormas::teclea(f.nImporte, "12,5");
            AnoFormas::teclea(f.nGetTercero, "12");
        }
        if (c.acepta)
            AnoFormas::acepta(&f);
        else
            AnoFormas::cancela(&f);
        EXPECT_FALSE(f.isVisible());
        EXPECT_EQ(f.Registro, c.registroFinal);
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS") - asientos, c.asientos);
        EXPECT_EQ(AnoPrueba::cuenta("PREDEF") - predef, c.predefinidos);
        // Comparing through QString matches the letters by content; two plain char pointers would
        // compare addresses. A cancelled round expects an empty list, so cancelling must not ask
        // anything.
        const QString p = c.pregunta == QString("L") ? kLibros : c.pregunta == QString("P") ? kPredef : QString();
        EXPECT_EQ(ano.mensajes(), p.isEmpty() ? QStringList{} : QStringList{p});
    }
}

TEST_F(Protocolo, CambiarUnAsientoConservaSusTextosYPostearUnPredefinidoNoLoToca)
{
    AnoFormas::muestra(&f, "M", "G", 5);
    EXPECT_EQ(f.edDescripcion->text(), "CINCO");
    EXPECT_EQ(f.nGetTercero->Nombre->text(), "PROVEEDOR DOCE");
    AnoFormas::teclea(f.nImporte, "60");
    AnoFormas::acepta(&f);
    EXPECT_EQ(AnoPrueba::asiento(5, "IMPORTEA"), "60");
    EXPECT_EQ(AnoPrueba::asiento(5, "TEXTOLIBRE"), "LIBRE");
    EXPECT_EQ(AnoPrueba::asiento(5, "ENDOSATARIO"), "ENDOSO");

    AnoFormas::muestra(&f, "AP", "G", 7);
    AnoFormas::acepta(&f);
    // The reads below need row 6, so the test stops here if the template was not posted under that
    // number.
    ASSERT_EQ(f.Registro, 6);
    EXPECT_EQ(AnoPrueba::asiento(6, "FECHAA"), "15/03/2013");
    EXPECT_EQ(AnoPrueba::asiento(6, "IMPORTEA"), "70");
    // Reads the template's stored columns directly, joined into one string, so a change to its
    // date, description or amount shows up in a single comparison. The date appears as stored,
    // year first.
    EXPECT_EQ(AnoPrueba::valor("SELECT FECHAA || DESCRIPCION || IMPORTEA FROM PREDEF WHERE REGISTRO = 7"),
              "2013-01-02SIETE70");
}

// The template is saved with no date, a zero amount and no third party, all of which PuedoGrabar
// would refuse. Its name must be the new description in capitals, not the name left in the form
// beforehand.
TEST_F(Protocolo, NuevoPredefinidoSinComprobacionesNiNombreAnterior)
{
    // The name dialog is cancelled: the template takes the description.
    f.NombrePredefinido = QStringLiteral("PLANTILLA");
    AnoFormas::muestra(&f, "PA", "G");
    AnoFormas::teclea(f.edDescripcion, "sin linea");
    f.Fecha->SetText(QString());
    AnoFormas::acepta(&f);
    EXPECT_EQ(f.Registro, 8);
    EXPECT_EQ(AnoPrueba::valor("SELECT NOMBRE FROM PREDEF WHERE REGISTRO = 8"), "SIN LINEA");
}

// Each refusal puts the focus on its field, keeps what was typed, writes
// nothing and asks nothing; only the lock date has a message.
TEST_F(Protocolo, RechazosDejanLaFormaAbierta)
{
    struct Caso {
        const char* que;
        std::function<void()> prepara;
        QWidget* foco;
        QStringList mensajes;
    };
    const Caso casos[] = {
        {"sin descripcion", [&] { f.edDescripcion->clear(); }, f.edDescripcion, {}},
        {"fecha vacia", [&] { f.Fecha->SetText(QString()); }, f.Fecha, {}},
        {"otro ejercicio", [&] { f.Fecha->SetText("15/03/2012"); }, f.Fecha, {}},
        {"importe cero", [&] { f.nImporte->setValue(Importe()); }, f.nImporte, {}},
        {"tercero desconocido", [&] { AnoFormas::teclea(f.nGetTercero, "13"); }, f.nGetTercero, {}},
        {"dia del bloqueo",
         [&] { FechaBloqueo = "15/03/2013"; }, f.Fecha, {"Movimientos bloqueados por fecha"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        FechaBloqueo.clear();
        AnoFormas::muestra(&f, "A", "G");
        AnoFormas::teclea(f.edDescripcion, "compra");
        AnoFormas::teclea(f.nImporte, "10");
        AnoFormas::teclea(f.nGetTercero, "12");
        // Spoils one thing after everything else has been filled in correctly, so the refusal can
        // be put down to that check alone.
        c.prepara();
        // Messages seen while filling in the form are dropped, leaving those of the accept.
        ano.ui.vistos.clear();
        AnoFormas::acepta(&f);
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.FocoRechazo(), c.foco);
        EsperaAviso(ano.mensajes(), c.foco, c.mensajes);
        EXPECT_EQ(f.Registro, -1);
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
        // A refused form is still open, so it is closed by hand before the next case shows it
        // again.
        f.hide();
    }
    // The lock date is a global that outlives the test; left at 15/03/2013 it would refuse entries
    // of that day in later tests.
    FechaBloqueo.clear();
}

// The lock includes its own day. The entry is dated 15/03/2013 by the activation: a lock on the
// 15th or 16th refuses it, one on the 14th lets it through, and an empty date locks nothing.
TEST_F(Protocolo, FechaDeBloqueoElDiaYElSiguiente)
{
    const struct { const char* bloqueo; bool pasa; } casos[] = {
        {"15/03/2013", false}, {"16/03/2013", false}, {"14/03/2013", true}, {"", true},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.bloqueo);
        FechaBloqueo = c.bloqueo;
        AnoFormas::muestra(&f, "A", "G");
        AnoFormas::teclea(f.edDescripcion, "compra");
        AnoFormas::teclea(f.nImporte, "10");
        AnoFormas::teclea(f.nGetTercero, "12");
        AnoFormas::acepta(&f);
        EXPECT_EQ(f.isVisible(), !c.pasa);
        EXPECT_EQ(f.Registro >= 0, c.pasa);
        f.hide();
    }
    FechaBloqueo.clear();
}

// A closed year: the engine refuses and the form closes with -1. A database
// failure: the error is shown and the form stays open with what was typed.
TEST_F(Protocolo, AnioCerradoCierraYErrorDeBaseDejaAbierta)
{
    auto rellena = [&] {
        AnoFormas::muestra(&f, "A", "G");
        AnoFormas::teclea(f.edDescripcion, "compra");
        AnoFormas::teclea(f.nImporte, "10");
        AnoFormas::teclea(f.nGetTercero, "12");
    };
    EjercicioCerrado = true;
    rellena();
    AnoFormas::acepta(&f);
    // Reopened before the checks, so that the second half meets a database failure and not the
    // closed year again.
    EjercicioCerrado = false;
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Registro, -1);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);

    rellena();
    // The trigger makes SQLite abort any insert into the journal, so the form's own checks pass
    // and the failure comes from the write itself. It is stored in the file and stays in force
    // until it is dropped.
    EnFichero("CREATE TRIGGER falla BEFORE INSERT ON ASIENTOS BEGIN SELECT RAISE(ABORT, 'disco'); END");
    ano.ui.vistos.clear();
    AnoFormas::acepta(&f);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(f.edDescripcion->text(), "COMPRA");
    EXPECT_EQ(f.Registro, -1);
    ASSERT_EQ(ano.ui.vistos.size(), 2);   // the question, then the error
    EXPECT_EQ(ano.ui.vistos.last().titulo, "Error");
    EnFichero("DROP TRIGGER falla");
    // Nothing is retyped: the same open form posts once the table accepts rows again. Number 6
    // shows that neither failed attempt used one up.
    AnoFormas::acepta(&f);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.Registro, 6);
}

// Third parties and projects are padded with zeros on the left to ten digits. A treasury code
// keeps its first three digits and pads the rest to seven: "5711" is 571 and 1, giving 571 and
// 0000001. With fewer than three digits it is padded to three, so "1" gives "001".
TEST(CodigoTecleado, NormalizacionSinDesbordar)
{
    const struct { TipoCodigo tipo; const char* texto; const char* clave; } casos[] = {
        {TipoCodigo::Tercero, "12", "0000000012"},
        {TipoCodigo::Tercero, " 12 ", "0000000012"},
        {TipoCodigo::Tercero, "9999999999", "9999999999"},   // above a 32-bit integer
        {TipoCodigo::Tercero, "", ""},
        {TipoCodigo::Proyecto, "3", "0000000003"},
        {TipoCodigo::Tesoreria, "5711", "5710000001"},
        {TipoCodigo::Tesoreria, "1", "001"},
        {TipoCodigo::Tesoreria, "5700000000", "5700000000"},
        {TipoCodigo::ConceptoNP, "4720", "4720"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TEditCodigo::Clave(c.tipo, c.texto), c.clave) << c.texto;
}

// What stays in the edit depends on the lookup. A code that is found is replaced by its full form;
// an unknown third party or treasury code stays as typed, "1" and not "001", so it can be
// corrected; an unknown ConceptoNP code is emptied.
TEST_F(Protocolo, BusquedasAlSalirYSelectores)
{
    QWidget padre;
    struct Caso {
        TipoCodigo tipo;
        const char* tecleado;
        const char* queda;
        const char* nombre;
    };
    const Caso casos[] = {
        {TipoCodigo::Tercero, "12", "0000000012", "PROVEEDOR DOCE"},
        {TipoCodigo::Tercero, "13", "13", ""},
        {TipoCodigo::Tercero, "123456789012", "1234567890", ""},   // the eleventh digit never goes in
        {TipoCodigo::Tercero, "1a2", "0000000012", "PROVEEDOR DOCE"},   // the letter is dropped
        {TipoCodigo::Proyecto, "3", "0000000003", "OBRA TRES"},
        {TipoCodigo::Tesoreria, "5711", "5710000001", "BANCO UNO"},
        {TipoCodigo::Tesoreria, "1", "1", ""},
        {TipoCodigo::ConceptoNP, "9999", "", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tecleado);
        // Destroyed at the end of each round, which also takes it off its parent; the parent is
        // declared outside the loop and outlives it.
        TEditCodigo e(c.tipo, &padre);
        AnoFormas::teclea(&e, c.tecleado);
        EXPECT_EQ(e.text(), c.queda);
        EXPECT_EQ(e.Nombre->text(), c.nombre);
    }

    // F1 opens the picker of the kind; its code goes in whatever the result,
    // so a cancelled picker empties the edit.
    TEditCodigo t(TipoCodigo::Tercero, &padre);
    t.setText("12");
    // Stands in for the user at the picker: it sets the chosen code on the dialog and returns the
    // result the dialog is to end with.
    ano.alModal = [](QDialog* d) {
        if (auto* m = qobject_cast<TMuestraTablas*>(d)) {
            EXPECT_EQ(m->Tipo, "T");
            m->Codigo = QStringLiteral("0000000012");
        }
        return int(QDialog::Accepted);
    };
    QTest::keyClick(&t, Qt::Key_F1);
    EXPECT_EQ(ano.modales, QStringList{"TMuestraTablas"});
    EXPECT_EQ(t.text(), "0000000012");
    EXPECT_EQ(t.Nombre->text(), "PROVEEDOR DOCE");   // named at once, before the edit is left
    ano.alModal = [](QDialog*) { return int(QDialog::Rejected); };
    QTest::mouseClick(t.Boton, Qt::LeftButton);
    EXPECT_EQ(t.text(), "");
}

TEST_F(Protocolo, NombreLargoSeLeeDesdeSuPrincipio)
{
    // Cut at its start, "Fianzas y Depósitos Recibidos" read "Depósitos Recibidos".
    const QString largo = QStringLiteral("FIANZAS Y DEPÓSITOS RECIBIDOS DE CONTRATISTAS DE OBRAS");
    ano.fila("TERCEROS", {{"CODIGO", "0000000077"}, {"NOMBRE", largo}});
    QWidget padre;
    TEditCodigo e(TipoCodigo::Tercero, &padre);
    // Far too narrow for the name, so the cursor position decides which part is seen. QLineEdit
    // leaves the cursor at the end after setting a text, which would scroll the beginning out of
    // view.
    e.Nombre->setFixedWidth(80);
    padre.show();
    e.PonCodigo("77");
    AnoFormas::sal(&e);   // looked up again on leaving, the same name
    EXPECT_EQ(e.Nombre->text(), largo);
    EXPECT_EQ(e.Nombre->cursorPosition(), 0);
}

// Checks two lookups against each other: by operation code to a single form, and by navigator to
// the families that handle the code. CIERRE has no form and must give nothing in both.
TEST(RegistroFormas, LosFormulariosDelPresupuestoSeRegistranPorSuCodigo)
{
    const struct { const char* op; const char* forma; } casos[] = {
        {"PCTEGRP", "GastoPpto"}, {"PCTEGCO", "GastoPpto"}, {"PCTEIDV", "IngresoPpto"},
        {"PCTEIBD", "IngresoPpto"}, {"NPGASTO", "NoPresupuestario"}, {"NPINGRE", "NoPresupuestario"},
        {"NPMODIF", "NoPresupuestarioMS"}, {"NPLQIVA", "LiquidacionIva"}, {"NPINIVA", "NPIVA"},
        {"NPPAIVA", "NPIVA"}, {"NPMVINT", "MovTesoreria"}, {"CIERRE", ""},
    };
    for (const auto& c : casos) {
        // Null for a code without a form, which is turned into an empty name to compare with the
        // "" of the table.
        const FormaAsientoRegistrada* f = FormaDeOperacion(c.op);
        EXPECT_EQ(f ? f->familia : QString(), c.forma) << c.op;
        EXPECT_EQ(FamiliasDe(NavegadorAsientos, c.op).size(), QString(c.forma).isEmpty() ? 0 : 1) << c.op;
    }
}

} // namespace
