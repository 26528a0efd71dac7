/*
 * Prints the treasury remainder as a single framed page. ListadoRemanenteTesoreria has the engine
 * compute the figures, draws the frame and then walks a fixed table of rows, each of which names
 * its height, its label and the number of the figure to print. The arithmetic is all done before
 * the page begins; here the figures are only placed.
 */
#include "reports/prnRemanenteTesoreria.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/prnComunes.h"

// ---- Printout --------------------------------------------------------------

namespace {

using namespace Listado;

void MarcoRemanente()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(50, 30, QStringLiteral("2. INFORMACIÓN SOBRE EJECUCIÓN PRESUPUESTARIA"), 14, NegritaSubrayada);
    Texto(50, 36, QStringLiteral("2.6 REMANENTE DE TESORERÍA."), 12, Negrita);
    Caja(50, 50, 250, 175);
    for (int y : {60, 140, 150, 165})
        Linea(50, y, 250, y);
    Linea(190, 50, 190, 140);
    Linea(220, 60, 220, 175);
    Texto(125, 53, QStringLiteral("COMPONENTES"), 10, Normal, Centrado);
    Texto(220, 53, QStringLiteral("IMPORTES"), 10, Normal, Centrado);
}

} // namespace

void ListadoRemanenteTesoreria(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    // Has to come before the figures are read: r is a reference to the engine's result, not a
    // calculation of its own.
    CalculaRemanenteTesoreria();
    const FigurasRemanente& r = RemanenteTesoreria;
    listado.Comienza(QStringLiteral("Remanente de Tesorería"), true);
    MarcoRemanente();
    // Main lines in bold, their amounts at the outer column; components
    // indented, their amounts at the inner one. Subtracted figures print
    // positive: the sign is in the label.
    struct Fila { int y; const char* etiqueta; int figura; bool principal; };
    // The figure number is not the printing order: a total is numbered after its components but
    // printed above them, as 6 stands over 2 to 5 and 11 over 7 to 10.
    const Fila filas[] = {
        {65, "1.(+) Fondos Líquidos.", 1, true},
        {75, "2.(+) Derechos Pendientes de Cobro.", 6, true},
        {83, "-.(+) del Presupuesto Corriente.", 2, false},
        {88, "-.(+) de Presupuestos Cerrados.", 3, false},
        {93, "-.(+) de Operaciones No Presupuestarias.", 4, false},
        {98, "-.(-) Cobros Realizados pendientes de Aplicación definitiva.", 5, false},
        {110, "3.(-) Obligaciones Pendientes de Pago.", 11, true},
        {118, "-.(+) del Presupuesto Corriente.", 7, false},
        {123, "-.(+) de Presupuestos Cerrados.", 8, false},
        {128, "-.(+) de Operaciones No Presupuestarias.", 9, false},
        {133, "-.(-) Pagos Realizados pendientes de Aplicación definitiva.", 10, false},
        {144, "I. Remanente de Tesorería Total (1 + 2 + 3).", 12, true},
        {152, "II. Saldos de Dudoso Cobro.", 13, true},
        {158, "III. Exceso de Financiación afectada.", 14, true},
        {169, "IV. Remanente de Tesorería para Gastos Generales ( I - II - III).", 15, true},
    };
    for (const Fila& f : filas) {
        const int estilo = f.principal ? Negrita : Normal;
        Texto(f.principal ? 51 : 60, f.y, QString::fromUtf8(f.etiqueta), 10, estilo);
        Cifra(f.principal ? 249 : 219, f.y, r.Figura(f.figura), 10, estilo);
    }
    listado.Termina();
}

namespace {

// The items of "Liquidación" and of "Cuenta" > "Ejecución Presupuestaria".
const bool comandos = [] {
    RegistraComando(QStringLiteral("RemanentedeTesorera1Click"), [] { ListadoRemanenteTesoreria(true); });
    // Both menu names lead to the same printout.
    AliasComando(QStringLiteral("RemanenteTesoreriaClick"), QStringLiteral("RemanentedeTesorera1Click"));
    return true;
}();

} // namespace
