// The predefined entries: the kinds and the forms they lead to, the list
// with its type-ahead and commands, and posting a template through the real
// expense form. Kinds whose forms are not built in get stand-ins here.
#include "formas/Formas.h"
#include "core/services/Pregunta.h"

#include "budget/FichaGastoPpto.h"
#include "core/services/Comandos.h"
#include "core/forms/RegistroFormas.h"
#include "masterdata/ShwTablas.h"
#include "journal/FichaTipoPredef.h"
#include "journal/ShwAsientos.h"
#include "journal/ShwPredefinidos.h"
#include "core/forms/ModeloTabla.h"

#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <gtest/gtest.h>

namespace {

// What a form was opened with: its global name, mode, letter, template, name.
struct Apertura {
    QString forma, modo, subtipo;
    // The number of the template in PREDEF, or -1 when the form is opened for a template not yet
    // stored.
    long long registro;
    QString nombre;
    bool operator==(const Apertura&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// `Apertura`; without it a failed comparison would print raw bytes.
void PrintTo(const Apertura& a, std::ostream* os)
{
    *os << qPrintable(a.forma + " " + a.modo + " [" + a.subtipo + "] " + QString::number(a.registro) + " " + a.nombre);
}

QList<Apertura> aperturas;

// A stand-in for each kind whose form is not built in, recording its request.
void registraSuplentes()
{
    int orden = 900;
    for (const TipoPredefinido& t : TiposPredefinidos()) {
        // A form already registered keeps its place, so the real ones are exercised and only the
        // gaps are filled.
        if (FormaRegistrada(t.familia))
            continue;
        // `familia` is copied into the lambda, since the callback runs long after the loop
        // variable `t` is gone.
        RegistraFormaAsiento({orden++, t.familia, t.codigos, [familia = t.familia](PeticionFamilia& p) {
                                  aperturas.append({familia, p.modo, p.subtipo, p.registro, p.clave});
                              }});
    }
}

void teclea(QWidget* w, int tecla, const QString& texto)
{
    // `sendEvent` delivers at once, so the effect can be checked on return. Key and text travel
    // separately, which lets a test send a character with no key code.
    QKeyEvent p(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &p);
}

} // namespace

// Each test runs against its own year and drives the list through its button handlers. Dialogs
// that would block are answered by `ano.alModal`, and what they were opened with ends up in
// `aperturas`, which the tests compare as a whole.
class Predefinidas : public ::testing::Test {
protected:
    // Declared before `lista`, so it is destroyed after it and the list never outlives the year it
    // works on.
    AnoFormas ano;
    std::unique_ptr<TMuestraPredefinidos> lista;
    bool aceptaFormas = false;   // real entry forms: accepted, else cancelled

    void SetUp() override
    {
        aperturas.clear();
        registraSuplentes();
        // Stands in for the modal loop: whatever it returns is the dialog's result to the code
        // that opened it. It reads `aceptaFormas` at each call, so a test may set it after SetUp.
        ano.alModal = [this](QDialog* d) {
            if (auto* f = qobject_cast<TFormaAsiento*>(d)) {
                // The template it was given; its name as the form shows it (a new
                // template starts with none).
                const long long registro = f->Registro;
                f->show();
                QApplication::processEvents();
                f->FormActivate();
                // Dropping the first letter of the class name leaves the form name that the table
                // of kinds uses.
                aperturas.append({QString(d->metaObject()->className()).mid(1), f->Modo, f->Subtipo, registro,
                                  f->NombrePredefinido});
                if (!aceptaFormas) {
                    f->done(QDialog::Rejected);
                    return int(QDialog::Rejected);
                }
                AnoFormas::acepta(f);
                // A form still visible after being accepted has refused to close, so it counts as
                // rejected instead of returning a stale result.
                const int r = f->isVisible() ? int(QDialog::Rejected) : f->result();
                f->hide();
                return r;
            }
            return int(QDialog::Rejected);
        };
    }
    void TearDown() override
    {
        if (lista)
            lista->reject();
        // A global that would otherwise carry the closed year into the next test.
        EjercicioCerrado = false;
    }
    static void plantilla(int registro, const QString& nombre, const QString& operacion)
    {
        // The fixed date differs from the accounting date, 15/03/2013, so a posted entry shows
        // which of the two it took.
        AnoPrueba::fila("PREDEF", {{"REGISTRO", registro}, {"NOMBRE", nombre}, {"OPERACION", operacion},
                                   {"PARTIDA", "G122100"}, {"DESCRIPCION", "PLANTILLA " + nombre},
                                   {"FECHAA", "2013-01-02"}, {"IMPORTEA", "40"}, {"TERCERO", "0000000012"}});
    }
    TMuestraPredefinidos* abre()
    {
        lista = std::make_unique<TMuestraPredefinidos>();
        lista->show();
        QApplication::processEvents();
        return lista.get();
    }
    void situa(const QString& nombre)
    {
        // The ASSERT below leaves only this helper, not the calling test; it catches a name that
        // is absent or a selection that did not take.
        const int fila = lista->Modelo()->FilaNombre(nombre);
        lista->Browse->setCurrentIndex(lista->Modelo()->index(fila, 1));
        ASSERT_EQ(lista->NombreActual(), nombre);
    }
};

TEST_F(Predefinidas, CadaCodigoLlevaASuFormaYSuLetra)
{
    // 22 codes for 21 kinds: GastoPpto with "G" appears twice, under PCTEGRP and PCTEGRO. The last
    // one is padded with blanks to show that the lookup ignores them. A letter of " " is a real
    // blank, not an empty string.
    const struct { const char* op; const char* forma; const char* letra; } casos[] = {
        {"PCTEGRP", "GastoPpto", "G"},       {"PCTEGRE", "GastoPpto", "R"},
        {"PCTEGAM", "MultiGasto", "G"},      {"NPGPAAF", "PteAplicar", "G"},
        {"PCTEGAD", "AplicaGasto", " "},     {"NPGPARF", "PteAplicar", "R"},
        {"PCTEGPD", "PagoDeuda", "P"},       {"PCTEGRD", "PagoDeuda", "R"},
        {"PCTEICD", "IngresoPpto", "I"},     {"PCTEIAM", "MultiIngreso", "I"},
        {"PCTEIDP", "IngresoPpto", "D"},     {"NPIPAIF", "PteAplicar", "I"},
        {"PCTEIAD", "AplicaIngreso", " "},   {"NPMVINT", "MovTesoreria", " "},
        {"PCDOGPO", "GastoCerrados", "G"},   {"PCDOIRD", "IngresoCerrados", "I"},
        {"PCDOIDE", "IngresoCerrados", "D"}, {"NPGASTO", "NoPresupuestario", "G"},
        {"NPINGRE", "NoPresupuestario", "I"}, {"NPPADEU", "NPDeuda", "G"},
        {"NPINDEU", "NPDeuda", "I"},         {" PCTEGRO ", "GastoPpto", "G"},
    };
    for (const auto& c : casos) {
        const TipoPredefinido* t = TipoDeOperacion(c.op);
        ASSERT_NE(t, nullptr) << c.op;
        EXPECT_EQ(t->familia, c.forma) << c.op;
        EXPECT_EQ(t->subtipo, c.letra) << c.op;
    }
    // Codes no template kind holds: a kind of the form, not of the templates.
    for (const char* op : {"PCTEGAO", "CIERRE", "NPLQIVA", ""})
        EXPECT_EQ(TipoDeOperacion(op), nullptr) << op;
    // 21 kinds, and no code in two of them.
    ASSERT_EQ(TiposPredefinidos().size(), 21);
    QStringList todos;
    for (const TipoPredefinido& t : TiposPredefinidos())
        todos << t.codigos;
    // A set drops repeats, so a code held by two kinds would make it smaller than the list.
    EXPECT_EQ(todos.size(), QSet<QString>(todos.begin(), todos.end()).size());
}

TEST_F(Predefinidas, ModificarYContabilizarAbrenLaFormaDeCadaPlantilla)
{
    // One template per kind, named so that name order is table order.
    int r = 0;
    for (const TipoPredefinido& t : TiposPredefinidos()) {
        ++r;
        // The third kind, for instance, gets number 30 and name P03. The numbers differ from the
        // row positions, so confusing the two would show, and the padding keeps P10 after P09.
        plantilla(r * 10, QStringLiteral("P%1").arg(r, 2, 10, QChar('0')), t.codigos.first());
    }
    abre();
    r = 0;
    for (const TipoPredefinido& t : TiposPredefinidos()) {
        ++r;
        const QString nombre = QStringLiteral("P%1").arg(r, 2, 10, QChar('0'));
        SCOPED_TRACE(nombre.toStdString() + " " + t.codigos.first().toStdString());
        situa(nombre);
        aperturas.clear();
        lista->BtnModificarClick();
        lista->BtnContabilizarClick();
        // The multi-application forms are not handed the template's name.
        const QString dado = t.conNombre ? nombre : QString();
        // The name in the second opening is compared with itself, so only its other fields are
        // checked. `value(1)` gives an empty record when nothing was posted, and the comparison
        // then fails on length instead of reading out of range.
        EXPECT_EQ(aperturas, (QList<Apertura>{{t.familia, "PM", t.subtipo, r * 10, dado},
                                               {t.familia, "AP", t.subtipo, r * 10, aperturas.value(1).nombre}}));
        EXPECT_EQ(lista->NombreActual(), nombre);   // the list stays on the template
    }
    // A template of a code no kind holds opens nothing.
    plantilla(500, "ZZ", "PCTEGAO");
    // The row went straight into the table after the list had loaded, so the model must be
    // reloaded before it can be found.
    lista->Modelo()->Recarga();
    situa("ZZ");
    aperturas.clear();
    lista->BtnModificarClick();
    lista->BtnContabilizarClick();
    EXPECT_TRUE(aperturas.isEmpty());
}

TEST_F(Predefinidas, ContabilizarDosVecesAnadeDosAsientosYNoTocaLaPlantilla)
{
    plantilla(7, "LUZ", "PCTEGRO");
    // Joins the columns into one text, so a change in any of them shows in a single comparison.
    // `||` yields NULL if any part is NULL, but `plantilla` fills all eight.
    const QString fila = "SELECT REGISTRO||'|'||NOMBRE||'|'||OPERACION||'|'||PARTIDA||'|'||DESCRIPCION||'|'||"
                         "FECHAA||'|'||IMPORTEA||'|'||TERCERO FROM PREDEF";
    const QString antes = AnoPrueba::valor(fila);
    aceptaFormas = true;
    abre();
    // No `situa` is needed: the only template is current as soon as the list opens.
    lista->BtnContabilizarClick();
    lista->BtnContabilizarClick();
    ASSERT_EQ(AnoPrueba::cuenta("ASIENTOS"), 2);
    for (int r : {1, 2}) {
        EXPECT_EQ(AnoPrueba::asiento(r, "OPERACION"), "PCTEGRO");
        EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEA"), "40");
        EXPECT_EQ(AnoPrueba::asiento(r, "DESCRIPCION"), "PLANTILLA LUZ");
        EXPECT_EQ(AnoPrueba::asiento(r, "FECHAA"), "15/03/2013");   // the accounting date, not the template's
    }
    EXPECT_EQ(AnoPrueba::cuenta("PREDEF"), 1);
    EXPECT_EQ(AnoPrueba::valor(fila), antes);
}

TEST_F(Predefinidas, EjercicioCerradoNoContabilizaPeroDejaModificarYBorrar)
{
    plantilla(1, "AGUA", "PCTEGRO");
    plantilla(2, "LUZ", "PCTEIDP");
    EjercicioCerrado = true;
    abre();
    lista->BtnContabilizarClick();
    EXPECT_TRUE(aperturas.isEmpty());
    ASSERT_EQ(ano.mensajes().size(), 1);
    EXPECT_EQ(ano.mensajes()[0], "¡¡¡El Ejercicio 2013 está Cerrado!!! \r\n\r\nNO SE PUEDEN REALIZAR CAMBIOS.");
    situa("LUZ");
    lista->BtnModificarClick();
    // The form is cancelled by the handler, yet its opening is recorded first.
    EXPECT_EQ(aperturas, (QList<Apertura>{{"IngresoPpto", "PM", "D", 2, "LUZ"}}));

    // Borrar asks; "Cancelar" keeps it, "Aceptar" deletes it.
    ano.ui.respuestas = {mrCancel, mrOk};
    lista->BtnBorrarClick();
    EXPECT_EQ(AnoPrueba::cuenta("PREDEF"), 2);
    lista->BtnBorrarClick();
    EXPECT_EQ(ano.mensajes().last(), "¿Eliminar el apunte predefinido?\n2 LUZ");
    EXPECT_EQ(ano.ui.vistos.last().botones, BotonAceptar | BotonCancelar | BotonNoPorDefecto);   // Enter never deletes
    EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(NOMBRE) FROM PREDEF"), "AGUA");
    EXPECT_EQ(lista->NombreActual(), "AGUA");
    // Both queued answers are spent by now, so this deletion relies on the scripted interface's
    // default answer.
    lista->BtnBorrarClick();
    EXPECT_EQ(AnoPrueba::cuenta("PREDEF"), 0);

    // An empty list opens and deletes nothing.
    const int vistos = ano.mensajes().size();
    aperturas.clear();
    lista->BtnModificarClick();
    lista->BtnBorrarClick();
    // The year is reopened so that the closed-year message cannot be what stops the posting; the
    // count of messages below must stay the same.
    EjercicioCerrado = false;
    lista->BtnContabilizarClick();
    EXPECT_TRUE(aperturas.isEmpty());
    EXPECT_EQ(ano.mensajes().size(), vistos);
}

TEST_F(Predefinidas, BusquedaAlTeclearEnOrdenEspanol)
{
    int r = 0;
    // ÁGUILA goes in before AGUA, so insertion order alone would not give the expected result.
    for (const char* n : {"ABONO", "AGOSTO", "ÁGUILA", "AGUA", "AHORRO", "ÑANDÚ", "NUEVO", "OBRA"})
        plantilla(++r, n, "PCTEGRO");
    abre();
    EXPECT_EQ(lista->NombreActual(), "ABONO");
    // The search narrows with each key: "a" stays on ABONO, "ag" reaches AGOSTO and "agu" reaches
    // AGUA. The first `std::pair` is spelled out so that the type of the list can be deduced.
    for (auto [tecla, texto] : {std::pair{Qt::Key_A, "a"}, {Qt::Key_G, "g"}, {Qt::Key_U, "u"}})
        teclea(lista->Browse, tecla, texto);
    EXPECT_EQ(lista->Pista->text(), "Buscando: AGU");
    EXPECT_EQ(lista->NombreActual(), "AGUA");   // accents folded: ÁGUILA comes after AGUA
    teclea(lista->Browse, Qt::Key_Backspace, "\b");
    EXPECT_EQ(lista->Pista->text(), "Buscando: AG");
    EXPECT_EQ(lista->NombreActual(), "AGOSTO");
    // Without this the next letter would be added to "AG" instead of starting a new search.
    lista->Busqueda.clear();
    teclea(lista->Browse, 0, "ñ");
    EXPECT_EQ(lista->NombreActual(), "ÑANDÚ");   // Ñ between N and O
    // A command empties the search.
    lista->BtnModificarClick();
    EXPECT_EQ(lista->Busqueda, "");
    EXPECT_EQ(lista->Pista->text(), "");
}

TEST_F(Predefinidas, AnadirPreguntaElTipoYAbreSuFormaParaUnaPlantillaNueva)
{
    abre();
    // The handler from SetUp is copied before being replaced, because the chosen form opens
    // through this same hook and must still be recorded.
    ano.alModal = [this, previo = ano.alModal](QDialog* d) {
        auto* p = qobject_cast<TPredefinidos*>(d);
        if (!p)
            return previo(d);
        p->show();
        QApplication::processEvents();
        EXPECT_TRUE(p->Boton("Gasto")->isChecked());
        QStringList cabeceras;
        for (QLabel* l : p->findChildren<QLabel*>())
            cabeceras << l->text();
        EXPECT_EQ(cabeceras, (QStringList{"PRESUPUESTO CORRIENTE DE GASTOS", "PRESUPUESTO CORRIENTE DE INGRESOS",
                                          "MOVIMIENTOS INTERNOS DE TESORERÍA", "PRESUPUESTOS CERRADOS DE GASTOS",
                                          "PRESUPUESTOS CERRADOS DE INGRESOS", "NO PRESUPUESTARIOS"}));
        for (int i = 0; i < p->Botones.size(); ++i)
            EXPECT_TRUE(p->Botones[i]->isEnabled()) << i;   // every kind has a form here (stand-ins)
        p->Boton("Devolucion")->setChecked(true);
        QTest::mouseClick(p->BtnAceptar, Qt::LeftButton);
        EXPECT_FALSE(p->isVisible());
        return p->result();
    };
    lista->BtnAniadirClick();
    // Choosing "Devolucion" leads to the income form with letter "D".
    EXPECT_EQ(aperturas, (QList<Apertura>{{"IngresoPpto", "PA", "D", -1, ""}}));
}

TEST_F(Predefinidas, MenuYDiario)
{
    QStringList mostradas;
    // Replaces the fixture's handler altogether, so dialogs are only listed and dismissed.
    ano.alModal = [&](QDialog* d) {
        mostradas << d->metaObject()->className();
        if (d == MuestraAsientos.get()) {
            EXPECT_EQ(MuestraAsientos->Operaciones, "");
            EXPECT_EQ(MuestraAsientos->windowTitle(), "Diario General");
        }
        return int(QDialog::Rejected);
    };
    ASSERT_TRUE(ComandoDisponible("ApuntesPredefinidos1Click"));
    EXPECT_TRUE(EjecutaComando("ApuntesPredefinidos1Click"));
    // `abre` shows its list without a modal run, so it adds nothing to `mostradas`; the first name
    // comes from the menu command and the second from this button.
    abre()->BtnDiarioClick();
    EXPECT_EQ(mostradas, (QStringList{"TMuestraPredefinidos", "TMuestraAsientos"}));
}
