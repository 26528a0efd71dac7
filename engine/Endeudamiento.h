#pragma once
// The entity's debts (DEUDA.DB) and what the journal moved on them this
// year. ALTAS, CANCELACIONES and INTERESES of a debt are a stored copy of its
// journal entries (DEUDA = CODIGO); RecalculaDeuda makes them true again.
#include "platform/values/Importe.h"
#include <QString>
#include <array>

// The three figures of debt Codigo from its entries "NPINDEU" (new debt),
// "NPPADEU" (repayment), "PCTEGPD" (budget payment: amortisation in
// IMPORTEA, interest in IMPORTEB) and "PCTEGRD" (its reversal).
void MovimientosDeuda(const QString& Codigo, Importe& Cancelaciones, Importe& Intereses, Importe& Altas);

// Rewrites ALTAS, CANCELACIONES and INTERESES of every debt from one pass
// over the journal, in one transaction (every debt or none).
void RecalculaDeuda();

// Kind of debt (MODALIDAD "0" loans .. "3" other liabilities) by five
// figures: balance at 1 January, new debt, cancellations, balance at
// 31 December (1 + 2 - 3), interest charged to the budget.
using TablaDeuda = std::array<std::array<Importe, 5>, 4>;
extern TablaDeuda TotalesDeuda;

// RecalculaDeuda, then TotalesDeuda from every debt. A blank MODALIDAD, or
// one the debt card never writes, counts as "other liabilities".
void CalculaEndeudamiento();
