#include "engine/InformacionTesoreria.h"

#include "engine/Devoluciones.h"
#include "engine/SaldosNP.h"
#include "engine/Tesoreria.h"
#include "engine/prnCerrados.h"
#include "engine/prnLiquidacionPpto.h"

FigurasTesoreria InformacionTesoreria;

void CalculaInformacionTesoreria()
{
    // Built aside: a failure part-way leaves the last computation whole.
    FigurasTesoreria f;
    f.Devoluciones = TotalDevolucionesIngresos();
    const SaldosTesoreria t = TotalesTesoreria();
    f.SaldoTesoreria = t.anterior;
    f.CobrosTesoreria = t.cobros;
    f.PagosTesoreria = t.pagos;
    const SaldosTesoreria fo = TotalesFormalizacion();
    f.SaldoFormalizacion = fo.anterior;
    f.CobrosFormalizacion = fo.cobros;
    f.PagosFormalizacion = fo.pagos;
    TotalEjecutado(f.IngresosCorriente, f.GastosCorriente);
    f.IngresosCorriente -= f.Devoluciones;
    TotalesCerrados(f.CobrosCerrados, f.PagosCerrados);
    const TotalesNoPresupuestarios np = TotalesNP();
    f.AbonosNP = np.abonos;
    f.CargosNP = np.cargos;
    InformacionTesoreria = f;
}

void DatosInformacionTesoreria(Importe& SaldoInicial, Importe& TotalCobros, Importe& TotalPagos,
                               Importe& SaldoFinal)
{
    SaldoInicial = TotalCobros = TotalPagos = SaldoFinal = Importe();
    CalculaInformacionTesoreria();
    const FigurasTesoreria& f = InformacionTesoreria;
    SaldoInicial = f.SaldoInicial();
    TotalCobros = f.Cobros();
    TotalPagos = f.Pagos();
    SaldoFinal = f.SaldoFinal();
}
