/*
 * Keeps two lists of callbacks, one that creates forms and one that deletes them, filled by the
 * Precreado holders.
 */
#include "core/services/Precreado.h"

#include "core/services/Formas.h"

#include <vector>

namespace {
// A function-local static exists from its first use, so Precreado objects built during static
// initialisation can register safely in any order.
std::vector<std::function<void()>>& liberadores()
{
    static std::vector<std::function<void()>> v;
    return v;
}
std::vector<std::function<QWidget*()>>& creadores()
{
    static std::vector<std::function<QWidget*()>> v;
    return v;
}
} // namespace

void precreado::registra(std::function<void()> libera) { liberadores().push_back(std::move(libera)); }

void precreado::anota(std::function<QWidget*()> crea) { creadores().push_back(std::move(crea)); }

void precreado::hecho(QWidget* forma) { RecuerdaPosicion(forma); }

std::vector<std::function<QWidget*()>> TodosLosPrecreados() { return creadores(); }

void LiberaPrecreados()
{
    for (auto& f : liberadores())
        f();
}
