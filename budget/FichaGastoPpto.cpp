/*
 * Defines the shared form for current-budget expenses and registers the seven operations it opens
 * through AbreFormaAsiento.
 */
#include "budget/FichaGastoPpto.h"

#include "core/forms/RegistroFormas.h"

Precreado<TGastoPpto> GastoPpto;

namespace {
const bool registrada = RegistraFormaAsiento({
    4, QStringLiteral("GastoPpto"),
    {"PCTEGRO", "PCTEGPO", "PCTEGRP", "PCTEGAO", "PCTEGRE", "PCTEGCO", "PCTEGAC"},
    [](PeticionFamilia& p) { AbreFormaAsiento(GastoPpto.get(), p); },
});
} // namespace
