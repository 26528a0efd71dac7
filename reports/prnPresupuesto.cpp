// The printed budget of the year: the estimates of the expense lines by
// area, chapter, article, concept and subconcept and in two cross tables,
// and those of the income lines by chapter, article, concept and subconcept.
#include "reports/prnPresupuesto.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "core/print/prnComunes.h"

#include <functional>
#include <memory>
#include <vector>

// Indexed by the digit of the code, so slot 3 is area 3. The loaders replace these arrays whole
// and the closers leave them alone, so they keep the last loaded figures after a printout ends.
std::array<RegistroResumen, 10> AreasGastos;
// Slot 0 is blank in both chapter arrays: the loaders clear it after reading the names and add
// amounts from chapter 1 on.
std::array<RegistroResumen, 10> CapitulosGastos;
std::array<RegistroResumen, 10> CapitulosIngresos;

using namespace Listado;

namespace {

// Pen of the frames and of the entity header of these printouts.
constexpr int Pluma = 10;

// One budget line as LeeLineas reads it, with trimmed codes and the name as stored. Grupo is empty
// on income lines.
struct LineaPpto {
    QString Grupo, Capitulo, Articulo, Concepto, Subconcepto, Nombre;
    Importe Prevision;
};

// What the printouts read between the loader and the closer.
struct Tablas {
    // The listings keep pointers to these elements while they draw, so the vector must not grow or
    // be replaced until the printout ends.
    std::vector<LineaPpto> lineas;   // in GRUPO, SUBCONCEPTO order
    // Null until a loader has run and again after the closer. The listings dereference them
    // without a test, which holds because their drawing code runs inside Ejecuta.
    std::unique_ptr<db::Table> articulos, conceptos;
};
// Filled by the Carga functions, emptied by the Cierra functions and read in between by the
// drawing code, which gets its lines and tables from here and not through parameters.
Tablas gastos, ingresos;

// The digit of a code as 0..9, or -1 when it is not one digit.
int Digito(const QString& codigo)
{
    // Blanks around the digit are accepted: " 3 " gives 3, while "12", "A" and an empty code give
    // -1. Callers must rule out -1 before they use the result as an index.
    const QString c = codigo.trimmed();
    if (c.size() == 1 && c[0] >= u'0' && c[0] <= u'9')
        return c[0].unicode() - u'0';
    return -1;
}

// A two-digit article as 10..99, or -1.
int NumeroArticulo(const QString& articulo)
{
    bool ok = false;
    // An empty or non-numeric code leaves ok false. "22" gives 22, but "7" and "07" give -1
    // because they are below 10. The result is therefore never 0, and a caller can test it with >
    // 0.
    const int n = articulo.trimmed().toInt(&ok);
    return ok && n >= 10 && n <= 99 ? n : -1;
}

// Code, name and zero for each row of a classification level; the rows
// come in key order, so a later row of the same digit gives the name.
void NombraResumen(std::array<RegistroResumen, 10>& resumen, const QString& tabla, const char* campo)
{
    // Writes only the slots whose digit appears in the table; the others stay as the caller passed
    // them.
    db::Table t(RutaBases, tabla);
    for (t.first(); !t.eof(); t.next()) {
        const int d = Digito(t.asString(campo));
        if (d < 0)
            continue;
        resumen[size_t(d)].Codigo = QString::number(d);
        resumen[size_t(d)].Nombre = t.asString("NOMBRE");
        // Sets the amount back to zero, so this function has to run before any amount is added
        // with Suma.
        resumen[size_t(d)].Prevision = Importe();
    }
}

// Adds an amount to the slot of its code. desde is the lowest digit accepted: 0 for areas, 1 for
// chapters. A code that is not one digit gives -1, which is below both, so its amount enters no
// slot and no index goes out of range.
void Suma(std::array<RegistroResumen, 10>& resumen, const QString& codigo, const Importe& valor, int desde)
{
    const int d = Digito(codigo);
    if (d >= desde)
        resumen[size_t(d)].Prevision += valor;
}

std::vector<LineaPpto> LeeLineas(bool deGastos)
{
    std::vector<LineaPpto> lineas;
    // Both queries return the same seven columns in the same positions; the income one selects an
    // empty text where the area would be. The order matters: DibujaGrupos starts a new group when
    // the code changes, so the lines of one article must come together or it would be printed
    // twice with partial sums.
    db::Query q(RutaDatos, deGastos ? QStringLiteral("SELECT GRUPO, CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO, "
                                                     "NOMBRE, PREVISION FROM PRESUPUESTOG ORDER BY GRUPO, SUBCONCEPTO")
                                    : QStringLiteral("SELECT '', CAPITULO, ARTICULO, CONCEPTO, SUBCONCEPTO, "
                                                     "NOMBRE, PREVISION FROM PRESUPUESTOI ORDER BY SUBCONCEPTO"));
    q.nameRowsBy("SUBCONCEPTO", QStringLiteral("línea %1"));
    // The codes are trimmed because they are compared with each other and used as search keys.
    for (q.open(); !q.eof(); q.next())
        lineas.push_back({q.asString(0).trimmed(), q.asString(1).trimmed(), q.asString(2).trimmed(),
                          q.asString(3).trimmed(), q.asString(4).trimmed(), q.asString(5), q.asImporte(6)});
    return lineas;
}

// NOMBRE of the classification row with that key; "" when the
// classification does not list it.
QString NombreDe(db::Table& t, const std::vector<db::Value>& clave)
{
    // The search moves the table to the row found and asString reads from there, so the name is
    // taken before the next search.
    return t.findKey(clave) ? t.asString("NOMBRE") : QString();
}

// The single place for the entity header of these pages, so a change here reaches the summaries,
// the listings and the cross tables.
void Cabecera() { CabeceraEntidad(FormaCabecera::Vertical, Pluma, 36); }

// Loader, document, body, closer and preview. The printout's hint is the
// caption, as the menu command would have set it.
void Ejecuta(bool Interactivo, const QString& titulo, void (*carga)(), void (*cierra)(),
             const std::function<void()>& cuerpo)
{
    // A global that the listing takes its title from a few lines below.
    TituloListado = titulo;
    // Runs before the guard exists: if loading throws, cierra is not called. The loaders work on
    // local data and hand it over at the end, so the previous state is still whole then.
    carga();
    // Calls the closer when the function is left, also when cuerpo throws. It is declared before
    // listado and so destroyed after it, which keeps the loaded data alive until the listing
    // object is gone.
    struct Cierre {
        void (*f)();
        ~Cierre() { f(); }
    } cierre{cierra};
    TEjecucionListado listado(QString(), Interactivo);
    listado.Comienza(TituloListado, false);
    cuerpo();
    listado.Termina();
}

// ---- Summaries ----------------------------------------------------------------

struct Rotulo {
    // Position on the page. The text is a borrowed literal, read as UTF-8 when it is drawn.
    int x, y;
    const char* texto;
    int estilo;
};

// Pairs a slot of the summary array, 0 to 9, with the height of its row. The index is used without
// a check.
struct FilaResumen {
    int indice, y;
};

// The one-page summaries: titles, the box with its heads, rows and total.
struct Resumen {
    const char* titulo;
    const char* subtitulo;
    const char* cabeceraCodigo;
    // Geometry of the box: centre of the code column, rule after it, start of the names and bottom
    // edge. The top at 110 and the amount column from 160 on are fixed in DibujaResumen.
    int xCodigo, xLinea, xNombre, yFondo;
    const char* rotuloTotal;
};

// Draws the frame first and then the headings and rows at the heights the caller gives. Nothing
// moves them to fit, so they have to lie between the rule at 118 and the one above the total.
void DibujaResumen(const Resumen& r, const std::array<RegistroResumen, 10>& datos,
                   const std::vector<Rotulo>& rotulos, const std::vector<FilaResumen>& filas)
{
    Cabecera();
    // The total row hangs from the bottom edge: with yFondo 200 it stands at 194, under a rule at
    // 192.
    const int yTotal = r.yFondo - 6;
    Texto(105, 65, QString::fromUtf8(r.titulo), 20, Negrita, Centrado);
    Texto(105, 85, QString::fromUtf8(r.subtitulo), 14, Normal, Centrado);
    Caja(25, 110, 190, r.yFondo, Pluma);
    Linea(25, 118, 190, 118, Pluma);
    Linea(25, yTotal - 2, 190, yTotal - 2, Pluma);
    Linea(r.xLinea, 110, r.xLinea, yTotal - 2, Pluma);
    Linea(160, 110, 160, r.yFondo, Pluma);
    Texto(r.xCodigo, 112, QString::fromUtf8(r.cabeceraCodigo), 11, Normal, Centrado);
    Texto(100, 112, QStringLiteral("DENOMINACIÓN"), 11, Normal, Centrado);
    Texto(175, 112, QStringLiteral("IMPORTE"), 11, Normal, Centrado);
    Texto(155, yTotal, QString::fromUtf8(r.rotuloTotal), 11, Normal, Derecha);

    for (const Rotulo& t : rotulos)
        Texto(t.x, t.y, QString::fromUtf8(t.texto), 10, t.estilo);
    // A digit that the classification does not list has no code or name to print, but its amount
    // is shown all the same, since Suma adds by digit alone.
    for (const FilaResumen& f : filas) {
        const RegistroResumen& e = datos[size_t(f.indice)];
        Texto(r.xCodigo, f.y, e.Codigo, 10, Normal, Centrado);
        Texto(r.xNombre, f.y, e.Nombre, 10);
        Cifra(188, f.y, e.Prevision, 10);
    }
    // Every element counts, also those without a row of their own.
    Importe total;
    for (const RegistroResumen& e : datos)
        total += e.Prevision;
    Cifra(188, yTotal, total, 10, Negrita);
}

// The headings stand in gaps left by the row heights of the two chapter summaries, so both have to
// be changed together. Income prints chapter 5 at 168, which pushes its two lower headings down by
// 8: from 168 to 176 and from 192 to 200. The vectors are static, so the returned reference stays
// valid.
const std::vector<Rotulo>& RotulosCapitulos(bool deGastos)
{
    static const std::vector<Rotulo> g = {{47, 120, "A) OPERACIONES NO FINANCIERAS", NegritaSubrayada},
                                          {55, 128, "A1) OPERACIONES CORRIENTES", Negrita},
                                          {55, 168, "A2) OPERACIONES DE CAPITAL", Negrita},
                                          {47, 192, "B) OPERACIONES FINANCIERAS", NegritaSubrayada}};
    static const std::vector<Rotulo> i = {{47, 120, "A) OPERACIONES NO FINANCIERAS", NegritaSubrayada},
                                          {55, 128, "A1) OPERACIONES CORRIENTES", Negrita},
                                          {55, 176, "A2) OPERACIONES DE CAPITAL", Negrita},
                                          {47, 200, "B) OPERACIONES FINANCIERAS", NegritaSubrayada}};
    return deGastos ? g : i;
}

// ---- Grouped listings -----------------------------------------------------------

// A listing of detail lines (articles or concepts) under group headings
// (chapters or articles), with a total per group.
struct Agrupado {
    // The listings fill this struct by position, so the order of the fields is part of its use.
    const char* titulo;
    const char* cabeceraCodigo;
    const char* rotuloTotal;
    bool conArea;
    int xLinea, xCodigo;
    int umbralLinea;    // page test before each further budget line
    int umbralTotal;    // page test after a group total; 0 none
    // grupo and detalle return the codes whose change opens and closes a level; cabecera and
    // nombre return the texts printed for them. The last two may search a table, and DibujaGrupos
    // calls them once per group and once per detail, not for each budget line.
    std::function<QString(const LineaPpto&)> grupo, detalle, cabecera, nombre;
};

// Draws an empty page: header, title and box, with the body starting under the rule at 66. For a
// listing with areas it prints only the label; DibujaPorAreas writes the number and name of the
// area next to it.
void MarcoAgrupado(const QString& titulo, bool conArea, int xLinea, int xCodigo, const QString& cabeceraCodigo)
{
    Cabecera();
    Texto(105, 44, titulo, 14, NegritaSubrayada, Centrado);
    if (conArea)
        Texto(17, 55, QStringLiteral("ÁREA DE GASTO: "), 10);
    Caja(17, 60, 196, 280, Pluma);
    Linea(17, 66, 196, 66, Pluma);
    Linea(xLinea, 60, xLinea, 280, Pluma);
    Linea(160, 60, 160, 280, Pluma);
    Texto(xCodigo, 61, cabeceraCodigo, 11, Normal, Centrado);
    Texto(100, 61, QStringLiteral("DENOMINACIÓN"), 11, Normal, Centrado);
    Texto(178, 61, QStringLiteral("IMPORTE"), 11, Normal, Centrado);
}

// Takes the frame's values from the listing's description. DibujaSubconceptos has no such
// description and calls the longer form directly.
void MarcoAgrupado(const Agrupado& a)
{
    MarcoAgrupado(QString::fromUtf8(a.titulo), a.conArea, a.xLinea, a.xCodigo, QString::fromUtf8(a.cabeceraCodigo));
}

// The running sum that TRecorridoListado keeps for each level and for the whole run; v is read
// back through Subtotal and Total.
struct SumaPrevision {
    Importe v;
    void suma(const LineaPpto& l) { v += l.Prevision; }
    void limpia() { v = Importe(); }
};

// The lines of one range (an area, or the whole income budget), from y: a
// group (level 0) of details (level 1). A detail line is printed when its
// detail ends, so its sum is complete; a group total follows its last
// detail line. The page test comes before each further budget line.
void DibujaGrupos(const Agrupado& a, const std::vector<const LineaPpto*>& lineas, int& y)
{
    const int xNombre = a.xLinea + 2;
    // The first line of the detail and of the group now open. They are kept because a level closes
    // when the next line has already arrived, or when there is none, and its code and name must
    // still come from the old one.
    const LineaPpto* detalle = nullptr;
    const LineaPpto* grupo = nullptr;
    // Goes back to 68, the first row under the heads. The heading of an open group is not repeated
    // on the new page.
    const auto nuevaPagina = [&] {
        Visor().newPage();
        MarcoAgrupado(a);
        y = 68;
    };
    // Two levels: 0 breaks on the group code and 1 on the detail code.
    TRecorridoListado<LineaPpto, SumaPrevision> r(
        2, [&a](const LineaPpto& l, int nivel) { return nivel == 0 ? a.grupo(l) : a.detalle(l); });
    // The first line of a range is not tested, as the caller has just set up its page. With
    // umbralLinea 275 and rows 5 apart, a y of 273 stays on the page and 278 turns it.
    r.Entra = [&](const LineaPpto&) {
        if (r.Filas() > 0 && y >= a.umbralLinea)
            nuevaPagina();
    };
    r.Abre = [&](int nivel, const LineaPpto& l) {
        if (nivel == 1) {
            detalle = &l;
            return;
        }
        grupo = &l;
        // The heading is printed as soon as the group opens, since it needs no sum, unlike the
        // detail lines and the total.
        Texto(xNombre, y, a.cabecera(*grupo), 10, NegritaSubrayada);
        y += 5;
    };
    r.Cierra = [&](int nivel, const LineaPpto* siguiente) {
        if (nivel == 1) {
            Texto(a.xCodigo, y, a.detalle(*detalle), 10, Normal, Centrado);
            // Cut to 56 characters to keep the name inside its column, which ends at the rule at
            // 160.
            Texto(xNombre, y, a.nombre(*detalle).left(56), 10);
            Cifra(194, y, r.Subtotal(1).v, 10);
            y += 5;
            return;
        }
        // Label and code together, such as TOTAL CAPÍTULO 2, ending just left of the rule at 160.
        Texto(159, y, QString::fromUtf8(a.rotuloTotal) + a.grupo(*grupo), 10, Negrita, Derecha);
        Cifra(194, y, r.Subtotal(0).v, 10, Negrita);
        // The total takes two rows: with y at 100 the figure stands at 100, the rule at 105 and
        // the next heading at 110.
        Linea(17, y + 5, 196, y + 5, 2);
        y += 10;
        // siguiente is null after the last group, so no page is turned that would then stay empty.
        // With umbralTotal 260, a total printed at 250 moves y to 260 and the next group starts on
        // a new page.
        if (siguiente && a.umbralTotal > 0 && y >= a.umbralTotal)
            nuevaPagina();
    };
    for (const LineaPpto* l : lineas)
        r(*l);
    // Closes the last detail and the last group, which no further line would close; without it
    // their amounts would not be printed.
    r.Termina();
}

// The areas in the order the council prints them.
constexpr int OrdenAreas[] = {1, 2, 3, 4, 5, 6, 7, 9, 0};

// Each area with lines on pages of its own, its heading on its first page.
void DibujaPorAreas(const Agrupado& a)
{
    // The first frame is drawn before the lines are looked at, so a budget without lines still
    // gives one framed page. The first area found uses this page, and primera keeps it from
    // turning another.
    MarcoAgrupado(a);
    int y = 68;
    bool primera = true;
    // One pass over the lines for each area gives the printed order without sorting, and the lines
    // of an area keep their SUBCONCEPTO order. A line whose Grupo is not among OrdenAreas is
    // picked by no pass.
    for (const int area : OrdenAreas) {
        std::vector<const LineaPpto*> lineas;
        for (const LineaPpto& l : gastos.lineas)
            if (Digito(l.Grupo) == area)
                lineas.push_back(&l);
        if (lineas.empty())
            continue;
        if (!primera) {
            Visor().newPage();
            MarcoAgrupado(a);
            y = 68;
        }
        primera = false;
        // Written once per area, beside the label that the frame has already drawn at height 55.
        Texto(55, 55, QString::number(area) + QStringLiteral(".-") + AreasGastos[size_t(area)].Nombre.texto(), 10,
              Negrita);
        DibujaGrupos(a, lineas, y);
    }
}

// The income counterpart of DibujaPorAreas: the whole budget is a single range, and the page turns
// are left to DibujaGrupos. Without lines only the frame is printed.
void DibujaSinAreas(const Agrupado& a)
{
    MarcoAgrupado(a);
    int y = 68;
    std::vector<const LineaPpto*> lineas;
    for (const LineaPpto& l : ingresos.lineas)
        lineas.push_back(&l);
    if (!lineas.empty())
        DibujaGrupos(a, lineas, y);
}

QString NombreCapitulo(const std::array<RegistroResumen, 10>& capitulos, const QString& capitulo)
{
    // Chapter 0 and codes that are not one digit get no name, only the code and its separator. The
    // test also keeps -1 from being used as an index.
    const int d = Digito(capitulo);
    return capitulo + QStringLiteral(".-") + (d >= 1 ? capitulos[size_t(d)].Nombre.texto() : QString());
}

// ---- Subconcept listings ----------------------------------------------------------

void DibujaSubconceptos(const QString& titulo, const std::vector<const LineaPpto*>& lineas, bool conArea,
                        const QString& rotuloTotal)
{
    // Rows from 68 in steps of 5 up to 269, which makes 268 the last one used. The frame is asked
    // for without the area label, because lines of several areas can share a page.
    TFilasListado filas(68, 5, 269, [&] { MarcoAgrupado(titulo, false, 49, 33, QStringLiteral("SUBCONCEPTO")); });
    filas.Comienza();
    // No levels and so no key function: only the overall total is wanted. Passing filas leaves the
    // row positions and page turns to the two helpers, and Linea just draws at the y it receives.
    TRecorridoListado<LineaPpto, SumaPrevision> r(0, {}, &filas);
    r.Linea = [&](const LineaPpto& l, int y) {
        // With areas the code cell holds both codes, such as "1 22000", as there is no area
        // heading to tell equal subconcepts apart.
        Texto(33, y, conArea ? l.Grupo + QLatin1Char(' ') + l.Subconcepto : l.Subconcepto, 10, Normal, Centrado);
        Texto(50, y, l.Nombre.left(58), 9);
        Cifra(194, y, l.Prevision, 10);
    };
    // Lines without a positive estimate are not part of the printed budget.
    for (const LineaPpto* l : lineas)
        if (l->Prevision > Importe())
            r(*l);
    r.Termina();
    // The closing rule takes a row of its own after the last line, and the total goes at the
    // position that follows.
    const int y = filas.Siguiente();
    Linea(17, y, 196, y, 4);
    // From 275 on the total would run into the bottom of the box at 280, so it goes to a new page.
    // Y() is read again below because the turn changes it.
    if (filas.Y() >= 275)
        filas.NuevaPagina();
    Texto(158, filas.Y(), rotuloTotal, 10, Negrita, Derecha);
    // Adds only the lines handed to r, so it matches the rows printed above and leaves out those
    // without a positive estimate.
    Cifra(194, filas.Y(), r.Total().v, 10, Negrita);
}

} // namespace

// ---- Loaders --------------------------------------------------------------------

void CargaPresupuestoGastos()
{
    // Builds everything in locals and assigns the globals at the end. If a step throws, the arrays
    // and tables of the previous load are left as they were.
    Tablas t;
    // These two stay open for the whole printout, because the article and concept names are
    // searched while the lines are being drawn.
    t.articulos = std::make_unique<db::Table>(RutaBases, QStringLiteral("ARTICULOG.DB"));
    t.conceptos = std::make_unique<db::Table>(RutaBases, QStringLiteral("CONCEPTOG.DB"));
    t.lineas = LeeLineas(true);
    std::array<RegistroResumen, 10> areas{}, capitulos{};
    // The names come first: NombraResumen sets the amounts to zero and would wipe sums already
    // made.
    NombraResumen(areas, QStringLiteral("GRUPOG.DB"), "GRUPO");
    NombraResumen(capitulos, QStringLiteral("CAPITULOG.DB"), "CAPITULO");
    // Chapter 0 is no chapter: its lines count in their area only.
    capitulos[0] = {};
    // Each line counts twice, once in its area and once in its chapter: 500 in area 1 and chapter
    // 2 adds 500 to each array.
    for (const LineaPpto& l : t.lineas) {
        Suma(areas, l.Grupo, l.Prevision, 0);
        Suma(capitulos, l.Capitulo, l.Prevision, 1);
    }
    AreasGastos = areas;
    CapitulosGastos = capitulos;
    gastos = std::move(t);
}

// Drops the lines and the two tables, which ends the life of any pointer to a line. The summary
// arrays are not touched.
void CierraPresupuestoGastos()
{
    gastos = Tablas();
}

// Works like the expense loader, also with the globals assigned last, but sums by chapter only, as
// income lines have no area.
void CargaPresupuestoIngresos()
{
    Tablas t;
    t.articulos = std::make_unique<db::Table>(RutaBases, QStringLiteral("ARTICULOI.DB"));
    t.conceptos = std::make_unique<db::Table>(RutaBases, QStringLiteral("CONCEPTOI.DB"));
    t.lineas = LeeLineas(false);
    std::array<RegistroResumen, 10> capitulos{};
    NombraResumen(capitulos, QStringLiteral("CAPITULOI.DB"), "CAPITULO");
    // Clears the name read for code 0. This must follow NombraResumen, which would fill the slot
    // again.
    capitulos[0] = {};
    for (const LineaPpto& l : t.lineas)
        Suma(capitulos, l.Capitulo, l.Prevision, 1);
    CapitulosIngresos = capitulos;
    ingresos = std::move(t);
}

// The same as for expenses: only the lines and the tables go, while CapitulosIngresos keeps its
// figures.
void CierraPresupuestoIngresos()
{
    ingresos = Tablas();
}

// ---- Expense printouts ------------------------------------------------------------

void ListadoAreasGastos(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Estado de Gastos. Resumen por Áreas "), CargaPresupuestoGastos,
            CierraPresupuestoGastos, [] {
                std::vector<FilaResumen> filas;
                int y = 120;
                // Six rows 8 apart, from 120 to 160. Areas 5 to 8 get no row, but an amount in
                // them still enters the total, because DibujaResumen adds the ten slots.
                for (const int area : {1, 2, 3, 4, 9, 0}) {
                    filas.push_back({area, y});
                    y += 8;
                }
                DibujaResumen({"ESTADO DE GASTOS", "RESUMEN POR ÁREAS DE GASTO", "ÁREA", 34, 43, 45, 200,
                               "TOTAL DEL ESTADO DE GASTOS"},
                              AreasGastos, {}, filas);
            });
}

void ListadoCapitulosGastos(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Estado de Gastos. Resumen Económico por Capítulos"), CargaPresupuestoGastos,
            CierraPresupuestoGastos, [] {
                // The row heights skip 168 and 192, where RotulosCapitulos puts its lower
                // headings. Chapter 5 has no row in the expense summary, though its slot counts in
                // the total.
                DibujaResumen({"ESTADO DE GASTOS", "RESUMEN POR CAPÍTULOS", "CAPÍTULO", 35, 45, 47, 230,
                               "TOTAL DEL ESTADO DE GASTOS"},
                              CapitulosGastos, RotulosCapitulos(true),
                              {{1, 136}, {2, 144}, {3, 152}, {4, 160}, {6, 176}, {7, 184}, {8, 200}, {9, 208}});
            });
}

void ListadoArticulosGastos(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Artículos de Gastos"), CargaPresupuestoGastos, CierraPresupuestoGastos, [] {
        // Chapters are the groups and articles the details. The functions capture nothing and read
        // the globals, so they work only while the loaded data is there.
        DibujaPorAreas({"ARTÍCULOS DE GASTOS", "ARTÍCULO", "TOTAL CAPÍTULO ", true, 37, 27, 275, 260,
                        [](const LineaPpto& l) { return l.Capitulo; },
                        [](const LineaPpto& l) { return l.Articulo; },
                        [](const LineaPpto& l) { return NombreCapitulo(CapitulosGastos, l.Capitulo); },
                        [](const LineaPpto& l) {
                            // The expense classification is kept by area, so the key starts with
                            // the area; the income listing searches without it.
                            return NombreDe(*gastos.articulos, {l.Grupo, l.Capitulo, l.Articulo});
                        }});
    });
}

void ListadoConceptosGastos(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Conceptos de Gastos"), CargaPresupuestoGastos, CierraPresupuestoGastos, [] {
        // One level further down than the articles: the article is now the group and the concept
        // the detail.
        DibujaPorAreas({"CONCEPTOS DE GASTOS", "CONCEPTO", "TOTAL ARTÍCULO ", true, 41, 29, 260, 260,
                        [](const LineaPpto& l) { return l.Articulo; },
                        [](const LineaPpto& l) { return l.Concepto; },
                        [](const LineaPpto& l) {
                            // The chapter part of the key is the first digit of the article:
                            // article 22 is searched under chapter 2. The name is cut to 54
                            // characters because the code stands in front of it.
                            return l.Articulo + QStringLiteral(".-") +
                                   NombreDe(*gastos.articulos, {l.Grupo, l.Articulo.left(1), l.Articulo}).left(54);
                        },
                        [](const LineaPpto& l) {
                            // Here the chapter comes from the first digit of the concept, so 220
                            // is searched with chapter 2, article 22 and concept 220.
                            return NombreDe(*gastos.conceptos, {l.Grupo, l.Concepto.left(1), l.Articulo, l.Concepto});
                        }});
    });
}

void ListadoSubconceptosGastos(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Subconceptos de Gastos"), CargaPresupuestoGastos, CierraPresupuestoGastos,
            [] {
                // Area by area, running on without a page break.
                std::vector<const LineaPpto*> lineas;
                // The outer loop sets the order of the areas and the inner one keeps the order of
                // the query within each. Lines without a positive estimate are still in the list;
                // DibujaSubconceptos drops them.
                for (const int area : OrdenAreas)
                    for (const LineaPpto& l : gastos.lineas)
                        if (Digito(l.Grupo) == area)
                            lineas.push_back(&l);
                DibujaSubconceptos(QStringLiteral("SUBCONCEPTOS DE GASTOS"), lineas, true,
                                   QStringLiteral("TOTAL SUBCONCEPTOS... "));
            });
}

namespace {

// Frame of the two pages of the article table. The first has the names and area 1, the second the
// other area columns and the row total, so the article number is printed on both.
void MarcoCuadro1(bool segunda)
{
    Cabecera();
    Texto(105, 40, QStringLiteral("RESUMEN ECONÓMICO POR ÁREAS DE GASTO. PARTE I"), 12, NegritaSubrayada, Centrado);
    Caja(15, 50, 197, 280, Pluma);
    // The second page has columns 26 wide; the first leaves 41 to 171 undivided for the name.
    const std::vector<int> verticales = segunda ? std::vector<int>{41, 67, 93, 119, 145, 171} : std::vector<int>{41, 171};
    for (const int x : verticales)
        Linea(x, 50, x, 280, Pluma);
    Linea(15, 58, 197, 58, Pluma);
    Linea(15, 273, 197, 273, Pluma);
    Texto(28, 52, QStringLiteral("ARTÍCULO"), 9, Normal, Centrado);
    if (segunda) {
        // Each head is centred 13 to the right of its left rule, half a column: 41 + 13 = 54 for
        // area 2. Their order must follow columnas in ListadoCuadroGastos1.
        const std::pair<int, const char*> cabeceras[] = {{54, "ÁREA 2"}, {80, "ÁREA 3"},  {106, "ÁREA 4"},
                                                         {132, "ÁREA 9"}, {158, "ÁREA 0"}, {184, "TOTAL"}};
        for (const auto& [x, t] : cabeceras)
            Texto(x, 52, QString::fromUtf8(t), 9, Normal, Centrado);
    } else {
        Texto(106, 52, QStringLiteral("DENOMINACIÓN"), 9, Normal, Centrado);
        Texto(184, 52, QStringLiteral("ÁREA 1"), 9, Normal, Centrado);
    }
    Texto(28, 274, QStringLiteral("TOTAL"), 9, Normal, Centrado);
    Texto(15, 282, segunda ? QStringLiteral("2 de 2") : QStringLiteral("1 de 2"), 10);
}

} // namespace

void ListadoCuadroGastos1(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Resumen por Áreas yEconómico . Parte I"), CargaPresupuestoGastos,
            CierraPresupuestoGastos, [] {
                // Cells by article 10..99 and area; a line with another
                // article counts in its area total only.
                std::array<std::array<Importe, 10>, 100> celdas{};
                std::array<Importe, 10> areas{};
                for (const LineaPpto& l : gastos.lineas) {
                    // A line without a one-digit area has no column and is left out of the table
                    // altogether.
                    const int area = Digito(l.Grupo);
                    if (area < 0)
                        continue;
                    areas[size_t(area)] += l.Prevision;
                    const int articulo = NumeroArticulo(l.Articulo);
                    // NumeroArticulo gives 10 to 99 or -1, so this test is enough to keep the
                    // index inside the 100 rows.
                    if (articulo > 0)
                        celdas[size_t(articulo)][size_t(area)] += l.Prevision;
                }
                // The name of an article number: its first row in the classification.
                std::array<QString, 100> nombres;
                {
                    // A table object of its own, so that this scan does not depend on where the
                    // shared one stands.
                    db::Table t(RutaBases, QStringLiteral("ARTICULOG.DB"));
                    for (t.first(); !t.eof(); t.next()) {
                        const int n = NumeroArticulo(t.asString("ARTICULO"));
                        // The same article can appear under several areas. A null string marks a
                        // number without a name yet, so later rows do not replace the first one.
                        if (n > 0 && nombres[size_t(n)].isNull())
                            nombres[size_t(n)] = t.asString("NOMBRE");
                    }
                }

                MarcoCuadro1(false);
                int y = 59;
                for (int n = 10; n <= 99; ++n) {
                    // A row is printed when any area has an amount, even if area 1 has none. The
                    // cells are tested one by one and not by their sum, so 100 and -100 still give
                    // a row.
                    bool alguna = false;
                    for (const Importe& c : celdas[size_t(n)])
                        alguna = alguna || !c.esCero();
                    if (!alguna)
                        continue;
                    Texto(28, y, QString::number(n), 8, Normal, Centrado);
                    Texto(42, y, nombres[size_t(n)].left(60), 8);
                    // Only area 1 fits beside the names; the other columns follow on the second
                    // page.
                    Cifra(196, y, celdas[size_t(n)][1], 8);
                    y += 4;
                }
                // y still at 59 means that no row was printed, and then the total is left out.
                if (y > 59)
                    Cifra(196, 274, areas[1], 8);

                Visor().newPage();
                MarcoCuadro1(true);
                // Area and right edge of its figures, one unit before the next vertical rule: 66
                // for the rule at 67.
                constexpr std::pair<int, int> columnas[] = {{2, 66}, {3, 92}, {4, 118}, {9, 144}, {0, 170}};
                y = 59;
                Importe total;
                for (int n = 10; n <= 99; ++n) {
                    // Adds the ten areas, so an amount in one without a column of its own is still
                    // part of the row total.
                    Importe fila;
                    for (const Importe& c : celdas[size_t(n)])
                        fila += c;
                    if (fila.esCero())
                        continue;
                    Texto(28, y, QString::number(n), 8, Normal, Centrado);
                    Cifra(196, y, fila, 8);
                    for (const auto& [area, x] : columnas)
                        Cifra(x, y, celdas[size_t(n)][size_t(area)], 8);
                    total += fila;
                    y += 4;
                }
                if (y > 59)
                    for (const auto& [area, x] : columnas)
                        Cifra(x, 274, areas[size_t(area)], 8);
                // The sum of the row totals, not of the area totals beside it, which also count
                // lines with an article outside 10 to 99.
                Cifra(196, 274, total, 8);
            });
}

void ListadoCuadroGastos2(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Resumen por Áreas y Económico II"), CargaPresupuestoGastos,
            CierraPresupuestoGastos, [] {
                // Indexed by area and then chapter, the other way round from the article table,
                // where the area comes second.
                std::array<std::array<Importe, 10>, 10> celdas{};
                std::array<Importe, 10> capitulos{};
                for (const LineaPpto& l : gastos.lineas) {
                    const int area = Digito(l.Grupo), capitulo = Digito(l.Capitulo);
                    // Drops chapter 0 and codes that are not one digit, from the cells and from
                    // the totals.
                    if (capitulo < 1)
                        continue;
                    capitulos[size_t(capitulo)] += l.Prevision;
                    // A line with a chapter but no valid area has no cell, yet it has already been
                    // added to the chapter total.
                    if (area >= 0)
                        celdas[size_t(area)][size_t(capitulo)] += l.Prevision;
                }

                Cabecera();
                Texto(105, 40, QStringLiteral("RESUMEN ECONÓMICO POR ÁREAS DE GASTO. PARTE II"), 14, NegritaSubrayada,
                      Centrado);
                Texto(105, 47, QStringLiteral("A) OPERACIONES NO FINANCIERAS"), 12, NegritaSubrayada, Centrado);
                Texto(105, 54, QStringLiteral("A.1) OPERACIONES CORRIENTES"), 10, Negrita, Centrado);
                Texto(105, 116, QStringLiteral("A.2) OPERACIONES DE CAPITAL"), 10, Negrita, Centrado);
                Texto(105, 186, QStringLiteral("B) OPERACIONES FINANCIERAS"), 12, NegritaSubrayada, Centrado);

                // Geometry of one box. The code below draws any box from these values, so a column
                // is added here and not in the loop.
                struct Tabla {
                    int x1, y1, x2, y2, xArea;
                    std::vector<int> verticales;
                    std::vector<std::pair<int, int>> columnas;   // chapter, x where its figure ends
                    // Centre of each head, read with the same index as columnas, so the two lists
                    // need the same length and order.
                    std::vector<int> xCabeceras;
                };
                // Boxes for chapters 1 to 4, 6 and 7, and 8 and 9. Each is 48 high, which is eight
                // bands of 6: the heads, six areas and the total. One more area row needs 6 more
                // in height.
                const Tabla tablas[] = {
                    {25, 60, 182, 108, 33, {42, 77, 112, 147}, {{1, 75}, {2, 110}, {3, 145}, {4, 180}},
                     {59, 94, 129, 164}},
                    {61, 122, 148, 172, 69, {78, 113}, {{6, 111}, {7, 146}}, {95, 130}},
                    {61, 198, 148, 246, 69, {78, 113}, {{8, 111}, {9, 146}}, {95, 130}},
                };
                constexpr int filasAreas[] = {1, 2, 3, 4, 9, 0};
                for (const Tabla& t : tablas) {
                    Caja(t.x1, t.y1, t.x2, t.y2, Pluma);
                    for (const int x : t.verticales)
                        Linea(x, t.y1, x, t.y2, Pluma);
                    Linea(t.x1, t.y1 + 6, t.x2, t.y1 + 6, Pluma);
                    Linea(t.x1, t.y2 - 6, t.x2, t.y2 - 6, Pluma);
                    const int yCab = t.y1 + 1, yTotal = t.y2 - 5;
                    Texto(t.xArea, yCab, QStringLiteral("ÁREA"), 10, Normal, Centrado);
                    for (size_t c = 0; c < t.columnas.size(); ++c)
                        Texto(t.xCabeceras[c], yCab, QStringLiteral("CAPÍTULO %1").arg(t.columnas[c].first), 10,
                              Normal, Centrado);
                    Texto(t.xArea, yTotal, QStringLiteral("TOTAL"), 10, Normal, Centrado);
                    // r starts at 1 so that the first area falls one band below the heads. In the
                    // first box the heads stand at 61, area 1 at 67, area 0 at 97 and the total at
                    // 103.
                    for (int r = 1; r <= 6; ++r) {
                        const int area = filasAreas[r - 1], y = yCab + 6 * r;
                        Texto(t.xArea, y, QString::number(area), 10, Normal, Centrado);
                        for (const auto& [capitulo, x] : t.columnas)
                            Cifra(x, y, celdas[size_t(area)][size_t(capitulo)], 10);
                    }
                    // Taken from the chapter sums and not from the rows above, so areas 5 to 8,
                    // which have no row, are included.
                    for (const auto& [capitulo, x] : t.columnas)
                        Cifra(x, yTotal, capitulos[size_t(capitulo)], 10);
                }
            });
}

// ---- Income printouts ---------------------------------------------------------------

void ListadoCapitulosIngresos(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Estado de Ingresos por Capítulos"), CargaPresupuestoIngresos,
            CierraPresupuestoIngresos, [] {
                // Unlike expenses, chapter 5 has a row here, at 168. The gaps for the lower
                // headings are therefore at 176 and 200.
                DibujaResumen({"ESTADO DE INGRESOS", "RESUMEN POR CAPÍTULOS", "CAPÍTULO", 35, 45, 47, 230,
                               "TOTAL DEL ESTADO DE INGRESOS"},
                              CapitulosIngresos, RotulosCapitulos(false),
                              {{1, 136}, {2, 144}, {3, 152}, {4, 160}, {5, 168}, {6, 184}, {7, 192}, {8, 208},
                               {9, 216}});
            });
}

void ListadoArticulosIngresos(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Estado de Ingresos por Artículos"), CargaPresupuestoIngresos,
            CierraPresupuestoIngresos, [] {
                // The 0 turns off the page test after a chapter total; the test at 275 before the
                // next budget line is the one that turns the page.
                DibujaSinAreas({"ARTÍCULOS DE INGRESOS", "ARTÍCULO", "TOTAL CAPÍTULO ", false, 37, 27, 275, 0,
                                [](const LineaPpto& l) { return l.Capitulo; },
                                [](const LineaPpto& l) { return l.Articulo; },
                                [](const LineaPpto& l) { return NombreCapitulo(CapitulosIngresos, l.Capitulo); },
                                [](const LineaPpto& l) {
                                    // Chapter and article are the whole key, as the income
                                    // classification has no area in front.
                                    return NombreDe(*ingresos.articulos, {l.Capitulo, l.Articulo});
                                }});
            });
}

void ListadoConceptosIngresos(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Conceptos de Ingresos"), CargaPresupuestoIngresos, CierraPresupuestoIngresos,
            [] {
                // Articles as groups and concepts as details, as in the expense listing, but in
                // one range and without area headings.
                DibujaSinAreas({"CONCEPTOS DE INGRESOS", "CONCEPTO", "TOTAL ARTÍCULO ", false, 41, 29, 260, 270,
                                [](const LineaPpto& l) { return l.Articulo; },
                                [](const LineaPpto& l) { return l.Concepto; },
                                [](const LineaPpto& l) {
                                    // The chapter of the key is again the first digit of the
                                    // article, so article 11 is searched under chapter 1.
                                    return l.Articulo + QStringLiteral(".-") +
                                           NombreDe(*ingresos.articulos, {l.Articulo.left(1), l.Articulo}).left(54);
                                },
                                [](const LineaPpto& l) {
                                    return NombreDe(*ingresos.conceptos, {l.Concepto.left(1), l.Articulo, l.Concepto});
                                }});
            });
}

void ListadoSubconceptosIngresos(bool Interactivo)
{
    Ejecuta(Interactivo, QStringLiteral("Subconceptos de Ingresos"), CargaPresupuestoIngresos,
            CierraPresupuestoIngresos, [] {
                // The query order is already the printed one, so the lines are taken as they come.
                // The false passed below leaves the area out of the code cell.
                std::vector<const LineaPpto*> lineas;
                for (const LineaPpto& l : ingresos.lineas)
                    lineas.push_back(&l);
                DibujaSubconceptos(QStringLiteral("SUBCONCEPTOS DE INGRESOS"), lineas, false,
                                   QStringLiteral("TOTAL SUBCONCEPTOS DE INGRESOS... "));
            });
}

namespace {

// "Listados" > "Presupuesto de Gastos" / "Presupuesto de Ingresos" and the
// two cross tables; the side bar's budget summaries run the subconcept ones.
const bool comandos = [] {
    // Pairs each handler name with its printout. The names are the keys of the commands and have
    // to keep their spelling, missing letters included.
    const std::pair<const char*, void (*)(bool)> lista[] = {
        {"MnGruposdeFuncionClick", ListadoAreasGastos},
        {"MnCapitulosdeGastosClick", ListadoCapitulosGastos},
        {"MnArtculosdeGastosClick", ListadoArticulosGastos},
        {"MnConceptosdeGastosClick", ListadoConceptosGastos},
        {"MnSubconceptosdeGastoClick", ListadoSubconceptosGastos},
        {"MnCuadrodeGastosFuncinArtculoClick", ListadoCuadroGastos1},
        {"MnResumenGeneralFuncionalyEconmicoClick", ListadoCuadroGastos2},
        {"CapitulosngresoClick", ListadoCapitulosIngresos},
        {"ArticulosdeIngreso1Click", ListadoArticulosIngresos},
        {"ConceptosdeIngreso1Click", ListadoConceptosIngresos},
        {"SubconceptosdeIngreso1Click", ListadoSubconceptosIngresos},
    };
    // The function pointer is copied into the lambda, since lista is gone when the command runs.
    // From the menu the printouts run with Interactivo true.
    for (const auto& [manejador, listado] : lista)
        RegistraComando(QString::fromLatin1(manejador), [listado = listado] { listado(true); });
    return true;
}();

} // namespace
