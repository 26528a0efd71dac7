/*
 * Passes messages, notices, errors and waits to the object Ui() returns, and builds the Qt windows
 * for a message box and a wait window. Both windows turn line breaks into one form, measure the
 * text and take their geometry from messageLayout, so a change there moves both. The message box
 * ends with the result code of the button pressed, while the wait window is on screen for the
 * lifetime of its VentanaEspera. Protege is the guard around work that may throw: it turns an
 * exception into an error shown and a false result.
 */
#include "core/services/Mensajes.h"
#include "core/services/Pregunta.h"
#include "platform/print/PrintPreview.h"
#include "platform/values/Errores.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>
#include <QWindow>
#include <algorithm>
#include <exception>

// ---- Entry points ------------------------------------------------------------

int MuestraMensaje(const QString& Texto, int Tipo, Botones Botones, int /*ContextoAyuda*/)
{
    return Ui().mensaje(Texto, Tipo, Botones);
}

std::unique_ptr<Espera> MuestraEspera(const QString& Titulo, const QString& Texto)
{
    return Ui().espera(Titulo, Texto);
}

void MuestraAviso(const QString& Texto, const QString& Titulo)
{
    Ui().aviso(Texto, Titulo, false);
}

void MuestraAvisoError(const QString& Texto, const QString& Titulo)
{
    Ui().aviso(Texto, Titulo, true);
}

void MuestraError(const QString& Texto)
{
    Ui().error(Texto);
}

bool Confirma(const QString& Texto)
{
    // Only mrOk counts as a yes, so any other way of ending the box is a no.
    return MuestraMensaje(Texto, TipoConfirmacion, BotonAceptar | BotonCancelar) == mrOk;
}

QString SeleccionaCarpeta(const QString& Titulo) { return Ui().seleccionaCarpeta(Titulo); }

// Returns true when the body ends normally or its document was abandoned, false after any other
// exception. Unwinding has already destroyed the body's local objects when the error is shown, so
// a wait window held there is gone by then.
bool Protege(const std::function<void()>& cuerpo)
{
    QString texto, detalle;
    try {
        cuerpo();
        return true;
    } catch (const DocumentAbandoned&) {
        // A preview closed while its report was being drawn: nothing to tell.
        return true;
    } catch (const Error& e) {
        texto = e.mensaje();
        detalle = e.detalle();
    } catch (const std::exception& e) {
        // Only the text is filled here: detalle stays empty for exceptions other than Error.
        texto = QString::fromUtf8(e.what());
    } catch (...) {
        texto = QStringLiteral("Error inesperado.");
    }
    // Showing the error must not throw out of the guard either.
    try {
        Ui().error(texto, detalle);
    } catch (...) {
        // Last resort when the error display itself throws: the text goes to the log and the
        // caller still gets false.
        qWarning("%s", qPrintable(texto));
    }
    return false;
}

// ---- Small dialogs --------------------------------------------------------------

BotonesDialogo MontaDialogo(QDialog* d, QWidget* grupo, const QString& nombreAceptar, const QString& textoAceptar,
                            const QString& nombreCancelar)
{
    // CustomizeWindowHint drops the default decorations, so just the title and the close button
    // named here are asked for.
    d->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    BotonesDialogo b;
    // Alt+letter on both: a date or number typed is never overwritten by it.
    b.aceptar = new QPushButton(textoAceptar.contains(QLatin1Char('&')) ? textoAceptar
                                                                         : QLatin1Char('&') + textoAceptar,
                                d);
    b.aceptar->setObjectName(nombreAceptar);
    // Enter in a field of the dialog presses this button unless the field takes the key itself.
    b.aceptar->setDefault(true);
    b.cancelar = new QPushButton(QStringLiteral("&Cancelar"), d);
    b.cancelar->setObjectName(nombreCancelar);
    auto* fila = new QHBoxLayout;
    fila->addStretch();
    fila->addWidget(b.aceptar);
    fila->addWidget(b.cancelar);
    // The layout is installed on d, which must not have one already, and makes d the parent of
    // grupo. The buttons are returned unconnected: the caller has to give their clicks an effect.
    auto* todo = new QVBoxLayout(d);
    todo->addWidget(grupo);
    todo->addLayout(fila);
    return b;
}

// ---- Layout -----------------------------------------------------------------

namespace {

constexpr int kAnchoBoton = 70;
constexpr int kAltoBoton = 24;
constexpr int kSeparacion = 25;
constexpr int kMargen = 10;

// Width of n buttons with their gaps plus 30 of padding: 3 buttons need 210 + 50 + 30 = 290. With
// no buttons it is 0, so the row has no say in the window's width.
int anchoFila(int n) { return n > 0 ? n * kAnchoBoton + (n - 1) * kSeparacion + 30 : 0; }

} // namespace

// Works on sizes alone, in client coordinates, and touches no widget. A 200x16 text with a 32x32
// icon and 2 buttons gives a text at (52, 18), a client area of 262x84 and buttons at x 49 and
// 144, y 52.
DisposicionMensaje messageLayout(QSize textSize, QSize iconSize, int nButtons)
{
    const int tw = textSize.width(), th = textSize.height();
    const int iw = iconSize.width(), ih = iconSize.height();
    DisposicionMensaje d;
    d.icono = QRect(kMargen, kMargen, iw, ih);
    // A text up to the icon's height is centred on it; a taller one starts
    // level with the icon so it never runs into the buttons.
    const int arribaTexto = th > ih ? kMargen : kMargen + ih / 2 - th / 2;
    d.texto = QRect(kMargen + iw + kMargen, arribaTexto, tw, th);
    const int fila = anchoFila(nButtons);
    const int ancho = std::max({100, tw + 20 + iw + 10, fila});
    // Keep this in step with arribaBotones: the tallest item, its 10 above, then 42 for the row.
    // The row starts 10 below that item and is 24 high, which leaves 8 under the buttons.
    const int alto = std::max(40, std::max(ih + 10, th + 10) + kAltoBoton + 18);
    const int arribaBotones = std::max(kMargen + ih, arribaTexto + th) + kMargen;
    // The 15 is half of the 30 of padding in anchoFila, so the buttons themselves end up centred.
    int izquierda = ancho / 2 - fila / 2 + 15;
    for (int i = 0; i < nButtons; ++i) {
        d.botones.append(QRect(izquierda, arribaBotones, kAnchoBoton, kAltoBoton));
        izquierda += kAnchoBoton + kSeparacion;
    }
    d.cliente = QSize(ancho, alto);
    return d;
}

// ---- Helpers about windows ---------------------------------------------------

QWidget* VentanaPrincipal()
{
    // A visible main window wins at once; otherwise the first hidden one found is returned, or
    // null when there is none.
    QWidget* candidata = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w)) {
            if (w->isVisible())
                return w;
            if (!candidata)
                candidata = w;
        }
    }
    return candidata;
}

void CentraEnPrincipal(QWidget* w) { CentraSobre(w, VentanaPrincipal()); }

// Falls back to the window's screen, or the primary one, when sobre is null, hidden or w itself.
// With no area to centre on, w stays where it is.
void CentraSobre(QWidget* w, QWidget* sobre)
{
    QRect zona;
    if (sobre && sobre != w && sobre->isVisible())
        zona = sobre->frameGeometry();
    else if (QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen())
        zona = s->availableGeometry();
    if (zona.isNull())
        return;
    const QSize tam = w->frameGeometry().size().expandedTo(w->size());
    w->move(zona.center() - QPoint(tam.width() / 2, tam.height() / 2));
}

// The wait window carries the stay-on-top flag, so while visible it counts here unless it is
// passed as salvo.
bool HayVentanaEncima(const QWidget* salvo)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != salvo && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

QString TituloMensaje(int Tipo)
{
    switch (Tipo) {
    case TipoPeligro: return QStringLiteral("¡Peligro!");
    case TipoError: return QStringLiteral("Error");
    case TipoInformacion: return QStringLiteral("Información");
    case TipoConfirmacion: return QStringLiteral("Confirmación");
    default: return QString();
    }
}

namespace {

QStyle::StandardPixmap iconoDeTipo(int tipo)
{
    // Confirmations and unknown kinds share the question icon, whereas TituloMensaje gives an
    // unknown kind an empty title.
    switch (tipo) {
    case TipoPeligro: return QStyle::SP_MessageBoxWarning;
    case TipoError: return QStyle::SP_MessageBoxCritical;
    case TipoInformacion: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_MessageBoxQuestion;
    }
}

// Any CR/LF pair (either order) or lone CR is one line break.
QString normalizaSaltos(QString t)
{
    // The pairs must be replaced before the lone CR: the other way round, one CR/LF would become
    // two line breaks.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1String("\n\r"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

// Wraps at half the screen's width but never below 200: a 1920 wide screen gives 960, and no
// screen at all gives 512. The size returned is that of the wrapped text, so a short text makes a
// narrow window.
QSize midaTexto(const QFont& fuente, const QString& texto, const QWidget* w)
{
    QScreen* s = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    const int ancho = std::max(200, (s ? s->geometry().width() : 1024) / 2);
    const QRect r = QFontMetrics(fuente).boundingRect(QRect(0, 0, ancho, 100000),
                                                      Qt::AlignLeft | Qt::TextWordWrap, texto);
    return r.size();
}

struct DefBoton {
    Boton boton;
    const char* titulo;
    const char* nombre; // object name, kept as callers and scripts look it up
    int resultado;
};
// The order matters twice: buttons appear from left to right as listed, and the first one that
// qualifies becomes the default. The titles are UTF-8 and must be decoded as such.
const DefBoton kBotones[] = {
    {BotonSi, "Sí", "BotonSi", mrYes},
    {BotonNo, "No", "BotonNo", mrNo},
    {BotonAceptar, "Aceptar", "BotonAceptar", mrOk},
    {BotonCancelar, "Cancelar", "BotonCancelar", mrCancel},
    {BotonTerminar, "Terminar", "BotonTerminar", mrAbort},
};

constexpr int kLadoIcono = 32;

} // namespace

// ---- The message box -------------------------------------------------------------

TFormMensaje::TFormMensaje(const QString& texto, int tipo, Botones botones, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FormMensaje"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                   | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    // The same normalised text is shown and measured; measuring the raw one could give the label a
    // wrong height.
    const QString t = normalizaSaltos(texto);

    Icono = new QLabel(this);
    Icono->setObjectName(QStringLiteral("Icono"));
    Icono->setPixmap(style()->standardIcon(iconoDeTipo(tipo), nullptr, this).pixmap(kLadoIcono, kLadoIcono));

    Etiqueta = new QLabel(this);
    Etiqueta->setObjectName(QStringLiteral("Etiqueta"));
    Etiqueta->setTextFormat(Qt::PlainText);
    Etiqueta->setWordWrap(true);
    Etiqueta->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Etiqueta->setText(t);

    bool hayCancelar = botones & BotonCancelar, hayNo = botones & BotonNo;
    for (const DefBoton& b : kBotones) {
        if (!(botones & b.boton))
            continue;
        auto* p = new QPushButton(QString::fromUtf8(b.titulo), this);
        p->setObjectName(QString::fromLatin1(b.nombre));
        // Otherwise a button gaining focus would become the default in place of the one chosen
        // below.
        p->setAutoDefault(false);
        const int r = b.resultado;
        // done() closes the box and makes r the value exec() returns.
        connect(p, &QPushButton::clicked, this, [this, r] { done(r); });
        ListaBotones.append(p);
        // A question whose yes cannot be undone: "No", or "Cancelar" where
        // there is no "No", so that an Enter meant for the form says no.
        const bool esDefecto = (botones & BotonNoPorDefecto)
                                   ? b.boton == BotonNo || (!hayNo && b.boton == BotonCancelar)
                                   : b.boton == BotonSi || b.boton == BotonAceptar;
        // The first match stays: with both "Sí" and "Aceptar" it is "Sí". If BotonNoPorDefecto
        // comes without "No" or "Cancelar", nothing matches and the box has no default button.
        if (!porDefecto_ && esDefecto)
            porDefecto_ = p;
    }
    if (porDefecto_)
        porDefecto_->setDefault(true);
    // Esc: "Cancelar" when there is one, else "No", else "Aceptar".
    if (hayCancelar)
        escape_ = mrCancel;
    else if (hayNo)
        escape_ = mrNo;
    else if (botones & BotonAceptar)
        escape_ = mrOk;

    // Measured with the label's own font, and with the button count known by now, so d.botones has
    // one rectangle for each entry of ListaBotones.
    const DisposicionMensaje d = messageLayout(midaTexto(Etiqueta->font(), t, this),
                                               QSize(kLadoIcono, kLadoIcono), int(ListaBotones.size()));
    Icono->setGeometry(d.icono);
    Etiqueta->setGeometry(d.texto);
    for (int i = 0; i < ListaBotones.size(); ++i)
        ListaBotones[i]->setGeometry(d.botones[i]);
    // No layout manages the children, so a resized window would leave them where they are.
    setFixedSize(d.cliente);
}

void TFormMensaje::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Focus goes to the default button, so Space and Enter agree on it; without a default, the
    // first button takes it.
    if (porDefecto_)
        porDefecto_->setFocus(Qt::OtherFocusReason);
    else if (!ListaBotones.isEmpty())
        ListaBotones.first()->setFocus(Qt::OtherFocusReason);
}

void TFormMensaje::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // With escape_ at zero the box stays open. The key is accepted in both cases, so QDialog
        // does not handle it again and call reject().
        if (escape_)
            done(escape_);
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

// The title bar's close button ends here, so a caller can receive mrCancel from a box that has no
// "Cancelar".
void TFormMensaje::reject() { done(mrCancel); }

// The box is returned unshown and owned by the caller. Its constructor sets no window title;
// TituloMensaje supplies the text for one.
std::unique_ptr<TFormMensaje> CreaFormMensaje(const QString& Texto, int Tipo, Botones Botones)
{
    return std::make_unique<TFormMensaje>(Texto, Tipo, Botones);
}

// ---- The wait window -----------------------------------------------------------

class VentanaEspera::Dialogo final : public QDialog {
public:
    Dialogo(const QString& titulo, const QString& texto)
        : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                               | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("Espera"));
        setWindowTitle(titulo);
        setModal(false);
        // Showing the window must not take activation from the one the user was working in.
        setAttribute(Qt::WA_ShowWithoutActivating);
        icono_ = new QLabel(this);
        icono_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation, nullptr, this)
                              .pixmap(kLadoIcono, kLadoIcono));
        etiqueta_ = new QLabel(this);
        etiqueta_->setObjectName(QStringLiteral("Etiqueta"));
        etiqueta_->setTextFormat(Qt::PlainText);
        etiqueta_->setWordWrap(true);
        etiqueta_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        ponTexto(texto);
    }

    // Also used while the window is up: it is laid out again for the new text and resized, but not
    // centred again.
    void ponTexto(const QString& texto)
    {
        const QString t = normalizaSaltos(texto);
        etiqueta_->setText(t);
        // Zero buttons still leave room for a row in the height, hence the 30 taken off below: a
        // 200x16 text gives 84 - 30 = 54.
        const DisposicionMensaje d =
            messageLayout(midaTexto(etiqueta_->font(), t, this), QSize(kLadoIcono, kLadoIcono), 0);
        icono_->setGeometry(d.icono);
        etiqueta_->setGeometry(d.texto);
        // No button row: 30 shorter than the box.
        setFixedSize(d.cliente.width(), d.cliente.height() - 30);
        // Painted at once, because a caller busy with its work may not return to the event loop
        // for a while.
        if (isVisible())
            repaint();
    }

    void muestra()
    {
        // Placed before show(), so the window does not appear somewhere else first and then jump.
        CentraEnPrincipal(this);
        move(pos() + QPoint(0, 15));
        show();
        raise();
        // Painted now: the caller goes straight into its work.
        QElapsedTimer t;
        t.start();
        do {
            // User input is left in the queue, so a click cannot start another command from here.
            // The loop runs at least once and ends when the window is exposed or after 200 ms, so
            // a window that never gets exposed cannot hang the caller.
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        } while (windowHandle() && !windowHandle()->isExposed() && t.elapsed() < 200);
        repaint();
    }

    // Set by the destructor of VentanaEspera; until then closeEvent refuses, so the user cannot
    // close the window during the work.
    bool cerrando = false;

protected:
    void closeEvent(QCloseEvent* e) override
    {
        if (cerrando)
            e->accept();
        else
            e->ignore();
    }
    // Together with the empty reject() this keeps Esc from dismissing the window.
    void keyPressEvent(QKeyEvent* e) override { e->accept(); }
    void reject() override {}

private:
    QLabel* icono_;
    QLabel* etiqueta_;
};

// Shows the window before returning, so the object should be created just before the work it
// covers.
VentanaEspera::VentanaEspera(const QString& titulo, const QString& texto)
    : dialogo_(new Dialogo(titulo, texto))
{
    dialogo_->muestra();
}

VentanaEspera::~VentanaEspera()
{
    // The dialog has no parent to delete it, so this object does. Leaving the scope by an
    // exception also ends the wait.
    dialogo_->cerrando = true;
    dialogo_->hide();
    delete dialogo_;
}

void VentanaEspera::ponTexto(const QString& texto) { dialogo_->ponTexto(texto); }

// Ownership stays here: the pointer is dead once this object is destroyed, and callers must not
// delete it.
QDialog* VentanaEspera::ventana() const { return dialogo_; }
