/*
 * Works out, project by project, how far the earmarked income realised departs from the share of
 * expense it should finance. The lines of each side are read with their realised amounts, added
 * up, and combined with the accumulated figures and the coefficient. The two totals at the end run
 * this over the whole project table again on each call and differ in which signs they take and in
 * rounding.
 */
#include "engine/Desviaciones.h"

#include "engine/Globales.h"
#include "engine/RealizadoAfectado.h"
#include "platform/db/Query.h"

using namespace Afectados;

namespace {

bool EsIngreso(const QString& prefijo) { return prefijo == QLatin1String("I"); }

} // namespace

namespace Afectados {

std::vector<LineaProyecto> LineasProyecto(const QString& Codigo, const QString& prefijo)
{
    db::Query q(RutaDatos, QStringLiteral("SELECT PARTIDA, PCORRIENTE FROM LAFECTADOS "
                                          "WHERE CODIGO = ? AND PARTIDA LIKE ? ORDER BY PARTIDA"));
    q.addBind(Codigo);
    // The side is the first character of the key, so "I%" selects income lines and "G%" expense
    // lines.
    q.addBind(prefijo + u'%');
    std::vector<LineaProyecto> lineas;
    for (q.open(); !q.eof(); q.next()) {
        LineaProyecto l{q.asString(0), q.asImporte(1), {}};
        // Any prefix other than exactly "I" is treated as expense.
        l.realizado = EsIngreso(prefijo) ? RealizadoLineaIngreso(Codigo, l.partida)
                                         : RealizadoLineaGasto(Codigo, l.partida);
        lineas.push_back(l);
    }
    return lineas;
}

Lado Suma(const std::vector<LineaProyecto>& lineas)
{
    Lado l;
    for (const LineaProyecto& x : lineas) {
        l.previsto += x.previsto;
        l.realizado += x.realizado;
    }
    return l;
}

long double CoeficienteDe(long double Coeficiente, const Lado& ingresos, const Lado& gastos)
{
    if (Coeficiente != 0)
        return Coeficiente;
    // Planned income of 60000 over planned expense of 80000 gives 0.75. The zero test avoids
    // dividing by nothing planned.
    return gastos.previsto.esCero() ? 0.0L : ingresos.previsto.aReal() / gastos.previsto.aReal();
}

std::vector<Proyecto> Proyectos()
{
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE, INICIO, FIN, COEFICIENTE, INGRESOSACUM, "
                                          "GASTOSACUM FROM AFECTADOS ORDER BY CODIGO"));
    std::vector<Proyecto> p;
    for (q.open(); !q.eof(); q.next())
        p.push_back({q.asString(0), q.asString(1), q.asString(2), q.asString(3), q.asImporte(4).aReal(),
                     {q.asImporte(5), q.asImporte(6)}});
    return p;
}

} // namespace Afectados

namespace {

// The deviation of every project, in CODIGO order, each with its own
// accumulated figures and coefficient.
std::vector<Importe> Desviaciones()
{
    std::vector<Importe> d;
    // The reference is not const because DesviacionAfectado writes the coefficient it used back
    // into p. That changes only this local list, not the table. The two yearly amounts are
    // required by the call and dropped here.
    for (Proyecto& p : Proyectos()) {
        Importe ingresos, gastos;
        d.push_back(DesviacionAfectado(p.codigo, ingresos, gastos, p.acumulados, p.coeficiente));
    }
    return d;
}

} // namespace

Importe DesviacionAfectado(const QString& Codigo, Importe& IngresosEjercicio, Importe& GastosEjercicio,
                           const AcumuladosAfectado& acumulados, long double& Coeficiente)
{
    const Lado ingresos = Suma(LineasProyecto(Codigo, QStringLiteral("I")));
    const Lado gastos = Suma(LineasProyecto(Codigo, QStringLiteral("G")));
    // Both sides must be summed first, since a coefficient of 0 is derived from their planned
    // amounts. The caller's variable is overwritten, so reusing it for another project would carry
    // this coefficient over.
    Coeficiente = CoeficienteDe(Coeficiente, ingresos, gastos);
    IngresosEjercicio = ingresos.realizado;
    GastosEjercicio = gastos.realizado;
    // Income of 30000 plus 10000 accumulated, against expense of 40000 plus 20000 at 0.75, gives
    // 40000 - 45000 = -5000: less income than the expense called for.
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
    // Rounded once, after adding: two deviations of 0.0040 make 0.01, while rounding each one
    // first would give 0.
    return exceso.redondeado(2);
}
