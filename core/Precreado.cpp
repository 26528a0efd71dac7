#include "core/Precreado.h"

#include <vector>

namespace {
std::vector<std::function<void()>>& liberadores()
{
    static std::vector<std::function<void()>> v;
    return v;
}
} // namespace

void precreado::registra(std::function<void()> libera) { liberadores().push_back(std::move(libera)); }

void LiberaPrecreados()
{
    for (auto& f : liberadores())
        f();
}
