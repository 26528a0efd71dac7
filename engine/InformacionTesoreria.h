#pragma once
// The receipts and payments of the year split into current budget, closed
// budgets and non-budgetary operations, and the treasury balance from
// 1 January to the end, put together from the totals of the budget, the
// refunds, the closed budgets and the treasury units.
#include "platform/values/Importe.h"

// The figures of one computation. The formalisation account's payments
// count as non-budgetary receipts and its receipts as non-budgetary
// payments, so budget operations settled through it drop out of the flow.
struct FigurasTesoreria {
    Importe Devoluciones;             // income refunds paid in the year
    Importe SaldoTesoreria;           // every treasury account but formalisation, at 1 January
    Importe CobrosTesoreria, PagosTesoreria;
    Importe SaldoFormalizacion, CobrosFormalizacion, PagosFormalizacion;
    Importe IngresosCorriente;        // collected on the income budget, net of the refunds
    Importe GastosCorriente;          // paid on the expense budget
    Importe CobrosCerrados, PagosCerrados;
    Importe AbonosNP, CargosNP;       // sums over SUBCONNP.DB

    // The lines of the statement.
    Importe CobrosNP() const { return AbonosNP + PagosFormalizacion; }        // 1c
    Importe PagosNP() const { return CargosNP + CobrosFormalizacion; }        // 2c
    Importe Cobros() const { return IngresosCorriente + CobrosCerrados + CobrosNP(); }   // 1
    Importe Pagos() const { return GastosCorriente + PagosCerrados + PagosNP(); }        // 2
    Importe Flujo() const { return Cobros() - Pagos(); }                      // I
    Importe SaldoInicial() const { return SaldoTesoreria; }                   // 3
    Importe SaldoFinal() const { return Flujo() + SaldoInicial(); }           // II
};

// The last computation, overwritten by every run.
extern FigurasTesoreria InformacionTesoreria;

// Recomputes both budget tables and the non-budgetary balances on the way,
// and leaves the refunds and the by-year closed budgets in their arrays.
void CalculaInformacionTesoreria();
// The same, the treasury side summed into Tesoreria (made with the
// formalisation account), which the caller keeps: its accounts' figures
// serve whatever else needs them from the same journal.
class SumaTesoreria;
void CalculaInformacionTesoreria(SumaTesoreria& Tesoreria);
// Balance at 1 January, receipts, payments and the final balance.
void DatosInformacionTesoreria(Importe& SaldoInicial, Importe& TotalCobros, Importe& TotalPagos,
                               Importe& SaldoFinal);
