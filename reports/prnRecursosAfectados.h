#pragma once
// Unit prnRecursosAfectados: the financing deviation of the projects with
// earmarked financing (AFECTADOS.DB, their lines in LAFECTADOS.DB), read
// from RutaDatos, and the year-end printout of them. The treasury
// remainder, the exports and the opening of the next year call
// DesviacionAfectado directly.
#include "platform/values/Importe.h"
#include <QString>

// What a caller passes for one project: its INGRESOSACUM and GASTOSACUM
// (realised in earlier years). Named, so the two cannot be swapped.
struct AcumuladosAfectado {
    Importe Ingresos;
    Importe Gastos;
};

// Financing deviation of project Codigo: (I0 + acumulados.Ingresos) -
// (G0 + acumulados.Gastos) x Coeficiente, the product rounded to four
// decimals. IngresosEjercicio and GastosEjercicio receive I0 and G0, what
// the project's income and expense lines realised this year. A Coeficiente
// of 0 on entry is replaced by the planned income over the planned expense
// (PCORRIENTE sums), or stays 0 when nothing is planned on expenses; any
// other value is used as it comes.
Importe DesviacionAfectado(const QString& Codigo, Importe& IngresosEjercicio, Importe& GastosEjercicio,
                           const AcumuladosAfectado& acumulados, long double& Coeficiente);

// The sum over every project of AFECTADOS.DB of its deviations of 0 or more
// (Positivas) or of the absolute values of its negative ones, each project
// with its own stored figures. Not rounded.
void TotalDesviaciones(bool Positivas, Importe& Total);

// The excess of earmarked financing: the sum of the deviations above 0 of
// every project, rounded to cents.
Importe ExcesoFinanciacionAfectada();

// The totals of the last printout: the positive deviations, and the sum of
// those of 0 or below.
extern Importe DesviacionesPositivas;
extern Importe DesviacionesNegativas;

// Section 2.5 of the year-end report: one page per project (more when its
// lines do not fit), then the totals of the deviations. Recomputes the
// execution columns of both budget tables first.
void ListadoRecursosAfectados(bool Interactivo);
