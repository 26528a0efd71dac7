// What units register for each other: browser families and services.
#include "core/services/Comandos.h"

#include <gtest/gtest.h>

namespace {

// A browser opens every family one of whose codes occurs in the text it is
// given, in the families' order whatever the order they were registered in.
TEST(Familias, EnSuOrdenPorCodigoOPrefijo)
{
    const QString navegador = "NavegadorDePrueba";
    QStringList abiertas;
    auto abre = [&](const char* nombre) {
        return [&abiertas, nombre](PeticionFamilia& p) {
            abiertas << QString::fromLatin1(nombre);
            p.registro = abiertas.size();
        };
    };
    RegistraFamilia(navegador, 9, {"PCDOG"}, abre("cerrados"));
    RegistraFamilia(navegador, 4, {"PCTEGRO", "PCTEGPO"}, abre("gasto"));
    RegistraFamilia(navegador, 5, {"PCTEGAM"}, abre("multi"));

    const struct { QString texto; QStringList familias; } casos[] = {
        {"\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", {"gasto"}},
        {"PCDOGPO", {"cerrados"}},
        {"\"PCDOGRS\",\"PCTEGAM\",\"PCTEGRO\"", {"gasto", "multi", "cerrados"}},
        {"NPGASTO", {}},
        {"", {}},
    };
    for (const auto& c : casos) {
        abiertas.clear();
        PeticionFamilia p;
        for (const AbreFamilia& f : FamiliasDe(navegador, c.texto))
            f(p);
        EXPECT_EQ(abiertas, c.familias) << c.texto.toStdString();
    }
    // Registered again at its place, a family replaces the earlier one.
    RegistraFamilia(navegador, 5, {"PCTEGAM"}, abre("otra"));
    abiertas.clear();
    PeticionFamilia p;
    for (const AbreFamilia& f : FamiliasDe(navegador, "PCTEGAM"))
        f(p);
    EXPECT_EQ(abiertas, QStringList{"otra"});
    EXPECT_EQ(p.registro, 1);
    EXPECT_TRUE(FamiliasDe("OtroNavegador", "PCTEGAM").isEmpty());
}

} // namespace
