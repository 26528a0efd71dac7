/*
 * Lets the user edit one earmarked project: a header of name and years, plus two grids with its
 * income and expense lines from LAFECTADOS. The registered opener sets Modo and Afectado before
 * showing the card, and FormActivate then loads the header and both grids for that code. The line
 * commands first pass ValidaCabecera, run a dialog, write to the tables at once and call Reabre to
 * reread their side. The AFECTADOS row is written by BtnAceptarClick, with sums worked out afresh
 * at that moment. A bool ingresos chooses grid, model and dialog throughout, so both sides share
 * the same code.
 */
#include "budget/FichaAfectado.h"

#include "core/services/Pregunta.h"
#include "core/controls/Rechazo.h"
#include "budget/FichaLineaAfectado.h"
#include "engine/RealizadoAfectado.h"
#include "budget/shwDiarioAfectados.h"
#include "engine/Esquema.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloConsulta.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwTablas.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

Precreado<TFAfectado> FAfectado;

namespace {

// Modo and Afectado must be set before MuestraModal: FormActivate loads by Afectado, and reject
// looks at Modo to decide whether the lines are to be deleted. In mode "A" the key passed in is
// ignored and a new code is taken from AFECTADOS.DB.
const bool registrada = RegistraFichaTablas(QStringLiteral("A"), [](const QString& modo, const QString& clave) {
    FAfectado->Modo = modo;
    FAfectado->Afectado = modo == QLatin1String("A") ? SiguienteCodigo(QStringLiteral("AFECTADOS.DB")) : clave;
    MuestraModal(FAfectado.get());
    return FAfectado->Afectado;
});

// The name of a line key in the budget of its side; "" when absent.
QString NombreLinea(const QString& partida)
{
    // The key is cut by position: side, group, three digits, two digits. "G222103" gives group "2"
    // and subconcept "221.03".
    const QString sub = partida.mid(2, 3) + u'.' + partida.mid(5, 2);
    if (partida.startsWith(u'I'))
        return BuscaCampo(RutaDatos, QStringLiteral("PRESUPUESTOI.DB"), QStringLiteral("SUBCONCEPTO"), {sub},
                          QStringLiteral("NOMBRE"));
    // Expenses need the group as well as the subconcept to find their row; income is looked up by
    // the subconcept alone, so the second character of its key plays no part.
    return BuscaCampo(RutaDatos, QStringLiteral("PRESUPUESTOG.DB"), QStringLiteral("GRUPO;SUBCONCEPTO"),
                      {partida.mid(1, 1), sub}, QStringLiteral("NOMBRE"));
}

QLineEdit* Anio(QWidget* padre)
{
    // The validator keeps typed text to at most four digits but still lets the field be empty, so
    // ValidaCabecera has to test for emptiness itself.
    auto* e = new QLineEdit(padre);
    e->setMaxLength(4);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
    e->setFixedWidth(56);
    return e;
}

int Actual(QTableView* v)
{
    // -1 stands for no current row; callers pass it on as it is, and Reabre uses it as the row to
    // go back to.
    return v->currentIndex().isValid() ? v->currentIndex().row() : -1;
}

} // namespace

TFAfectado::TFAfectado(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Gasto con financiación Afectada"));
    auto* raiz = new QVBoxLayout(this);
    auto* cab = new QGridLayout;
    cab->addWidget(new QLabel(QStringLiteral("Código:"), this), 0, 0);
    Codigo = new QLineEdit(this);
    makeReadOnly(Codigo);
    Codigo->setFixedWidth(100);
    cab->addWidget(Codigo, 0, 1);
    cab->addWidget(new QLabel(QStringLiteral("Nombre:"), this), 1, 0);
    auto* nombre = new LineEdit(this);
    nombre->setUpperCase(true);
    nombre->setMaxLength(Ancho::NombreLargo);
    Nombre = nombre;
    cab->addWidget(Nombre, 1, 1, 1, 4);
    cab->addWidget(new QLabel(QStringLiteral("Año de Inicio:"), this), 2, 0);
    anioinicio = Anio(this);
    cab->addWidget(anioinicio, 2, 1);
    cab->addWidget(new QLabel(QStringLiteral("Año de Fin:"), this), 2, 2);
    aniofin = Anio(this);
    cab->addWidget(aniofin, 2, 3);
    cab->setColumnStretch(4, 1);
    raiz->addLayout(cab);

    // Builds one side's group box and stores the new widgets in the members passed by reference.
    // The click handlers capture only this and ingresos, by value, because the reference
    // parameters are gone once the constructor ends while the handlers live on.
    auto grupo = [this, raiz](const QString& titulo, TModeloConsulta*& modelo, QTableView*& rejilla,
                              QPushButton*& nuevo, QPushButton*& modificar, QPushButton*& borrar,
                              QPushButton*& diario, const QString& textoDiario, bool ingresos) {
        auto* g = new QGroupBox(titulo, this);
        auto* gl = new QHBoxLayout(g);
        modelo = new TModeloConsulta({{"PARTIDA", "Subconcepto"}, {"NOMBRE", "Nombre"}}, this);
        // The formatting is for display only; Modificar and Borrar read PARTIDA back through Valor
        // and use it as the key into the table.
        modelo->Formato = [](const QString& c, const QString& v) {
            return c == QLatin1String("PARTIDA") ? FormatoPartida(v) : v;
        };
        rejilla = new QTableView(g);
        PreparaRejilla(rejilla, modelo);
        rejilla->setColumnWidth(0, 90);
        rejilla->horizontalHeader()->setStretchLastSection(true);
        gl->addWidget(rejilla, 1);
        auto* bl = new QVBoxLayout;
        nuevo = new QPushButton(QStringLiteral("Nuevo"), g);
        modificar = new QPushButton(QStringLiteral("Modificar"), g);
        borrar = new QPushButton(QStringLiteral("Borrar"), g);
        diario = new QPushButton(textoDiario, g);
        for (QPushButton* b : {nuevo, modificar, borrar, diario}) {
            // Inside a QDialog a button is auto-default unless told otherwise, and Enter in a
            // header field could then fire a line command.
            b->setAutoDefault(false);
            bl->addWidget(b);
        }
        bl->addStretch(1);
        gl->addLayout(bl);
        raiz->addWidget(g, 1);
        connect(nuevo, &QPushButton::clicked, this, Protegido([this, ingresos] { Nuevo(ingresos); }));
        connect(modificar, &QPushButton::clicked, this, Protegido([this, ingresos] { Modificar(ingresos); }));
        connect(rejilla, &QTableView::doubleClicked, this, Protegido([this, ingresos] { Modificar(ingresos); }));
        connect(borrar, &QPushButton::clicked, this, Protegido([this, ingresos] { Borrar(ingresos); }));
        connect(diario, &QPushButton::clicked, this, Protegido([this, ingresos] { Diario(ingresos); }));
    };
    grupo(QStringLiteral("Partidas de Ingresos : "), QryIngresos, BrowseIng, BtnNuevoI, BtnModificarI, BtnBorrarI,
          BtnIngresos, QStringLiteral("Ingresos"), true);
    grupo(QStringLiteral("Partidas de Gastos Afectados : "), QryGastos, BrowseGas, BtnNuevoG, BtnModificarG,
          BtnBorrarG, BtnPagos, QStringLiteral("Pagos"), false);

    raiz->addLayout(FilaBotones(this, {}, {{&BtnAceptar, QStringLiteral("Aceptar")}, {&BtnCancelar, QStringLiteral("Cancelar")}}));
    connect(BtnAceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    // reject is virtual, so this reaches the override in this class, as do Escape and the window's
    // close button; each way out of a new project thus removes its lines.
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(592, 520);
}

void TFAfectado::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window. Reloading then would overwrite header text not yet saved.
    if (e->spontaneous())
        return;
    // Once per showing: a line dialog or the journal closed over the card
    // brings no second one.
    activado_ = false;
    // The zero timer puts the loading off until control is back in the event loop, after the show
    // event has been handled.
    QTimer::singleShot(0, this, [this] { Protege([this] { FormActivate(); }); });
}

void TFAfectado::FormActivate()
{
    if (activado_)
        return;
    activado_ = true;
    foco_ = nullptr;
    Codigo->setText(Afectado);
    // The same card is shown again for other projects, so the fields are emptied first. A new
    // project has no AFECTADOS row yet and keeps them blank.
    Nombre->clear();
    anioinicio->clear();
    aniofin->clear();
    db::Query q(RutaDatos, QStringLiteral("SELECT NOMBRE, INICIO, FIN FROM AFECTADOS WHERE CODIGO = ?"));
    q.addBind(Afectado);
    q.open();
    if (!q.eof()) {
        Nombre->setText(q.asString(0));
        anioinicio->setText(q.asString(1));
        aniofin->setText(q.asString(2));
    }
    Reabre(true);
    Reabre(false);
    Nombre->setFocus(Qt::OtherFocusReason);
    Nombre->selectAll();
}

// Rereads one side's lines and puts the cursor on partida if given and found, otherwise on the row
// number it had before. After a deletion that number points at the line that followed the deleted
// one.
void TFAfectado::Reabre(bool ingresos, const QString& partida)
{
    TModeloConsulta* m = ingresos ? QryIngresos : QryGastos;
    QTableView* v = ingresos ? BrowseIng : BrowseGas;
    // Read before Pon replaces the rows, since the grid's current index may not outlast the
    // change.
    const int antes = Actual(v);
    db::Query q(RutaDatos, QStringLiteral("SELECT PARTIDA FROM LAFECTADOS WHERE CODIGO = ? AND PARTIDA LIKE ? "
                                          "ORDER BY PARTIDA"));
    q.addBind(Afectado);
    // The first letter of the key is the side, so the prefix is what parts income from expense
    // lines within the one table.
    q.addBind(ingresos ? QStringLiteral("I%") : QStringLiteral("G%"));
    std::vector<QStringList> filas;
    for (q.open(); !q.eof(); q.next()) {
        const QString p = q.asString(0);
        filas.push_back({p, NombreLinea(p)});
    }
    m->Pon({QStringLiteral("PARTIDA"), QStringLiteral("NOMBRE")}, std::move(filas));
    int fila = partida.isEmpty() ? antes : m->FilaDe(QStringLiteral("PARTIDA"), partida);
    SituaFila(v, fila < 0 ? antes : fila);
}

// Always answers false, so a check can refuse and return in one statement. The widget is
// remembered for FocoRechazo.
bool TFAfectado::Falla(QWidget* w, const QString& motivo)
{
    foco_ = w;
    // A refusal that says nothing looks like a lost click: name the field and why.
    AvisaRechazo(w, motivo, MensajesMostrados());
    return false;
}

// Stops at the first fault, in the order of the fields, and clears foco_ first so that an old
// refusal does not linger. With Ejercicio 2024 the start year may be 2020 to 2024 and the end year
// 2024 or later, which also means the end can't come before the start.
bool TFAfectado::ValidaCabecera()
{
    foco_ = nullptr;
    if (Nombre->text().trimmed().isEmpty())
        return Falla(Nombre, QStringLiteral("Nombre: falta el nombre del proyecto."));
    if (anioinicio->text().trimmed().isEmpty())
        return Falla(anioinicio, QStringLiteral("Año de Inicio: falta el año en que empieza el proyecto."));
    if (aniofin->text().trimmed().isEmpty())
        return Falla(aniofin, QStringLiteral("Año de Fin: falta el año en que termina el proyecto."));
    const int ejercicio = Ejercicio.trimmed().toInt();
    const int inicio = anioinicio->text().toInt();
    if (inicio > ejercicio)
        return Falla(anioinicio, QStringLiteral("Año de Inicio: el proyecto no puede empezar después del ejercicio %1.")
                                     .arg(ejercicio));
    // The line dialogs hold five yearly amounts, so a start more than four years back would have
    // no column.
    if (inicio < ejercicio - 4)
        return Falla(anioinicio, QStringLiteral("Año de Inicio: debe ser uno de los cinco años de las columnas, "
                                                "de %1 a %2.")
                                     .arg(ejercicio - 4)
                                     .arg(ejercicio));
    if (aniofin->text().toInt() < ejercicio)
        return Falla(aniofin, QStringLiteral("Año de Fin: el proyecto no puede terminar antes del ejercicio %1.")
                                  .arg(ejercicio));
    return true;
}

bool TFAfectado::MuestraLinea(TLineaAfectado* d)
{
    // Accepting is not enough: a dialog that closes without a Partida counts as cancelled, as the
    // line would have no key.
    return MuestraModal(d) == QDialog::Accepted && !d->Partida.isEmpty();
}

namespace {

std::unique_ptr<TLineaAfectado> Dialogo(bool ingresos, QWidget* padre)
{
    if (ingresos)
        return std::make_unique<TIngAfectado>(padre);
    return std::make_unique<TGastoAfectado>(padre);
}

LineaAfectado DeDialogo(const QString& codigo, TLineaAfectado* d)
{
    LineaAfectado l;
    l.Codigo = codigo;
    l.Partida = d->Partida;
    // Only the income dialog has a third party; for an expense line the cast gives null and
    // Tercero keeps its default.
    if (auto* i = qobject_cast<TIngAfectado*>(d))
        l.Tercero = i->Tercero;
    for (int n = 0; n < 5; ++n) {
        l.Prevision[n] = d->Prevision[n]->value();
        l.Realizado[n] = d->Realizado[n]->value();
    }
    return l;
}

} // namespace

void TFAfectado::Nuevo(bool ingresos)
{
    if (!ValidaCabecera())
        return;
    auto d = Dialogo(ingresos, this);
    d->AnioInicio = anioinicio->text();
    if (!MuestraLinea(d.get()))
        return;
    const LineaAfectado l = DeDialogo(Afectado, d.get());
    // The line is stored before a new project has its own row in AFECTADOS, which is why reject
    // has to clean up after a cancelled one.
    AniadeLineas(l);
    Reabre(ingresos, l.Partida);
}

void TFAfectado::Modificar(bool ingresos)
{
    if (!ValidaCabecera())
        return;
    TModeloConsulta* m = ingresos ? QryIngresos : QryGastos;
    // The key as it was before the dialog is kept apart, because the user may choose another
    // Partida and the stored line must still be found by the old one.
    const QString anterior = m->Valor(Actual(ingresos ? BrowseIng : BrowseGas), QStringLiteral("PARTIDA"));
    if (anterior.isEmpty())
        return;
    LineaAfectado fila;
    if (!LeeLineaAfectado(Afectado, anterior, fila))
        return;
    auto d = Dialogo(ingresos, this);
    d->Afectado = Afectado;
    d->Partida = anterior;
    d->AnioInicio = anioinicio->text();
    if (auto* i = qobject_cast<TIngAfectado*>(d.get()))
        i->Tercero = fila.Tercero;
    for (int n = 0; n < 5; ++n) {
        d->Prevision[n]->setValue(fila.Prevision[n]);
        d->Realizado[n]->setValue(fila.Realizado[n]);
    }
    if (!MuestraLinea(d.get()))
        return;
    const LineaAfectado l = DeDialogo(Afectado, d.get());
    // When the change is refused the stored line still has its old key, so the cursor goes back to
    // that one.
    const bool cambiada = ModificaLineas(l, anterior);
    Reabre(ingresos, cambiada ? l.Partida : anterior);
}

void TFAfectado::Borrar(bool ingresos)
{
    if (!ValidaCabecera())
        return;
    TModeloConsulta* m = ingresos ? QryIngresos : QryGastos;
    if (m->rowCount() == 0)
        return;
    const int fila = Actual(ingresos ? BrowseIng : BrowseGas);
    const QString partida = m->Valor(fila, QStringLiteral("PARTIDA"));
    if (partida.isEmpty())
        return;
    // Any answer other than mrOk leaves the line in place.
    if (MuestraMensaje(PreguntaBorrado(QStringLiteral("¿Confirma el Borrado?"), FormatoPartida(partida), m->Valor(fila, QStringLiteral("NOMBRE"))),
                       TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto) != mrOk)
        return;
    BorraLineaAfectado(Afectado, partida);
    Reabre(ingresos);
}

void TFAfectado::Diario(bool ingresos)
{
    if (!ValidaCabecera())
        return;
    if ((ingresos ? QryIngresos : QryGastos)->rowCount() == 0)
        return;
    TMuestraDiarioAfectados d(this);
    d.Ingresos = ingresos;
    d.Afectado = Afectado;
    d.setWindowTitle(Nombre->text().trimmed() +
                     (ingresos ? QStringLiteral(". Asientos de Ingresos.") : QStringLiteral(". Asientos de Gastos.")));
    MuestraModal(&d);
}

void TFAfectado::BtnAceptarClick()
{
    if (!ValidaCabecera())
        return;
    // The totals are summed again from the realised amounts on each save, not carried over from
    // the stored row.
    const SumaAfectado s = SumaRealizadoAfectado(Afectado);
    db::Table t(RutaDatos, QStringLiteral("AFECTADOS.DB"));
    if (t.findKey({Afectado})) {
        t.edit();
    } else {
        t.append();
        t.setString("CODIGO", Afectado);
        // Set only for a new row, so saving an existing project leaves its COEFICIENTE as it was.
        t.setString("COEFICIENTE", QStringLiteral("0"));
    }
    t.setString("NOMBRE", Nombre->text());
    t.setString("INICIO", anioinicio->text());
    t.setString("FIN", aniofin->text());
    t.setImporte("INGRESOSACUM", s.Ingresos);
    t.setImporte("GASTOSACUM", s.Gastos);
    t.post();
    // Comes after post so that the card closes only once the row is written. It goes through
    // accept, not reject, so a new project's lines stay.
    accept();
}

void TFAfectado::reject()
{
    // The lines of a project that is never saved go with it, and so do its
    // marks on the journal: the next new project is given this code again.
    if (Modo == QLatin1String("A"))
        Protege([this] { BorraAfectado(Afectado); });
    QDialog::reject();
}
