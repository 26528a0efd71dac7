// The execution summaries of the current budget (whole year, or the advance
// of the liquidation to 30 June).
#include "engine/Estabilidad.h"
#include "reports/prnLiquidacionPpto.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/prnComunes.h"
#include "reports/prnLiquidacionPptoFilas.h"

#include <array>
#include <vector>

using namespace Listado;
using namespace Liquidacion;

namespace {

// Draws what the two summaries have in common, then calls columnas for the heads that differ.
// PaginaResumen adds the advance title and the date on top.
void CabeceraResumen(const QString& titulo, void (*columnas)())
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    MarcoLiquidacion();
    Texto(10, 36, titulo, 12, Negrita);
    Texto(54, 50, QStringLiteral("CLASIFICACIÓN ECONÓMICA"), 8, Negrita, Centrado);
    columnas();
}

} // namespace

void CabeceraResumenGastos()
{
    CabeceraResumen(QStringLiteral("RESUMEN DE LOS REMANENTES DE CRÉDITO."), CabeceraColumnasGastos);
}

void CabeceraResumenIngresos()
{
    CabeceraResumen(QStringLiteral("RESUMEN DE LAS PREVISIONES DE INGRESOS."), CabeceraColumnasIngresos);
}

namespace {

// The frame of every page of a summary.
void PaginaResumen(bool gastos, bool avance)
{
    if (gastos)
        CabeceraResumenGastos();
    else
        CabeceraResumenIngresos();
    if (avance)
        Texto(290, 36, QStringLiteral("AVANCE DE LIQUIDACIÓN HASTA EL 30/06/") + Ejercicio + QStringLiteral("."), 12,
              Negrita, Derecha);
    Texto(10, 42, QStringLiteral("Fecha de impresión: ") + FechaContable.toString(QStringLiteral("dd/MM/yyyy")), 10);
}

// Lines one after the other under the page frame, the running set drawn in
// the TOTAL PRESUPUESTO row of every page before it turns and after the last line.
template <class Suma>
void ImprimeResumen(const std::vector<LineaPpto>& lineas, bool gastos, bool avance,
                    const std::function<void(int y, const LineaPpto&)>& linea,
                    const std::function<Cifras(const Suma&)>& totales)
{
    Suma total;
    // The foot closure holds total by reference, so it draws the sum reached at that moment. That
    // is why total is declared first: it must outlive filas.
    TFilasListado filas(PrimeraFila, PasoFila, UltimaFila, [=] { PaginaResumen(gastos, avance); },
                        [&] { DibujaCifras(YTotales, totales(total), 8, Normal); });
    filas.Comienza();
    for (const LineaPpto& l : lineas) {
        // The page turn has to come before the sum: the foot of the page being left must not yet
        // count l, which is printed on the next one.
        filas.Salta();
        total.suma(l);
        linea(filas.Siguiente(), l);
    }
    filas.Pie();
}

// Figures 7 and 8 of the income summary, unrounded and with their sign: a
// positive excess of the estimate under column 7, a negative one under 8.
void ExcesoConSigno(Cifras& c, const Importe& exceso, bool ambos)
{
    // Cifras counts from 0, so figures 7 and 8 are slots 6 and 7. They are emptied first because
    // the caller hands over a set already filled. An excess of 120 gives 120 and a blank, or 120
    // and zero with ambos.
    c[6] = c[7] = std::nullopt;
    if (exceso > Importe()) {
        c[6] = exceso;
        if (ambos)
            c[7] = Importe();
    } else if (exceso < Importe() || ambos) {
        // An excess of -30 goes here with its minus sign. Exactly zero gets here only with ambos
        // and then shows zero in both columns; without it both stay blank.
        c[7] = exceso;
        if (ambos)
            c[6] = Importe();
    }
}

// Recalculates first and prints after, passing the same avance to both steps. The ImprimeEjecucion
// functions do no recalculation, so a direct caller prints what the budget tables hold.
void EjecutaResumen(bool gastos, bool avance, const QString& titulo)
{
    TEjecucionListado listado(Procesando);
    if (gastos)
        RecalculaPresupuestoGastos(avance);
    else
        RecalculaPresupuestoIngresos(avance);
    listado.Comienza(titulo, true);
    if (gastos)
        ImprimeEjecucionGastos(avance);
    else
        ImprimeEjecucionIngresos(avance);
    listado.Termina();
}

} // namespace

void ImprimeEjecucionGastos(bool Avance)
{
    ImprimeResumen<SumaGastos>(
        LeeLineas(QStringLiteral("PRESUPUESTOG.DB"), true), true, Avance,
        [](int y, const LineaPpto& l) {
            // Group and subconcept are joined with a dot: group 1 and subconcept 22000 read
            // 1.22000.
            DibujaFila(y, l.Grupo + QStringLiteral(".") + l.Subconcepto, 11, l.Nombre, CifrasLineaGasto(l));
        },
        [](const SumaGastos& s) { return s.cifras(); });
}

void ImprimeEjecucionIngresos(bool Avance)
{
    ImprimeResumen<SumaIngresos>(
        LeeLineas(QStringLiteral("PRESUPUESTOI.DB"), false), false, Avance,
        [](int y, const LineaPpto& l) {
            Cifras c = CifrasLineaIngreso(l);
            // Amounts of 1000, 0 and -1200 give -200, under column 8. With false, a line without
            // excess leaves both columns blank.
            ExcesoConSigno(c, l.Prevision + l.Comprometido + l.Recodev, false);
            DibujaFila(y, l.Subconcepto, 11, l.Nombre, c);
        },
        [](const SumaIngresos& s) {
            Cifras c = s.cifras(false);
            // The total row takes its excess from the running set and passes true, so the column
            // without excess shows zero instead of a blank.
            ExcesoConSigno(c, s.f[2] - s.f[3], true);
            return c;
        });
}

void ResumenEjecucionGastos()
{
    EjecutaResumen(true, false, QStringLiteral("Resumen de la ejecución del Presupuesto de Gastos"));
}

void AvanceEjecucionGastos()
{
    EjecutaResumen(true, true, QStringLiteral("Avance de la ejecución del Presupuesto de Gastos"));
}

void ResumenEjecucionIngresos()
{
    EjecutaResumen(false, false, QStringLiteral("Resumen de la ejecución del presupuesto de ingresos"));
}

void AvanceEjecucionIngresos()
{
    EjecutaResumen(false, true, QStringLiteral("Avance de la ejecución del presupuesto de ingresos"));
}

// ---- Menu commands ----------------------------------------------------------

namespace {

// The constant exists only so that its initialiser runs: the handlers are registered during static
// initialisation, and the lambdas wait until a command is called.
const bool comandos = [] {
    RegistraComando(QStringLiteral("ResumenLiquidacionGastosClick"), [] { ResumenEjecucionGastos(); });
    RegistraComando(QStringLiteral("ResumenLiquidacionIngresosClick"), [] { ResumenEjecucionIngresos(); });
    RegistraComando(QStringLiteral("AvanceLiquidacinPresupuestodeGastos1Click"), [] { AvanceEjecucionGastos(); });
    RegistraComando(QStringLiteral("AvanceLiquidacinPresupuestodeIngresos1Click"), [] { AvanceEjecucionIngresos(); });
    // The stability report is a document of the dossier: it needs the editor.
    RegistraComando(
        QStringLiteral("MnInformeEstabilidadLiqClick"),
        [] {
            // The figures are loaded before the editor opens the document. The third argument
            // tells whether an editor service is set.
            CargaEstabilidadLiquidacion();
            ServicioEditaDocumento()(10, QStringLiteral("Informe sobre Estabilidad. Liquidación"));
        },
        [] { return bool(ServicioEditaDocumento()); });
    return true;
}();

} // namespace
