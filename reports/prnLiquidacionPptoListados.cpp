// The printed liquidation of the current budget: expenses by line, area and
// chapter; incomes by line and chapter; and the budget result of the year.
#include "reports/prnLiquidacionPpto.h"

#include "core/services/Comandos.h"
#include "engine/CuentaGeneral.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "platform/db/Table.h"
#include "core/print/prnComunes.h"
#include "reports/prnLiquidacionPptoFilas.h"

#include <array>
#include <optional>
#include <vector>

using namespace Listado;
using namespace Liquidacion;

namespace Liquidacion {

// An empty slot draws nothing, which keeps a blank apart from a printed zero. The limits follow
// the rules of MarcoLiquidacion: the first column lies between the rules at 98 and 122, its figure
// ends at 120 and its left limit is 120 - 21 = 99.
void DibujaCifras(int y, const Cifras& c, int tamano, int estilo)
{
    for (int i = 0; i < 8; ++i)
        if (c[i])
            Cifra(XCifras[i], y, *c[i], tamano, estilo, XCifras[i] - 21);   // 1 mm from the rule
}

std::vector<LineaPpto> LeeLineas(const QString& tabla, bool gastos)
{
    std::vector<LineaPpto> lineas;
    db::Table t(RutaDatos, tabla);
    // The key order of the table is kept in the vector. The by-line listings depend on it, since
    // they print a subtotal whenever the area, chapter or article differs from that of the next
    // line.
    for (t.first(); !t.eof(); t.next()) {
        LineaPpto l;
        // GRUPO is read for expenses and RECODEV for incomes only; in the other kind of line the
        // field keeps its default value. An income line therefore has an empty Grupo.
        if (gastos)
            l.Grupo = t.asString("GRUPO");
        l.Capitulo = t.asString("CAPITULO");
        l.Articulo = t.asString("ARTICULO");
        l.Subconcepto = t.asString("SUBCONCEPTO");
        l.Nombre = t.asString("NOMBRE");
        l.Prevision = t.asImporte("PREVISION");
        l.Modificado = t.asImporte("MODIFICADO");
        l.Reconocido = t.asImporte("RECONOCIDO");
        l.Ejecutado = t.asImporte("EJECUTADO");
        l.Comprometido = t.asImporte("COMPROMETIDO");
        if (!gastos)
            l.Recodev = t.asImporte("RECODEV");
        lineas.push_back(std::move(l));
    }
    return lineas;
}

void DibujaFila(int y, const QString& codigo, int xCodigo, const QString& nombre, const Cifras& c)
{
    Texto(xCodigo, y, codigo, 8);
    TextoAjustado(30, y, 98, y + 3, nombre, 8);
    DibujaCifras(y, c, 8, Normal);
}

namespace {

// The engine's rule for a line's remainders.
RemanentesCredito RemanentesLinea(const LineaPpto& l)
{
    // Lines, running sets and summaries all get their remainders through this call, so a subtotal
    // agrees with the lines printed above it. The first argument is the definitive credit: 1000
    // initial and 200 modified pass 1200.
    return CalculaRemanentesCredito(l.Prevision + l.Modificado, l.Reconocido, l.Comprometido);
}

} // namespace

Cifras CifrasLineaGasto(const LineaPpto& l)
{
    const Importe definitivos = l.Prevision + l.Modificado;
    const RemanentesCredito r = RemanentesLinea(l);
    // The third and sixth figures are derived, not stored. With 1000 initial, 200 modified, 900
    // recognised and 700 paid, the row starts 1000, 200, 1200, 900, 700, 200, and the two
    // remainders follow.
    return {l.Prevision, l.Modificado, definitivos, l.Reconocido, l.Ejecutado,
            l.Reconocido - l.Ejecutado, r.Comprometidos, r.NoComprometidos};
}

void SumaGastos::suma(const LineaPpto& l)
{
    // Every figure the sum of the lines as printed: the remainders are
    // limited line by line, never on the accumulated set.
    const RemanentesCredito r = RemanentesLinea(l);
    // Definitive credit and pending payment are plain sums and differences, so f[2] and f[5] can
    // be worked out again from the accumulated figures and still equal the sum of the lines. The
    // remainders cannot, because of their limit, and are added line by line.
    f[0] += l.Prevision;
    f[1] += l.Modificado;
    f[2] = f[0] + f[1];
    f[3] += l.Reconocido;
    f[4] += l.Ejecutado;
    f[5] = f[3] - f[4];
    f[6] += r.Comprometidos;
    f[7] += r.NoComprometidos;
}

Cifras CifrasLineaIngreso(const LineaPpto& l)
{
    // Refunds are taken from both the rights and the collection, so they cancel out in the pending
    // figure. Rights of 500, collection of 450 and refunds of 20 give 480, 430 and 50.
    const Importe netos = l.Reconocido - l.Recodev;
    const Importe recaudacion = l.Ejecutado - l.Recodev;
    Cifras c{l.Prevision, l.Modificado, l.Prevision + l.Modificado, netos, recaudacion,
             netos - recaudacion, std::nullopt, std::nullopt};
    // This excess starts from the stored Comprometido, whereas SumaIngresos works from the
    // estimate and the net rights. Both agree when Comprometido holds Modificado - Reconocido:
    // with 1000 initial, 100 modified, 900 recognised and 50 refunded, it is -800, and 1000 - 800
    // + 50 = 250 equals 1100 - 850.
    const Importe e = l.Prevision + l.Comprometido + l.Recodev;
    // The rounded value only decides the side; the figure stored is the unrounded one. An excess
    // of 0.004 rounds to zero and leaves both columns empty.
    const Importe r = e.redondeado(2);
    if (r > Importe())
        c[6] = e;
    else if (r < Importe())
        c[7] = -e;
    return c;
}

void SumaIngresos::suma(const LineaPpto& l)
{
    f[0] += l.Prevision;
    f[1] += l.Modificado;
    f[2] = f[0] + f[1];
    f[3] += l.Reconocido - l.Recodev;
    f[4] += l.Ejecutado - l.Recodev;
    f[5] = f[3] - f[4];
    // The excess is worked out again from the accumulated figures at every line, not added up, so
    // lines of opposite sign offset each other. An excess of 100 on one line and -30 on the next
    // leave 70 in f[6] and zero in f[7]. When the balance is negative, f[7] keeps the minus sign
    // until cifras removes it.
    const Importe d = f[2] - f[3];
    if (d > Importe()) {
        f[6] = d.redondeado(2);
        f[7] = Importe();
    } else {
        f[6] = Importe();
        f[7] = d.redondeado(2);
    }
}

Cifras SumaIngresos::cifras(bool omiteCeros) const
{
    Cifras c{f[0], f[1], f[2], f[3], f[4], f[5], std::nullopt, std::nullopt};
    // At most one of the two figures differs from zero. Without omiteCeros both slots are filled,
    // so the unused side prints as zero; with it, a balanced group shows neither.
    for (int i = 6; i < 8; ++i) {
        const Importe a = f[i] < Importe() ? -f[i] : f[i];
        if (!omiteCeros || !f[i].esCero())
            c[i] = a;
    }
    return c;
}

} // namespace Liquidacion

namespace {

// The digit of a code as 0..9, or -1 when it is not one digit.
int Digito(const QString& codigo)
{
    // Padding around the code is ignored: " 3 " gives 3, while an empty code or "12" gives -1.
    // Callers use the result as an array index, so they must test it first.
    const QString c = codigo.trimmed();
    if (c.size() == 1 && c[0] >= u'0' && c[0] <= u'9')
        return c[0].unicode() - u'0';
    return -1;
}

// NOMBRE of the classification row with that key, or "" when there is none.
QString NombreClasificacion(const QString& tabla, const std::vector<db::Value>& clave)
{
    // The classification tables are opened in RutaBases, unlike the budget lines, which LeeLineas
    // takes from RutaDatos. The values in clave go in the order of the table's key.
    db::Table t(RutaBases, tabla);
    return t.findKey(clave) ? t.asString("NOMBRE") : QString();
}

void FilaArticulo(int y, const QString& articulo, const Cifras& c)
{
    Texto(30, y, QStringLiteral("Total Artículo ") + articulo, 8, NegritaCursiva);
    DibujaCifras(y, c, 8, NegritaCursiva);
}

void FilaCapitulo(int y, const QString& capitulo, const Cifras& c)
{
    Texto(30, y, QStringLiteral("TOTAL CAPÍTULO ") + capitulo, 10, Negrita);
    DibujaCifras(y, c, 10, Negrita);
    // Rows are 5 mm apart, so a rule 4 mm down closes the chapter without touching the next row.
    Linea(10, y + 4, 290, y + 4);
}

// ---- Expense figures ------------------------------------------------------

// The summed figures of an area or a chapter: the remainders are the sums
// of its lines' remainders as the by-line section prints them.
struct SumaResumenGastos {
    // Only figures that can be added are kept; the definitive credit and the pending payment are
    // derived in cifras. The two remainders arrive already limited for each line.
    Importe Prevision, Modificado, Reconocido, Ejecutado, Comprometidos, NoComprometidos;
    void suma(const LineaPpto& l)
    {
        const RemanentesCredito r = RemanentesLinea(l);
        Prevision += l.Prevision;
        Modificado += l.Modificado;
        Reconocido += l.Reconocido;
        Ejecutado += l.Ejecutado;
        Comprometidos += r.Comprometidos;
        NoComprometidos += r.NoComprometidos;
    }
    // Joins finished sets into the page total. The remainders are added as they stand, because
    // computing them from the joined credits would apply the limit to the whole instead of to each
    // line.
    void suma(const SumaResumenGastos& o)
    {
        Prevision += o.Prevision;
        Modificado += o.Modificado;
        Reconocido += o.Reconocido;
        Ejecutado += o.Ejecutado;
        Comprometidos += o.Comprometidos;
        NoComprometidos += o.NoComprometidos;
    }
    Cifras cifras() const
    {
        return {Prevision, Modificado, Prevision + Modificado, Reconocido, Ejecutado, Reconocido - Ejecutado,
                Comprometidos, NoComprometidos};
    }
};

void EtiquetaArea(const QString& area)
{
    Texto(10, 42, QStringLiteral("Área de Gastos: ") + area, 10);
}

} // namespace

// ---- Page frames ----------------------------------------------------------

void MarcoLiquidacion()
{
    // The rule at 55 is broken between 170 and 242 because the three middle columns have headings
    // of full height. On both sides a group heading at y = 50 spans several columns, so the inner
    // rules at 122, 146 and 266 start at 55, below it.
    Caja(10, 48, 290, 203);
    Linea(10, 55, 170, 55);
    Linea(242, 55, 290, 55);
    Linea(10, 65, 290, 65);
    Linea(10, 195, 290, 195);
    // This rule stops at 195, unlike the others, so that the label of the totals row can run
    // across the code and description columns.
    Linea(28, 55, 28, 195);
    for (int x : {98, 170, 194, 218, 242})
        Linea(x, 48, x, 203);
    for (int x : {122, 146, 266})
        Linea(x, 55, x, 203);
    Texto(12, 197, QStringLiteral("TOTAL PRESUPUESTO"), 10, Negrita);
}

namespace {

void Encabezado(int x, int y, const QString& texto, int tamano = 8)
{
    Texto(x, y, texto, tamano, Negrita, Centrado);
}

void Encabezado3(int x, const QString& a, const QString& b, const QString& c)
{
    Encabezado(x, 52, a);
    Encabezado(x, 56, b);
    Encabezado(x, 60, c);
}

// Headings the expense and income columns share.
void EncabezadosComunes()
{
    Texto(10, 29, QStringLiteral("1. LIQUIDACIÓN DEL PRESUPUESTO"), 14, NegritaSubrayada);
}

} // namespace

void CabeceraColumnasGastos()
{
    EncabezadosComunes();
    // Group headings are centred between the outer rules of their columns: (98 + 170) / 2 = 134
    // and (242 + 290) / 2 = 266. A change to the rules in MarcoLiquidacion or to XCifras must be
    // followed here and in the income headings.
    Encabezado(134, 50, QStringLiteral("CRÉDITOS PRESUPUESTARIOS"));
    Encabezado(266, 50, QStringLiteral("REMANENTES DE CRÉDITO"));
    Encabezado(19, 60, QStringLiteral("CÓDIGO"));
    Encabezado(68, 60, QStringLiteral("DESCRIPCIÓN"));
    Encabezado(110, 60, QStringLiteral("INICIALES"));
    Encabezado(134, 60, QStringLiteral("MODIFICAC."));
    Encabezado(158, 60, QStringLiteral("DEFINITIVOS"));
    Encabezado3(182, QStringLiteral("OBLIGACIONES"), QStringLiteral("RECONOCIDAS"), QStringLiteral("NETAS"));
    Encabezado3(206, QStringLiteral("PAGOS"), QStringLiteral("REALIZADOS"), QStringLiteral("NETOS"));
    Encabezado3(230, QStringLiteral("OBLIGACIONES"), QStringLiteral("PTES. DE PAGO"), QStringLiteral("A 31 DIC."));
    Encabezado(254, 60, QStringLiteral("COMPROMETIDO"));
    Encabezado(278, 60, QStringLiteral("NO COMPROM."));
}

void CabeceraColumnasIngresos()
{
    EncabezadosComunes();
    Encabezado(134, 50, QStringLiteral("PREVISIONES PRESUPUESTARIAS"));
    Encabezado(266, 50, QStringLiteral("GRADO DE REALIZACIÓN"));
    Encabezado(19, 60, QStringLiteral("CÓDIGO"));
    Encabezado(68, 60, QStringLiteral("DESCRIPCIÓN"));
    Encabezado(110, 60, QStringLiteral("INICIALES"));
    Encabezado(134, 60, QStringLiteral("MODIFICAC."));
    Encabezado(158, 60, QStringLiteral("DEFINITIVAS"));
    Encabezado3(182, QStringLiteral("DERECHOS"), QStringLiteral("RECONOCIDOS"), QStringLiteral("NETOS"));
    Encabezado(206, 52, QStringLiteral("RECAUDACIÓN"));
    Encabezado(206, 60, QStringLiteral("NETA"));
    Encabezado3(230, QStringLiteral("DERECHOS"), QStringLiteral("PTES. DE COBRO"), QStringLiteral("A 31 DIC."));
    // These two columns take slots 6 and 7 of the income figures, the same excess placed by its
    // sign. Changing their order means changing every function that fills those slots.
    Encabezado(254, 56, QStringLiteral("EXCESO PREV."), 7);
    Encabezado(254, 60, QStringLiteral("SOBRE DCHOS."), 7);
    Encabezado(278, 56, QStringLiteral("EXCESO DCHOS."), 7);
    Encabezado(278, 60, QStringLiteral("SOBRE PREV."), 7);
}

void CabeceraLiquidacionGastos(int Tipo)
{
    static const QString titulos[3] = {
        QStringLiteral("1.1. LIQUIDACIÓN DEL PRESUPUESTO DE GASTOS - POR PARTIDAS PRESUPUESTARIAS"),
        QStringLiteral("1.1. LIQUIDACIÓN DEL PRESUPUESTO DE GASTOS - RESUMEN POR ÁREAS DE GASTOS"),
        QStringLiteral("1.1. LIQUIDACIÓN DEL PRESUPUESTO DE GASTOS - RESUMEN POR CAPÍTULOS"),
    };
    static const QString primeras[3] = {
        QStringLiteral("CLASIFICACIÓN ECONÓMICA"), QStringLiteral("ÁREA DE GASTOS"),
        QStringLiteral("CAPÍTULO"),
    };
    // A Tipo outside 1 to 3 falls back to the by-line titles, which also keeps the index inside
    // both arrays.
    const int i = (Tipo >= 1 && Tipo <= 3) ? Tipo - 1 : 0;
    CabeceraEntidad(FormaCabecera::Apaisada);
    MarcoLiquidacion();
    Texto(10, 36, titulos[i], 12, Negrita);
    Encabezado(54, 50, primeras[i]);
    CabeceraColumnasGastos();
}

void CabeceraLiquidacionIngresos(int Tipo)
{
    // Any value other than 2 gives the by-line frame.
    const bool porLinea = Tipo != 2;
    CabeceraEntidad(FormaCabecera::Apaisada);
    MarcoLiquidacion();
    Texto(10, 36,
          porLinea ? QStringLiteral("1.2. LIQUIDACIÓN DEL PRESUPUESTO DE INGRESOS - POR APLICACIONES PRESUPUESTARIAS")
                   : QStringLiteral("1.2. LIQUIDACIÓN DEL PRESUPUESTO DE INGRESOS - RESUMEN POR CAPÍTULOS"),
          12, Negrita);
    Encabezado(54, 50, porLinea ? QStringLiteral("CLASIFICACIÓN ECONÓMICA") : QStringLiteral("CAPÍTULO"));
    CabeceraColumnasIngresos();
}

// ---- Expense liquidation --------------------------------------------------

void ImprimeLiquidacionGastos()
{
    const std::vector<LineaPpto> lineas = LeeLineas(QStringLiteral("PRESUPUESTOG.DB"), true);
    // The values double as level numbers for grupos, from the outermost group to the innermost, so
    // their order matters and their count must match the 3 passed to the constructor.
    enum { Area, Capitulo, Articulo };
    TRupturasListado<LineaPpto, SumaGastos> grupos(3, [](const LineaPpto& l, int nivel) {
        return nivel == Area ? l.Grupo : nivel == Capitulo ? l.Capitulo : l.Articulo;
    });
    // The area a page is headed with: that of the next row once the area
    // ends, since each area starts a page.
    QString area = lineas.empty() ? QString() : lineas.front().Grupo;
    // The two callbacks hold area and grupos by reference and draw whatever these contain when a
    // page opens or closes. That is how each page foot shows the totals reached so far.
    TFilasListado filas(PrimeraFila, PasoFila, UltimaFila,
                        [&] {
                            CabeceraLiquidacionGastos(1);
                            EtiquetaArea(area);
                        },
                        [&] { DibujaCifras(YTotales, grupos.Total().cifras(), 8, Normal); });
    auto subtotales = [&](bool capitulo) {
        FilaArticulo(filas.Siguiente(), grupos.Actual(Articulo), grupos.Subtotal(Articulo).cifras());
        if (capitulo)
            FilaCapitulo(filas.Siguiente(), grupos.Actual(Capitulo), grupos.Subtotal(Capitulo).cifras());
    };

    filas.Comienza();
    grupos.Recorre(
        lineas,
        [&](const LineaPpto& l) {
            // The page test comes before the row is taken. Rows run from 67 in steps of 5, so the
            // last one fits at 177, and a line that would fall at 182, past UltimaFila, opens a
            // new page.
            filas.Salta();
            DibujaFila(filas.Siguiente(), l.Grupo + QStringLiteral(".") + l.Subconcepto, 11, l.Nombre,
                       CifrasLineaGasto(l));
        },
        [&](int nivel, const LineaPpto& sig) {
            // Subtotals inside an area go to the next page when this one
            // is full; that page change carries no running totals.
            if (nivel != Area)
                filas.Salta(false);
            // A change of area or chapter also closes the article, so the article row is printed
            // first and the chapter row only for the outer levels. At the end of an area there is
            // no page test: after a line at 177 the subtotals go to 182 and 187, still above the
            // totals rule at 195.
            subtotales(nivel != Articulo);
            if (nivel == Area) {
                // The new area has to be stored before the page change, because the heading
                // callback reads it while the page is being opened; in the reverse order the page
                // would carry the name of the area just closed.
                area = sig.Grupo;
                filas.NuevaPagina();
            }
        },
        [&] {
            // The last groups have no following line to trigger a break, so they are closed here,
            // before the foot with the final totals.
            subtotales(true);
            filas.Pie();
        });
}

void ImprimeLiquidacionGastosAreas()
{
    CabeceraLiquidacionGastos(2);
    std::array<SumaResumenGastos, 10> areas{};
    for (const LineaPpto& l : LeeLineas(QStringLiteral("PRESUPUESTOG.DB"), true)) {
        // The digit of the area is its slot in the array. A line whose code is not a single digit
        // is added to no slot, and so does not reach the total either.
        const int a = Digito(l.Grupo);
        if (a >= 0)
            areas[a].suma(l);
    }
    int k = 0;
    for (int a : {1, 2, 3, 4, 9, 0}) {
        // The position comes from the counter, not from the code, because the areas are not
        // printed in numerical order: area 9 is the fifth row, at 75 + 8 * 4 = 107.
        const int y = 75 + 8 * k++;
        const QString codigo = QString::number(a);
        DibujaFila(y, codigo, 19, NombreClasificacion(QStringLiteral("GRUPOG.DB"), {codigo}),
                   areas[a].cifras());
    }
    SumaResumenGastos total;
    for (const auto& s : areas)
        total.suma(s);
    DibujaCifras(YTotales, total.cifras(), 8, Normal);
}

void ImprimeLiquidacionGastosCapitulos()
{
    CabeceraLiquidacionGastos(3);
    std::array<SumaResumenGastos, 10> capitulos{};
    for (const LineaPpto& l : LeeLineas(QStringLiteral("PRESUPUESTOG.DB"), true)) {
        const int c = Digito(l.Capitulo);
        // Chapter 0 is dropped together with the codes that are not one digit, so slot 0 stays at
        // zero and the total below starts at 1.
        if (c >= 1)
            capitulos[c].suma(l);
    }
    int k = 0;
    for (int c : {1, 2, 3, 4, 6, 7, 8, 9}) {
        const int y = 75 + 8 * k++;
        const QString codigo = QString::number(c);
        // The key of CAPITULOG.DB needs a "1" before the chapter code; the income summary looks up
        // CAPITULOI.DB with the code alone.
        DibujaFila(y, codigo, 19,
                   NombreClasificacion(QStringLiteral("CAPITULOG.DB"), {QStringLiteral("1"), codigo}),
                   capitulos[c].cifras());
    }
    SumaResumenGastos total;
    for (int c = 1; c <= 9; ++c)
        total.suma(capitulos[c]);
    DibujaCifras(YTotales, total.cifras(), 8, Normal);
}

void ListaLiquidacionGastos(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    // The three sections read their figures back from PRESUPUESTOG.DB, so the recomputation has to
    // come first. Otherwise they would print what was last stored there, which may be the figures
    // of an advance.
    RecalculaPresupuestoGastos(false);
    listado.Comienza(QStringLiteral("Liquidación del Presupuesto de Gastos"), true);
    ImprimeLiquidacionGastos();
    // Each section draws its own frame on the current page, so a new page must be opened between
    // them or the frames would overlap.
    listado.NuevaPagina();
    ImprimeLiquidacionGastosAreas();
    listado.NuevaPagina();
    ImprimeLiquidacionGastosCapitulos();
    listado.Termina();
}

// ---- Income liquidation ---------------------------------------------------

void ImprimeLiquidacionIngresos()
{
    const std::vector<LineaPpto> lineas = LeeLineas(QStringLiteral("PRESUPUESTOI.DB"), false);
    enum { Capitulo, Articulo };
    // Income lines have no area, so there are only two levels, and a chapter change does not force
    // a new page.
    TRupturasListado<LineaPpto, SumaIngresos> grupos(2, [](const LineaPpto& l, int nivel) {
        return nivel == Capitulo ? l.Capitulo : l.Articulo;
    });
    // The foot prints both excess columns, one of them as zero, because cifras is called with
    // false.
    TFilasListado filas(PrimeraFila, PasoFila, UltimaFila, [] { CabeceraLiquidacionIngresos(1); },
                        [&] { DibujaCifras(YTotales, grupos.Total().cifras(false), 8, Normal); });
    // Subtotals take no page test; inside the loop a zero excess stays empty.
    auto subtotales = [&](bool capitulo, bool omiteCeros) {
        FilaArticulo(filas.Siguiente(), grupos.Actual(Articulo), grupos.Subtotal(Articulo).cifras(omiteCeros));
        if (capitulo)
            FilaCapitulo(filas.Siguiente(), grupos.Actual(Capitulo), grupos.Subtotal(Capitulo).cifras(omiteCeros));
    };

    filas.Comienza();
    grupos.Recorre(
        lineas,
        [&](const LineaPpto& l) {
            // Only the lines test for the page end. If the last row is at 177, the article and
            // chapter subtotals go to 182 and 187, and the next line then opens the new page.
            filas.Salta();
            DibujaFila(filas.Siguiente(), l.Subconcepto, 11, l.Nombre, CifrasLineaIngreso(l));
        },
        [&](int nivel, const LineaPpto&) { subtotales(nivel == Capitulo, true); },
        [&] {
            // The closing subtotals show a zero excess as 0,00, like the foot, whereas the
            // subtotals inside the loop leave it blank.
            subtotales(true, false);
            filas.Pie();
        });
}

namespace {

struct SumaResumenIngresos {
    // Refunds are deducted as each line is added, so the set holds net figures only. The excess is
    // not accumulated: cifras derives it, and lines of opposite sign in a chapter offset each
    // other.
    Importe Prevision, Modificado, Netos, Recaudacion;
    void suma(const LineaPpto& l)
    {
        Prevision += l.Prevision;
        Modificado += l.Modificado;
        Netos += l.Reconocido - l.Recodev;
        Recaudacion += l.Ejecutado - l.Recodev;
    }
    void suma(const SumaResumenIngresos& o)
    {
        Prevision += o.Prevision;
        Modificado += o.Modificado;
        Netos += o.Netos;
        Recaudacion += o.Recaudacion;
    }
    // The excess E = estimate - net rights: under column 7 when positive,
    // else its absolute value under column 8 (a zero prints 0,00 there).
    Cifras cifras() const
    {
        Cifras c{Prevision, Modificado, Prevision + Modificado, Netos, Recaudacion,
                 Netos - Recaudacion, std::nullopt, std::nullopt};
        // The side is chosen on the exact value, with no rounding first. An estimate of 1100
        // against net rights of 1150 gives -50, printed as 50 in the last column.
        const Importe e = Prevision + Modificado - Netos;
        if (e > Importe())
            c[6] = e;
        else
            c[7] = -e;
        return c;
    }
};

} // namespace

void ImprimeLiquidacionIngresosCapitulos()
{
    CabeceraLiquidacionIngresos(2);
    std::array<SumaResumenIngresos, 10> capitulos{};
    for (const LineaPpto& l : LeeLineas(QStringLiteral("PRESUPUESTOI.DB"), false)) {
        const int c = Digito(l.Capitulo);
        if (c >= 1)
            capitulos[c].suma(l);
    }
    SumaResumenIngresos total;
    // All nine chapters have a row here, so the row follows directly from the code: chapter 9 is
    // at 75 + 8 * 8 = 139. The total is gathered in the same pass.
    for (int c = 1; c <= 9; ++c) {
        const int y = 75 + 8 * (c - 1);
        const QString codigo = QString::number(c);
        DibujaFila(y, codigo, 19, NombreClasificacion(QStringLiteral("CAPITULOI.DB"), {codigo}),
                   capitulos[c].cifras());
        total.suma(capitulos[c]);
    }
    DibujaCifras(YTotales, total.cifras(), 8, Normal);
}

void ListaLiquidacionIngresos(bool Interactivo)
{
    TEjecucionListado listado(Procesando, Interactivo);
    // As with the expenses, both sections read PRESUPUESTOI.DB afterwards and depend on this
    // having stored the current figures.
    RecalculaPresupuestoIngresos(false);
    listado.Comienza(QStringLiteral("Liquidación del Presupuesto de Ingresos"), true);
    ImprimeLiquidacionIngresos();
    listado.NuevaPagina();
    ImprimeLiquidacionIngresosCapitulos();
    listado.Termina();
}

// ---- Budget result ----------------------------------------------------------

void CabeceraResultadoPresupuestario()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(30, 42, QStringLiteral("1. LIQUIDACIÓN DEL PRESUPUESTO"), 14, NegritaSubrayada);
    Texto(30, 50, QStringLiteral("1.3. RESULTADO PRESUPUESTARIO"), 12, Negrita);
    Caja(30, 60, 270, 140);
    for (int y : {80, 95, 105, 115, 125})
        Linea(30, y, 270, y);
    for (int x : {150, 190, 230})
        Linea(x, 60, x, 140);
    Encabezado(90, 70, QStringLiteral("CONCEPTOS"), 10);
    Encabezado(170, 65, QStringLiteral("DERECHOS"), 10);
    Encabezado(170, 70, QStringLiteral("RECONOCIDOS"), 10);
    Encabezado(170, 75, QStringLiteral("NETOS"), 10);
    Encabezado(210, 65, QStringLiteral("OBLIGACIONES"), 10);
    Encabezado(210, 70, QStringLiteral("RECONOCIDAS"), 10);
    Encabezado(210, 75, QStringLiteral("NETAS"), 10);
    Encabezado(250, 70, QStringLiteral("DIFERENCIA"), 10);
    // The heights of these six labels (82, 89, 98, 108, 118 and 132) are repeated in the rows of
    // ImprimeResultadoPresupuestario; a label and its figures must be moved together.
    Texto(40, 82, QStringLiteral("A) OPERACIONES CORRIENTES"), 10);
    Texto(40, 89, QStringLiteral("B) OTRAS OPERACIONES NO FINANCIERAS"), 10);
    Texto(32, 98, QStringLiteral("I. TOTAL OPERACIONES NO FINANCIERAS (A + B)"), 10, Negrita);
    Texto(32, 108, QStringLiteral("II. ACTIVOS FINANCIEROS"), 10, Negrita);
    Texto(32, 118, QStringLiteral("III. PASIVOS FINANCIEROS"), 10, Negrita);
    Texto(32, 132, QStringLiteral("RESULTADO PRESUPUESTARIO DEL EJERCICIO (I + II + III)"), 11, Negrita);
}

void ImprimeResultadoPresupuestario()
{
    std::array<Importe, 10> g{}, in{};
    for (const LineaPpto& l : LeeLineas(QStringLiteral("PRESUPUESTOG.DB"), true)) {
        // The test keeps -1 from being used as an index. Chapter 0 has a slot as well, but no row
        // of the statement reads it.
        const int c = Digito(l.Capitulo);
        if (c >= 0)
            g[c] += l.Reconocido;
    }
    for (const LineaPpto& l : LeeLineas(QStringLiteral("PRESUPUESTOI.DB"), false)) {
        const int c = Digito(l.Capitulo);
        if (c >= 0)
            in[c] += l.Reconocido - l.Recodev;
    }
    auto suma = [](const std::array<Importe, 10>& v, std::initializer_list<int> capitulos) {
        Importe s;
        for (int c : capitulos)
            s += v[c];
        return s;
    };

    CabeceraResultadoPresupuestario();
    struct Fila { int y; Importe d, o; int estilo; };
    // The row at 98 adds the two above it, and the last row adds those at 98, 108 and 118. Each is
    // summed directly from the chapters, so a chapter moved between groups must be changed in
    // every list that names it.
    const Fila filas[] = {
        {82, suma(in, {1, 2, 3, 4, 5}), suma(g, {1, 2, 3, 4}), Normal},
        {89, suma(in, {6, 7}), suma(g, {6, 7}), Normal},
        {98, suma(in, {1, 2, 3, 4, 5, 6, 7}), suma(g, {1, 2, 3, 4, 6, 7}), Negrita},
        {108, in[8], g[8], Negrita},
        {118, in[9], g[9], Negrita},
        {132, suma(in, {1, 2, 3, 4, 5, 6, 7, 8, 9}), suma(g, {1, 2, 3, 4, 6, 7, 8, 9}), Negrita},
    };
    for (const Fila& f : filas) {
        Cifra(188, f.y, f.d, 10, f.estilo);
        Cifra(228, f.y, f.o, 10, f.estilo);
        // The difference keeps its sign: rights of 900 against obligations of 1000 print -100.
        Cifra(268, f.y, f.d - f.o, 10, f.estilo);
    }
}

void ListaResultadoPresupuestario(bool Interactivo)
{
    TEjecucionListado listado(Procesando, Interactivo);
    // The result compares both budgets, so both tables must be recomputed before either is read.
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    listado.Comienza(QStringLiteral("Resultado Presupuestario"), true);
    ImprimeResultadoPresupuestario();
    listado.Termina();
}

// ---- Menu commands ----------------------------------------------------------

namespace {

// The items of the "Liquidación" menu and of the submenu "Liquidación del
// Presupuesto" of "Cuenta".
const bool comandos = [] {
    // The commands are registered while this constant is initialised, without any call from
    // elsewhere. The aliases refer to the handlers by name, so a renamed handler must also be
    // changed in its alias.
    RegistraComando(QStringLiteral("PresupuestodeGastos1Click"), [] { ListaLiquidacionGastos(true); });
    RegistraComando(QStringLiteral("PresupuestodeIngresos1Click"), [] { ListaLiquidacionIngresos(true); });
    RegistraComando(QStringLiteral("ResultadoPresupuestario1Click"), [] { ListaResultadoPresupuestario(true); });
    AliasComando(QStringLiteral("mnLiquidacionGastosClick"), QStringLiteral("PresupuestodeGastos1Click"));
    AliasComando(QStringLiteral("mnLiquidacionIngresosClick"), QStringLiteral("PresupuestodeIngresos1Click"));
    AliasComando(QStringLiteral("mnResultadoPresupuestarioClick"), QStringLiteral("ResultadoPresupuestario1Click"));
    return true;
}();

} // namespace
