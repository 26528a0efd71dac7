#pragma once
// Unit CamposDocumentos: the merge values of the budget documents, from the
// initial estimates of the year (PREVISION of PRESUPUESTOG.DB and
// PRESUPUESTOI.DB). The documents of the dossier read them from CamposTexto.
#include "engine/Globales.h"
#include "platform/values/Importe.h"

#include <array>

// Sums of PREVISION by chapter, indexed by the chapter digit 1..9 (element 0
// stays zero: a line of chapter 0 or of no digit counts in no chapter). An
// estimate that is not an amount raises the conversion error naming table,
// column, value and line.
struct EstimacionesCapitulos {
    std::array<Importe, 10> Gastos{};
    std::array<Importe, 10> Ingresos{};
};
EstimacionesCapitulos CalculaEstimacionesCapitulos();

// Identity, officials and the budget chapters (income 1..9 and total;
// expense 1..4, 6..9 and the total of all nine) into CamposTexto; the
// stability amounts and flags are left as they are.
void CargaCamposTexto();
// Identity and officials, then the stability of the initial budget: income
// and expense chapters 1..7, their difference, flag and answer. The chapter
// texts are left as they are.
void CargaEstabilidadPpto();

// Flag and answer of a stability difference: "S"/"SÍ" above zero, "E"/"SÍ"
// at zero, "D"/"NO" below.
void PonEstabilidad(TCamposTexto& campos, const Importe& diferencia);
