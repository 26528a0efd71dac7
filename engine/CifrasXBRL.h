#pragma once
// Unit CifrasXBRL: the figures of the two XBRL returns. For the budget
// instance, the initial estimates of the year in cents by level (and their
// store in the template BASES/PENLOC2.DB); for the liquidation instance, the
// budget sums by chapter, article and area, the non-budgetary balances, the
// budget result and the figures of one code. exports/Penloc2 and
// exports/Lenloc2 write them.
#include "platform/values/Importe.h"

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

// ---------------------------------------------------------------------------
// Budget instance

// Valor in whole cents; an exact half goes to the even neighbour. 64 bits,
// so the total budget of any council fits.
int64_t ImporteCentimos(Importe Valor);

// One budget line in memory, texts cut to their widths.
struct LineaPresupuestoXBRL {
    QString Grupo;        // 1, expenses only
    QString Capitulo;     // 1
    QString Articulo;     // 2
    QString Concepto;     // 3
    QString Subconcepto;  // 6
    int64_t Importe = 0;  // PREVISION in cents
};
extern std::vector<LineaPresupuestoXBRL> PresupuestoIngresosXBRL;
extern std::vector<LineaPresupuestoXBRL> PresupuestoGastosXBRL;

// Fills both arrays from PRESUPUESTOI.DB and PRESUPUESTOG.DB of RutaDatos. An
// estimate that is not an amount raises a conversion error naming it.
void CargaPresupuestosXBRL();

// The amount in cents of one template row (exact comparisons): "TING" all
// income, "TGAS" all expenses, "TAREA" the expenses of area Area; "TCAP",
// "TART", "TCON", "TSUB" the income (Tipo "DEFECOING") or the expenses of
// that code, of area Area when it is not empty; anything else 0.
int64_t ImporteNivel(const QString& Tipo, const QString& Area, const QString& Partida, const QString& Nivel);

// CargaPresupuestosXBRL, then PREVINICIAL of every row of RutaBases +
// PENLOC2.DB but the fixed lines, in one transaction: a failure leaves the
// template as it was.
void CalculaPlantillaPenloc();

// ---------------------------------------------------------------------------
// Liquidation instance

// The four figures of an income or expense entry: definitive estimate or
// credits, net rights or obligations, net collections or payments of the
// year, collections or payments of closed years.
using CuatroCifras = std::array<Importe, 4>;

struct CifrasLiquidacion {
    std::array<CuatroCifras, 10> IngresosCapitulo{}, GastosCapitulo{};
    std::array<CuatroCifras, 100> IngresosArticulo{}, GastosArticulo{};
    std::array<std::array<Importe, 10>, 10> ObligacionesAreaCapitulo{};   // [area][chapter]
    Importe RemanenteAplicado;                  // estimate of subconcept 870.00
    std::array<Importe, 21> NoPresupuestarias{};   // 1..20
    std::array<Importe, 5> Tesoreria{};            // 1..4
    std::array<Importe, 16> Remanente{};           // 1..15
    std::array<Importe, 23> Resultado{};           // 1..22
};
// What the last run gathered; every run starts it from zero.
extern CifrasLiquidacion Liquidacion;

// One pass over each budget table of RutaDatos (its execution columns as
// they stand): chapter, article and area-and-chapter sums, and the remanent
// applied. A GRUPO, CAPITULO or ARTICULO that is not a number raises an
// error naming table, column and value.
void SumaPresupuestosLiquidacion();
// The fourth figures from the per-line closed-budget arrays (key "G" + area
// + concept + subconcept, "I " + concept + subconcept).
void SumaCerradosLiquidacion();
// Non-budgetary figures 1-10 (debtors and pending payments) and 11-20
// (creditors and pending receipts) from SUBCONNP.DB of RutaDatos; a missing
// account counts 0.
void SaldoDeudoresNP();
void SaldoAcreedoresNP();
// The 22 budget-result figures from the chapter figures, the remanent applied
// and the two deviation totals. Expense chapter 5 is in none of them.
void CalculaResultadoPresupuestario(Importe DesviacionesNegativas, Importe DesviacionesPositivas);

// The four figures of one code below article level: income concept ("TCON")
// or subconcept ("TSUB"); expense article, concept or subconcept ("TART",
// "TCON", "TSUB"), of area Area when it is not blank. Any other level: zeros.
CuatroCifras TotalesNivelIngresos(const QString& Nivel, const QString& Codigo);
CuatroCifras TotalesNivelGastos(const QString& Area, const QString& Nivel, const QString& Codigo);
