#pragma once
// The treasury remainder of the year (liquid funds, plus rights pending
// collection, less obligations pending payment, less doubtful balances and
// the excess of earmarked financing), for the year-end report, the
// liquidation XBRL and the general-account XML.
#include "platform/values/Importe.h"

// The eleven figures a computation stores, and the four others of the
// statement worked out from them. No figure is rounded but the excess of
// earmarked financing.
struct FigurasRemanente {
    Importe FondosLiquidos;                  // 1
    Importe DerechosCorriente;               // 2
    Importe DerechosCerrados;                // 3
    Importe DerechosNoPresupuestarios;       // 4
    Importe CobrosPendientesAplicacion;      // 5
    Importe ObligacionesCorriente;           // 7
    Importe ObligacionesCerrados;            // 8
    Importe ObligacionesNoPresupuestarias;   // 9
    Importe PagosPendientesAplicacion;       // 10
    Importe SaldosDudosoCobro;               // 13
    Importe ExcesoFinanciacion;              // 14

    Importe TotalDerechos() const                                            // 6
    {
        return DerechosCorriente + DerechosCerrados + DerechosNoPresupuestarios - CobrosPendientesAplicacion;
    }
    Importe TotalObligaciones() const                                        // 11
    {
        return ObligacionesCorriente + ObligacionesCerrados + ObligacionesNoPresupuestarias -
               PagosPendientesAplicacion;
    }
    Importe RemanenteTotal() const { return TotalDerechos() + FondosLiquidos - TotalObligaciones(); }   // 12
    Importe RemanenteGastosGenerales() const                                 // 15
    {
        return RemanenteTotal() - SaldosDudosoCobro - ExcesoFinanciacion;
    }
    // Figure n (1 to 15) in the order of the printed statement.
    Importe Figura(int n) const;
};

// What the last CalculaRemanenteTesoreria left.
extern FigurasRemanente RemanenteTesoreria;

// Recomputes both budget tables, the closed budgets by year and the
// non-budgetary balances, then every figure. A DudosoCobro setting that is
// not a number raises a conversion error after the other figures are
// stored (doubtful balances then stay 0); a blank one counts as 0.
void CalculaRemanenteTesoreria();
// The figures from what is already there: the budget tables, the closed
// budgets by year and the non-budgetary balances as a pass over the journal
// left them, and the treasury totals (every account but formalisation) that
// pass summed.
struct SaldosTesoreria;
void CalculaRemanenteTesoreria(const SaldosTesoreria& Tesoreria);
// CalculaRemanenteTesoreria and its fifteen figures.
FigurasRemanente DatosRemanenteTesoreria();
