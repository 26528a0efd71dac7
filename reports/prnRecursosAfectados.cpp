#include "reports/prnRecursosAfectados.h"

#include "budget/RealizadoAfectado.h"
#include "core/Globales.h"
#include "platform/db/Query.h"

#include <vector>

namespace {

struct Lado {
    Importe previsto;
    Importe realizado;
};

// The project's lines of one side ("I" or "G"): what they plan and realise.
Lado LeeLado(const QString& Codigo, const QString& prefijo)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT PARTIDA, PCORRIENTE FROM LAFECTADOS "
                                          "WHERE CODIGO = ? AND PARTIDA LIKE ?"));
    q.addBind(Codigo);
    q.addBind(prefijo + u'%');
    Lado l;
    for (q.open(); !q.eof(); q.next()) {
        const QString partida = q.asString(0);
        l.previsto += q.asImporte(1);
        l.realizado += prefijo == QLatin1String("I") ? RealizadoLineaIngreso(Codigo, partida)
                                                     : RealizadoLineaGasto(Codigo, partida);
    }
    return l;
}

// The deviation of every project of AFECTADOS.DB, in CODIGO order, each
// with its own accumulated figures and coefficient.
std::vector<Importe> Desviaciones()
{
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, COEFICIENTE, INGRESOSACUM, GASTOSACUM "
                                          "FROM AFECTADOS ORDER BY CODIGO"));
    std::vector<Importe> d;
    for (q.open(); !q.eof(); q.next()) {
        Importe ingresos, gastos;
        long double coef = q.asImporte(1).aReal();
        d.push_back(DesviacionAfectado(q.asString(0), ingresos, gastos, {q.asImporte(2), q.asImporte(3)}, coef));
    }
    return d;
}

} // namespace

Importe DesviacionAfectado(const QString& Codigo, Importe& IngresosEjercicio, Importe& GastosEjercicio,
                           const AcumuladosAfectado& acumulados, long double& Coeficiente)
{
    const Lado ingresos = LeeLado(Codigo, QStringLiteral("I"));
    const Lado gastos = LeeLado(Codigo, QStringLiteral("G"));
    if (Coeficiente == 0)
        Coeficiente = gastos.previsto.esCero() ? 0.0L : ingresos.previsto.aReal() / gastos.previsto.aReal();
    IngresosEjercicio = ingresos.realizado;
    GastosEjercicio = gastos.realizado;
    return (ingresos.realizado + acumulados.Ingresos) - (gastos.realizado + acumulados.Gastos) * Coeficiente;
}

void TotalDesviaciones(bool Positivas, Importe& Total)
{
    Total = Importe();
    for (const Importe& d : Desviaciones())
        if (Positivas && !d.esNegativo())
            Total += d;
        else if (!Positivas && d.esNegativo())
            Total -= d;
}

Importe ExcesoFinanciacionAfectada()
{
    Importe exceso;
    for (const Importe& d : Desviaciones())
        if (d > Importe())
            exceso += d;
    return exceso.redondeado(2);
}
