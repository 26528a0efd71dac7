/*
 * Draws the treasury section on one landscape page and registers its menu command.
 * ListadoInformacionTesoreria computes the figures first, then passes the engine's
 * InformacionTesoreria to the drawing function, which takes every amount from that object and adds
 * up nothing itself. Rules, labels and amounts are placed by fixed coordinates that have to agree.
 */
#include "reports/prnInformacionTesoreria.h"

#include "core/services/Comandos.h"
#include "core/print/prnComunes.h"

using namespace Listado;

namespace {

// The x chooses the amount column: 228 ends 2 mm before the rule at 230, and 258 does the same
// before the frame edge at 260. Components keep to the inner column, ending at 198 before the rule
// at 200.
void Principal(int y, const QString& etiqueta, int x, const Importe& importe)
{
    Texto(55, y, etiqueta, 10, Negrita);
    Cifra(x, y, importe, 10, Negrita);
}

void Componente(int y, const QString& etiqueta, const Importe& importe)
{
    Texto(65, y, etiqueta, 10);
    Cifra(198, y, importe, 10);
}

void ImprimeInformacionTesoreria(const FigurasTesoreria& f)
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(50, 32, QStringLiteral("3. INFORMACIÓN SOBRE TESORERÍA"), 14, NegritaSubrayada);
    Caja(50, 50, 260, 140);
    Linea(50, 58, 260, 58);
    Linea(50, 114, 230, 114);
    Linea(50, 122, 260, 122);
    Linea(50, 130, 260, 130);
    Linea(170, 50, 170, 114);
    Linea(200, 58, 200, 122);
    Linea(230, 58, 230, 140);
    Texto(110, 52, QStringLiteral("CONCEPTOS"), 10, Normal, Centrado);
    Texto(225, 52, QStringLiteral("IMPORTES"), 10, Normal, Centrado);

    const QString npt = QStringLiteral("- (+) de Operaciones No Presupuestarias.");
    Principal(63, QStringLiteral("1. COBROS."), 228, f.Cobros());
    Componente(70, QStringLiteral("- (+) del Presupuesto de Ingresos corriente (importes netos)."), f.IngresosCorriente);
    Componente(75, QStringLiteral("- (+) de Presupuestos de Ingresos cerrados."), f.CobrosCerrados);
    Componente(80, npt, f.CobrosNP());
    Principal(90, QStringLiteral("2. PAGOS."), 228, f.Pagos());
    Componente(97, QStringLiteral("- (+) del Presupuesto de Gastos corriente (importes netos)."), f.GastosCorriente);
    Componente(102, QStringLiteral("- (+) de Presupuestos de Gastos cerrados."), f.PagosCerrados);
    Componente(107, npt, f.PagosNP());
    Principal(116, QStringLiteral("I. Flujo neto de Tesorería del ejercicio (1 + 2)."), 228, f.Flujo());
    // The net flow is repeated in the outer column, above the opening balance, so that the final
    // balance (I + 3) reads as a sum down that column. Principal would print the label a second
    // time, hence the bare Cifra.
    Cifra(258, 116, f.Flujo(), 10, Negrita);
    Principal(124, QStringLiteral("3. Saldo Inicial de Tesorería."), 258, f.SaldoInicial());
    Principal(133, QStringLiteral("II. Saldo final de Tesorería (I + 3)."), 258, f.SaldoFinal());
}

} // namespace

void ListadoInformacionTesoreria(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    CalculaInformacionTesoreria();
    listado.Comienza(QStringLiteral("Información Sobre Tesorería"), true);
    ImprimeInformacionTesoreria(InformacionTesoreria);
    listado.Termina();
}

namespace {

// "Liquidación" > "Estado de Tesorería"; the item of "Cuenta" is an alias
// the main window keeps.
const bool comandos = [] {
    RegistraComando(QStringLiteral("InformacindeTesorera1Click"), [] { ListadoInformacionTesoreria(true); });
    return true;
}();

} // namespace
