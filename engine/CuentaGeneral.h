#pragma once
// Unit CuentaGeneral: the figures of the general account that the ministry's
// file carries and no printout computes the same way: the liquidation lines
// with their remainders, the chapter sums of the budget result, the bank
// accounts to reconcile and the non-budgetary accounts as stored. Everything
// is read from the tables of RutaDatos (and GRUPOG.DB of RutaBases) on every
// call; amounts that cannot be read raise ErrorConversion naming table,
// column and value.
#include "platform/values/Importe.h"

class SumaTesoreria;

#include <QString>
#include <array>
#include <vector>

// The area names of GRUPOG.DB by area digit; "" for an area without a row.
std::array<QString, 10> NombresAreas();

// One budget line, as stored after its execution columns were recomputed
// from the whole year's journal.
struct LineaLiquidacion {
    int Grupo = 0;               // area digit (expense lines only)
    int Capitulo = 0;
    QString Subconcepto;         // "CCC.SS"
    QString Nombre;              // trimmed
    Importe Prevision, Modificado, Reconocido, Ejecutado, Comprometido, Recodev, Devuelto;
    // "CCCSS": the economic code without its point.
    QString CodigoEconomico() const;
    Importe Definitivo() const { return Prevision + Modificado; }
};

// Expense: RecalculaPresupuestoGastos for the whole year, then every line
// of PRESUPUESTOG.DB in key order. A GRUPO or CAPITULO that is no digit
// raises ErrorConversion.
std::vector<LineaLiquidacion> LineasLiquidacionGastos();
// Income: the same on PRESUPUESTOI.DB.
std::vector<LineaLiquidacion> LineasLiquidacionIngresos();

// The remainders of an expense line: committed and uncommitted. When the
// commitments reach a positive remainder, all of it is committed; a
// negative remainder is left as it is.
struct RemanentesCredito {
    Importe Comprometidos, NoComprometidos;
};
RemanentesCredito CalculaRemanentesCredito(Importe Definitivo, Importe Reconocido, Importe Comprometido);

// The figures of an income line: net rights, net collection, pending at
// 31 December (never below 0) and the degree of realisation as an amount.
struct CifrasLineaIngresos {
    Importe Derechos, Recaudacion, Pendiente, Grado;
};
CifrasLineaIngresos CalculaLineaIngresos(const LineaLiquidacion& Linea);

// Chapter sums (0 to 9) of the stored columns: expense RECONOCIDO, income
// RECONOCIDO - RECODEV. Read as stored: the caller recomputes first.
struct SumasCapitulos {
    std::array<Importe, 10> Gastos{}, Ingresos{};
};
SumasCapitulos SumasResultado();

// The six groups of the budget result, in order: current operations,
// other non-financial, total non-financial, financial assets, financial
// liabilities, the year's result. Expense chapter 5 and chapter 0 enter
// none.
struct GrupoResultado {
    Importe Derechos, Obligaciones;
    Importe Diferencia() const { return Derechos - Obligaciones; }
};
std::array<GrupoResultado, 6> GruposResultado(const SumasCapitulos& Sumas);

// A bank account of the reconciliation: every account of BANCOS.DB but cash
// and formalisation with a balance, a receipt or a payment in the year, in
// code order, with the items of CONCILIACION.DB that the bank recorded and
// the entity not yet.
struct CuentaConciliada {
    QString Codigo;
    QString Texto;              // CCC, or the code padded to 20 with zeros
    Importe Anterior, Cobros, Pagos;
    Importe CobrosBanco, PagosBanco;          // items "C" and "P"
    Importe SaldoEntidad() const { return Anterior + Cobros - Pagos; }               // (7)
    Importe SaldoBanco() const { return SaldoEntidad() + CobrosBanco - PagosBanco; }  // (1)
    // (6) = (1) + (2) + (5) - ((4) + (3)); (2) and (3) are never recorded.
    Importe SaldoConciliado() const { return SaldoBanco() + PagosBanco - CobrosBanco; }
};
// Their balances from one pass over the journal for all of them.
std::vector<CuentaConciliada> CuentasConciliacion();
// The same from the totals of a pass already made (a SumaTesoreria of the
// whole journal).
std::vector<CuentaConciliada> CuentasConciliacion(const SumaTesoreria& Saldos);

// One account of SUBCONNP.DB as stored; zeros when it is not there.
struct CuentaNP {
    Importe Debe, Haber, Rectificaciones, Cargos, Abonos;
};
CuentaNP LeeCuentaNP(const QString& Codigo);
