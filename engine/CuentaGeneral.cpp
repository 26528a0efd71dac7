/*
 * Reads the budget, bank and non-budgetary tables and derives the figures of the general account
 * from them. The budget lines are recomputed and then read through one shared loader, while the
 * chapter sums use that loader on the columns as they stand. Those sums feed the groups of the
 * budget result. The reconciliation combines journal totals per account with the items stored for
 * each bank. No state is kept between calls, so the results follow the tables at the time of each
 * call.
 */
#include "engine/CuentaGeneral.h"

#include "engine/Globales.h"
#include "engine/RecorridoDiario.h"
#include "engine/Tesoreria.h"
#include "platform/db/Query.h"
#include "platform/values/Errores.h"
#include "engine/LiquidacionPpto.h"

#include <QHash>

namespace {

// A one-character code column read as a whole number.
int Digito(const QString& Valor, const char* Columna, const char* Tabla)
{
    // An empty value fails the size test before at(0) is reached. The result is 0 to 9, which lets
    // callers use it directly as an index into ten slots.
    if (Valor.size() != 1 || !Valor.at(0).isDigit() || Valor.at(0).unicode() > '9')
        throw ErrorConversion(QStringLiteral("El valor \"%1\" del campo %2 de la tabla %3 no es un dígito.")
                                  .arg(Valor, QLatin1String(Columna), QLatin1String(Tabla)));
    return Valor.at(0).unicode() - '0';
}

std::vector<LineaLiquidacion> LeeLineas(bool Gastos)
{
    // Income has no GRUPO, so an empty column takes its place and both queries keep the same
    // column positions for the loop below. A column added to one query must be added to the other
    // at the same position.
    const QString sql = Gastos
        ? QStringLiteral("SELECT GRUPO, CAPITULO, SUBCONCEPTO, NOMBRE, PREVISION, MODIFICADO, RECONOCIDO, "
                         "EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO FROM PRESUPUESTOG "
                         "ORDER BY GRUPO, CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO")
        : QStringLiteral("SELECT '' AS GRUPO, CAPITULO, SUBCONCEPTO, NOMBRE, PREVISION, MODIFICADO, RECONOCIDO, "
                         "EJECUTADO, COMPROMETIDO, RECODEV, DEVUELTO FROM PRESUPUESTOI "
                         "ORDER BY CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO");
    const char* tabla = Gastos ? "PRESUPUESTOG.DB" : "PRESUPUESTOI.DB";
    std::vector<LineaLiquidacion> lineas;
    db::Query q(RutaDatos, sql);
    for (q.open(); !q.eof(); q.next()) {
        LineaLiquidacion l;
        // The empty GRUPO of income would be rejected by Digito, so it is not read and Grupo stays
        // 0.
        if (Gastos)
            l.Grupo = Digito(q.asString(0), "GRUPO", tabla);
        l.Capitulo = Digito(q.asString(1), "CAPITULO", tabla);
        l.Subconcepto = q.asString(2);
        l.Nombre = QuitaEspacios(q.asString(3));
        l.Prevision = q.asImporte(4);
        l.Modificado = q.asImporte(5);
        l.Reconocido = q.asImporte(6);
        l.Ejecutado = q.asImporte(7);
        l.Comprometido = q.asImporte(8);
        l.Recodev = q.asImporte(9);
        l.Devuelto = q.asImporte(10);
        lineas.push_back(l);
    }
    return lineas;
}

} // namespace

std::array<QString, 10> NombresAreas()
{
    std::array<QString, 10> nombres;
    db::Query q(RutaBases, QStringLiteral("SELECT GRUPO, NOMBRE FROM GRUPOG"));
    for (q.open(); !q.eof(); q.next()) {
        const QString g = q.asString(0);
        // Only the ten digit slots exist; another code names no area.
        if (g.size() == 1 && g.at(0) >= QLatin1Char('0') && g.at(0) <= QLatin1Char('9'))
            nombres[size_t(g.at(0).unicode() - '0')] = q.asString(1);
    }
    return nombres;
}

QString LineaLiquidacion::CodigoEconomico() const
{
    // Positions count from 1, and the fourth character, the point, is skipped: "870.00" gives
    // "87000".
    return SubCadena(Subconcepto, 1, 3) + SubCadena(Subconcepto, 5, 2);
}

std::vector<LineaLiquidacion> LineasLiquidacionGastos()
{
    // The loader reads stored columns, so the recomputation has to come first or the lines would
    // carry earlier execution figures.
    RecalculaPresupuestoGastos(false);
    return LeeLineas(true);
}

std::vector<LineaLiquidacion> LineasLiquidacionIngresos()
{
    RecalculaPresupuestoIngresos(false);
    return LeeLineas(false);
}

RemanentesCredito CalculaRemanentesCredito(Importe Definitivo, Importe Reconocido, Importe Comprometido)
{
    // The two parts add up to r in both branches. With 1000 definitive and 700 recognised, r is
    // 300: commitments of 400 give 300 and 0, commitments of 100 give 100 and 200. With 500
    // definitive, 700 recognised and no commitments, r is -200 and the result is 0 and -200.
    const Importe r = Definitivo - Reconocido;
    if (Comprometido >= r && r > Importe())
        return {r, Importe()};
    return {Comprometido, r - Comprometido};
}

CifrasLineaIngresos CalculaLineaIngresos(const LineaLiquidacion& l)
{
    CifrasLineaIngresos c;
    // Refunds are taken from both rights and collection, so they cancel out in the pending figure.
    // Recognised 1000, collected 900 and refunds 50 give rights 950, collection 850 and pending
    // 100.
    c.Derechos = l.Reconocido - l.Recodev;
    c.Recaudacion = l.Ejecutado - l.Recodev;
    const Importe p = c.Derechos - c.Recaudacion;
    c.Pendiente = p >= Importe() ? p : Importe();
    // With a definitive estimate of 1200 and rights of 950 this is 250; it turns negative when the
    // rights exceed the estimate.
    c.Grado = l.Definitivo() - c.Derechos;
    return c;
}

SumasCapitulos SumasResultado()
{
    SumasCapitulos s;
    for (const LineaLiquidacion& l : LeeLineas(true))
        s.Gastos[size_t(l.Capitulo)] += l.Reconocido;
    for (const LineaLiquidacion& l : LeeLineas(false))
        s.Ingresos[size_t(l.Capitulo)] += l.Reconocido - l.Recodev;
    return s;
}

std::array<GrupoResultado, 6> GruposResultado(const SumasCapitulos& s)
{
    auto suma = [](const std::array<Importe, 10>& a, std::initializer_list<int> capitulos) {
        Importe t;
        for (int c : capitulos)
            t += a[size_t(c)];
        return t;
    };
    const auto& g = s.Gastos;
    const auto& i = s.Ingresos;
    // The third and sixth groups are totals summed again from the chapters: the third covers the
    // first two, the sixth covers the third, fourth and fifth. A chapter added to a partial group
    // must also be added to the totals that contain it.
    return {{
        {suma(i, {1, 2, 3, 4, 5}), suma(g, {1, 2, 3, 4})},
        {suma(i, {6, 7}), suma(g, {6, 7})},
        {suma(i, {1, 2, 3, 4, 5, 6, 7}), suma(g, {1, 2, 3, 4, 6, 7})},
        {suma(i, {8}), suma(g, {8})},
        {suma(i, {9}), suma(g, {9})},
        {suma(i, {1, 2, 3, 4, 5, 6, 7, 8, 9}), suma(g, {1, 2, 3, 4, 6, 7, 8, 9})},
    }};
}

std::vector<CuentaConciliada> CuentasConciliacion()
{
    SumaTesoreria saldos(false);
    RecorreDiario(RutaDatos, {}, [&](const ApunteDiario& a) { saldos.Suma(a); });
    return CuentasConciliacion(saldos);
}

std::vector<CuentaConciliada> CuentasConciliacion(const SumaTesoreria& Saldos)
{
    std::vector<CuentaConciliada> cuentas;
    // Holds positions and not pointers, because push_back may move the elements while the list
    // grows.
    QHash<QString, size_t> porCodigo;
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, CCC FROM BANCOS WHERE CODIGO NOT IN (?, ?) ORDER BY CODIGO"));
    q.addBind(CuentaCaja);
    q.addBind(CuentaFormalizacion);
    for (q.open(); !q.eof(); q.next()) {
        const QString codigo = q.asString(0);
        const SaldosTesoreria s = Saldos.Cuenta(codigo);
        // All three figures must be zero to drop the account: receipts of 100 against payments of
        // 100 keep it listed. A dropped account gets no entry in porCodigo, so its reconciliation
        // items are passed over below.
        if (s.anterior.esCero() && s.cobros.esCero() && s.pagos.esCero())
            continue;
        CuentaConciliada c;
        c.Codigo = codigo;
        // Trimming only decides whether the CCC is blank; a filled one is returned as stored.
        c.Texto = q.asString(1).trimmed().isEmpty() ? RellenaIzquierda(codigo, 20, QLatin1Char('0')) : q.asString(1);
        c.Anterior = s.anterior;
        c.Cobros = s.cobros;
        c.Pagos = s.pagos;
        porCodigo.insert(codigo, cuentas.size());
        cuentas.push_back(c);
    }
    // Every item read once; only those of the accounts listed count.
    db::Query items(RutaDatos, QStringLiteral("SELECT BANCO, OPERACION, IMPORTE FROM CONCILIACION ORDER BY BANCO"));
    for (items.open(); !items.eof(); items.next()) {
        const auto it = porCodigo.constFind(items.asString(0));
        if (it == porCodigo.constEnd())
            continue;
        CuentaConciliada& c = cuentas[it.value()];
        // An operation other than "C" or "P" adds to neither sum. With an entity balance of 120,
        // "C" items of 20 and "P" items of 5 make SaldoBanco 135.
        const QString op = items.asString(1);
        if (op == QLatin1String("C"))
            c.CobrosBanco += items.asImporte(2);
        else if (op == QLatin1String("P"))
            c.PagosBanco += items.asImporte(2);
    }
    return cuentas;
}

CuentaNP LeeCuentaNP(const QString& Codigo)
{
    CuentaNP c;
    db::Query q(RutaDatos, QStringLiteral("SELECT DEBE, HABER, RECTIFICACIONES, CARGOS, ABONOS FROM SUBCONNP "
                                          "WHERE CODIGO = ?"));
    q.addBind(Codigo);
    q.open();
    // Without a row the default amounts in c are returned, so the caller cannot tell a missing
    // account from one with all zeros.
    if (!q.eof()) {
        c.Debe = q.asImporte(0);
        c.Haber = q.asImporte(1);
        c.Rectificaciones = q.asImporte(2);
        c.Cargos = q.asImporte(3);
        c.Abonos = q.asImporte(4);
    }
    return c;
}
