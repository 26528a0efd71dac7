/*
 * Prints the affected income and expenses of each project on landscape pages of its own, and then
 * a page with the accumulated deviations of them all. ListadoRecursosAfectados recomputes both
 * budgets, zeroes the two totals and hands the projects one by one to ImprimeProyecto, which lists
 * the lines, works out the deviation and adds it to one of the totals. PaginaTotales only reads
 * those totals, so it has to come after the last project. The frame is drawn with fixed
 * coordinates, and the figures of the project pages rely on them.
 */
#include "reports/prnRecursosAfectados.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "platform/db/Query.h"
#include "core/print/prnComunes.h"
#include "reports/prnLiquidacionPpto.h"

#include <cmath>
#include <vector>

Importe DesviacionesPositivas;
Importe DesviacionesNegativas;

using namespace Afectados;

namespace {

using namespace Listado;

// ---- The printout ---------------------------------------------------------

// "<key>- <name of the budget line>", the name empty when the line is gone.
QString Etiqueta(const QString& partida)
{
    // The key is the side letter, one digit of group and the subconcept without its point: G192000
    // gives group 1 and 920.00, the form the tables store.
    const QString subconcepto = partida.mid(2, 3) + u'.' + partida.mid(5, 2);
    const bool ingreso = partida.startsWith(u'I');
    db::Query q(RutaDatos, ingreso ? QStringLiteral("SELECT NOMBRE FROM PRESUPUESTOI WHERE SUBCONCEPTO = ?")
                                   : QStringLiteral("SELECT NOMBRE FROM PRESUPUESTOG WHERE GRUPO = ? "
                                                    "AND SUBCONCEPTO = ?"));
    if (!ingreso)
        q.addBind(partida.mid(1, 1));
    // The binds follow the order of the question marks: the group goes first, and only on the
    // expense side, because the income query has no GRUPO.
    q.addBind(subconcepto);
    q.open();
    return partida + QStringLiteral("- ") + (q.eof() ? QString() : q.asString(0));
}

// The coefficient as printed: two decimals, halves to the even digit. A
// quotient such as 29 / 200 is a decimal half that binary holds only near
// enough, so a hair either side of .5 counts as the half.
long double RedondeaAlPar(long double valor)
{
    // Traced with 0.145: x is 14.5 and abajo 14, which is even, so 0.14 results. With 0.155, abajo
    // is 15, odd, and the result is 0.16. Away from a half the ordinary rounding applies.
    const long double x = valor * 100.0L;
    const long double abajo = std::floor(x);
    if (std::fabs(x - abajo - 0.5L) < 1e-9L)
        return (std::fmod(abajo, 2.0L) == 0 ? abajo : abajo + 1) / 100.0L;
    return std::round(x) / 100.0L;
}

// The project's number: its code read as an integer.
QString Numero(const QString& codigo)
{
    // A code such as 007 prints as 7; one that is not a whole number prints as it stands.
    bool ok = false;
    const qlonglong n = codigo.toLongLong(&ok);
    return ok ? QString::number(n) : codigo;
}

// Draws rules and headings only, so it can be repeated on every page of a project. The bottom rows
// at 160, 170 and 180 and the columns up to x 280 are the cells ImprimeProyecto fills, each figure
// placed 1 mm left of a rule; move both together.
void MarcoProyectos()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(20, 35, QStringLiteral("2. INFORMACIÓN SOBRE EJECUCIÓN PRESUPUESTARIA"), 14, NegritaSubrayada);
    Texto(20, 42, QStringLiteral("2.5. RECURSOS AFECTADOS"), 12, Negrita);
    Caja(20, 50, 280, 190);
    Linea(20, 70, 280, 70);
    Linea(220, 61, 280, 61);
    Linea(130, 160, 220, 160);
    Linea(130, 170, 220, 170);
    Linea(30, 180, 280, 180);
    for (int x : {30, 130, 170, 195, 220})
        Linea(x, 50, x, 190);
    Linea(250, 61, 250, 70);
    Linea(250, 180, 250, 190);
    Texto(25, 59, QStringLiteral("Nº"), 12, Negrita, Centrado);
    Texto(80, 59, QStringLiteral("DATOS IDENTIFICATIVOS"), 10, Negrita, Centrado);
    Texto(150, 59, QStringLiteral("PERIODO"), 10, Negrita, Centrado);
    Texto(182, 59, QStringLiteral("(1) INGRESOS"), 10, Negrita, Centrado);
    Texto(207, 59, QStringLiteral("(2) GASTOS"), 10, Negrita, Centrado);
    Texto(250, 51, QStringLiteral("DESVIACIÓN DE FINANCIACIÓN"), 8, Negrita, Centrado);
    Texto(250, 54, QStringLiteral("ACUMULADA"), 8, Negrita, Centrado);
    Texto(250, 57, QStringLiteral("(3) = (1) - CF x (2)"), 8, Negrita, Centrado);
    Texto(235, 62, QStringLiteral("POSITIVA"), 8, Negrita, Centrado);
    Texto(235, 66, QStringLiteral("[Cuando (3) > 0]"), 8, Negrita, Centrado);
    Texto(265, 62, QStringLiteral("NEGATIVA"), 8, Negrita, Centrado);
    Texto(265, 66, QStringLiteral("[Cuando (3) < 0]"), 8, Negrita, Centrado);
    Texto(132, 163, QStringLiteral("a) EJERCICIO CORRIENTE"), 8);
    Texto(132, 173, QStringLiteral("b) AÑOS ANTERIORES"), 8);
    Texto(169, 183, QStringLiteral("TOTAL (a + b)"), 8, Negrita, Derecha);
    Texto(32, 183, QStringLiteral("COEFICIENTE DE FINANCIACIÓN (CF)"), 10, Negrita);
}

void NombreProyecto(const Proyecto& p)
{
    TextoAjustado(31, 71, 130, 75, p.nombre, 8, Negrita);
    Texto(25, 120, Numero(p.codigo), 12, Negrita, Centrado);
}

// The rows of a project's page, 5 mm apart from y 85; a row below y 170
// goes on over a new page, which repeats the frame, the name and the number.
struct FilasProyecto : TFilasListado {
    // The callback keeps a reference to the project, which therefore has to outlive the rows.
    explicit FilasProyecto(const Proyecto& p)
        : TFilasListado(85, 5, 170, [&p] {
              MarcoProyectos();
              NombreProyecto(p);
          })
    {
    }
};

// The lines of one side from the current row on.
void ImprimeLineas(TFilasListado& filas, const std::vector<LineaProyecto>& lineas)
{
    // The walk works on the caller's rows, so whatever is printed next goes on below the last
    // line, on whichever page that is. The text box is 4 mm high within a row of 5, which keeps
    // neighbouring lines apart.
    TRecorridoListado<LineaProyecto> r(0, {}, &filas);
    r.Linea = [](const LineaProyecto& l, int y) { TextoAjustado(31, y, 130, y + 4, Etiqueta(l.partida), 8); };
    for (const LineaProyecto& l : lineas)
        r(l);
    r.Termina();
}

// A heading of the expense side below y 175 would stand on the rule at 180
// and over the coefficient row: it goes on over a new page too.
void Encabezado(TFilasListado& filas)
{
    if (filas.Y() > 175)
        filas.NuevaPagina();
}

// Expects the frame already drawn on the current page. The lists go first and the bottom figures
// after them, so when the lines run over, the amounts, the coefficient and the deviation stand on
// the project's last page.
void ImprimeProyecto(TEjecucionListado& listado, const Proyecto& p)
{
    NombreProyecto(p);
    Texto(31, 75, QStringLiteral("INICIO EN: ") + p.inicio + QStringLiteral("   FINALIZACIÓN EN: ") + p.fin, 8);

    const std::vector<LineaProyecto> lineasIngreso = LineasProyecto(p.codigo, QStringLiteral("I"));
    const std::vector<LineaProyecto> lineasGasto = LineasProyecto(p.codigo, QStringLiteral("G"));
    const Lado ingresos = Suma(lineasIngreso), gastos = Suma(lineasGasto);

    Texto(31, 80, QStringLiteral("INGRESOS AFECTADOS:"), 8, Negrita);
    FilasProyecto filas(p);
    ImprimeLineas(filas, lineasIngreso);
    Texto(31, filas.Y(), QStringLiteral("PREVISIÓN TOTAL DE INGRESOS:"), 8, Negrita);
    Cifra(129, filas.Siguiente(), ingresos.previsto, 10, Negrita);
    Encabezado(filas);
    Texto(31, filas.Siguiente(), QStringLiteral("GASTOS AFECTADOS:"), 8, Negrita);
    ImprimeLineas(filas, lineasGasto);
    Encabezado(filas);
    Texto(31, filas.Y(), QStringLiteral("PREVISIÓN TOTAL DE GASTOS:"), 8, Negrita);
    Cifra(129, filas.Y(), gastos.previsto, 10, Negrita);

    const long double cf = CoeficienteDe(p.coeficiente, ingresos, gastos);
    const Importe acumIngresos = ingresos.realizado + p.acumulados.Ingresos;
    const Importe acumGastos = gastos.realizado + p.acumulados.Gastos;
    Cifra(194, 163, ingresos.realizado, 10, Negrita);
    Cifra(219, 163, gastos.realizado, 10, Negrita);
    Cifra(194, 173, p.acumulados.Ingresos, 10, Negrita);
    Cifra(219, 173, p.acumulados.Gastos, 10, Negrita);
    Cifra(194, 183, acumIngresos, 10, Negrita);
    Cifra(219, 183, acumGastos, 10, Negrita);
    // Only the printed coefficient is rounded; the deviation below uses the full one. With a
    // coefficient of 0.145 and expenses of 10000, the page shows 0.14 but 1450 is subtracted, not
    // 1400.
    Texto(129, 183, FormatoNumero(RedondeaAlPar(cf)), 10, Negrita, Derecha);

    // Income of 1000, expenses of 2000 and a coefficient of 0.4 give 1000 - 800 = 200, a positive
    // deviation.
    const Importe desviacion = acumIngresos - acumGastos * cf;
    if (desviacion > Importe()) {
        DesviacionesPositivas += desviacion;
        Cifra(249, 183, desviacion, 10, Negrita);
    } else {
        // A deviation of exactly zero comes here too: it prints in the negative column and leaves
        // the total as it was.
        DesviacionesNegativas += desviacion;
        Cifra(279, 183, desviacion, 10, Negrita);
    }
}

void PaginaTotales()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(50, 35, QStringLiteral("2. INFORMACIÓN SOBRE EJECUCIÓN PRESUPUESTARIA"), 14, NegritaSubrayada);
    Texto(50, 42, QStringLiteral("2.5. RECURSOS AFECTADOS. TOTAL DESVIACIONES DE FINANCIACIÓN ACUMULADAS"), 12,
          Negrita);
    Caja(60, 70, 220, 90);
    Linea(160, 70, 160, 90);
    Linea(190, 70, 190, 90);
    Linea(160, 80, 220, 80);
    Texto(110, 79, QStringLiteral("TOTAL DESVIACIONES DE FINANCIACIÓN ACUMULADAS"), 10, Negrita, Centrado);
    Texto(175, 72, QStringLiteral("POSITIVAS"), 10, Negrita, Centrado);
    Texto(205, 72, QStringLiteral("NEGATIVAS"), 10, Negrita, Centrado);
    Cifra(189, 83, DesviacionesPositivas, 10, Negrita);
    Cifra(219, 83, DesviacionesNegativas, 10, Negrita);
}

} // namespace

void ListadoRecursosAfectados(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    // Both recomputations run before the projects and their lines are read.
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    listado.Comienza(QStringLiteral("Recursos Afectados"), true);
    // ImprimeProyecto adds to these totals, so without the reset a second printout would start
    // from the sums of the first.
    DesviacionesPositivas = Importe();
    DesviacionesNegativas = Importe();
    const std::vector<Proyecto> proyectos = Proyectos();
    // The first page gets its frame here and the later ones inside the loop, after their page
    // break. With no projects the printout is an empty frame followed by totals of zero.
    MarcoProyectos();
    for (size_t i = 0; i < proyectos.size(); ++i) {
        if (i > 0) {
            listado.NuevaPagina();
            MarcoProyectos();
        }
        ImprimeProyecto(listado, proyectos[i]);
    }
    listado.NuevaPagina();
    PaginaTotales();
    listado.Termina();
}

namespace {

// The initialiser runs during static initialisation and registers the menu command; the constant
// exists only to give it a place to run.
const bool comandos = [] {
    RegistraComando(QStringLiteral("mnRecursosAfectadosClick"), [] { ListadoRecursosAfectados(true); });
    return true;
}();

} // namespace
