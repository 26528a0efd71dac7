/*
 * Asks for confirmation before wiping the budget or the journal. The base dialog builds the
 * warning, two options and buttons; Aceptar calls the virtual Borra, where each derived dialog
 * turns the checked option into a wipe. The first option is the narrower one and is checked again
 * whenever the dialog is opened. Two menu commands start the dialogs.
 */
#include "budget/FichaBorraPresupuestos.h"

#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "platform/db/Query.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

TDialogoBorrado::TDialogoBorrado(const QString& titulo, const QStringList& aviso, const QString& primera,
                                 const QString& segunda, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(titulo);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    Advertencia = new QTextEdit(this);
    Advertencia->setReadOnly(true);
    Advertencia->setFocusPolicy(Qt::NoFocus);
    Advertencia->setPlainText(aviso.join(u'\n'));
    // Centring goes through a cursor over the whole document and must follow setPlainText, which
    // replaces the paragraphs being formatted.
    QTextCursor c(Advertencia->document());
    c.select(QTextCursor::Document);
    QTextBlockFormat centrado;
    centrado.setAlignment(Qt::AlignHCenter);
    c.mergeBlockFormat(centrado);
    Advertencia->setMinimumHeight(230);
    raiz->addWidget(Advertencia);
    auto* grupo = new QButtonGroup(this);
    Opcion1 = new QRadioButton(primera, this);
    Opcion2 = new QRadioButton(segunda, this);
    grupo->addButton(Opcion1);
    grupo->addButton(Opcion2);
    raiz->addWidget(Opcion1);
    raiz->addWidget(Opcion2);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    auto* aceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    for (QPushButton* p : {aceptar, cancelar}) {
        // With no auto-default button, Enter in the dialog does not press Aceptar by accident and
        // start an irreversible wipe.
        p->setAutoDefault(false);
        b->addWidget(p);
    }
    raiz->addLayout(b);
    connect(aceptar, &QPushButton::clicked, this, Protegido([this] { BtnAceptarClick(); }));
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(460);
}

void TDialogoBorrado::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous show events come from the window system, for instance on restoring a minimised
    // window, and must not undo the option the user has picked.
    if (!e->spontaneous())
        Opcion1->setChecked(true);
}

void TDialogoBorrado::BtnAceptarClick()
{
    // The wipe runs before the dialog closes: if Borra throws, accept is not reached and the
    // dialog stays open.
    Borra();
    accept();
}

// The warning promises that the full wipe falls back to the initial credits when entries exist;
// keep it in step with Borra.
TBorraPpto::TBorraPpto(QWidget* parent)
    : TDialogoBorrado(QStringLiteral("Borrar el Presupuesto "),
                      {QStringLiteral("¡¡ PRECAUCIÓN!!"), QString(),
                       QStringLiteral("    Desde esta opción puede eliminar, tanto los créditos"),
                       QStringLiteral("como las partidas que integran el Presupuesto corriente."), QString(),
                       QStringLiteral("    Si selecciona la opción de borrar todo, sólo se llevará"),
                       QStringLiteral("a cabo si no existen movimientos en contabilidad, de otra"),
                       QStringLiteral("forma, sólo se eliminarán los Créditos Iniciales."), QString(),
                       QStringLiteral("    Recuerde que ¡el proceso es irreversible! y que el "),
                       QStringLiteral("borrado de los créditos iniciales no afecta a los movimientos"),
                       QStringLiteral(" contables.")},
                      QStringLiteral("Sólo Créditos Iniciales"), QStringLiteral("TODO: Créditos y Partidas"), parent)
{
    setObjectName(QStringLiteral("BorraPpto"));
}

void TBorraPpto::Borra()
{
    if (RBCreditos->isChecked()) {
        BorraCreditos();
        return;
    }
    // The full option depends on the journal being empty: with one row in ASIENTOS only the
    // credits go, with none BorraPartidas runs.
    db::Query q(RutaDatos, QStringLiteral("SELECT COUNT(*) FROM ASIENTOS"));
    q.open();
    if (q.asInteger(0) > 0)
        BorraCreditos();
    else
        BorraPartidas();
}

TBorraConta::TBorraConta(QWidget* parent)
    : TDialogoBorrado(QStringLiteral("Borrar Movimientos"),
                      {QStringLiteral("¡¡ PRECAUCIÓN!!"), QString(),
                       QStringLiteral("    Desde esta opción puede eliminar, tanto los movimientos"),
                       QStringLiteral("contables como todos los datos incluyendo los saldos de"),
                       QStringLiteral("apertura de los conceptos No presupuestarios y Bancos."), QString(),
                       QStringLiteral("    Si selecciona la opción de borrar todo, se eliminarán los "),
                       QStringLiteral("Asientos Contables y los saldos bancarios y no presupuestarios."), QString(),
                       QStringLiteral("    Recuerde ¡ El proceso es IRREVERSIBLE ! y que el borrado"),
                       QStringLiteral("de datos contables no afecta a los datos presupuestarios.")},
                      QStringLiteral("Sólo Apuntes Contables"), QStringLiteral("TODO: Apuntes y Saldos"), parent)
{
    setObjectName(QStringLiteral("BorraConta"));
}

// Unlike the budget wipe, nothing is counted here: the checked option alone decides whether the
// balances go too.
void TBorraConta::Borra()
{
    if (RBAsientos->isChecked())
        BorraApuntes();
    else
        BorraApuntesYSaldos();
}

namespace {

// The dialog lives on the stack for one modal run, so nothing typed or chosen carries over to the
// next opening.
template <class D>
void muestraYLibera()
{
    D d;
    MuestraModal(&d);
}

// The main window refuses both in a closed year and runs its checks after a deletion.
const bool comandos =
    RegistraComando(QStringLiteral("MnBorrarelPresupuestoClick"), [] { muestraYLibera<TBorraPpto>(); }) &&
    RegistraComando(QStringLiteral("BorrarMovimientos1Click"), [] { muestraYLibera<TBorraConta>(); });

} // namespace
