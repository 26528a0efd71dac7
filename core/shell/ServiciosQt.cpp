/*
 * Answers the engine's requests for user interaction with Qt windows. Each request finds its owner
 * through PropietarioDialogo, and the program's own dialogs and boxes run through ejecuta, which
 * lifts them above a window that stays on top. Some dialogs are created per call, while the text
 * and classification ones are shared and only borrowed for one showing. Progress is one template
 * over two forms, the splash and the progress window, and only the second can be cancelled. Long
 * runs keep the screen alive through procesaEventos and cancelado, both held to one pass every 50
 * ms.
 */
#include "core/shell/ServiciosQt.h"
#include "core/controls/FichaPideClasificacion.h"
#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/controls/PideDatas.h"
#include "core/controls/PideNum.h"
#include "core/controls/PideTexto.h"
#include "core/shell/PreCarga.h"
#include "core/shell/ShwProgress.h"
#include "platform/values/Errores.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QDesktopServices>
#include <QElapsedTimer>
#include <QEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QStandardPaths>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <type_traits>

QWidget* PropietarioDialogo()
{
    if (QWidget* m = QApplication::activeModalWidget())
        return m;
    return VentanaPrincipal();
}

namespace {

QString tituloAplicacion() { return NombrePrograma; }

// Runs a dialog modally above whatever stays on top (the wait window).
int ejecuta(QDialog* d)
{
    // The flags change before exec() because setWindowFlags hides a window that is already
    // showing.
    if (HayVentanaEncima(d))
        d->setWindowFlags(d->windowFlags() | Qt::WindowStaysOnTopHint);
    return d->exec();
}

// Gives a dialog its owner for one showing; undone afterwards so a
// pre-created dialog never dies with a form.
class Prestado {
public:
    // Takes the dialog over only when its owner has to change; p != d covers a dialog that is
    // itself the active modal window. The flags are passed along because setParent without them
    // clears the window flags and would embed the dialog in its owner as a plain child.
    Prestado(QDialog* d) : d_(d)
    {
        QWidget* p = PropietarioDialogo();
        if (p != d && p != d->parentWidget())
            d->setParent(p, d->windowFlags());
    }
    // The QPointer reads null if the dialog was destroyed while on loan, and then nothing is
    // touched.
    ~Prestado()
    {
        if (d_ && d_->parentWidget())
            d_->setParent(nullptr, d_->windowFlags());
    }

private:
    QPointer<QDialog> d_;
};

} // namespace

// The clock must run from the start, since procesaEventos reads elapsed() before it ever restarts
// it.
ServiciosQt::ServiciosQt() { ultimo_.start(); }

int ServiciosQt::mensaje(const QString& texto, int tipo, Botones botones)
{
    std::unique_ptr<TFormMensaje> caja = CreaFormMensaje(texto, tipo, botones);
    caja->setWindowTitle(TituloMensaje(tipo));
    // Once the box has a parent, both Qt and the unique_ptr can delete it. If the owner is
    // destroyed while the box is open, vigia reads null and the unique_ptr has to let go, or the
    // box would be deleted twice.
    QPointer<TFormMensaje> vigia = caja.get();
    if (QWidget* p = PropietarioDialogo())
        caja->setParent(p, caja->windowFlags());
    CentraEnPrincipal(caja.get());
    const int r = ejecuta(caja.get());
    if (!vigia)
        (void)caja.release();   // went with its owner
    // exec() gives 0 for a rejected dialog, so callers receive mrCancel and never have to handle
    // 0.
    return r ? r : mrCancel;
}

void ServiciosQt::aviso(const QString& texto, const QString& titulo, bool error)
{
    QMessageBox caja(error ? QMessageBox::Critical : QMessageBox::NoIcon,
                     titulo.isEmpty() ? tituloAplicacion() : titulo, texto, QMessageBox::Ok, PropietarioDialogo());
    // Setting the text by hand keeps the button the same whatever translation Qt has loaded.
    caja.button(QMessageBox::Ok)->setText(QStringLiteral("Aceptar"));
    ejecuta(&caja);
}

void ServiciosQt::error(const QString& texto, const QString& detalle)
{
    QMessageBox caja(QMessageBox::Critical, tituloAplicacion(), texto, QMessageBox::Ok, PropietarioDialogo());
    caja.button(QMessageBox::Ok)->setText(QStringLiteral("Aceptar"));
    if (!detalle.isEmpty())
        caja.setDetailedText(detalle);
    ejecuta(&caja);
}

std::unique_ptr<Espera> ServiciosQt::espera(const QString& titulo, const QString& texto)
{
    return std::make_unique<VentanaEspera>(titulo, texto);
}

// Asks with the shared dialog, borrowed until the function returns. A longitud of 0 or less means
// 32767, which is QLineEdit's own default limit.
bool ServiciosQt::pideTexto(const QString& titulo, const QString& etiqueta, QString& valor, int longitud)
{
    TGetTexto* d = GetTexto.get();
    Prestado prestado(d);
    d->setWindowTitle(titulo.isEmpty() ? QStringLiteral("Texto") : titulo);
    if (!etiqueta.isEmpty())
        d->LblTexto->setText(etiqueta);
    // The dialog is shared: every question sets its own limit.
    d->Texto->setMaxLength(longitud > 0 ? longitud : 32767);
    d->Texto->setText(valor);
    const bool ok = ejecuta(d) == QDialog::Accepted;
    // The text comes back in valor even when the question was cancelled, so callers must go by the
    // returned value and not by a change in valor.
    valor = d->Texto->text();
    return ok;
}

bool ServiciosQt::pideNumero(PeticionNumero& p)
{
    TPideNumero d(PropietarioDialogo());
    d.setWindowTitle(p.titulo);
    if (!p.etiqueta.isEmpty())
        d.Etiqueta->setText(p.etiqueta);
    d.Minimo = p.minimo;
    d.Numero->setDecimals(p.decimales);
    d.Numero->setMaxChars(p.longitud);
    if (!p.valor.isEmpty())
        d.Numero->setValueText(p.valor);
    const bool ok = ejecuta(&d) == QDialog::Accepted;
    if (!ok)
        return false;
    // With a minimum set, the answer is what the dialog left in Resultado; without one it is the
    // text of the box. CambiaEjercicio asks with 2010 and so takes the first way. A cancelled
    // question has returned above with p untouched.
    p.valor = p.minimo ? d.Resultado : d.Numero->text();
    return true;
}

bool ServiciosQt::pideFechas(PeticionFechas& p)
{
    TPideFechas d(PropietarioDialogo());
    d.setWindowTitle(p.titulo);
    if (!p.etiqueta1.isEmpty())
        d.Label1->setText(p.etiqueta1);
    if (!p.etiqueta2.isEmpty())
        d.Label2->setText(p.etiqueta2);
    d.Fecha1->SetText(p.fecha1);
    d.Fecha2->SetText(p.fecha2);
    d.ValidaEjercicio = p.validaEjercicio;
    d.Fecha1->setEnabled(!p.fecha1Inactiva);
    d.Ejercicio = p.ejercicio;
    // The result of exec() is not used: Aceptado decides, and unless it is set the request keeps
    // the dates it came with.
    ejecuta(&d);
    if (!d.Aceptado)
        return false;
    p.fecha1 = d.Fecha1->Text();
    p.fecha2 = d.Fecha2->Text();
    return true;
}

QString ServiciosQt::pideClasificacion(const QString& tipo)
{
    // The dialog is borrowed as in pideTexto, and Tipo has to be set before it is shown. A
    // dismissed dialog gives an empty string.
    TClasificacion* d = Clasificacion.get();
    Prestado prestado(d);
    d->Tipo = tipo;
    return ejecuta(d) == QDialog::Accepted ? d->Codigo : QString();
}

QString ServiciosQt::seleccionaCarpeta(const QString& titulo)
{
    return QFileDialog::getExistingDirectory(PropietarioDialogo(), titulo, QString(), QFileDialog::ShowDirsOnly);
}

namespace {

// Lets through the user's input for the progress window only; Escape
// cancels wherever it is pressed, and other windows refuse to close.
class SoloEsta final : public QObject {
public:
    explicit SoloEsta(TProgreso* w) : w_(w) {}
    bool eventFilter(QObject* o, QEvent* e) override
    {
        // Kinds of event not listed here, such as paints and timers, fall to the default and pass,
        // so the other windows go on drawing during the run.
        switch (e->type()) {
        case QEvent::MouseButtonPress: case QEvent::MouseButtonRelease: case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress: case QEvent::KeyRelease: case QEvent::Wheel: case QEvent::Shortcut:
        case QEvent::ShortcutOverride: case QEvent::Close: {
            // The window's handle passes its input on to its widgets.
            if (!o->isWidgetType())
                return false;
            auto* w = static_cast<QWidget*>(o);
            // Escape is tested before the owner of the event, so it works with the focus in
            // another window too. Returning true ends the event here, and no dialog handles the
            // same key again.
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) {
                w_->PideCancelar();
                return true;
            }
            // isAncestorOf covers the widgets inside the progress window, without which its button
            // could not be clicked.
            if (w == w_ || w_->isAncestorOf(w))
                return false;
            e->ignore();   // a close refused, so the window stays
            return true;
        }
        default:
            return false;
        }
    }

private:
    TProgreso* w_;
};

// The splash's bar and date line, or the progress window's caption, bar and
// texts. The splash has no lines of text of its own.
template <class Forma>
class ProgresoEn final : public Progreso {
public:
    ProgresoEn(const QString& titulo, int pasos)
    {
        // The choice has to be made at compile time: TProgreso has no Label4, so a plain if would
        // not compile for it. The same holds below for the texts and the button, which the splash
        // lacks.
        if constexpr (std::is_same_v<Forma, TCargando>)
            f_.Label4->setText(titulo);
        else
            f_.setWindowTitle(titulo);
        f_.show();
        // Naming the class makes this a direct call, since virtual dispatch does not reach a
        // derived class from a constructor.
        ProgresoEn::ponPasos(pasos);
    }
    void ponPasos(int pasos) override
    {
        f_.Barra->setVisible(pasos > 0);
        // The range never becomes 0 to 0, which QProgressBar shows as a moving busy bar. With 0
        // steps the bar is hidden and runs from 0 to 1; with 250 it runs from 0 to 250.
        f_.Barra->setRange(0, std::max(pasos, 1));
        f_.Barra->setValue(0);
        f_.Pinta();
    }
    void ponPaso(int paso) override
    {
        f_.Barra->setValue(paso);
        f_.Pinta();
    }
    void ponTexto(const QString& arriba, const QString& abajo) override
    {
        if constexpr (!std::is_same_v<Forma, TCargando>) {
            f_.Texto1->setText(arriba);
            f_.Texto2->setText(abajo);
            f_.Pinta();
        }
    }
    void permiteCancelar() override
    {
        if constexpr (!std::is_same_v<Forma, TCargando>) {
            // The window grows from 110 to 150 pixels to make room for the button that is hidden
            // until now.
            f_.setFixedSize(360, 150);
            f_.Cancelar->show();
            f_.Pinta();
            // Besides filtering, filtro_ marks that the run may be cancelled: cancelado answers
            // false while it is null, and only then does it matter that reloj_ has not been
            // started.
            filtro_ = std::make_unique<SoloEsta>(&f_);
            qApp->installEventFilter(filtro_.get());
            reloj_.start();
        }
    }
    bool cancelado() override
    {
        if constexpr (!std::is_same_v<Forma, TCargando>) {
            if (!filtro_)
                return false;
            // The click reaches the button only when events are taken; the
            // filter keeps every other window's input away meanwhile.
            if (!f_.Cancelado && reloj_.elapsed() >= 50) {
                // A pass that kept user input back (procesaEventos) left it
                // in the platform's queue and took the dispatcher's wake-up:
                // without a new one this pass would not look there (xcb).
                if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance())
                    d->wakeUp();
                // Unlike procesaEventos, this pass does take user input, or the click on the
                // button would never arrive. The run can ask as often as it likes, since a pass
                // happens only once 50 ms have gone by.
                QCoreApplication::processEvents();
                reloj_.restart();
            }
            return f_.Cancelado;
        }
        return false;
    }
    ~ProgresoEn() override
    {
        // The filter goes before the members do. f_ is declared last and so destroyed first, and
        // the filter must not be consulted about a window that is half gone.
        if (filtro_)
            qApp->removeEventFilter(filtro_.get());
    }

private:
    std::unique_ptr<SoloEsta> filtro_;
    QElapsedTimer reloj_;

    // The splash stands alone, as at start-up; the window belongs to the
    // window in front.
    Forma f_{std::is_same_v<Forma, TCargando> ? nullptr : PropietarioDialogo()};
};

} // namespace

std::unique_ptr<Progreso> ServiciosQt::progreso(FormaProgreso forma, const QString& titulo, int pasos)
{
    if (forma == FormaProgreso::Carga)
        return std::make_unique<ProgresoEn<TCargando>>(titulo, pasos);
    return std::make_unique<ProgresoEn<TProgreso>>(titulo, pasos);
}

QString ServiciosQt::pideFichero(const PeticionFichero& p)
{
    QFileDialog d(PropietarioDialogo(), p.titulo);
    d.setAcceptMode(p.guardar ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    d.setFileMode(p.guardar ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!p.filtro.isEmpty())
        d.setNameFilters(p.filtro.split(QStringLiteral(";;")));
    // The suffix of the first filter is added to a name typed without one.
    const QString filtro = d.nameFilters().value(0);
    const qsizetype punto = filtro.indexOf(QStringLiteral("*."));
    if (punto >= 0) {
        QString sufijo = filtro.mid(punto + 2);
        const qsizetype fin = sufijo.indexOf(QRegularExpression(QStringLiteral("[ ;)]")));
        if (fin >= 0)
            sufijo.truncate(fin);
        if (!sufijo.isEmpty() && sufijo != QLatin1String("*"))
            d.setDefaultSuffix(sufijo);
    }
    // The folder asked for, else the last one used, else the user's documents.
    static QString ultima;
    QString carpeta = p.carpeta;
    if (carpeta.isEmpty())
        carpeta = ultima;
    // A folder that no longer exists is dropped just like an empty one, and the home folder is the
    // last resort when there is no documents folder either.
    if (carpeta.isEmpty() || !QDir(carpeta).exists()) {
        carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (carpeta.isEmpty() || !QDir(carpeta).exists())
            carpeta = QDir::homePath();
    }
    d.setDirectory(carpeta);
    if (!p.nombre.isEmpty())
        d.selectFile(p.nombre);
    // The second test protects first() below, which must not be called on an empty list. A
    // cancelled dialog leaves ultima as it was.
    if (ejecuta(&d) != QDialog::Accepted || d.selectedFiles().isEmpty())
        return {};
    const QString elegido = d.selectedFiles().first();
    ultima = QFileInfo(elegido).absolutePath();
    return elegido;
}

bool ServiciosQt::abreDocumento(const QString& ruta)
{
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QDir::cleanPath(ruta)));
}

void ServiciosQt::procesaEventos()
{
    // The clock restarts after the pass, not before it, so a slow repaint does not use up the
    // pause that follows.
    if (ultimo_.elapsed() < 50)
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ultimo_.restart();
}
