// Codes and look-ups on the tables of the year.
#include "common/AnioPrueba.h"
#include "common/UiGuionada.h"

#include <gtest/gtest.h>

// Checks the code generators and look-ups against rows each test inserts itself, in tables of the
// year that its own AnoPrueba object sets up. One test covers the next free code, the other field
// look-up, the checks on journal operations and the clearing of AFECTADO.
TEST(CodigosDelEjercicio, SiguienteCodigoLibre)
{
    AnoPrueba p;
    const QStringList tablas{"TERCEROS.DB", "PROYECTO.DB", "DEUDA.DB", "COMPROMISOS.DB",
                             "CONCILIACION.DB", "AFECTADOS.DB", "PERSONAL.DB", "VALORES.DB"};
    for (const QString& t : tablas) {
        SCOPED_TRACE(t.toStdString());
        EXPECT_EQ(SiguienteCodigo(t), "0000000001");
        // The gap at 3 tells the lowest free code from the highest plus one, which would give
        // 0000000005.
        for (const char* c : {"0000000001", "0000000002", "0000000004"})
            AnoPrueba::fila(db::tableBaseName(t), {{"CODIGO", c}, {"NOMBRE", c}});
        EXPECT_EQ(SiguienteCodigo(t), "0000000003");
    }
    // Relies on the loop having left codes 1, 2 and 4 in VALORES.
    EXPECT_EQ(SiguienteCodigoValor(), "0000000003");
    AnoPrueba::sql("DELETE FROM BANCOS");
    EXPECT_EQ(SiguienteCodigoPrefijo("BANCOS.DB", RutaDatos, "571"), "5710000000");
    AnoPrueba::fila("BANCOS", {{"CODIGO", "5710000000"}, {"NOMBRE", "Banco"}});
    // This code lies outside prefix 571, so it must not affect the next one: 5710000000 is taken,
    // which gives 5710000001.
    AnoPrueba::fila("BANCOS", {{"CODIGO", "5700000000"}, {"NOMBRE", "Caja"}});
    EXPECT_EQ(SiguienteCodigoPrefijo("BANCOS.DB", RutaDatos, "571"), "5710000001");
}

TEST(CodigosDelEjercicio, BuscaCampoYPruebasDelDiario)
{
    AnoPrueba p;
    AnoPrueba::gasto("1", "221.00");
    EXPECT_EQ(BuscaCampo(RutaDatos, "PRESUPUESTOG.DB", "GRUPO;SUBCONCEPTO", {"1", "221.00"}, "NOMBRE"),
              "Linea 221.00");
    EXPECT_EQ(BuscaCampo(RutaDatos, "PRESUPUESTOG.DB", "GRUPO;SUBCONCEPTO", {"2", "221.00"}, "NOMBRE"), "");
    EXPECT_EQ(BuscaCampo(RutaDatos, "PRESUPUESTOG.DB", "", {"1", "2", "22", "221", "221.00"}, "CONCEPTO"),
              "221");

    EXPECT_FALSE(HayCierre());
    EXPECT_FALSE(HayAperturasPendientes());
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "CDOGSC"}, {"PARTIDA", "G122100"},
                                 {"AFECTADO", "0000000005"}});
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 2}, {"OPERACION", "cierre"}, {"PARTIDA", "G122101"},
                                 {"AFECTADO", "0000000005"}});
    EXPECT_FALSE(HayAperturasPendientes());   // the codes are lower case
    // Row 2 holds "cierre" in lower case, which must not count as a closing; row 4 in upper case
    // does.
    EXPECT_FALSE(HayCierre());
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 3}, {"OPERACION", "cdoisc"}, {"PARTIDA", "G122100"},
                                 {"AFECTADO", "0000000006"}});
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 4}, {"OPERACION", "CIERRE"}});
    EXPECT_TRUE(HayAperturasPendientes());
    EXPECT_TRUE(HayCierre());

    // Both code and line must match: row 2 shares only the code and row 3 only the line, so both
    // keep their AFECTADO.
    QuitaAfectado("0000000005", "G122100");
    EXPECT_EQ(AnoPrueba::asiento(1, "AFECTADO"), "");
    EXPECT_EQ(AnoPrueba::asiento(2, "AFECTADO"), "0000000005");
    EXPECT_EQ(AnoPrueba::asiento(3, "AFECTADO"), "0000000006");
}
