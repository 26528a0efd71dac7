// The menu items of the liquidation, the execution summaries and the closed
// budgets reach their printouts.
#include "Vista.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"

#include <gtest/gtest.h>

namespace {

// One test year serves the whole table. For each entry the handler name is first looked up, then
// run, and the captured preview must show the expected title exactly once.
TEST(ComandosLiquidacion, CadaOrdenDelMenuSacaSuListado)
{
    AnioPrueba anio;
    // Several handlers lead to the same printout, so a title may appear on two rows. Each handler
    // keeps its own row because it is looked up by its exact name, odd spellings included.
    const struct { const char* manejador; const char* titulo; } casos[] = {
        {"PresupuestodeGastos1Click", "Liquidación del Presupuesto de Gastos"},
        {"mnLiquidacionGastosClick", "Liquidación del Presupuesto de Gastos"},
        {"PresupuestodeIngresos1Click", "Liquidación del Presupuesto de Ingresos"},
        {"mnLiquidacionIngresosClick", "Liquidación del Presupuesto de Ingresos"},
        {"ResultadoPresupuestario1Click", "Resultado Presupuestario"},
        {"mnResultadoPresupuestarioClick", "Resultado Presupuestario"},
        {"ResumenLiquidacionGastosClick", "Resumen de la ejecución del Presupuesto de Gastos"},
        {"ResumenLiquidacionIngresosClick", "Resumen de la ejecución del presupuesto de ingresos"},
        {"AvanceLiquidacinPresupuestodeGastos1Click", "Avance de la ejecución del Presupuesto de Gastos"},
        {"AvanceLiquidacinPresupuestodeIngresos1Click", "Avance de la ejecución del presupuesto de ingresos"},
        {"mnsCompromisosGFClick", "Compromisos de Gasto Ejercicios Futuros"},
        {"mnRecursosAfectadosClick", "Recursos Afectados"},
        {"mnObligacionespendientes1Click", "Obligaciones de Presupuestos Cerrados"},
        {"MnObligacionesCerradosClick", "Obligaciones de Presupuestos Cerrados"},
        {"mnDerechospendientes1Click", "Derechos a Cobrar de Presupuestos Cerrados"},
        {"mnDerechosCerradosClick", "Derechos a Cobrar de Presupuestos Cerrados"},
        {"mnObligacionesCerradosHaciendaClick", "Obligaciones de Presupuestos Cerrados, por partidas"},
        {"mnDerechosCerradosHaciendaClick", "Derechos a Cobrar de Presupuestos Cerrados por partidas"},
        {"RelacindeModficiacionesyBajasdeDerechos1Click", "Modificaciones y Bajas de Derechos de Presupuestos Cerrados"},
        {"RelacindeModificacionesyBajasdeObligaciones1Click",
         "Modificaciones y Bajas de Obligaciones de Presupuestos Cerrados"},
    };
    for (const auto& c : casos) {
        // ASSERT leaves the test at the first name that is not available, so the later rows are
        // not tried. The EXPECT checks below let the loop go on.
        ASSERT_TRUE(ComandoDisponible(c.manejador)) << c.manejador;
        bool ejecutado = false;
        // Ejecuta returns what was shown, so the command's own result has to leave the lambda
        // through the captured ejecutado.
        const Mostrado m = Ejecuta([&] { ejecutado = EjecutaComando(c.manejador); });
        EXPECT_TRUE(ejecutado) << c.manejador;
        // Exactly one preview: 0 would mean the command ran without showing its listing, 2 that it
        // showed it twice.
        EXPECT_EQ(m.veces, 1) << c.manejador;
        EXPECT_EQ(m.titulo, c.titulo) << c.manejador;
    }
}

} // namespace
