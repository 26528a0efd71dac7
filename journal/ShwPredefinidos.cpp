/*
 * Shows the rows of PREDEF by name in a dialog and applies the pressed button to the row the model
 * is anchored on. The table is opened when the dialog is shown and closed in done(), so the
 * handlers work on an open model in between. Each handler that gets past its checks ends in
 * refresca, which reloads the rows and finds the place again. Busqueda holds the search typed so
 * far; showing, reloading and closing all clear it. The command registered at the end is what
 * creates the dialog.
 */
#include "journal/ShwPredefinidos.h"

#include "core/services/Pregunta.h"
#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwTablas.h"
#include "journal/FichaTipoPredef.h"
#include "journal/ShwAsientos.h"
#include "platform/db/Query.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace {
// These positions follow the field list given to Abre in showEvent; a change of order in one must
// be made in the other.
enum Columna { ColRegistro = 0, ColNombre = 1, ColOperacion = 2 };
}

TMuestraPredefinidos::TMuestraPredefinidos(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("MuestraPredefinidos"));
    setWindowTitle(QStringLiteral("Apuntes Predefinidos"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QVBoxLayout(this);
    modelo_ = new TModeloTabla(this);
    Browse = new TRejillaTablas(this);
    Browse->setObjectName(QStringLiteral("Browse"));
    PreparaRejilla(Browse, modelo_);
    Browse->teclaBusqueda = [this](QKeyEvent* e) { return tecla(e); };
    raiz->addWidget(Browse, 1);
    Pista = new QLabel(this);
    raiz->addWidget(Pista);
    raiz->addLayout(FilaBotones(this,
                                {{&BtnContabilizar, QStringLiteral("Contabilizar")},
                                 {&BtnAniadir, QStringLiteral("Añadir")},
                                 {&BtnModificar, QStringLiteral("Modificar")},
                                 {&BtnBorrar, QStringLiteral("Borrar")},
                                 {&BtnDiario, QStringLiteral("Diario")}},
                                {{&BtnCancelar, QStringLiteral("Cancelar")}}));
    connect(BtnContabilizar, &QPushButton::clicked, this, Protegido([this] { BtnContabilizarClick(); }));
    connect(BtnAniadir, &QPushButton::clicked, this, Protegido([this] { BtnAniadirClick(); }));
    connect(BtnModificar, &QPushButton::clicked, this, Protegido([this] { BtnModificarClick(); }));
    connect(BtnBorrar, &QPushButton::clicked, this, Protegido([this] { BtnBorrarClick(); }));
    connect(BtnDiario, &QPushButton::clicked, this, Protegido([this] { BtnDiarioClick(); }));
    // reject() ends in done(), so cancelling closes the table too.
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    resize(720, 480);
}

void TMuestraPredefinidos::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // A spontaneous event comes from the window system, such as a restore after minimising;
    // opening again there would lose the row and the search.
    if (e->spontaneous())
        return;
    Protege([this] {
        modelo_->Abre(RutaDatos, QStringLiteral("PREDEF"),
                      {QStringLiteral("REGISTRO"), QStringLiteral("NOMBRE"), QStringLiteral("OPERACION")},
                      {QString(), QStringLiteral("Denominación"), QString()}, QStringLiteral("NOMBRE"));
        // Hidden, but still needed: RegistroActual and OperacionActual read these two columns.
        Browse->setColumnHidden(ColRegistro, true);
        Browse->setColumnHidden(ColOperacion, true);
        Browse->setColumnWidth(ColNombre, 640);
        Busqueda.clear();
        Pista->clear();
        if (modelo_->rowCount() > 0)
            Browse->setCurrentIndex(modelo_->index(0, ColNombre));
        Browse->setFocus(Qt::OtherFocusReason);
    });
}

void TMuestraPredefinidos::done(int r)
{
    // Accept, reject and the window's close button all pass through here, so this is the one place
    // that closes the table.
    modelo_->Cierra();
    Busqueda.clear();
    Pista->clear();
    QDialog::done(r);
}

// Gives -1 for an empty list, for no anchored row and for a REGISTRO that is not a number. The
// other getters test this first, so they answer empty or null in the same cases.
long long TMuestraPredefinidos::RegistroActual() const
{
    if (modelo_->rowCount() == 0 || !modelo_->HayAncla())
        return -1;
    bool ok = false;
    const long long r = modelo_->ValorAncla(ColRegistro).toLongLong(&ok);
    return ok ? r : -1;
}

QString TMuestraPredefinidos::NombreActual() const
{
    return RegistroActual() < 0 ? QString() : modelo_->ValorAncla(ColNombre);
}

QString TMuestraPredefinidos::OperacionActual() const
{
    return RegistroActual() < 0 ? QString() : modelo_->ValorAncla(ColOperacion).trimmed();
}

// Callers must test for null, which is the answer when no row is current.
const TipoPredefinido* TMuestraPredefinidos::tipoActual() const
{
    return RegistroActual() < 0 ? nullptr : TipoDeOperacion(OperacionActual());
}

bool TMuestraPredefinidos::tecla(QKeyEvent* e)
{
    // False hands the key back as not part of a search.
    if (!AmpliaBusqueda(e, Busqueda, Pista, Browse))
        return false;
    const int fila = modelo_->FilaNombre(Busqueda);
    if (fila >= 0 && modelo_->rowCount() > 0) {
        // The row found is held to the last one: with 5 rows, an answer of 5 becomes 4. A negative
        // answer leaves the selection alone, yet the key still counts as used.
        const QModelIndex i = modelo_->index(qMin(fila, modelo_->rowCount() - 1), ColNombre);
        Browse->setCurrentIndex(i);
        Browse->scrollTo(i, QAbstractItemView::PositionAtCenter);
    }
    return true;
}

void TMuestraPredefinidos::refresca(bool conPista)
{
    // The list stays on the template chosen; when that one is gone, on the
    // one after it by name.
    const bool habia = modelo_->HayAncla();
    // Read before Recarga, since afterwards the anchored row may no longer exist and its name
    // could not be asked for.
    const QString nombre = modelo_->ValorAncla(ColNombre);
    modelo_->Recarga();
    // Cleared even when conPista keeps the label, so the next key starts a new search.
    Busqueda.clear();
    if (!conPista) {
        Pista->clear();
        Browse->setToolTip(QString());
        Browse->setStatusTip(QString());
    }
    if (modelo_->rowCount() == 0)
        return;
    // Three outcomes: the anchored row is found by its key; a vanished one by its old name, so
    // with B deleted from A, B, C the selection goes to C; without an anchor before or after, -1
    // leaves the selection as it is.
    int fila = -1;
    if (modelo_->HayAncla())
        fila = modelo_->FilaClave(modelo_->ValorAncla(ColRegistro));
    else if (habia)
        fila = modelo_->FilaNombre(nombre);
    if (fila >= 0)
        Browse->setCurrentIndex(modelo_->index(fila, ColNombre));
    Browse->setFocus(Qt::OtherFocusReason);
}

void TMuestraPredefinidos::BtnContabilizarClick()
{
    if (EjercicioCerrado) {
        MuestraAviso(QStringLiteral("¡¡¡El Ejercicio ") + Ejercicio +
                     QStringLiteral(" está Cerrado!!! \r\n\r\nNO SE PUEDEN REALIZAR CAMBIOS."));
        return;
    }
    if (!HayFilaElegida(modelo_))
        return;
    // With no kind for the row no form opens, but the list is still reloaded.
    if (const TipoPredefinido* t = tipoActual())
        AbreTipoPredefinido(*t, QStringLiteral("AP"), RegistroActual());
    refresca();
}

void TMuestraPredefinidos::BtnAniadirClick()
{
    MuestraModal(Predefinidos.get());
    // Passing true keeps the hint label and the grid's tips, which the other handlers let refresca
    // clear.
    refresca(true);
}

void TMuestraPredefinidos::BtnModificarClick()
{
    if (!HayFilaElegida(modelo_))
        return;
    if (const TipoPredefinido* t = tipoActual())
        AbreTipoPredefinido(*t, QStringLiteral("PM"), RegistroActual(), NombreActual());
    refresca();
}

void TMuestraPredefinidos::BtnBorrarClick()
{
    if (!HayFilaElegida(modelo_))
        return;
    const long long r = RegistroActual();
    // A negative number skips the question as well as the deletion. Anything but mrOk leaves the
    // row, and the reload below runs either way.
    if (r >= 0 && MuestraMensaje(PreguntaBorrado(QStringLiteral("¿Eliminar el apunte predefinido?"),
                                                 QString::number(r), NombreActual()),
                                 TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto) == mrOk) {
        // Deletes by REGISTRO and not by name, so another template with the same name stays.
        db::Query q(RutaDatos, QStringLiteral("DELETE FROM PREDEF WHERE REGISTRO = ?"));
        q.addBind(r);
        q.exec();
    }
    refresca();
}

void TMuestraPredefinidos::BtnDiarioClick()
{
    AbreMuestraAsientos(QString(), QStringLiteral("Diario General"), nullptr);
    refresca();
}

namespace {
// The constant exists for its initialiser, which registers the command at program start. Each run
// of the command builds a new dialog on the stack, destroyed with its child widgets when the modal
// call returns.
const bool registrado = RegistraComando(QStringLiteral("ApuntesPredefinidos1Click"), [] {
    TMuestraPredefinidos f;
    MuestraModal(&f);
});
} // namespace
