#pragma once
// The one place where the core shows a form of its own modally, so a test can
// drive the form (fill it, press its buttons) instead of blocking in exec().
#include <QDialog>
#include <functional>

// Shows `form` modally and returns its result (QDialog::Accepted/Rejected).
int MuestraModal(QDialog* form);
using ManejadorModal = std::function<int(QDialog*)>;
// Installs `h` (empty: plain exec()) and returns the previous handler.
ManejadorModal EstableceManejadorModal(ManejadorModal h);

class QWidget;
// A window opens where it was when it last closed (the first time where Qt
// puts it, centred on its parent), the same every time: the window manager
// is told its place instead of choosing one (a cascade moves a window shown
// again further down each time). Each kind of window (class and object
// name) keeps its own place, also across instances made for one use; a
// place off every screen is forgotten. Every modal form shown and every
// pre-created form get it; calling it again does nothing.
void RecuerdaPosicion(QWidget* ventana);
// Puts `botones` at the end of `ventana`'s tab order, in that order: a form
// creates its buttons before the fields its subclass adds, and Enter must go
// from field to field, never to "Aceptar" in between.
void BotonesAlFinal(QWidget* ventana, const QList<QWidget*>& botones);
