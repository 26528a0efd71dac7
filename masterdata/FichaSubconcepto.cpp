/*
 * Adds or modifies one budget line, for expenses or for income, from a typed or searched key. The
 * caller sets Modo and, to modify, Grupo, Subconcepto and Prevision before showing the dialog.
 * showEvent then fills the fields through muestra, and nGetPartidaExit turns the key into level
 * names and a line name. Button1Click judges the key by those names, writes the row and leaves the
 * saved key in Grupo and Subconcepto, which done() empties after any other ending.
 */
#include "masterdata/FichaSubconcepto.h"

#include "core/services/Formas.h"
#include "core/controls/Get.h"
#include "core/controls/GetMasked.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwClasificacion.h"
#include "engine/Ui.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

Precreado<TFichaSubconG> FichaSubconG;
Precreado<TFichaSubconI> FichaSubconI;

namespace {

// A width of 0 leaves the edit free to stretch, as the name columns do.
QLineEdit* soloLectura(QWidget* padre, int ancho = 0)
{
    auto* e = new QLineEdit(padre);
    makeReadOnly(e);
    if (ancho)
        e->setMaximumWidth(ancho);
    return e;
}

} // namespace

TFichaSubcon::TFichaSubcon(bool gastos, QWidget* parent) : QDialog(parent), gastos_(gastos)
{
    setObjectName(gastos ? QStringLiteral("FichaSubconG") : QStringLiteral("FichaSubconI"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    auto* f = new QFormLayout;
    raiz->addLayout(f);
    auto* clave = new QHBoxLayout;
    // On the income card nGetGrupo stays null, so later code tests the pointer or gastos_ before
    // using it.
    if (gastos) {
        nGetGrupo = new TGetMasked(this);
        nGetGrupo->setObjectName(QStringLiteral("nGetGrupo"));
        nGetGrupo->setEditMask(QStringLiteral("0;0; "));
        nGetGrupo->setMaximumWidth(30);
        nGetGrupo->installEventFilter(this);
        clave->addWidget(nGetGrupo);
    }
    nGetPartida = new TGetMasked(this);
    nGetPartida->setObjectName(QStringLiteral("nGetPartida"));
    // Text() gives the key without the dot, such as "12005", and EditText() gives it with the dot,
    // "120.05". The levels are cut from the first form; the second is what the tables store.
    nGetPartida->setEditMask(QStringLiteral("000.00;0; "));
    nGetPartida->AutoFill = true;
    nGetPartida->CharTofill = u'0';
    // The same five digits that Button1Click demands.
    nGetPartida->NumCharTofill = 5;
    nGetPartida->setMaximumWidth(80);
    nGetPartida->installEventFilter(this);
    clave->addWidget(nGetPartida);
    BtnBuscar = new QPushButton(QStringLiteral("..."), this);
    BtnBuscar->setAutoDefault(false);
    // Reached by F1 and by the mouse, never by Enter between the fields.
    BtnBuscar->setFocusPolicy(Qt::NoFocus);
    BtnBuscar->setMaximumWidth(30);
    clave->addWidget(BtnBuscar);
    clave->addStretch(1);
    f->addRow(QStringLiteral("Subconcepto:"), clave);
    // The pointers are taken by reference, so each call creates a code and name pair and stores it
    // in the members it is given.
    auto nivel = [this, f](const QString& etiqueta, QLineEdit*& cod, QLineEdit*& nom) {
        auto* h = new QHBoxLayout;
        cod = soloLectura(this, 60);
        nom = soloLectura(this);
        h->addWidget(cod);
        h->addWidget(nom, 1);
        f->addRow(etiqueta, h);
    };
    if (gastos)
        nivel(QStringLiteral("Área:"), edGrupo, edNombreGrupo);
    nivel(QStringLiteral("Capítulo:"), edCapitulo, edNombreCapitulo);
    nivel(QStringLiteral("Artículo:"), edArticulo, edNombreArticulo);
    nivel(QStringLiteral("Concepto:"), edConcepto, edNombreConcepto);
    EdNombreSubconcepto = new LineEdit(this);
    EdNombreSubconcepto->setUpperCase(true);
    EdNombreSubconcepto->setMaxLength(105);
    EdNombreSubconcepto->installEventFilter(this);
    f->addRow(QStringLiteral("Nombre:"), EdNombreSubconcepto);
    nGetConsignacion = new NumericEdit(this);
    nGetConsignacion->setMaximumWidth(160);
    f->addRow(QStringLiteral("Consignación Inicial:"), nGetConsignacion);
    raiz->addLayout(FilaBotones(this, {}, {{&Button1, QStringLiteral("&Aceptar")},
                                           {&Button2, QStringLiteral("&Cancelar")}}));
    connect(Button1, &QPushButton::clicked, this, Protegido([this] { Button1Click(); }));
    connect(Button2, &QPushButton::clicked, this, Protegido([this] { Button2Click(); }));
    connect(BtnBuscar, &QPushButton::clicked, this, Protegido([this] { BtnBuscarClick(); }));
    setMinimumWidth(600);
}

QString TFichaSubcon::tabla() const
{
    // gastos_ is set once, in the constructor, so a card keeps to one table for its whole life.
    return gastos_ ? QStringLiteral("PRESUPUESTOG.DB") : QStringLiteral("PRESUPUESTOI.DB");
}

bool TFichaSubcon::eventFilter(QObject* o, QEvent* e)
{
    // A name that cannot be typed is entered showing its start, not selected to its end.
    if (o == EdNombreSubconcepto && e->type() == QEvent::FocusIn && EdNombreSubconcepto->isReadOnly()) {
        // The edit handles the focus first, because its own handling would undo a cursor set
        // earlier. Returning its result keeps the event from being delivered a second time.
        const bool hecho = o->event(e);
        EdNombreSubconcepto->setCursorPosition(0);
        return hecho;
    }
    if (o == nGetPartida || (nGetGrupo && o == nGetGrupo)) {
        // The key is resolved on the way out, but the event still goes on to the edit; F1 below is
        // consumed instead.
        if (e->type() == QEvent::FocusOut && EsSalidaReal(static_cast<QFocusEvent*>(e)->reason()))
            Protege([this] { nGetPartidaExit(); });
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_F1) {
            Protege([this] { BtnBuscarClick(); });
            return true;
        }
    }
    return QDialog::eventFilter(o, e);
}

void TFichaSubcon::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous show comes from the window system, as when a minimised window is restored.
    // Filling the fields again then would discard what was typed.
    if (!e->spontaneous())
        Protege([this] { muestra(); });
}

void TFichaSubcon::muestra()
{
    const bool alta = Modo == QLatin1String("A");
    if (alta) {
        if (nGetGrupo)
            nGetGrupo->SetText(QString());
        nGetPartida->SetText(QString());
        nGetConsignacion->setValue(Importe());
    } else {
        if (nGetGrupo)
            nGetGrupo->SetText(Grupo);
        nGetPartida->SetText(Subconcepto);
        // The whole stored text: a 12-character credit must not lose its cents.
        nGetConsignacion->setValue(Importe::desdeTexto(Prevision));
    }
    EdNombreSubconcepto->clear();
    // Needs the key loaded above. It also decides whether the name can be typed, so it runs before
    // the focus is given.
    nGetPartidaExit();
    // The key can be changed only when adding; when modifying it stays as loaded, so that saving
    // finds the same row. The null test is for nGetGrupo on the income card.
    for (QWidget* w : {static_cast<QWidget*>(nGetGrupo), static_cast<QWidget*>(nGetPartida),
                       static_cast<QWidget*>(BtnBuscar)})
        if (w)
            w->setEnabled(alta);
    // Every line has the same fields in the same order: a name that cannot
    // be typed is read-only, still a stop of Enter.
    QWidget* foco = alta ? (nGetGrupo ? static_cast<QWidget*>(nGetGrupo) : nGetPartida)
                         : static_cast<QWidget*>(EdNombreSubconcepto);
    // Adding starts at the first part of the key, modifying at the name, since the key is disabled
    // then.
    foco->setFocus(Qt::OtherFocusReason);
}

void TFichaSubcon::nGetPartidaExit()
{
    const QString area = nGetGrupo ? nGetGrupo->Text().trimmed() : QString();
    const QString plano = nGetPartida->Text().trimmed();
    // Each level's code contains the one above: "12005" gives chapter "1", article "12" and
    // concept "120".
    const QString cap = plano.left(1), art = plano.left(2), con = plano.left(3);
    const QString sub = nGetPartida->EditText().trimmed();
    auto nombre = [](const char* t, const QString& indice, const QStringList& claves) {
        return BuscaCampo(RutaBases, QString::fromLatin1(t), indice, claves, QStringLiteral("NOMBRE"));
    };
    QString editable;
    if (gastos_) {
        // Expense levels are looked up under their area, so the same chapter code can have a
        // different name in each area. Income levels start at the chapter.
        edGrupo->setText(area);
        edNombreGrupo->setText(nombre("GRUPOG.DB", {}, {area}));
        edNombreCapitulo->setText(nombre("CAPITULOG.DB", {}, {area, cap}));
        edNombreArticulo->setText(nombre("ARTICULOG.DB", {}, {area, cap, art}));
        edNombreConcepto->setText(nombre("CONCEPTOG.DB", {}, {area, cap, art, con}));
        editable = BuscaCampo(RutaBases, "CONCEPTOG.DB", {}, {area, cap, art, con}, "EDITABLE");
    } else {
        edNombreCapitulo->setText(nombre("CAPITULOI.DB", {}, {cap}));
        edNombreArticulo->setText(nombre("ARTICULOI.DB", {}, {cap, art}));
        edNombreConcepto->setText(nombre("CONCEPTOI.DB", {}, {cap, art, con}));
        editable = BuscaCampo(RutaBases, "CONCEPTOI.DB", {}, {cap, art, con}, "EDITABLE");
    }
    edCapitulo->setText(cap);
    edArticulo->setText(art);
    edConcepto->setText(con);
    // Just the word TRUE, in upper or lower case and with blanks around it ignored, opens the
    // name; any other text leaves it read-only.
    ponEditable(editable.trimmed().toUpper() == QLatin1String("TRUE"));
    QString linea;
    if (gastos_) {
        // The name already in the budget table comes first; the classification is asked when that
        // gives nothing. If neither has one, the name is left empty.
        linea = BuscaCampo(RutaDatos, tabla(), "GRUPO;SUBCONCEPTO", {area, sub}, "NOMBRE");
        if (linea.isEmpty())
            linea = BuscaCampo(RutaBases, "SUBCONG.DB", "GRUPO;SUBCONCEPTO", {area, sub}, "NOMBRE");
    } else {
        linea = BuscaCampo(RutaDatos, tabla(), "SUBCONCEPTO", {sub}, "NOMBRE");
        if (linea.isEmpty())
            linea = BuscaCampo(RutaBases, "SUBCONI.DB", "SUBCONCEPTO", {sub}, "NOMBRE");
    }
    EdNombreSubconcepto->setText(linea);
    // Setting the text leaves the cursor at its end, which would hide the start of a long name.
    if (EdNombreSubconcepto->isReadOnly())
        EdNombreSubconcepto->setCursorPosition(0);
}

void TFichaSubcon::ponEditable(bool editable)
{
    setReadOnlyStop(EdNombreSubconcepto, !editable);
}

void TFichaSubcon::BtnBuscarClick()
{
    // The search starts from the key typed so far, even if it is incomplete.
    const QString plano = nGetPartida->Text().trimmed();
    TMuestraClasificacion* primero;
    if (gastos_) {
        // The expense search begins at the areas and the income search at the chapters. The
        // chapter window serves both sides, so the income branch sets its Tipo and clears the
        // Grupo an earlier search may have left.
        MuestraGrupos->Grupo = nGetGrupo->Text().trimmed();
        primero = MuestraGrupos.get();
    } else {
        MuestraCapitulos->Tipo = QStringLiteral("I");
        MuestraCapitulos->Grupo.clear();
        MuestraCapitulos->Capitulo = plano.left(1);
        primero = MuestraCapitulos.get();
    }
    // "12005" is passed on as concept "120" and suffix "05".
    primero->Concepto = plano.left(3);
    primero->Sufijo = plano.mid(3, 2);
    MuestraModal(primero);
    // An empty code in the first window means that nothing was chosen, and the card keeps what it
    // had.
    const bool elegido = gastos_ ? !MuestraGrupos->Grupo.isEmpty() : !MuestraCapitulos->Capitulo.isEmpty();
    if (!elegido)
        return;
    if (gastos_) {
        edGrupo->setText(MuestraGrupos->Grupo);
        edNombreGrupo->setText(MuestraGrupos->Nombre);
    }
    // Just the first window is opened here, yet each level is read from its own window, so these
    // must still hold the choice when MuestraModal returns.
    edCapitulo->setText(MuestraCapitulos->Capitulo);
    edNombreCapitulo->setText(MuestraCapitulos->Nombre);
    edArticulo->setText(MuestraArticulos->Articulo);
    edNombreArticulo->setText(MuestraArticulos->Nombre);
    edConcepto->setText(MuestraConceptos->Concepto);
    edNombreConcepto->setText(MuestraConceptos->Nombre);
    if (gastos_)
        nGetGrupo->SetText(MuestraSubconceptos->Grupo);
    nGetPartida->SetText(MuestraSubconceptos->Subconcepto);
    // Called directly so that the new key is resolved at once, without waiting for a focus change.
    // It rewrites the level texts copied above from the tables.
    nGetPartidaExit();
    // On the income card the name chosen in the search stands in when neither table gave one.
    if (!gastos_ && EdNombreSubconcepto->text().isEmpty())
        EdNombreSubconcepto->setText(MuestraSubconceptos->Nombre);
}

void TFichaSubcon::Button1Click()
{
    const QString area = nGetGrupo ? nGetGrupo->Text().trimmed() : QString();
    const QString sub = nGetPartida->EditText().trimmed();
    // The level names filled by nGetPartidaExit serve as proof that the key exists: the area or,
    // for income, the chapter must have a name, and so must the concept. The key must also have
    // five digits other than "00000", and the line a name that is not blank.
    bool valida = !(gastos_ ? edNombreGrupo : edNombreCapitulo)->text().isEmpty() &&
                  !edNombreConcepto->text().isEmpty() && nGetPartida->Text().trimmed().size() == 5 &&
                  nGetPartida->Text() != QLatin1String("00000") && !EdNombreSubconcepto->text().trimmed().isEmpty();
    // An expense line needs both columns in its key, because the same subconcept can appear under
    // several areas.
    db::Table t(RutaDatos, tabla(), gastos_ ? QStringLiteral("GRUPO;SUBCONCEPTO") : QStringLiteral("SUBCONCEPTO"));
    const bool existe = gastos_ ? t.findKey({area, sub}) : t.findKey({sub});
    // Finding the row is an error when adding, as it would be a duplicate; when modifying, it is
    // the row to edit.
    if (existe && Modo == QLatin1String("A"))
        valida = false;
    if (!valida) {
        MuestraMensaje(QStringLiteral("Compruebe los datos introducidos"), TipoPeligro, BotonAceptar);
        QWidget* primera = nGetGrupo ? static_cast<QWidget*>(nGetGrupo) : nGetPartida;
        // The key is disabled when modifying, so the focus is left where it was.
        if (primera->isEnabled())
            primera->setFocus(Qt::OtherFocusReason);
        return;
    }
    if (existe)
        t.edit();
    else
        t.append();
    if (gastos_)
        t.setString("GRUPO", area);
    t.setString("CAPITULO", edCapitulo->text());
    t.setString("ARTICULO", edArticulo->text());
    t.setString("CONCEPTO", edConcepto->text());
    t.setString("SUBCONCEPTO", sub);
    t.setString("NOMBRE", EdNombreSubconcepto->text());
    t.setString("PREVISION", nGetConsignacion->value().aTexto());
    // A new line starts with its other amounts at zero; an existing line keeps the ones it has.
    if (!existe)
        for (const char* c : {"MODIFICADO", "RECONOCIDO", "EJECUTADO", "COMPROMETIDO", "RECODEV", "DEVUELTO"})
            t.setString(c, QStringLiteral("0"));
    t.post();
    // Set before accept(), because the caller reads them once the dialog has closed.
    Grupo = area;
    Subconcepto = sub;
    accept();
}

void TFichaSubcon::Button2Click()
{
    reject();
}

void TFichaSubcon::done(int r)
{
    // Cancel, Escape and the window's close button all end here through reject(), so an empty
    // Subconcepto tells the caller that nothing was saved.
    if (r != QDialog::Accepted) {
        Grupo.clear();
        Subconcepto.clear();
    }
    QDialog::done(r);
}
