/*
 * Works out the treasury remainder as a set of figures kept in one global. It starts from the
 * treasury balance, adds up pending rights and obligations from the two budget tables, the
 * closed-year lists and the non-budgetary accounts, and ends with the financing excess and the
 * share of doubtful collection. The calculation reads stored state, so its sources must be brought
 * up to date beforehand, which the overload without arguments does.
 */
#include "engine/RemanenteTesoreria.h"

#include "engine/Desviaciones.h"
#include "engine/Globales.h"
#include "engine/SaldosNP.h"
#include "engine/Tesoreria.h"
#include "engine/Cerrados.h"
#include "engine/LiquidacionPpto.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/values/Errores.h"

#include <algorithm>

FigurasRemanente RemanenteTesoreria{};

// Numbers run from 1 to 15; 6, 11, 12 and 15 are worked out at the call, and any other number
// gives zero.
Importe FigurasRemanente::Figura(int n) const
{
    switch (n) {
    case 1: return FondosLiquidos;
    case 2: return DerechosCorriente;
    case 3: return DerechosCerrados;
    case 4: return DerechosNoPresupuestarios;
    case 5: return CobrosPendientesAplicacion;
    case 6: return TotalDerechos();
    case 7: return ObligacionesCorriente;
    case 8: return ObligacionesCerrados;
    case 9: return ObligacionesNoPresupuestarias;
    case 10: return PagosPendientesAplicacion;
    case 11: return TotalObligaciones();
    case 12: return RemanenteTotal();
    case 13: return SaldosDudosoCobro;
    case 14: return ExcesoFinanciacion;
    case 15: return RemanenteGastosGenerales();
    default: return {};
    }
}

namespace {

// Accounts of collections and of payments made and not yet applied: they
// correct the opposite side, never their own.
const QString CobrosPendientes = QStringLiteral("5540");
const QString PagosPendientes = QStringLiteral("5550");

Importe PendienteCerrados(const std::vector<RegistroCerrado>& cerrados)
{
    Importe s;
    for (const RegistroCerrado& r : cerrados)
        s += r.Pendiente();
    return s;
}

// Sum over a budget table, walked in its key order, of one line's pending figure.
template <class Pendiente>
Importe PendientePresupuesto(const QString& tabla, Pendiente pendiente)
{
    db::Table t(RutaDatos, tabla);
    Importe s;
    for (t.first(); !t.eof(); t.next())
        s += pendiente(t);
    return s;
}

void NoPresupuestarios(FigurasRemanente& r)
{
    db::Query q(RutaDatos, QStringLiteral(
                               "SELECT CODIGO, TIPO, DEBE, HABER, RECTIFICACIONES, CARGOS, ABONOS "
                               "FROM SUBCONNP ORDER BY CODIGO"));
    q.nameRowsBy("CODIGO", QStringLiteral("cuenta %1"));
    for (q.open(); !q.eof(); q.next()) {
        const QString codigo = q.asString(0), tipo = q.asString(1);
        const Importe rect = q.asImporte(4), cargos = q.asImporte(5), abonos = q.asImporte(6);
        // Charges raise a debit balance and lower a credit one, while rectifications raise both.
        // DEBE 100, RECTIFICACIONES 10, CARGOS 50 and ABONOS 30 give a deudor of 130.
        const Importe deudor = q.asImporte(2) + rect + cargos - abonos;
        const Importe acreedor = q.asImporte(3) + rect + abonos - cargos;
        if (tipo == QLatin1String("D") && codigo != PagosPendientes)
            r.DerechosNoPresupuestarios += deudor;
        if (tipo == QLatin1String("H") && codigo != CobrosPendientes)
            r.ObligacionesNoPresupuestarias += acreedor;
        // Set by code whatever the account's type, and assigned rather than added; an account
        // missing from SUBCONNP leaves its figure at zero.
        if (codigo == CobrosPendientes)
            r.CobrosPendientesAplicacion = acreedor;
        if (codigo == PagosPendientes)
            r.PagosPendientesAplicacion = deudor;
    }
}

// The DudosoCobro setting as a percentage; blank is its default "0".
long double PorcentajeDudosoCobro()
{
    const QString texto = DudosoCobro.trimmed();
    if (texto.isEmpty())
        return 0;
    Importe p;
    // Text that is no number stops the calculation instead of passing for 0 percent.
    if (!Importe::analiza(texto, &p))
        throw ErrorConversion(
            QStringLiteral("El porcentaje de Saldos de Dudoso Cobro de la configuración (\"%1\") no es un número.")
                .arg(DudosoCobro));
    return p.aReal();
}

} // namespace

void CalculaRemanenteTesoreria()
{
    RemanenteTesoreria = {};
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    CalculaObligacionesCerrados();
    CalculaDerechosCerrados();
    RecalculaSaldosNP();
    CalculaRemanenteTesoreria(TotalesTesoreria());
}

void CalculaRemanenteTesoreria(const SaldosTesoreria& t)
{
    // The global is cleared and the figures gathered in a local, so a failure before the copy back
    // leaves it empty rather than half filled.
    RemanenteTesoreria = {};
    FigurasRemanente r;
    r.FondosLiquidos = t.anterior + t.cobros - t.pagos;
    // Refunds recognised and paid cancel out: what is pending is what was
    // recognised and not collected.
    r.DerechosCorriente = PendientePresupuesto(QStringLiteral("PRESUPUESTOI.DB"), [](const db::Table& t) {
        const Importe devuelto = t.asImporte("DEVUELTO");
        return (t.asImporte("RECONOCIDO") - devuelto) - (t.asImporte("EJECUTADO") - devuelto);
    });
    r.DerechosCerrados = PendienteCerrados(CerradosIngresos);
    NoPresupuestarios(r);
    r.ObligacionesCorriente = PendientePresupuesto(QStringLiteral("PRESUPUESTOG.DB"), [](const db::Table& t) {
        return t.asImporte("RECONOCIDO") - t.asImporte("EJECUTADO");
    });
    r.ObligacionesCerrados = PendienteCerrados(CerradosGastos);
    // A shortfall counts as no excess: -300 becomes 0.
    r.ExcesoFinanciacion = std::max(ExcesoFinanciacionAfectada(), Importe());
    // Stored before the percentage is read: if that throws, the other figures stay and
    // SaldosDudosoCobro keeps its initial value.
    RemanenteTesoreria = r;

    // Applies to closed-year rights only: 1000 pending at a setting of 25 gives 250.
    RemanenteTesoreria.SaldosDudosoCobro = r.DerechosCerrados * (PorcentajeDudosoCobro() / 100);
}

FigurasRemanente DatosRemanenteTesoreria()
{
    CalculaRemanenteTesoreria();
    return RemanenteTesoreria;
}
