#include "books/prnLibrosMayores.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "engine/Ui.h"
#include "engine/LibrosMayores.h"
#include "engine/Operaciones.h"
#include "core/print/ShwPreview.h"
#include "core/print/prnComunes.h"
#include "platform/values/Fecha.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <span>

namespace {

using namespace Listado;
using Fila = MovimientoMayor;

QString Etiqueta() { return QStringLiteral("SALDO INICIAL A 1 DE ENERO DE ") + Ejercicio; }
QString Pagina(int n) { return QStringLiteral("Página %1").arg(n); }
void Cifra8(int x, int y, const Importe& v) { Cifra(x, y, v, 8); }
void T8(int x, int y, const QString& t, int alineacion = Izquierda) { Texto(x, y, t, 8, Normal, alineacion); }
void C8(int x, int y, const QString& t) { Texto(x, y, t, 8, Normal, Centrado); }
// The line of the page's heading and the print date at its right: the line
// takes what the date leaves.
void LineaYFecha(const QString& linea)
{
    const QString fecha = FechaImpresion();
    TextoCelda(38, 195 - int(std::ceil(Visor().AnchoTexto(fecha, Fuente, 8, Normal))) - 2, 51, linea, 8);
    T8(195, 51, fecha, Derecha);
}
void C7(int x, int y, const QString& t) { Texto(x, y, t, 7, Normal, Centrado); }

// Date, entry number and indicator of a movement row.
void Identifica(const Fila& f, int y, int xNumero = 36, bool conIndicativo = true)
{
    C8(23, y, Fecha::aTexto(f.fecha));
    C8(xNumero, y, QString::number(f.numoper));
    if (conIndicativo)
        C8(46, y, f.indicativo);
}

// A movement of an auxiliary ledger after its amount: the one figure the
// book keeps, moved by the indicators that raise or lower it and printed on
// the rows that move it, then the entry's description and third party.
void FilaAuxiliar(const Fila& f, int y, Importe& figura, std::initializer_list<const char*> suben,
                  std::initializer_list<const char*> bajan)
{
    const auto es = [&](std::initializer_list<const char*> l) {
        return std::any_of(l.begin(), l.end(), [&](const char* i) { return f.indicativo == QLatin1String(i); });
    };
    const bool sube = es(suben), baja = !sube && es(bajan);
    if (sube)
        figura += f.importe;
    else if (baja)
        figura -= f.importe;
    if (sube || baja)
        Cifra8(98, y, figura);
    TextoAjustado(100, y, 195, y + 4, f.descripcion, 8);
    TextoAjustado(100, y + 4, 195, y + 8, f.tercero, 8);
}

// The heading texts of a group whose first row carries no opening.
QString LineaGasto(const Fila& f)
{
    return (f.subconcepto + QLatin1Char(' ') + BuscaNombrePartida(QStringLiteral("G"), f.grupo + QLatin1Char('.') + f.subconcepto))
        .trimmed();
}
QString LineaIngreso(const Fila& f)
{
    return (f.subconcepto + QLatin1Char(' ') + BuscaNombrePartida(QStringLiteral("I"), f.subconcepto)).trimmed();
}
QString Area(const QString& grupo) { return (grupo + QLatin1Char(' ') + NombreArea(grupo)).trimmed(); }

// The area headings of a book, each looked up once: a closed-budget book has
// a group per year and line.
class Areas {
public:
    const QString& operator()(const QString& grupo)
    {
        auto it = nombres_.find(grupo);
        if (it == nombres_.end())
            it = nombres_.insert(grupo, Area(grupo));
        return *it;
    }

private:
    QHash<QString, QString> nombres_;
};

// What a ledger gives the walk every ledger shares.
struct Libro {
    int paso = 4;                                       // mm a movement takes
    std::function<QString(const Fila&)> clave;          // the group of a row
    std::function<void()> cabecera;                     // frame, page number, headings
    std::function<void()> pie;                          // the running figures at y 271
    // A new group: its first row (none when there are no rows at all).
    // What a group's heading needs of its later rows the book reads first.
    std::function<void(const Fila*)> inicia;
    std::function<void(TFilasListado&)> apertura;       // the group's first page, after its frame
    std::function<void()> arrastre;                     // the figures carried to the top of a page
    std::function<bool(const Fila&)> imprime;           // whether a row takes a place
    std::function<void(const Fila&, int y)> dibuja;     // the row and the figures it moves
};

// One group of pages per key, a page full at y 267, every page's foot
// carrying the figures so far. The rows come one at a time, sorted by their
// key, and each is drawn as it comes: no book keeps a group's rows.
class Recorrido {
public:
    explicit Recorrido(Libro& l) : f_(71, l.paso, 266, l.cabecera, l.pie), r_(1, [&l](const Fila& f, int) { return l.clave(f); }, &f_)
    {
        r_.Entra = [this](const Fila&) {
            if (++n_ % 256 == 0)
                Ui().procesaEventos();
        };
        r_.Abre = [this, &l](int, const Fila& primera) { abre(l, &primera); };
        r_.Cierra = [this](int, const Fila*) { f_.Pie(); };
        r_.Vacio = [this, &l] {
            abre(l, nullptr);
            f_.Pie();
        };
        r_.Imprime = [&l](const Fila& f) { return l.imprime(f); };
        r_.Arrastre = [&l] {
            if (l.arrastre)
                l.arrastre();
        };
        r_.Linea = [&l](const Fila& f, int y) { l.dibuja(f, y); };
    }

    void operator()(const Fila& r) { r_(r); }
    void Termina() { r_.Termina(); }

private:
    void abre(Libro& l, const Fila* primera)
    {
        l.inicia(primera);
        if (grupos_++ == 0)
            f_.Comienza();
        else
            f_.NuevaPagina(false);
        l.apertura(f_);
    }

    TFilasListado f_;
    TRecorridoListado<Fila> r_;
    int grupos_ = 0;
    int n_ = 0;
};

void Ejecuta(const QString& titulo, bool interactivo, const std::function<void()>& cuerpo)
{
    TEjecucionListado listado{Calculando, interactivo};
    listado.Comienza(titulo, false);
    cuerpo();
    listado.Termina();
}

void Titulos(const char* t1, const char* t2)
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 37, QString::fromUtf8(t1), 10, NegritaSubrayada, Centrado);
    if (t2)
        Texto(105, 42, QString::fromUtf8(t2), 10, NegritaSubrayada, Centrado);
}

// The left columns every ledger grid of the current budget shares: date,
// entry number and indicator, amount; from y0 (55 + h) down to the foot.
// The box and its full-height columns start Arriba mm above y0 (the main
// income ledger's grid is one millimetre higher than the others); Columnas
// are more full-height columns, drawn with these, and Titulos their headings.
void RejillaIzquierda(int y0, int Arriba = 0, std::initializer_list<int> Columnas = {},
                      const std::function<void()>& Titulos = {})
{
    const int arriba = y0 - Arriba;
    Caja(15, arriba, 195, 275);
    Linea(15, y0 + 10, 195, y0 + 10);
    Linea(15, y0 + 15, 195, y0 + 15);
    Linea(15, 270, 195, 270);
    for (int x : {31, 50}) {
        Linea(x, arriba, x, y0 + 10);
        Linea(x, y0 + 15, x, 270);
    }
    Linea(42, y0 + 5, 42, y0 + 10);
    Linea(42, y0 + 15, 42, 270);
    Linea(31, y0 + 5, 50, y0 + 5);
    for (int x : {75, 99})
        Linea(x, arriba, x, 275);
    for (int x : Columnas)
        Linea(x, arriba, x, 275);
    C8(22, y0 + 3, QStringLiteral("FECHA"));
    C8(40, y0 + 1, QStringLiteral("OPERACIÓN"));
    C8(36, y0 + 6, QStringLiteral("Nº."));
    C8(46, y0 + 6, QStringLiteral("IND"));
    C8(62, y0 + 3, QStringLiteral("IMPORTE"));
    if (Titulos)
        Titulos();
    T8(74, 271, QStringLiteral("SUMA TOTAL"), Derecha);
}

void ColumnasDerecha(int y0)
{
    for (int x : {123, 147, 171})
        Linea(x, y0, x, 275);
}

// Three heading lines at y0+1, +4, +7 (size 7) on x.
void TresLineas(int x, int y0, const char* a, const char* b, const char* c)
{
    C7(x, y0 + 1, QString::fromUtf8(a));
    C7(x, y0 + 4, QString::fromUtf8(b));
    C7(x, y0 + 7, QString::fromUtf8(c));
}

// ---------------------------------------------------------------------------
// Expense ledgers of the current budget.

struct FigurasGasto {
    Importe total, pendiente, saldo, pagos, reintegros;
    void imprime(int y) const
    {
        Cifra8(98, y, total);
        Cifra8(122, y, pendiente);
        Cifra8(146, y, saldo);
        Cifra8(170, y, pagos);
        Cifra8(194, y, reintegros);
    }
};

void CabeceraComunGastos(const char* titulo)
{
    Titulos(titulo, "AGRUPACIÓN DE PRESUPUESTO CORRIENTE");
    T8(15, 48, QStringLiteral("ÁREA GASTOS:"));
    TextoCelda(15, 37, 51, QStringLiteral("CL. ECONÓMICA:"), 8);   // clear of the line at x 38
    RejillaIzquierda(55);
}

void MayorGastos(const QString& area, const QString& capitulo, bool auxiliar)
{
    const QString patron = PatronMayorGastos(area, capitulo);
    FigurasGasto fig;
    QString cabArea, cabLinea;
    int pagina = 0;
    Libro l;
    l.paso = auxiliar ? 8 : 4;
    l.clave = [](const Fila& f) { return f.partida; };
    l.cabecera = [&] {
        auxiliar ? CabeceraAuxiliarGastos() : CabeceraMayorGastos();
        T8(195, 277, Pagina(++pagina), Derecha);
        T8(38, 48, cabArea);
        LineaYFecha(cabLinea);
    };
    l.pie = [&] { auxiliar ? Cifra8(98, 271, fig.pendiente) : fig.imprime(271); };
    l.arrastre = [&] { auxiliar ? Cifra8(98, 66, fig.pendiente) : fig.imprime(66); };
    l.inicia = [&](const Fila* f) {
        fig = {};
        cabArea.clear();
        cabLinea.clear();
        if (!f)
            return;
        if (f->apertura()) {
            cabArea = f->grupo + QLatin1Char(' ') + f->tercero;
            cabLinea = f->subconcepto + QLatin1Char(' ') + f->descripcion;
            fig.total = f->importe;
            fig.pendiente = f->importe;
        } else {
            // A line missing from the budget: its own heading, from zero.
            cabArea = Area(f->grupo);
            cabLinea = LineaGasto(*f);
        }
    };
    l.apertura = [&](TFilasListado&) {
        T8(74, 66, Etiqueta(), Derecha);
        l.arrastre();
    };
    l.imprime = [](const Fila& f) { return !f.apertura(); };
    l.dibuja = [&](const Fila& f, int y) {
        Identifica(f, y);
        const Importe i = f.importe;
        const QString& ind = f.indicativo;
        const bool negado = ind == QLatin1String("AR") || ind == QLatin1String("AP") || ind == QLatin1String("AC");
        Cifra8(74, y, negado ? -i : i);
        if (auxiliar)
            return FilaAuxiliar(f, y, fig.pendiente, {"AR", "MC"}, {"RO"});
        // The balance of recognised obligations is what remains to be paid:
        // a reversed recognition lowers it, a reversed payment raises it.
        if (ind == QLatin1String("RO")) {
            fig.saldo += i;
            fig.pendiente -= i;
            Cifra8(122, y, fig.pendiente);
            Cifra8(146, y, fig.saldo);
        } else if (ind == QLatin1String("PO")) {
            fig.saldo -= i;
            fig.pagos += i;
            Cifra8(146, y, fig.saldo);
            Cifra8(170, y, fig.pagos);
        } else if (ind == QLatin1String("AR")) {
            fig.pendiente += i;
            fig.saldo -= i;
            Cifra8(122, y, fig.pendiente);
            Cifra8(146, y, fig.saldo);
        } else if (ind == QLatin1String("AP")) {
            fig.pagos -= i;
            fig.reintegros += i;
            fig.saldo += i;
            Cifra8(146, y, fig.saldo);
            Cifra8(170, y, fig.pagos);
            Cifra8(194, y, fig.reintegros);
        } else if (ind == QLatin1String("MC")) {
            fig.total += i;
            fig.pendiente += i;
            Cifra8(98, y, fig.total);
            Cifra8(122, y, fig.pendiente);
        }
    };
    Recorrido recorrido(l);
    // The table holds every line; the book prints those of the area and
    // chapter chosen.
    PreparaMayorGastos([&](const Fila& f) {
        if (PartidaDelPatron(f.partida, patron))
            recorrido(f);
    });
    recorrido.Termina();
}

// ---------------------------------------------------------------------------
// Income ledgers of the current budget.

struct FigurasIngreso {
    Importe reconocidos, anulados, recaudacion, devoluciones, pendiente;
    void imprime(int y) const
    {
        Cifra8(98, y, reconocidos);
        Cifra8(122, y, anulados);
        Cifra8(146, y, recaudacion);
        Cifra8(170, y, devoluciones);
        Cifra8(194, y, pendiente);
    }
};

void RejillaMayorIngresos(int h);

void TitulosIngresos(const char* titulo)
{
    Titulos(titulo, "AGRUPACIÓN DE PRESUPUESTO CORRIENTE");
    TextoCelda(15, 37, 51, QStringLiteral("CL. ECONÓMICA:"), 8);   // clear of the line at x 38
}

// Rows of an estimates block on a page: the opening line at y 66, then its
// modifications from y 71.
constexpr int FilasBloqueUltima = 41;   // modifications that still leave a movement row
constexpr int FilasBloquePagina = 49;   // modifications a page of the block alone holds

void MarcoBloque(int n, bool conTotal)
{
    const int fondo = conTotal ? 4 * n + 75 : 4 * n + 70;
    Caja(15, 55, 171, fondo);
    Linea(15, 65, 171, 65);
    Linea(15, 70, 171, 70);
    if (conTotal)
        Linea(15, 4 * n + 70, 171, 4 * n + 70);
    for (int x : {30, 50}) {
        Linea(x, 55, x, 65);
        Linea(x, 70, x, 4 * n + 70);
    }
    Linea(42, 60, 42, 65);
    Linea(42, 70, 42, 4 * n + 70);
    Linea(30, 60, 50, 60);
    for (int x : {75, 99, 147})
        Linea(x, 55, x, fondo);
    Linea(123, 60, 123, fondo);
    Linea(99, 60, 147, 60);
    C8(22, 58, QStringLiteral("FECHA"));
    C8(40, 56, QStringLiteral("OPERACIÓN"));
    C8(36, 61, QStringLiteral("Nº."));
    C8(46, 61, QStringLiteral("IND"));
    C8(62, 58, QStringLiteral("IMPORTE"));
    C8(87, 57, QStringLiteral("PREVISIONES"));
    C8(87, 61, QStringLiteral("INICIALES"));
    C8(123, 56, QStringLiteral("MODIFICACIÓN DE PREVISIONES"));
    C8(111, 61, QStringLiteral("AUMENTOS"));
    C8(135, 61, QStringLiteral("DISMINUCIONES"));
    C8(159, 57, QStringLiteral("PREVISIONES"));
    C8(159, 61, QStringLiteral("DEFINITIVAS"));
}

// The estimates block of a line from its rows in the book's order: the
// opening row and the credit modifications.
int BloquePrevisiones(std::span<const Fila> filas, const std::function<void()>& NuevaPagina)
{
    Importe inicial, aumentos;
    std::vector<const Fila*> modificaciones;
    for (const Fila& f : filas) {
        if (f.apertura())
            inicial = f.importe;
        else if (f.indicativo == QLatin1String("MC"))
            modificaciones.push_back(&f);
    }
    // The opening line always has its place, with 0 for a line brought in
    // without its initial estimate.
    T8(74, 66, Etiqueta(), Derecha);
    Cifra8(98, 66, inicial);
    Cifra8(170, 66, inicial);
    // A credit modification on row j of the block.
    const auto modificacion = [&](const Fila& f, size_t j) {
        const int y = 71 + 4 * int(j);
        Identifica(f, y);
        aumentos += f.importe;
        Cifra8(122, y, f.importe);
        Cifra8(170, y, f.importe);
    };
    size_t resto = modificaciones.size();
    size_t k = 0;
    while (resto > size_t(FilasBloqueUltima) && NuevaPagina) {
        const size_t toma = std::min(resto, size_t(FilasBloquePagina));
        MarcoBloque(int(toma) + 1, false);
        for (size_t j = 0; j < toma; ++j, ++k)
            modificacion(*modificaciones[k], j);
        resto -= toma;
        NuevaPagina();
        // The block goes on: what it carries so far on the line of y 66.
        Cifra8(98, 66, inicial);
        Cifra8(122, 66, aumentos);
        Cifra8(170, 66, inicial + aumentos);
    }
    const int n = int(resto) + 1;
    MarcoBloque(n, true);
    for (size_t j = 0; k < modificaciones.size(); ++j, ++k)
        modificacion(*modificaciones[k], j);
    const Importe disminuciones;
    T8(74, 4 * n + 71, QStringLiteral("TOTAL ACUMULADO"), Derecha);
    Cifra8(98, 4 * n + 71, inicial);
    Cifra8(122, 4 * n + 71, aumentos);
    Cifra8(146, 4 * n + 71, disminuciones);
    Cifra8(170, 4 * n + 71, inicial + aumentos - disminuciones);
    return 4 * n + 25;
}

void MayorIngresos(const QString& capitulo, bool auxiliar)
{
    FigurasIngreso fig;
    Importe pendienteReconocer;
    QString cabLinea;
    bool bloque = false;   // the pages of an estimates block have no grid yet
    int pagina = 0;
    Libro l;
    // The estimates block heads a line's rows: its opening row, then its
    // modifications, known before the line's first row is read.
    const QHash<QString, std::vector<Fila>> modificaciones =
        auxiliar ? QHash<QString, std::vector<Fila>>() : ModificacionesIngresos(capitulo);
    std::vector<Fila> previsiones;
    l.paso = auxiliar ? 8 : 4;
    l.clave = [](const Fila& f) { return f.partida; };
    l.cabecera = [&] {
        if (auxiliar)
            CabeceraAuxiliarIngresos();
        else if (bloque)
            TitulosIngresos("MAYOR DE CONCEPTOS DEL PRESUPUESTO DE INGRESOS");
        else
            CabeceraMayorIngresos(0);
        LineaYFecha(cabLinea);
        T8(195, 277, Pagina(++pagina), Derecha);
    };
    l.pie = [&] { auxiliar ? Cifra8(98, 271, pendienteReconocer) : fig.imprime(271); };
    // The main ledger carries no figures over a page break.
    if (auxiliar)
        l.arrastre = [&] { Cifra8(98, 66, pendienteReconocer); };
    l.inicia = [&](const Fila* f) {
        previsiones.clear();
        if (f && f->apertura())
            previsiones.push_back(*f);
        if (f && !auxiliar) {
            const auto m = modificaciones.constFind(f->partida);
            if (m != modificaciones.constEnd())
                previsiones.insert(previsiones.end(), m->begin(), m->end());
        }
        fig = {};
        pendienteReconocer = Importe();
        cabLinea.clear();
        bloque = !auxiliar;
        if (!f)
            return;
        if (f->apertura()) {
            cabLinea = f->subconcepto + QLatin1Char(' ') + f->descripcion;
            pendienteReconocer = f->importe;
        } else {
            cabLinea = LineaIngreso(*f);
        }
    };
    l.apertura = [&](TFilasListado& filasPagina) {
        if (auxiliar) {
            T8(74, 66, Etiqueta(), Derecha);
            Cifra8(98, 66, pendienteReconocer);
            return;
        }
        const int h = BloquePrevisiones(previsiones, [&] { filasPagina.NuevaPagina(false); });
        bloque = false;
        RejillaMayorIngresos(h);
        filasPagina.Desplaza(h);
    };
    l.imprime = [](const Fila& f) { return !f.apertura() && f.indicativo != QLatin1String("MC"); };
    if (auxiliar)
        l.imprime = [](const Fila& f) { return !f.apertura(); };
    l.dibuja = [&](const Fila& f, int y) {
        Identifica(f, y);
        const Importe i = f.importe;
        const QString& ind = f.indicativo;
        const bool negado = ind == QLatin1String("AD") || ind == QLatin1String("DI");
        Cifra8(74, y, negado ? -i : i);
        if (auxiliar)
            return FilaAuxiliar(f, y, pendienteReconocer, {"MC", "AD"}, {"RD"});
        if (ind == QLatin1String("RD")) {
            fig.reconocidos += i;
            fig.pendiente += i;
            Cifra8(98, y, fig.reconocidos);
        } else if (ind == QLatin1String("C")) {
            fig.recaudacion += i;
            fig.pendiente -= i;
            Cifra8(146, y, fig.recaudacion);
        } else if (ind == QLatin1String("AD")) {
            fig.anulados += i;
            fig.pendiente -= i;
            Cifra8(122, y, fig.anulados);
        } else if (ind == QLatin1String("DI")) {
            fig.devoluciones += i;
            fig.pendiente += i;
            Cifra8(170, y, fig.devoluciones);
        } else {
            return;
        }
        Cifra8(194, y, fig.pendiente);
    };
    Recorrido recorrido(l);
    PreparaMayorIngresos(capitulo, std::ref(recorrido));
    recorrido.Termina();
}

// ---------------------------------------------------------------------------
// Closed budgets.

void MayorCerrados(bool gastos)
{
    // Expense: SALDO (pending) and PAGOS. Income: initial balance,
    // rectifications, cancelled, collected, pending.
    std::array<Importe, 5> fig{};
    QString anio, cabArea, cabLinea;
    int pagina = 0;
    const std::array<int, 5> x{94, 119, 144, 169, 194};
    Areas areas;
    Libro l;
    // The opening rows of a group may stand anywhere in it: known before
    // its first row is read (read while the fill sorts the journal).
    QHash<QString, std::vector<Fila>> aperturas;
    FijosCerrados fijos;   // the headings every page draws alike, drawn once
    // The rows of a group share their year and line: its key is made once.
    QString claveEjercicio, clavePartida, clave;
    l.clave = [&](const Fila& f) {
        if (clave.isNull() || f.ejercicio != claveEjercicio || f.partida != clavePartida) {
            claveEjercicio = f.ejercicio;
            clavePartida = f.partida;
            clave = ClaveMayorCerrado(f);
        }
        return clave;
    };
    l.cabecera = [&] {
        gastos ? CabeceraMayorGastosCerrados(anio, fijos) : CabeceraMayorIngresosCerrados(anio, fijos);
        T8(195, 277, Pagina(++pagina), Derecha);
        if (gastos)
            T8(38, 48, cabArea);
        LineaYFecha(cabLinea);
    };
    auto figuras = [&](int y) {
        if (gastos) {
            Cifra8(170, y, fig[0]);
            Cifra8(194, y, fig[1]);
        } else {
            for (size_t k = 0; k < 5; ++k)
                Cifra8(x[k], y, fig[k]);
        }
    };
    l.pie = [&] { figuras(271); };
    l.arrastre = [&] { figuras(66); };
    l.inicia = [&](const Fila* f) {
        fig = {};
        anio.clear();
        cabArea.clear();
        cabLinea.clear();
        if (!f)
            return;
        anio = f->ejercicio;
        cabArea = areas(f->grupo);
        cabLinea = f->subconcepto;
        // The opening rows of the group, wherever they stand in it, make its
        // initial balance; the heading is the first one's.
        bool primera = true;
        for (const Fila& r : aperturas.value(ClaveMayorCerrado(*f)))
            if (r.apertura()) {
                if (primera)
                    cabLinea = r.subconcepto + QLatin1Char(' ') + r.descripcion;
                primera = false;
                fig[0] += r.importe;
            }
        if (!gastos)
            fig[4] = fig[0];
    };
    l.apertura = [&](TFilasListado&) {
        if (gastos) {
            T8(146, 66, Etiqueta(), Derecha);
            Cifra8(170, 66, fig[0]);
        } else {
            T8(69, 66, Etiqueta(), Derecha);
            Cifra8(94, 66, fig[0]);
            Cifra8(194, 66, fig[4]);
        }
    };
    l.imprime = [](const Fila& f) { return !f.apertura(); };
    l.dibuja = [&](const Fila& f, int y) {
        const Importe i = f.importe;
        const QString& ind = f.indicativo;
        if (gastos) {
            Identifica(f, y, 36, false);
            TextoAjustado(43, y, 123, y + 4, f.descripcion, 8);
            Cifra8(146, y, i);
            if (ind == QLatin1String("RO")) {
                fig[0] += i;
                Cifra8(170, y, fig[0]);
            } else if (ind == QLatin1String("PO")) {
                fig[0] -= i;
                fig[1] += i;
                Cifra8(170, y, fig[0]);
                Cifra8(194, y, fig[1]);
            }
            return;
        }
        Identifica(f, y, 38, false);
        Cifra8(69, y, i);
        size_t k = 0;
        if (ind == QLatin1String("RD")) {
            fig[3] += i;
            fig[4] -= i;
            k = 3;
        } else if (ind == QLatin1String("RS")) {
            fig[1] += i;
            fig[4] += i;
            k = 1;
        } else if (ind == QLatin1String("BD")) {
            fig[2] += i;
            fig[4] -= i;
            k = 2;
        } else {
            return;
        }
        Cifra8(x[k], y, fig[k]);
        Cifra8(194, y, fig[4]);
    };
    Recorrido recorrido(l);
    const auto leeAperturas = [&] {
        aperturas = AperturasCerrados(gastos);
        // The areas' names looked up while the journal is sorted, not
        // between the pages.
        if (gastos)
            for (char area = '0'; area <= '9'; ++area)
                areas(QString(QLatin1Char(area)));
    };
    gastos ? PreparaMayorGastosCerrados(std::ref(recorrido), leeAperturas)
           : PreparaMayorIngresosCerrados(std::ref(recorrido), leeAperturas);
    recorrido.Termina();
}

// ---------------------------------------------------------------------------
// Non-budgetary accounts.

void MayorNoPresupuestario()
{
    Importe debe, haber;
    QString tipo, cabecera;
    int pagina = 0;
    Libro l;
    l.clave = [](const Fila& f) { return f.partida; };
    l.cabecera = [&] {
        CabeceraMayorNoPresupuestario();
        T8(195, 277, Pagina(++pagina), Derecha);
        LineaYFecha(cabecera);
    };
    auto figuras = [&](int y) {
        Cifra8(154, y, debe);
        Cifra8(174, y, haber);
        Cifra8(194, y, debe - haber);
    };
    l.pie = [&] { figuras(271); };
    l.arrastre = [&] { figuras(66); };
    l.inicia = [&](const Fila* f) {
        debe = haber = Importe();
        tipo.clear();
        cabecera.clear();
        if (!f)
            return;
        if (f->apertura()) {
            cabecera = f->partida + QLatin1Char(' ') + f->descripcion;
            tipo = f->tipo;
            if (tipo == QLatin1String("H"))
                haber = f->importe;
            else if (tipo == QLatin1String("D"))
                debe = f->importe;
        } else {
            // An account missing from SUBCONNP.DB: its code alone, from zero.
            cabecera = (f->partida + QLatin1Char(' ') + BuscaNombreConceptoNP(f->partida)).trimmed();
        }
    };
    l.apertura = [&](TFilasListado&) {
        T8(134, 66, Etiqueta(), Derecha);
        figuras(66);
    };
    l.imprime = [](const Fila& f) { return !f.apertura(); };
    l.dibuja = [&](const Fila& f, int y) {
        Identifica(f, y, 36, false);
        TextoAjustado(43, y, 135, y + 4, f.descripcion, 8);
        const QString& ind = f.indicativo;
        const bool alHaber = ind == QLatin1String("A") || (ind == QLatin1String("I") && tipo == QLatin1String("H"));
        const bool alDebe = ind == QLatin1String("C") || (ind == QLatin1String("I") && tipo == QLatin1String("D"));
        if (alHaber) {
            haber += f.importe;
            Cifra8(174, y, f.importe);
        } else if (alDebe) {
            debe += f.importe;
            Cifra8(154, y, f.importe);
        }
        Cifra8(194, y, debe - haber);
    };
    Recorrido recorrido(l);
    PreparaMayorNoPresupuestario(std::ref(recorrido));
    recorrido.Termina();
}

} // namespace

// ---------------------------------------------------------------------------

void CabeceraMayorGastos()
{
    CabeceraComunGastos("MAYOR DE CONCEPTOS DEL PRESUPUESTO DE GASTOS");
    ColumnasDerecha(55);
    C8(87, 57, QStringLiteral("CRÉDITOS"));
    C8(87, 61, QStringLiteral("TOTALES"));
    TresLineas(111, 55, "CRÉDITOS PDTES.", "RECONOCIMIENTO", "OBLIGACIONES");
    TresLineas(135, 55, "SALDO DE", "OBLIGACIONES", "RECONOCIDAS");
    TresLineas(159, 55, "PAGOS", "REALIZADOS", "LÍQUIDOS");
    C8(183, 58, QStringLiteral("REINTEGROS"));
}

void CabeceraAuxiliarGastos()
{
    CabeceraComunGastos("AUXILIAR MAYOR DE CONCEPTOS DEL PRESUPUESTO DE GASTOS");
    TresLineas(87, 55, "CRÉDITOS PDTES.", "RECONOCIMIENTO", "OBLIGACIONES");
    C8(147, 58, QStringLiteral("DESCRIPCIÓN"));
}

void ImprimeMayorGastos(const QString& Area, const QString& Capitulo) { MayorGastos(Area, Capitulo, false); }
void ImprimeAuxiliarGastos(const QString& Area, const QString& Capitulo) { MayorGastos(Area, Capitulo, true); }

namespace {

// The classification a current-budget ledger prints for, asked level by
// level ("G" area, "C" chapter); Cancelar at any level prints nothing.
void EjecutaPorClasificacion(const QString& Titulo, bool Interactivo, const QStringList& Niveles,
                             const std::function<void(const QStringList&)>& Imprime)
{
    QStringList elegidos;
    for (const QString& nivel : Niveles) {
        const QString codigo = Ui().pideClasificacion(nivel);
        if (codigo.isEmpty())
            return;
        elegidos << codigo;
    }
    Ejecuta(Titulo, Interactivo, [&] { Imprime(elegidos); });
}

} // namespace

void ListadoMayorConceptosGastos(bool Interactivo)
{
    EjecutaPorClasificacion(QStringLiteral("Mayor de Conceptos de Gastos. Agr. Ppto. Corriente"), Interactivo,
                            {QStringLiteral("G"), QStringLiteral("C")},
                            [](const QStringList& c) { ImprimeMayorGastos(c[0], c[1]); });
}

void ListadoAuxiliarMayorGastos(bool Interactivo)
{
    EjecutaPorClasificacion(QStringLiteral("Auxiliar Mayor de Conceptos de Gastos. Agr. Ppto. Corriente"),
                            Interactivo, {QStringLiteral("G"), QStringLiteral("C")},
                            [](const QStringList& c) { ImprimeAuxiliarGastos(c[0], c[1]); });
}

int ImprimePrevisionesPartida(const QString& Partida, const std::function<void()>& NuevaPagina)
{
    const std::vector<Fila> filas = LeePrevisionesPartida(Partida);
    return BloquePrevisiones(filas, NuevaPagina);
}

void CabeceraMayorIngresos(int Desplazamiento)
{
    TitulosIngresos("MAYOR DE CONCEPTOS DEL PRESUPUESTO DE INGRESOS");
    RejillaMayorIngresos(Desplazamiento);
}

namespace {

void RejillaMayorIngresos(int h)
{
    RejillaIzquierda(h + 55, 1, {123, 147, 171}, [h] {
        C8(87, h + 57, QStringLiteral("DERECHOS"));
        C8(87, h + 61, QStringLiteral("RECONOCIDOS"));
        C7(111, h + 55, QStringLiteral("DERECHOS"));
        C7(111, h + 58, QStringLiteral("ANULADOS Y"));
        C7(111, h + 61, QStringLiteral("CANCELADOS"));
        C8(135, h + 58, QStringLiteral("RECAUDACIÓN"));
        C8(159, h + 57, QStringLiteral("DEVOLUCIÓN"));
        C8(159, h + 61, QStringLiteral("DE INGRESOS"));
        C7(183, h + 55, QStringLiteral("DERECHOS"));
        C7(183, h + 58, QStringLiteral("PENDIENTES"));
        C7(183, h + 61, QStringLiteral("DE RECAUDAR"));
    });
}

} // namespace

void CabeceraAuxiliarIngresos()
{
    TitulosIngresos("AUXILIAR MAYOR DE CONCEPTOS DEL PRESUPUESTO DE INGRESOS");
    RejillaIzquierda(55);
    TresLineas(87, 55, "DERECHOS", "PENDIENTES DE", "RECONOCIMIENTO");
    C8(147, 58, QStringLiteral("DESCRIPCIÓN"));
}

void ImprimeMayorIngresos(const QString& Capitulo) { MayorIngresos(Capitulo, false); }
void ImprimeAuxiliarIngresos(const QString& Capitulo) { MayorIngresos(Capitulo, true); }

void ListadoMayorConceptosIngresos(bool Interactivo)
{
    EjecutaPorClasificacion(QStringLiteral("Mayor de Conceptos de Ingresos. Agr. Ppto. Corriente"), Interactivo,
                            {QStringLiteral("C")}, [](const QStringList& c) { ImprimeMayorIngresos(c[0]); });
}

void ListadoAuxiliarMayorIngresos(bool Interactivo)
{
    EjecutaPorClasificacion(QStringLiteral("Auxiliar Mayor de Conceptos Ingresos. Ppto. Corriente"), Interactivo,
                            {QStringLiteral("C")}, [](const QStringList& c) { ImprimeAuxiliarIngresos(c[0]); });
}

namespace {

void TituloCerrados(const char* Titulo, const QString& Ejercicio, FijosCerrados& Fijos)
{
    Fijos.antes.Dibuja([Titulo] {
        CabeceraEntidad(FormaCabecera::Vertical);
        Texto(105, 37, QString::fromUtf8(Titulo), 10, NegritaSubrayada, Centrado);
    });
    Texto(105, 42, QStringLiteral("AGRUPACIÓN DE PRESUPUESTOS CERRADOS. EJERCICIO ") + Ejercicio, 10,
          NegritaSubrayada, Centrado);
}

} // namespace

void CabeceraMayorGastosCerrados(const QString& Ejercicio, FijosCerrados& Fijos)
{
    TituloCerrados("MAYOR DE CONCEPTOS DEL PRESUPUESTO DE GASTOS", Ejercicio, Fijos);
    Fijos.despues.Dibuja([] {
        T8(15, 48, QStringLiteral("ÁREA GASTOS:"));
        TextoCelda(15, 37, 51, QStringLiteral("CL. ECONÓMICA:"), 8);   // clear of the line at x 38
        Caja(15, 55, 195, 275);
        for (int y : {65, 70, 270})
            Linea(15, y, 195, y);
        for (int x : {31, 42, 123}) {
            Linea(x, 55, x, 65);
            Linea(x, 70, x, 270);
        }
        for (int x : {147, 171})
            Linea(x, 55, x, 275);
        C8(22, 58, QStringLiteral("FECHA"));
        C8(36, 57, QStringLiteral("NUM."));
        C8(36, 61, QStringLiteral("OPER."));
        C8(87, 58, QStringLiteral("DESCRIPCIÓN"));
        C8(135, 58, QStringLiteral("IMPORTE"));
        TresLineas(159, 55, "SALDO DE", "OBLIGACIONES", "RECONOCIDAS");
        C8(183, 57, QStringLiteral("PAGOS"));
        C8(183, 61, QStringLiteral("REALIZADOS"));
        T8(74, 271, QStringLiteral("SUMA TOTAL"), Derecha);
    });
}

void CabeceraMayorIngresosCerrados(const QString& Ejercicio, FijosCerrados& Fijos)
{
    TituloCerrados("MAYOR DE CONCEPTOS DEL PRESUPUESTO DE INGRESOS", Ejercicio, Fijos);
    Fijos.despues.Dibuja([] {
        TextoCelda(15, 37, 51, QStringLiteral("CL. ECONÓMICA:"), 8);   // clear of the line at x 38
        Caja(15, 55, 195, 275);
        for (int y : {65, 70, 270})
            Linea(15, y, 195, y);
        for (int x : {33, 45}) {
            Linea(x, 55, x, 65);
            Linea(x, 70, x, 270);
        }
        for (int x : {70, 120, 145, 170})
            Linea(x, 55, x, 275);
        Linea(95, 60, 95, 275);
        Linea(70, 60, 120, 60);
        C8(24, 58, QStringLiteral("FECHA"));
        C8(39, 57, QStringLiteral("NUM."));
        C8(39, 60, QStringLiteral("OPER."));
        C8(57, 58, QStringLiteral("IMPORTE"));
        C7(95, 56, QStringLiteral("DERECHOS RECONOCIDOS"));
        C7(82, 61, QStringLiteral("SALDO INICIAL"));
        C7(107, 61, QStringLiteral("RECTIFICACIONES"));
        TresLineas(132, 55, "DERECHOS", "ANULADOS Y", "CANCELADOS");
        C8(157, 58, QStringLiteral("RECAUDACIÓN"));
        TresLineas(182, 55, "DERECHOS", "PENDIENTES", "DE RECAUDAR");
        T8(69, 271, QStringLiteral("SUMA TOTAL"), Derecha);
    });
}

void ImprimeMayorGastosCerrados() { MayorCerrados(true); }
void ImprimeMayorIngresosCerrados() { MayorCerrados(false); }

void ListadoMayorGastosCerrados(bool Interactivo)
{
    Ejecuta(QStringLiteral("Mayor Conceptos de Gastos. Pptos. Cerrados"), Interactivo, ImprimeMayorGastosCerrados);
}

void ListadoMayorIngresosCerrados(bool Interactivo)
{
    Ejecuta(QStringLiteral("Mayor de Conceptos de Ingresos. Presupuestos Cerrados"), Interactivo,
            ImprimeMayorIngresosCerrados);
}

void CabeceraMayorNoPresupuestario()
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 37, QStringLiteral("MAYOR DE CONCEPTOS NO PRESUPUESTARIOS"), 10, NegritaSubrayada, Centrado);
    T8(15, 51, QStringLiteral("CONCEPTO:"));
    Caja(15, 55, 195, 275);
    for (int y : {65, 70, 270})
        Linea(15, y, 195, y);
    for (int x : {31, 42}) {
        Linea(x, 55, x, 65);
        Linea(x, 70, x, 270);
    }
    for (int x : {135, 155, 175})
        Linea(x, 55, x, 275);
    C8(22, 58, QStringLiteral("FECHA"));
    C8(36, 57, QStringLiteral("NUM."));
    C8(36, 60, QStringLiteral("OPER."));
    C8(78, 58, QStringLiteral("DESCRIPCIÓN"));
    C8(145, 58, QStringLiteral("DEBE"));
    C8(165, 58, QStringLiteral("HABER"));
    C8(185, 58, QStringLiteral("SALDO"));
    T8(134, 271, QStringLiteral("SUMA TOTAL"), Derecha);
}

void ImprimeMayorNoPresupuestario() { MayorNoPresupuestario(); }

void ListadoMayorNoPresupuestarios(bool Interactivo)
{
    Ejecuta(QStringLiteral("Mayor Conceptos No Presupuestarios"), Interactivo, ImprimeMayorNoPresupuestario);
}

namespace {

const bool comandos = [] {
    RegistraComando(QStringLiteral("MayordeConceptosdePresupuestoCorriente1Click"),
                    [] { ListadoMayorConceptosGastos(); });
    RegistraComando(QStringLiteral("AuxiliarMayordeGastosClick"), [] { ListadoAuxiliarMayorGastos(); });
    RegistraComando(QStringLiteral("MayordeConceptosdeGastosPresupeustosCerrados1Click"),
                    [] { ListadoMayorGastosCerrados(); });
    RegistraComando(QStringLiteral("MayordeConceptosdeIngresosPresupuestoCorriente1Click"),
                    [] { ListadoMayorConceptosIngresos(); });
    RegistraComando(QStringLiteral("AuxiliarMayordeConceptosdeIngreso1Click"), [] { ListadoAuxiliarMayorIngresos(); });
    RegistraComando(QStringLiteral("MayordeConceptosdeIngresosPresupuestosCerrados1Click"),
                    [] { ListadoMayorIngresosCerrados(); });
    RegistraComando(QStringLiteral("MayordeConceptosNoPresupuestarios1Click"), [] { ListadoMayorNoPresupuestarios(); });
    return true;
}();

} // namespace
