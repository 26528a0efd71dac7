/*
 * Works out the year's receipts, payments and treasury balance. TotalEjecutado gives the
 * current-budget totals, then one pass over the journal feeds five accumulators. Their results
 * come back by two ways: the treasury sums from the accumulator itself, the rest through the
 * shared arrays of refunds and closed budgets and through LeeTotalesNP. DatosInformacionTesoreria
 * reruns all of it and reads the stored result.
 */
#include "engine/InformacionTesoreria.h"

#include "engine/Devoluciones.h"
#include "engine/Globales.h"
#include "engine/SaldosNP.h"
#include "engine/Tesoreria.h"
#include "engine/Cerrados.h"
#include "engine/RecorridoDiario.h"
#include "engine/LiquidacionPpto.h"
#include "platform/db/Transaction.h"

FigurasTesoreria InformacionTesoreria;

void CalculaInformacionTesoreria()
{
    SumaTesoreria tesoreria(true);
    CalculaInformacionTesoreria(tesoreria);
}

void CalculaInformacionTesoreria(SumaTesoreria& tesoreria)
{
    // Built aside: a failure part-way leaves the last computation whole.
    FigurasTesoreria f;
    TotalEjecutado(f.IngresosCorriente, f.GastosCorriente);
    // The refunds, the treasury accounts, the closed budgets and the
    // non-budgetary balances are sums over the same rows: one pass feeds
    // them all, read with the non-budgetary rewrite.
    db::Transaction t(RutaDatos);
    AcumulaDevoluciones devoluciones;
    SumaCerrados obligaciones(true, false), derechos(false, false);
    SumaSaldosNP np;
    // Each row goes only to the totals its code moves, in this order.
    RepartoPorCodigo<5> reparto([&](quint64 codigo, quint64 codigo7) {
        return RepartoPorCodigo<5>::Clases{AcumulaDevoluciones::Clase(codigo), SumaTesoreria::Clase(codigo),
                                           obligaciones.Clase(codigo), derechos.Clase(codigo),
                                           SumaSaldosNP::Clase(codigo7)};
    });
    RecorreDiario(RutaDatos, {}, [&](const ApunteDiario& a) {
        // The positions in k follow the Clases list above, so a change there has to be matched
        // here. A zero class means the row does not move that total.
        const auto& k = reparto.De(a);
        if (k[0])
            devoluciones.Suma(a, k[0]);
        if (k[1])
            tesoreria.Suma(a, k[1]);
        if (k[2])
            obligaciones.Suma(a, k[2]);
        if (k[3])
            derechos.Suma(a, k[3]);
        if (k[4])
            np.Suma(a, k[4]);
    });
    np.Escribe();
    t.commit();
    // The Termina calls stay ahead of the loops below, which sum the arrays of refunds and closed
    // budgets.
    devoluciones.Termina();
    obligaciones.Termina();
    derechos.Termina();

    for (const RegistroDevolucion& r : DevolucionesIngresos)
        f.Devoluciones += r.Pagadas;
    const SaldosTesoreria c = tesoreria.Cuentas();
    f.SaldoTesoreria = c.anterior;
    f.CobrosTesoreria = c.cobros;
    f.PagosTesoreria = c.pagos;
    const SaldosTesoreria fo = tesoreria.Formalizacion();
    f.SaldoFormalizacion = fo.anterior;
    f.CobrosFormalizacion = fo.cobros;
    f.PagosFormalizacion = fo.pagos;
    // Needs the refund loop above to have run: 1000 collected with 50 refunded leaves 950.
    f.IngresosCorriente -= f.Devoluciones;
    for (const RegistroCerrado& r : CerradosIngresos)
        f.CobrosCerrados += r.Realizado;
    for (const RegistroCerrado& r : CerradosGastos)
        f.PagosCerrados += r.Realizado;
    const TotalesNoPresupuestarios n = LeeTotalesNP();
    f.AbonosNP = n.abonos;
    f.CargosNP = n.cargos;
    InformacionTesoreria = f;
}

void DatosInformacionTesoreria(Importe& SaldoInicial, Importe& TotalCobros, Importe& TotalPagos,
                               Importe& SaldoFinal)
{
    // Cleared first, so that a computation that fails leaves zeros in the caller's variables and
    // not earlier figures.
    SaldoInicial = TotalCobros = TotalPagos = SaldoFinal = Importe();
    CalculaInformacionTesoreria();
    const FigurasTesoreria& f = InformacionTesoreria;
    SaldoInicial = f.SaldoInicial();
    TotalCobros = f.Cobros();
    TotalPagos = f.Pagos();
    SaldoFinal = f.SaldoFinal();
}
