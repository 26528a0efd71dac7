#include "core/controls/Teclado.h"
#include "core/services/Mensajes.h"
#include "core/controls/calculadora.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTableView>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

namespace {

QPointer<FiltroTeclado> instalado;

enum class Clase { Otro, Memo, Boton, Edicion, Casilla, Lista, Rejilla, Combo, Grupo };

// The control a key is meant for: the edit of a spin box or combo counts as
// the spin box or combo.
QWidget* control(QWidget* w)
{
    if (qobject_cast<QLineEdit*>(w) && w->parentWidget()
        && (qobject_cast<QAbstractSpinBox*>(w->parentWidget()) || qobject_cast<QComboBox*>(w->parentWidget())))
        return w->parentWidget();
    return w;
}

Clase clasifica(QWidget* w)
{
    if (qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return Clase::Memo;
    if (qobject_cast<QCheckBox*>(w) || qobject_cast<QRadioButton*>(w))
        return Clase::Casilla;
    if (qobject_cast<QPushButton*>(w) || qobject_cast<QToolButton*>(w))
        return Clase::Boton;
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w))
        return Clase::Edicion;
    if (qobject_cast<QComboBox*>(w))
        return Clase::Combo;
    if (qobject_cast<QTableView*>(w) || qobject_cast<QTreeView*>(w))
        return Clase::Rejilla;
    if (qobject_cast<QAbstractItemView*>(w))
        return Clase::Lista;
    if (qobject_cast<QGroupBox*>(w))
        return Clase::Grupo;
    return Clase::Otro;
}

// Qt's own dialogs keep their own keyboard.
bool exento(const QWidget* w)
{
    const QWidget* v = w->window();
    static const char* const kDialogos[] = {"QFileDialog", "QMessageBox", "QInputDialog", "QColorDialog",
                                            "QFontDialog", "QAbstractPrintDialog", "QPageSetupDialog",
                                            "QProgressDialog", "QErrorMessage", "QWizard"};
    for (const char* d : kDialogos)
        if (v->inherits(d))
            return true;
    return false;
}

void envia(QWidget* w, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& texto = QString())
{
    QKeyEvent ev(QEvent::KeyPress, tecla, mods, texto);
    QCoreApplication::sendEvent(w, &ev);
}

void siguiente(QWidget* w)
{
    // A grid's own Tab moves its current cell, and from the last column onto
    // another row: the row the user chose must stay the highlighted one, so
    // the next field is reached past the grid's cell navigation.
    auto* rejilla = qobject_cast<QAbstractItemView*>(w);
    const bool celdas = rejilla && rejilla->tabKeyNavigation();
    if (celdas)
        rejilla->setTabKeyNavigation(false);
    envia(w, Qt::Key_Tab);
    if (celdas)
        rejilla->setTabKeyNavigation(true);
}
void anterior(QWidget* w) { envia(w, Qt::Key_Backtab, Qt::ShiftModifier); }

void pulsaPorDefecto(QWidget* w)
{
    // The default button, else the window's "Aceptar" (the forms name it so).
    const QList<QPushButton*> botones = w->window()->findChildren<QPushButton*>();
    auto usable = [w](QPushButton* b) { return b->isVisible() && b->isEnabled() && b->window() == w->window(); };
    for (QPushButton* b : botones) {
        if (b->isDefault() && usable(b)) {
            b->animateClick();
            return;
        }
    }
    for (QPushButton* b : botones) {
        if (usable(b) && (b->objectName() == QLatin1String("BtnAceptar")
                          || QString(b->text()).remove(QLatin1Char('&')) == QLatin1String("Aceptar"))) {
            b->animateClick();
            return;
        }
    }
}

QComboBox* comboDePopup(QWidget* popup)
{
    for (QWidget* p = popup; p; p = p->parentWidget())
        if (auto* c = qobject_cast<QComboBox*>(p))
            return c;
    return nullptr;
}

bool sigueConvencion(Clase c)
{
    return c == Clase::Edicion || c == Clase::Casilla || c == Clase::Lista || c == Clase::Combo || c == Clase::Grupo;
}

// The letter after the "&" of a caption ("&&" is a plain "&").
QChar letraDe(const QString& t)
{
    for (int i = 0; i + 1 < t.size(); ++i) {
        if (t.at(i) != QLatin1Char('&'))
            continue;
        if (t.at(i + 1) == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return t.at(i + 1).toLower();
    }
    return {};
}

} // namespace

void PonMnemonicos(QWidget* ventana)
{
    QList<QChar> usadas;
    auto anota = [&usadas](const QString& t) {
        const QChar c = letraDe(t);
        if (!c.isNull())
            usadas << c;
    };
    QList<QPushButton*> sinLetra;
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        if (w->window() != ventana)
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            anota(b->text());
            auto* p = qobject_cast<QPushButton*>(b);
            if (p && letraDe(p->text()).isNull() && !p->text().trimmed().isEmpty() && p->text() != QLatin1String("..."))
                sinLetra << p;
        } else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) {
            anota(l->text());
        } else if (auto* g = qobject_cast<QGroupBox*>(w); g && g->isCheckable()) {
            anota(g->title());
        }
    }
    for (QPushButton* b : sinLetra) {
        const QString t = b->text();
        // The first letter of a word first, then any letter of it.
        int sitio = -1;
        for (int pasada = 0; pasada < 2 && sitio < 0; ++pasada)
            for (int i = 0; i < t.size() && sitio < 0; ++i) {
                const bool inicial = i == 0 || !t.at(i - 1).isLetterOrNumber();
                if (t.at(i).isLetterOrNumber() && (pasada == 1 || inicial) && !usadas.contains(t.at(i).toLower()))
                    sitio = i;
            }
        if (sitio < 0)
            continue;
        usadas << t.at(sitio).toLower();
        b->setText(t.left(sitio) + QLatin1Char('&') + t.mid(sitio));
    }
}

void AnchoParaTitulo(QWidget* ventana)
{
    // The window manager's title font is not known: the application's, bold,
    // with room for the icon and the three title-bar buttons.
    QFont f = QApplication::font();
    f.setBold(true);
    const int ancho = QFontMetrics(f).horizontalAdvance(ventana->windowTitle()) + 140;
    if (ventana->width() < ancho && ventana->maximumWidth() >= ancho) {
        ventana->setMinimumWidth(qMax(ventana->minimumWidth(), qMin(ancho, 1200)));
        ventana->resize(qMax(ventana->width(), qMin(ancho, 1200)), ventana->height());
    }
}

FiltroTeclado::FiltroTeclado(QObject* parent) : QObject(parent)
{
    AlPulsarF2 = [] { Calculador->Muestra(); };
    AlPulsarF3 = [] { AbreFechaHora(); };
}

bool FiltroTeclado::eventFilter(QObject* o, QEvent* e)
{
    if (e->type() == QEvent::Polish) {
        if (auto* b = qobject_cast<QPushButton*>(o); b && !exento(b))
            b->setAutoDefault(false);
        return false;
    }
    if (e->type() == QEvent::Show) {
        // Every dialog of ours: each button has its Alt+letter, the caption fits.
        // Queued: the dialog's own showing sets its caption and buttons first.
        if (auto* d = qobject_cast<QDialog*>(o); d && d->isWindow() && !exento(d))
            QTimer::singleShot(0, d, [d] {
                PonMnemonicos(d);
                AnchoParaTitulo(d);
            });
        return false;
    }
    if (e->type() != QEvent::KeyPress || !o->isWidgetType())
        return false;
    auto* w = static_cast<QWidget*>(o);
    // Only the first receiver: an ignored key travels on to the parents.
    QWidget* popup = QApplication::activePopupWidget();
    QWidget* destino = popup ? (popup->focusWidget() ? popup->focusWidget() : popup) : QApplication::focusWidget();
    if (!destino)
        destino = QApplication::activeWindow();
    if (w != destino || exento(w))
        return false;

    auto* k = static_cast<QKeyEvent*>(e);
    const int tecla = k->key();
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    const bool llano = mods == Qt::NoModifier;

    if (tecla == Qt::Key_F2) {
        if (AlPulsarF2)
            Protege(AlPulsarF2);
        return false;
    }
    if (tecla == Qt::Key_F3) {
        if (!k->isAutoRepeat() && AlPulsarF3)
            Protege(AlPulsarF3);
        return false;
    }
    if ((k->modifiers() & Qt::KeypadModifier) && llano
        && (tecla == Qt::Key_Period || tecla == Qt::Key_Comma || tecla == Qt::Key_Delete)
        && (k->text() == QLatin1String(".") || k->text() == QLatin1String(","))) {
        envia(w, Qt::Key_Comma, Qt::NoModifier, QStringLiteral(","));
        return true;
    }

    QComboBox* abierto = popup ? comboDePopup(popup) : nullptr;
    if (popup && !abierto)
        return false;   // other pop-ups (menus, completers) keep their keys

    const bool enter = tecla == Qt::Key_Return || tecla == Qt::Key_Enter;
    if (enter) {
        if (!(llano || mods == Qt::ControlModifier))
            return false;
        if (abierto) {
            if (llano)
                return false;   // picks the item and closes the list
            envia(w, tecla);    // the list sees a plain Enter
            return true;
        }
        QWidget* c = control(w);
        const Clase clase = clasifica(c);
        if (sigueConvencion(clase) || clase == Clase::Rejilla) {
            if (llano)
                siguiente(c);
            else
                pulsaPorDefecto(c);
            return true;
        }
        if (clase == Clase::Boton && llano) {
            static_cast<QAbstractButton*>(c)->animateClick();
            return true;
        }
        return false;
    }
    if ((tecla == Qt::Key_Down || tecla == Qt::Key_Up) && llano) {
        const bool abajo = tecla == Qt::Key_Down;
        if (abierto) {
            abierto->hidePopup();
            abajo ? siguiente(abierto) : anterior(abierto);
            return true;
        }
        QWidget* c = control(w);
        const Clase clase = clasifica(c);
        if (sigueConvencion(clase) || (!abajo && clase == Clase::Boton)) {
            abajo ? siguiente(c) : anterior(c);
            return true;
        }
    }
    return false;
}

FiltroTeclado* InstalaTeclado()
{
    if (instalado)
        return instalado;
    instalado = new FiltroTeclado(qApp);
    qApp->installEventFilter(instalado);
    for (QWidget* w : QApplication::allWidgets())
        if (auto* b = qobject_cast<QPushButton*>(w); b && !exento(b))
            b->setAutoDefault(false);
    return instalado;
}

void DesinstalaTeclado()
{
    if (!instalado)
        return;
    qApp->removeEventFilter(instalado);
    delete instalado;
}

FiltroTeclado* Teclado() { return instalado; }

QStringList OrdenFechaHora()
{
    struct Orden {
        const char* escritorio;
        const char* programa;
        QStringList argumentos;
    };
    const Orden ordenes[] = {
        {"GNOME", "gnome-control-center", {QStringLiteral("datetime")}},
        {"UNITY", "gnome-control-center", {QStringLiteral("datetime")}},
        {"BUDGIE", "gnome-control-center", {QStringLiteral("datetime")}},
        {"KDE", "systemsettings", {QStringLiteral("kcm_clock")}},
        {"KDE", "kcmshell5", {QStringLiteral("clock")}},
        {"CINNAMON", "cinnamon-settings", {QStringLiteral("calendar")}},
        {"MATE", "mate-time-admin", {}},
        {"LXQT", "lxqt-admin-time", {}},
        {"XFCE", "time-admin", {}},
    };
    const QString escritorio = qEnvironmentVariable("XDG_CURRENT_DESKTOP").toUpper();
    // This desktop's own tool first, then any other that is installed.
    for (int pasada = 0; pasada < 2; ++pasada) {
        for (const Orden& o : ordenes) {
            const bool propio = escritorio.contains(QLatin1String(o.escritorio));
            if ((pasada == 0) != propio)
                continue;
            const QString ruta = QStandardPaths::findExecutable(QString::fromLatin1(o.programa));
            if (!ruta.isEmpty())
                return QStringList{ruta} + o.argumentos;
        }
    }
    return {};
}

void AbreFechaHora()
{
    const QStringList orden = OrdenFechaHora();
    if (!orden.isEmpty() && QProcess::startDetached(orden.first(), orden.mid(1)))
        return;
    MuestraAviso(QStringLiteral("No se encuentra el ajuste de fecha y hora del escritorio."));
}
