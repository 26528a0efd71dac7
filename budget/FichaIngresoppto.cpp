/*
 * Defines the shared form for current-budget income and registers the eight operations, refunds
 * included, it opens through AbreFormaAsiento.
 */
#include "budget/FichaIngresoppto.h"

#include "core/forms/RegistroFormas.h"

Precreado<TIngresoPpto> IngresoPpto;

namespace {
const bool registrada = RegistraFormaAsiento({
    1, QStringLiteral("IngresoPpto"),
    {"PCTEIRD", "PCTEIRC", "PCTEICD", "PCTEIBD", "PCTEIDR", "PCTEIDP", "PCTEIDV", "PCTEIDA"},
    [](PeticionFamilia& p) { AbreFormaAsiento(IngresoPpto.get(), p); },
});
} // namespace
