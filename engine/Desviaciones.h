#pragma once
// The financing deviation of the projects with earmarked financing
// (AFECTADOS.DB, their lines in LAFECTADOS.DB), read from RutaDatos. The
// treasury remainder, the exports and the opening of the next year call
// DesviacionAfectado directly.
#include "platform/values/Importe.h"
#include <QString>
#include <vector>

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

// What the year-end printout walks.
namespace Afectados {

// One budget line of a project: its key as stored, what it plans this year
// and what the journal realised on it for the project.
struct LineaProyecto {
    QString partida;
    Importe previsto;
    Importe realizado;
};

// The project's lines of one side ("I" or "G").
std::vector<LineaProyecto> LineasProyecto(const QString& Codigo, const QString& prefijo);

struct Lado {
    Importe previsto;
    Importe realizado;
};

Lado Suma(const std::vector<LineaProyecto>& lineas);

// Coeficiente when it is not 0, else the planned income over the planned
// expense (0 when nothing is planned on expenses).
long double CoeficienteDe(long double Coeficiente, const Lado& ingresos, const Lado& gastos);

struct Proyecto {
    QString codigo, nombre, inicio, fin;
    long double coeficiente = 0;
    AcumuladosAfectado acumulados;
};

// Every project of AFECTADOS.DB in CODIGO order.
std::vector<Proyecto> Proyectos();

} // namespace Afectados
