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
// Puts `botones` at the end of `ventana`'s tab order, in that order: a form
// creates its buttons before the fields its subclass adds, and Enter must go
// from field to field, never to "Aceptar" in between.
void BotonesAlFinal(QWidget* ventana, const QList<QWidget*>& botones);
