/*
 * Keeps the entry forms in one map ordered by `orden`, finds them by operation code or family
 * name, and passes each one on to both browsers' registries as it is added.
 */
#include "core/forms/RegistroFormas.h"

#include <algorithm>
#include <map>

namespace {
std::map<int, FormaAsientoRegistrada>& formas()
{
    // Built on first use, so it is ready for registrations made while other files' statics are
    // initialised.
    static std::map<int, FormaAsientoRegistrada> m;
    return m;
}
} // namespace

bool RegistraFormaAsiento(const FormaAsientoRegistrada& f)
{
    formas()[f.orden] = f;
    RegistraFamilia(NavegadorAsientos, f.orden, f.codigos, f.abre);
    RegistraFamilia(NavegadorPredefinidos, f.orden, f.codigos, f.abre);
    return true;
}

const FormaAsientoRegistrada* FormaDeOperacion(const QString& operacion)
{
    const QString op = operacion.trimmed();
    if (op.isEmpty())
        return nullptr;
    for (const auto& [orden, f] : formas())
        if (f.codigos.contains(op))
            return &f;
    // Prefixes wait until every form has failed an exact match, so a short prefix cannot hide a
    // full code.
    for (const auto& [orden, f] : formas())
        if (std::any_of(f.codigos.begin(), f.codigos.end(),
                        [&](const QString& c) { return !c.isEmpty() && op.startsWith(c); }))
            return &f;
    return nullptr;
}

const FormaAsientoRegistrada* FormaRegistrada(const QString& familia)
{
    for (const auto& [orden, f] : formas())
        if (f.familia == familia)
            return &f;
    return nullptr;
}
