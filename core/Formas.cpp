#include "core/Formas.h"

#include <QWidget>

namespace {
ManejadorModal& manejador()
{
    static ManejadorModal h;
    return h;
}
} // namespace

int MuestraModal(QDialog* form)
{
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
