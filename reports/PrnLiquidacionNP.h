#pragma once
// Unit PrnLiquidacionNP: the non-budgetary report, drawn from the balances
// the engine rebuilds.
#include "engine/SaldosNP.h"

// The printed section "5. INFORMACION SOBRE OPERACIONES NO PRESUPUESTARIAS"
// (landscape, two pages: debtor accounts, then creditor accounts), after
// RecalculaSaldosNP. The preview is portrait again afterwards.
void ListadoNoPresupuestarios(bool Interactivo);
// The fixed frame of one page: Deudora true for the debtor page.
void InformeNoPresupuestarios(bool Deudora);
// The amounts of the two pages. A row whose account the table lacks prints
// zeros.
void ListadoDeudoresNP();
void ListadoAcreedoresNP();
