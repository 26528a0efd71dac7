/*
 * Defines the shared form for closed-budget expenses and registers the three operations it opens
 * through AbreFormaCerrados.
 */
#include "budget/FichaGastoCerrados.h"

#include "core/forms/RegistroFormas.h"

Precreado<TGastoCerrados> GastoCerrados;

namespace {
const bool registrada = RegistraFormaAsiento({
    8, QStringLiteral("GastoCerrados"), {"PCDOGPO", "PCDOGRS", "PCDOGBO"},
    [](PeticionFamilia& p) { AbreFormaCerrados(GastoCerrados.get(), p); },
});
} // namespace
