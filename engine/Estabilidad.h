#pragma once
// The budget stability figures at liquidation.

// Recomputes both budget tables and fills CamposTexto for the stability
// report: identity, officials, the non-financial income recognised net of
// refunds paid (chapters 1 to 7), the non-financial expense recognised
// (chapters 1 to 7), their difference, and the flag "S" / "E" / "D" with the
// answer "SÍ" / "NO". The chapter amounts of the budget documents are kept.
void CargaEstabilidadLiquidacion();
