#include "reports/prnDevolucionesIngresos.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/prnComunes.h"

#include <array>

using namespace Listado;

// ---- Printout -----------------------------------------------------------------

namespace {

// "CCC.SS" of an income line key "I CCCSS".
QString Subconcepto(const QString& partida)
{
    return partida.mid(2, 3) + QLatin1Char('.') + partida.mid(5, 2);
}

constexpr int XCifras[6] = {129, 159, 189, 219, 249, 279};
constexpr int PrimeraLinea = 62;
constexpr int PasoLinea = 6;
// Line 21 would cross the rule over the TOTAL row.
constexpr int UltimaLinea = PrimeraLinea + PasoLinea * 20;
constexpr int YTotal = 194;

// The four figures of a set; the printed six derive from them.
struct SumaDevoluciones {
    Importe pendiente, rectificaciones, reconocidas, pagadas;
    void suma(const RegistroDevolucion& r)
    {
        pendiente += r.PendienteInicial;
        rectificaciones += r.Rectificaciones;
        reconocidas += r.Reconocidas;
        pagadas += r.Pagadas;
    }
    void limpia() { *this = {}; }
    std::array<Importe, 6> cifras() const
    {
        const Importe total = pendiente + rectificaciones + reconocidas;
        return {pendiente, rectificaciones, reconocidas, total, pagadas, total - pagadas};
    }
};

void DibujaCifras(int y, const std::array<Importe, 6>& c)
{
    for (int i = 0; i < 6; ++i)
        Cifra(XCifras[i], y, c[size_t(i)], 8);
}

void Encabezado(int x, std::initializer_list<const char*> lineas)
{
    // Shorter headings sit on the lowest lines, over the rule.
    int y = 56 - 5 * (int(lineas.size()) - 1);
    for (const char* l : lineas) {
        Texto(x, y, QString::fromUtf8(l), 8, Normal, Centrado);
        y += 5;
    }
}

} // namespace

void CabeceraDevolucionesIngresos()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(10, 29, QStringLiteral("2. INFORMACIÓN SOBRE EJECUCIÓN PRESUPUESTARIA"), 14, NegritaSubrayada);
    Texto(10, 36, QStringLiteral("2.1 DEVOLUCIONES DE INGRESOS"), 12, Negrita);
    Caja(10, 45, 280, 200);
    Linea(10, 60, 280, 60);
    Linea(10, 190, 280, 190);
    Linea(10, 55, 100, 55);
    Linea(30, 45, 30, 190);
    for (int x : {100, 130, 160, 190, 220, 250})
        Linea(x, 45, x, 200);
    Texto(60, 46, QStringLiteral("CLASIFICACIÓN ECONÓMICA"), 8, Normal, Centrado);
    Encabezado(20, {"CÓDIGO"});
    Encabezado(65, {"DESCRIPCIÓN"});
    Encabezado(115, {"PENDIENTES DE", "PAGO A 1 DE", "ENERO"});
    Encabezado(145, {"RECTIFICACIONES", "Y BAJAS"});
    Encabezado(175, {"RECONOCIDAS EN", "EL EJERCICIO"});
    Encabezado(205, {"TOTAL", "DEVOLUCIONES", "RECONOCIDAS"});
    Encabezado(235, {"PAGADAS EN", "EL EJERCICIO"});
    Encabezado(265, {"PENDIENTES DE", "PAGO A 31 DE", "DICIEMBRE"});
    Texto(12, 194, QStringLiteral("TOTAL"), 10, Negrita);
}

void ImprimeDevolucionesIngresos()
{
    const std::vector<RegistroDevolucion>& filas = DevolucionesIngresos;
    enum { Capitulo, Articulo };
    TRupturasListado<RegistroDevolucion, SumaDevoluciones> grupos(
        2, [](const RegistroDevolucion& r, int nivel) {
            return nivel == Capitulo ? QString(r.Capitulo) : r.Partida.texto().mid(2, 2);
        });
    TFilasListado lineas(PrimeraLinea, PasoLinea, UltimaLinea, [] { CabeceraDevolucionesIngresos(); },
                         [&] { DibujaCifras(YTotal, grupos.Total().cifras()); });
    // Every line, subtotals too, goes to the next page rather than over the
    // TOTAL row; the foot carries the totals of the lines printed so far.
    auto subtotal = [&](const QString& etiqueta, const SumaDevoluciones& s) {
        lineas.Salta();
        const int y = lineas.Siguiente();
        Texto(31, y, etiqueta, 8);
        DibujaCifras(y, s.cifras());
    };
    auto subtotales = [&](bool capitulo) {
        subtotal(QStringLiteral("TOTAL ARTÍCULO ") + grupos.Actual(Articulo), grupos.Subtotal(Articulo));
        if (capitulo)
            subtotal(QStringLiteral("TOTAL CAPÍTULO ") + grupos.Actual(Capitulo), grupos.Subtotal(Capitulo));
    };

    lineas.Comienza();
    // The no-refunds row prints no detail line; any real line does, even
    // one without a name.
    const bool vacio = filas.size() == 1 && filas.front().Vacio();
    static const std::vector<RegistroDevolucion> ninguna;
    grupos.Recorre(
        vacio ? ninguna : filas,
        [&](const RegistroDevolucion& r) {
            lineas.Salta();
            const int y = lineas.Siguiente();
            Texto(20, y, Subconcepto(r.Partida), 8, Normal, Centrado);
            TextoAjustado(31, y, 100, y + 4, r.Denominacion, 8);
            SumaDevoluciones propia;
            propia.suma(r);
            DibujaCifras(y, propia.cifras());
        },
        [&](int nivel, const RegistroDevolucion&) { subtotales(nivel == Capitulo); },
        [&] {
            subtotales(true);
            lineas.Pie();
        });
}

void ListadoDevolucionesIngresos(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    CalculaDevolucionesIngresos();
    listado.Comienza(QStringLiteral("Devoluciones de Ingresos"), true);
    ImprimeDevolucionesIngresos();
    listado.Termina();
}

namespace {

// "Liquidación" > "Presupuesto Corriente" and "Cuenta" > "Ejecución
// Presupuestaria".
const bool comandos = [] {
    RegistraComando(QStringLiteral("DevolucionesdeIngresos3Click"), [] { ListadoDevolucionesIngresos(true); });
    AliasComando(QStringLiteral("mnDevolucionesIngClick"), QStringLiteral("DevolucionesdeIngresos3Click"));
    return true;
}();

} // namespace
