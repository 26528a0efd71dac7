#pragma once
// The four wipes of the year the deletion dialogs run ("Borrar el
// Presupuesto", "Borrar Movimientos"). Each wipe is one transaction: all of
// it or nothing.

// Zeroes the seven amount columns of every line of both budgets; the lines stay.
void BorraCreditos();
// Deletes every line of both budgets.
void BorraPartidas();
// Deletes every journal row but the closed-budget openings "PCDOIAP"/"PCDOGAP".
void BorraApuntes();
// Empties the journal and zeroes the balances of banks, non-budgetary
// accounts and third parties; the master records stay.
void BorraApuntesYSaldos();

