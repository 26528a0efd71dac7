#include "reports/prnRemanenteTesoreria.h"

#include "core/Comandos.h"
#include "engine/Globales.h"
#include "journal/PrnLiquidacionNP.h"
#include "journal/prnlibrobancos.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/values/Errores.h"
#include "reports/prnCerrados.h"
#include "reports/prnComunes.h"
#include "reports/prnLiquidacionPpto.h"
#include "reports/prnRecursosAfectados.h"

#include <algorithm>

FigurasRemanente RemanenteTesoreria{};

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
        const Importe deudor = q.asImporte(2) + rect + cargos - abonos;
        const Importe acreedor = q.asImporte(3) + rect + abonos - cargos;
        if (tipo == QLatin1String("D") && codigo != PagosPendientes)
            r.DerechosNoPresupuestarios += deudor;
        if (tipo == QLatin1String("H") && codigo != CobrosPendientes)
            r.ObligacionesNoPresupuestarias += acreedor;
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

    FigurasRemanente r;
    const SaldosTesoreria t = TotalesTesoreria();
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
    r.ExcesoFinanciacion = std::max(ExcesoFinanciacionAfectada(), Importe());
    RemanenteTesoreria = r;

    RemanenteTesoreria.SaldosDudosoCobro = r.DerechosCerrados * (PorcentajeDudosoCobro() / 100);
}

FigurasRemanente DatosRemanenteTesoreria()
{
    CalculaRemanenteTesoreria();
    return RemanenteTesoreria;
}

// ---- Printout --------------------------------------------------------------

namespace {

using namespace Listado;

void MarcoRemanente()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(50, 30, QStringLiteral("2. INFORMACION SOBRE EJECUCION PRESUPUESTARIA"), 14, NegritaSubrayada);
    Texto(50, 36, QStringLiteral("2.6 REMANENTE DE TESORERIA."), 12, Negrita);
    Caja(50, 50, 250, 175);
    for (int y : {60, 140, 150, 165})
        Linea(50, y, 250, y);
    Linea(190, 50, 190, 140);
    Linea(220, 60, 220, 175);
    Texto(125, 53, QStringLiteral("COMPONENTES"), 10, Normal, Centrado);
    Texto(220, 53, QStringLiteral("IMPORTES"), 10, Normal, Centrado);
}

} // namespace

void ListadoRemanenteTesoreria(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    CalculaRemanenteTesoreria();
    const FigurasRemanente& r = RemanenteTesoreria;
    listado.Comienza(QStringLiteral("Remanente de Tesorería"), true);
    MarcoRemanente();
    // Main lines in bold, their amounts at the outer column; components
    // indented, their amounts at the inner one. Subtracted figures print
    // positive: the sign is in the label.
    struct Fila { int y; const char* etiqueta; int figura; bool principal; };
    const Fila filas[] = {
        {65, "1.(+) Fondos Líquidos.", 1, true},
        {75, "2.(+) Derechos Pendientes de Cobro.", 6, true},
        {83, "-.(+) del Presupuesto Corriente.", 2, false},
        {88, "-.(+) de Presupuestos Cerrados.", 3, false},
        {93, "-.(+) de Operaciones No Presupuestarias.", 4, false},
        {98, "-.(-) Cobros Realizados pendientes de Aplicación definitiva.", 5, false},
        {110, "3.(-) Obligaciones Pendientes de Pago.", 11, true},
        {118, "-.(+) del Presupuesto Corriente.", 7, false},
        {123, "-.(+) de Presupuestos Cerrados.", 8, false},
        {128, "-.(+) de Operaciones No Presupuestarias.", 9, false},
        {133, "-.(-) Pagos Realizados pendientes de Aplicación definitiva.", 10, false},
        {144, "I. Remanente de Tesorería Total (1 + 2 + 3).", 12, true},
        {152, "II. Saldos de Dudoso Cobro.", 13, true},
        {158, "III. Exceso de Financiación afectada.", 14, true},
        {169, "IV. Remanentede Tesorería para Gastos Generales ( I - II - III).", 15, true},
    };
    for (const Fila& f : filas) {
        const int estilo = f.principal ? Negrita : Normal;
        Texto(f.principal ? 51 : 60, f.y, QString::fromUtf8(f.etiqueta), 10, estilo);
        Cifra(f.principal ? 249 : 219, f.y, r.Figura(f.figura), 10, estilo);
    }
    listado.Termina();
}

namespace {

// The items of "Liquidación" and of "Cuenta" > "Ejecución Presupuestaria".
const bool comandos = [] {
    RegistraComando(QStringLiteral("RemanentedeTesorera1Click"), [] { ListadoRemanenteTesoreria(true); });
    AliasComando(QStringLiteral("RemanenteTesoreriaClick"), QStringLiteral("RemanentedeTesorera1Click"));
    return true;
}();

} // namespace
