// The printed balances of closed budgets: by year (sections 2.2 and 2.3 of
// the year-end report), by year and line (2.2.1 and 2.3.1), and the list of
// their rectifications and write-offs.
#include "reports/prnCerrados.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "engine/Ui.h"
#include "engine/Operaciones.h"
#include "platform/db/Query.h"
#include "core/print/prnComunes.h"

#include <QHash>
#include <array>
#include <functional>
#include <vector>

using namespace Listado;

namespace {

// ---- Balances by year and by line -----------------------------------------

struct Rotulo {
    int x, y;
    const char* texto;
};

// What tells the four landscape printouts apart; the walk is the same.
struct FormaCerrados {
    const char* titulo;            // caption of the preview
    const char* seccion;           // the section's title under the report's one
    int x1, x2;                    // the frame's box from y 45 to 200
    std::vector<int> verticales;
    std::vector<Rotulo> rotulos;   // column headings, Arial centred
    int tamanoRotulos;
    int xTotal, alineaTotal;       // "TOTAL" of the foot row
    std::array<int, 5> xCifras;    // where the five figures end
    int tamano;                    // of rows and totals
    // Writes the cells at the left of the figures. It is a callable because the listings by year
    // print one cell there and those by line print three.
    std::function<void(int y, const RegistroCerrado&)> clave;   // year (and line) of a row
};

// The last row falls at 62 + 6 * 20 = 182, above the rule at 190 that opens the totals row, whose
// text stands at 194. Raising FilasPagina to 23 would put a row at 194, on top of the totals.
constexpr int PrimeraFila = 62;
constexpr int PasoFila = 6;
constexpr int FilasPagina = 21;
constexpr int YTotales = 194;

// Draws the parts that do not depend on the data. The vertical rules run through the totals row as
// well, so the totals sit in the same columns as the rows.
void MarcoCerrados(const FormaCerrados& f)
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Caja(f.x1, 45, f.x2, 200);
    Linea(f.x1, 60, f.x2, 60);
    Linea(f.x1, 190, f.x2, 190);
    for (int x : f.verticales)
        Linea(x, 45, x, 200);
    Texto(f.xTotal, YTotales, QStringLiteral("TOTAL"), 10, Negrita, f.alineaTotal);
    Texto(35, 29, QStringLiteral("2. INFORMACIÓN SOBRE EJECUCIÓN PRESUPUESTARIA"), 14, NegritaSubrayada);
    Texto(35, 36, QString::fromUtf8(f.seccion), 12, Negrita);
    for (const Rotulo& r : f.rotulos)
        Texto(r.x, r.y, QString::fromUtf8(r.texto), f.tamanoRotulos, Normal, Centrado);
}

// Opening, rectifications, their sum, payments or collections, and what is
// left at 31 December.
void CifrasCerrado(const FormaCerrados& f, int y, const RegistroCerrado& r)
{
    const Importe cifras[5] = {r.PendienteInicial, r.Rectificaciones, r.Total(), r.Realizado, r.Pendiente()};
    for (int i = 0; i < 5; ++i)
        Cifra(f.xCifras[size_t(i)], y, cifras[i], f.tamano);
}

// Prints the rows with totals that carry on from page to page. The foot callback reads the running
// sum by reference and prints whatever it holds when a page is closed.
void ImprimeCerrados(const std::vector<RegistroCerrado>& filas, const FormaCerrados& f)
{
    RegistroCerrado suma;   // the running totals
    TFilasListado pagina(PrimeraFila, PasoFila, PrimeraFila + PasoFila * (FilasPagina - 1),
                         [&] { MarcoCerrados(f); }, [&] { CifrasCerrado(f, YTotales, suma); });
    pagina.Comienza();
    for (const RegistroCerrado& r : filas) {
        // Salta has to come before the sums. If it closes a full page, the foot is written then,
        // and it must not yet include the row that goes to the next page: with 22 rows, the first
        // page totals 21 of them and the second all 22.
        pagina.Salta();
        suma.PendienteInicial += r.PendienteInicial;
        suma.Rectificaciones += r.Rectificaciones;
        suma.Realizado += r.Realizado;
        const int y = pagina.Siguiente();
        f.clave(y, r);
        CifrasCerrado(f, y, r);
    }
    // The last page is not closed by Salta, so its totals are written here. With no rows this
    // prints the sums as they started.
    pagina.Pie();
}

// The rows come as a reference to the engine's own vector, which calcula fills, so they are read
// only after the calculation although the argument is passed before it. Taking the vector by value
// would print what it held earlier. The run object is created first so that its waiting text
// covers the calculation.
void ListaCerrados(void (*calcula)(), const std::vector<RegistroCerrado>& filas, const FormaCerrados& f,
                   bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    calcula();
    listado.Comienza(QString::fromUtf8(f.titulo), true);
    ImprimeCerrados(filas, f);
    listado.Termina();
}

// The cell for the listings by year, left-aligned at x 50 within the first column, which ends at
// 65.
void AnioDeFila(int y, const RegistroCerrado& r) { Texto(50, y, r.Anio.texto(), 10); }

// The first rule closes the year column and the others part the five figures; the box edge at 265
// closes the last one.
const std::vector<int> VerticalesAnio{65, 105, 145, 185, 225};
// Each figure ends 5 mm short of the rule or edge at its right: 100 before 105, and so on up to
// 260 before 265.
const std::array<int, 5> CifrasAnio{100, 140, 180, 220, 260};

// The form is a local static, built on the first call and kept, so the reference returned stays
// valid for the whole program. By then the shared rules and figure positions above are already
// initialised.
const FormaCerrados& ObligacionesPorAnio()
{
    static const FormaCerrados f{
        "Obligaciones de Presupuestos Cerrados",
        "2.2 OBLIGACIONES DE PRESUPUESTOS CERRADOS.",
        35, 265, VerticalesAnio,
        {{50, 46, "AÑO DEL"}, {50, 51, "PRESUPUESTO"},
         {85, 46, "OBLIGACIONES"}, {85, 51, "PENDIENTES DE PAGO"}, {85, 56, "1 DE ENERO"},
         {125, 46, "RECTIFICACIONES"}, {125, 51, "Y BAJAS"},
         {165, 51, "TOTAL OBLIGACIONES"},
         {205, 51, "PAGOS REALIZADOS"},
         {245, 46, "OBLIGACIONES"}, {245, 51, "PENDIENTES DE PAGO"}, {245, 56, "A 31 DE DICIEMBRE"}},
        8, 37, Izquierda, CifrasAnio, 10, AnioDeFila};
    return f;
}

// Same geometry as ObligacionesPorAnio; only the wording changes, so a column moved in the shared
// arrays moves in both and the headings of both must follow.
const FormaCerrados& DerechosPorAnio()
{
    static const FormaCerrados f{
        "Derechos a Cobrar de Presupuestos Cerrados",
        "2.3 DERECHOS A COBRAR DE PRESUPUESTOS CERRADOS.",
        35, 265, VerticalesAnio,
        {{50, 46, "AÑO DEL"}, {50, 51, "PRESUPUESTO"},
         {85, 46, "DERECHOS"}, {85, 51, "PENDIENTES DE COBRO"}, {85, 56, "1 DE ENERO"},
         {125, 46, "RECTIFICACIONES"}, {125, 51, "Y BAJAS"},
         {165, 46, "DERECHOS A COBRAR"}, {165, 51, "TOTALES"},
         {205, 51, "RECAUDACIÓN"},
         {245, 46, "DERECHOS"}, {245, 51, "PENDIENTES DE COBRO"}, {245, 56, "A 31 DE DICIEMBRE"}},
        8, 37, Izquierda, CifrasAnio, 10, AnioDeFila};
    return f;
}

// Year, line key and the line's name of a by-line row; an expense key
// shows its area, an income key starts at its concept.
void ClavePartida(int y, const RegistroCerrado& r, bool gastos)
{
    const QString p = r.Partida.texto();
    const QString clave = gastos ? SubCadena(p, 2, 1) + QLatin1Char('.') + SubCadena(p, 3, 3) + QLatin1Char('.') + SubCadena(p, 6, 2)
                                 : SubCadena(p, 3, 3) + QLatin1Char('.') + SubCadena(p, 6, 2);
    Texto(20, y, r.Anio.texto(), 8, Normal, Centrado);
    Texto(39, y, clave, 8, Normal, Derecha);
    TextoAjustado(41, y, 155, y + 4, r.NombrePartida.texto(), 8);
}

// Wide description from 40 to 155, then five figure columns of 25 mm up to the box edge at 280.
const std::vector<int> VerticalesPartida{25, 40, 155, 180, 205, 230, 255};
// Each figure ends 1 mm short of the rule or edge at its right, from 179 before 180 to 279 before
// 280.
const std::array<int, 5> CifrasPartida{179, 204, 229, 254, 279};

// The word TOTAL is aligned right at 154, just before the first figure column, because the
// description column leaves room for it there. The lambda fixes the expense layout of the key.
const FormaCerrados& ObligacionesPorPartida()
{
    static const FormaCerrados f{
        "Obligaciones de Presupuestos Cerrados, por partidas",
        "2.2.1 OBLIGACIONES DE PRESUPUESTOS CERRADOS POR PARTIDAS.",
        15, 280, VerticalesPartida,
        {{20, 51, "EJERC."}, {32, 51, "PARTIDA"}, {98, 51, "DESCRIPCIÓN"},
         {167, 46, "PENDIENTES"}, {167, 51, "DE PAGO A"}, {167, 56, "1 DE ENERO"},
         {193, 46, "RECTIFICACIONES"}, {192, 51, "Y BAJAS"},
         {217, 46, "TOTAL "}, {217, 51, "OBLIGACIONES"},
         {242, 46, "PAGOS"}, {242, 51, "REALIZADOS"},
         {267, 46, "PENDIENTES"}, {267, 51, "DE PAGO A"}, {267, 56, "31 DE DICIEMBRE"}},
        // At 8 points "RECTIFICACIONES" and "31 DE DICIEMBRE" run over
        // their 25 mm columns.
        7, 154, Derecha, CifrasPartida, 8, [](int y, const RegistroCerrado& r) { ClavePartida(y, r, true); }};
    return f;
}

// Shares rules and figure positions with the listing of obligations by line; the wording differs,
// and the lambda asks ClavePartida for the income layout.
const FormaCerrados& DerechosPorPartida()
{
    static const FormaCerrados f{
        "Derechos a Cobrar de Presupuestos Cerrados por partidas",
        "2.3.1 DERECHOS A COBRAR DE PRESUPUESTOS CERRADOS POR PARTIDAS.",
        15, 280, VerticalesPartida,
        {{20, 51, "EJERC."}, {32, 51, "PARTIDA"}, {98, 51, "DESCRIPCIÓN"},
         {167, 46, "PENDIENTES"}, {167, 51, "DE COBRO A"}, {167, 56, "1 DE ENERO"},
         {193, 46, "RECTIFICACIONES"}, {192, 51, "Y BAJAS"},
         {217, 46, "TOTAL "}, {217, 51, "DERECHOS"},
         {242, 46, "COBROS"}, {242, 51, "REALIZADOS"},
         {267, 46, "PENDIENTES"}, {267, 51, "DE COBRO A"}, {267, 56, "31 DE DICIEMBRE"}},
        // At 8 points "RECTIFICACIONES" and "31 DE DICIEMBRE" run over
        // their 25 mm columns.
        7, 154, Derecha, CifrasPartida, 8, [](int y, const RegistroCerrado& r) { ClavePartida(y, r, false); }};
    return f;
}

// ---- Rectifications and write-offs ----------------------------------------

void MarcoModificaciones(bool derechos)
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 38, QStringLiteral("RELACIÓN DE MODIFICACIONES Y BAJAS DE SALDOS"), 10, NegritaSubrayada, Centrado);
    Texto(105, 44,
          derechos ? QStringLiteral("DE DERECHOS PENDIENTES DE PRESUPUESTOS CERRADOS")
                   : QStringLiteral("DE OBLIGACIONES PENDIENTES DE PRESUPUESTOS CERRADOS"),
          10, NegritaSubrayada, Centrado);
    Caja(15, 60, 195, 285);
    for (int x : {30, 45, 115})
        Linea(x, 60, x, 278);
    Linea(175, 60, 175, 285);
    Linea(15, 68, 195, 68);
    Linea(15, 278, 195, 278);
    const Rotulo rotulos[] = {{22, 63, "Ejerc."}, {37, 63, "Partida"}, {80, 63, "Descripción"},
                              {145, 63, "Tercero"}, {185, 63, "Importe"}};
    for (const Rotulo& r : rotulos)
        Texto(r.x, r.y, QString::fromUtf8(r.texto), 8, Negrita, Centrado);
    Texto(174, 280, QStringLiteral("TOTAL"), 8, Negrita, Derecha);
}

// Opens the document that ImprimeModificacionesCerrados draws on and closes it afterwards. It is
// portrait, unlike the balance listings.
void ListaModificaciones(const QString& tipo, const QString& titulo)
{
    TEjecucionListado listado(Calculando);
    listado.Comienza(titulo, false);
    ImprimeModificacionesCerrados(tipo);
    listado.Termina();
}

} // namespace

// This listing and the one by line use the same vector, CerradosGastos, each filled by its own
// calculation. That is why ListaCerrados calculates on each call and never reuses what the vector
// holds.
void ListadoObligacionesCerrados(bool Interactivo)
{
    ListaCerrados(CalculaObligacionesCerrados, CerradosGastos, ObligacionesPorAnio(), Interactivo);
}

// The income side works the same way, with CerradosIngresos shared between the listing by year and
// the one by line.
void ListadoDerechosCerrados(bool Interactivo)
{
    ListaCerrados(CalculaDerechosCerrados, CerradosIngresos, DerechosPorAnio(), Interactivo);
}

void ListadoObligacionesCerradosPartida()
{
    ListaCerrados(CalculaObligacionesCerradosPartida, CerradosGastos, ObligacionesPorPartida(), true);
}

void ListadoDerechosCerradosPartida()
{
    ListaCerrados(CalculaDerechosCerradosPartida, CerradosIngresos, DerechosPorPartida(), true);
}

// Draws one row for each rectification or write-off, ordered by year, line and entry number, with
// a total that carries on across pages. The caller must have a document open, since nothing here
// starts or ends one.
void ImprimeModificacionesCerrados(const QString& Tipo)
{
    const bool derechos = Tipo == QLatin1String("I");
    // The write-off code is kept in a variable because it is needed twice: to select the entries
    // and, in the loop, to tell which amounts must be made negative.
    const QString baja = derechos ? QStringLiteral("PCDOIBD") : QStringLiteral("PCDOGBO");
    db::Query q(RutaDatos, QStringLiteral("SELECT PARTIDA, OPERACION, EJERCICIO, DESCRIPCION, IMPORTEA, TERCERO, "
                                          "REGISTRO FROM ASIENTOS WHERE OPERACION IN (?, ?) "
                                          "ORDER BY EJERCICIO, PARTIDA, REGISTRO"));
    q.addBind(derechos ? QStringLiteral("PCDOIRS") : QStringLiteral("PCDOGRS"));
    q.addBind(baja);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));

    Importe total;
    // Every amount and total a millimetre clear of the rule at x 175: a
    // ten-digit total is set smaller.
    // 41 entries a page: the next one would start at y 275.
    TFilasListado pagina(70, 5, 270, [&] { MarcoModificaciones(derechos); }, [&] { Cifra(194, 280, total, 8, Normal, 176); });
    QHash<QString, QString> terceros;   // one look-up per third party
    pagina.Comienza();
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        // As with the balances, the page is broken before the new amount is added, so the foot of
        // the closed page leaves out the row that opens the next.
        pagina.Salta();
        const int y = pagina.Siguiente();
        const QString codigo = q.asString(5);
        auto t = terceros.find(codigo);
        // The name is looked up only the first time a code appears. The insertion returns an
        // iterator to the new element, so the same variable serves both cases when the row is
        // written.
        if (t == terceros.end())
            t = terceros.insert(codigo, BuscaNombreTercero(codigo));
        // A write-off lowers the balance whatever sign it was stored with.
        const Importe a = q.asImporte(4);
        // A write-off stored as 50 or as -50 counts as -50 either way. A rectification keeps its
        // sign, so one of -20 lowers the total and one of 20 raises it.
        const Importe importe = q.asString(1) == baja ? -a.abs() : a;
        total += importe;
        Texto(25, y, q.asString(2), 8, Normal, Centrado);
        Texto(37, y, FormatoPartida(q.asString(0)), 8, Normal, Centrado);
        TextoAjustado(46, y, 115, y + 4, q.asString(3), 8);
        TextoAjustado(116, y, 175, y + 4, *t, 8);
        Cifra(194, y, importe, 8, Normal, 176);
        // Pending interface events are handled once every 256 rows, which keeps the program
        // responsive without paying for it on each row.
        if (++n % 256 == 0)
            Ui().procesaEventos();
    }
    // Salta writes the total only on the pages it closes, so the last page gets its total here.
    // With no entries it is the initial value of the sum.
    Cifra(194, 280, total, 10, Normal, 176);
}

void ListadoModificacionesDerechosCerrados()
{
    ListaModificaciones(QStringLiteral("I"), QStringLiteral("Modificaciones y Bajas de Derechos de Presupuestos Cerrados"));
}

// The "G" only has to differ from "I": any other text selects the obligations.
void ListadoModificacionesObligacionesCerrados()
{
    ListaModificaciones(QStringLiteral("G"),
                        QStringLiteral("Modificaciones y Bajas de Obligaciones de Presupuestos Cerrados"));
}

namespace {

// Registers the commands during static initialisation. The two listings by year take a parameter
// and need a lambda that fixes it to interactive, while the others take none and are passed
// directly.
const bool registrados = [] {
    RegistraComando(QStringLiteral("mnObligacionespendientes1Click"), [] { ListadoObligacionesCerrados(true); });
    RegistraComando(QStringLiteral("mnDerechospendientes1Click"), [] { ListadoDerechosCerrados(true); });
    // The two aliases give a second command name to each listing by year, so both menu entries run
    // the same action.
    AliasComando(QStringLiteral("MnObligacionesCerradosClick"), QStringLiteral("mnObligacionespendientes1Click"));
    AliasComando(QStringLiteral("mnDerechosCerradosClick"), QStringLiteral("mnDerechospendientes1Click"));
    RegistraComando(QStringLiteral("mnObligacionesCerradosHaciendaClick"), ListadoObligacionesCerradosPartida);
    RegistraComando(QStringLiteral("mnDerechosCerradosHaciendaClick"), ListadoDerechosCerradosPartida);
    RegistraComando(QStringLiteral("RelacindeModficiacionesyBajasdeDerechos1Click"),
                    ListadoModificacionesDerechosCerrados);
    RegistraComando(QStringLiteral("RelacindeModificacionesyBajasdeObligaciones1Click"),
                    ListadoModificacionesObligacionesCerrados);
    return true;
}();

} // namespace
