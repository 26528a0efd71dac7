#include "core/services/Formas.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHash>
#include <QPoint>
#include <QScreen>
#include <QWidget>

namespace {
ManejadorModal& manejador()
{
    static ManejadorModal h;
    return h;
}

// Where each kind of window was when it last closed: its frame's corner.
QHash<QString, QPoint>& posiciones()
{
    static QHash<QString, QPoint> h;
    return h;
}

QString claseDe(const QWidget* w)
{
    return QString::fromLatin1(w->metaObject()->className()) + QLatin1Char('/') + w->objectName();
}

class Posicion : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* o, QEvent* e) override
    {
        auto* w = qobject_cast<QWidget*>(o);
        // Shown or hidden by the program; a minimised window restored keeps its place.
        if (!w || !w->isWindow() || e->spontaneous())
            return false;
        if (e->type() == QEvent::Show) {
            // Before the window is mapped: a window moved keeps the place given.
            const auto it = posiciones().constFind(claseDe(w));
            if (it == posiciones().constEnd())
                return false;
            if (QGuiApplication::screenAt(*it + QPoint(40, 10))) {
                w->move(*it);
            } else {
                // Its title bar would be off every screen: a dialog is centred again.
                posiciones().erase(it);
                w->setAttribute(Qt::WA_Moved, false);
            }
        } else if (e->type() == QEvent::Hide) {
            posiciones()[claseDe(w)] = w->pos();
        }
        return false;
    }
};
} // namespace

void RecuerdaPosicion(QWidget* ventana)
{
    if (!ventana || ventana->property("tmPosicion").toBool())
        return;
    ventana->setProperty("tmPosicion", true);
    ventana->installEventFilter(new Posicion(ventana));
}

int MuestraModal(QDialog* form)
{
    RecuerdaPosicion(form);
    if (manejador())
        return manejador()(form);
    return form->exec();
}

ManejadorModal EstableceManejadorModal(ManejadorModal h)
{
    ManejadorModal previo = std::move(manejador());
    manejador() = std::move(h);
    return previo;
}

void BotonesAlFinal(QWidget* ventana, const QList<QWidget*>& botones)
{
    QWidget* ultimo = nullptr;
    for (QWidget* w = ventana->nextInFocusChain(); w && w != ventana; w = w->nextInFocusChain())
        if (w->window() == ventana && !botones.contains(w) && (w->focusPolicy() & Qt::TabFocus))
            ultimo = w;
    if (!ultimo)
        return;
    for (QWidget* b : botones) {
        QWidget::setTabOrder(ultimo, b);
        ultimo = b;
    }
}
