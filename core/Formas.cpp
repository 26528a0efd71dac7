#include "core/Formas.h"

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
