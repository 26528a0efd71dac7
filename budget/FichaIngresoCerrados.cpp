/*
 * Defines the shared form for closed-budget income and registers its six operations, three of them
 * on refunds, through AbreFormaCerrados.
 */
#include "budget/FichaIngresoCerrados.h"

#include "core/forms/RegistroFormas.h"

Precreado<TIngresoCerrados> IngresoCerrados;

namespace {
const bool registrada = RegistraFormaAsiento({
    9, QStringLiteral("IngresoCerrados"), {"PCDOIRD", "PCDOIRS", "PCDOIBD", "PCDOIDE", "PCDOIDS", "PCDOIDB"},
    [](PeticionFamilia& p) { AbreFormaCerrados(IngresoCerrados.get(), p); },
});
} // namespace
