#pragma once
// Drives modal dialogs from tests: the action runs on the next modal window
// that opens (polled by a timer, so it runs inside that dialog's exec()).
// A dialog still open some time after the action is closed and reported, so
// a failing test never hangs.
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace testui {

inline void cuandoModal(std::function<void(QWidget*)> accion, QWidget* salvo = nullptr)
{
    auto* t = new QTimer;
    auto reloj = std::make_shared<QElapsedTimer>();
    reloj->start();
    t->setInterval(5);
    QObject::connect(t, &QTimer::timeout, [=] {
        QWidget* m = QApplication::activeModalWidget();
        if (m && m != salvo && m->isVisible()) {
            t->stop();
            t->deleteLater();
            m->activateWindow();
            QApplication::setActiveWindow(m);
            QPointer<QWidget> vigia = m;
            accion(m);
            QTimer::singleShot(3000, [vigia] {
                if (vigia && vigia->isVisible() && vigia == QApplication::activeModalWidget()) {
                    ADD_FAILURE() << "the dialog stayed open";
                    if (auto* d = qobject_cast<QDialog*>(vigia.data()))
                        d->done(0);
                    else
                        vigia->close();
                }
            });
        } else if (reloj->elapsed() > 5000) {
            t->stop();
            t->deleteLater();
            ADD_FAILURE() << "no modal dialog opened";
        }
    });
    t->start();
}

// The widget keys go to in a window.
inline QWidget* foco(QWidget* ventana)
{
    QWidget* f = QApplication::focusWidget();
    if (f && f->window() == ventana)
        return f;
    return ventana->focusWidget() ? ventana->focusWidget() : ventana;
}

// Shows a window and makes it the active one (focus works offscreen then).
inline void activa(QWidget* w)
{
    w->show();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

} // namespace testui
