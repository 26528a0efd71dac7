/*
 * Prints the register of deposits held, one row each with five amounts and their running totals on
 * every page. The entry point opens the landscape document, and the printing routine reads the
 * table in code order, draws each row and lets the page foot show the totals so far. One array
 * type, in the order of the columns, carries the amounts of a row and the totals, so both are
 * drawn by the same helper.
 */
#include "books/prnValoresDeposito.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "platform/db/Query.h"
#include "core/print/prnComunes.h"

#include <array>
#include <initializer_list>

using namespace Listado;

// Blanks around the code are ignored, so " 1 " counts as "1". An unknown code leaves the cell
// empty instead of stopping the listing.
QString TipoValorDeposito(const QString& Tipo)
{
    const QString t = Tipo.trimmed();
    if (t == QLatin1String("0"))
        return QStringLiteral("AVAL");
    if (t == QLatin1String("1"))
        return QStringLiteral("SEG. CAUCIÓN");
    if (t == QLatin1String("2"))
        return QStringLiteral("OTROS..");
    // The deposits card stores only these three.
    return {};
}

namespace {

// Right edges of the amounts, each 1 mm short of the rule at its right (180, 205, 230, 255 and the
// box at 280). They move together with the rules of the page frame.
constexpr int XCifras[5] = {179, 204, 229, 254, 279};
constexpr int YTotal = 194;

// APERTURA, MODIFICADO, RECIBIDO, CANCELADO and the pending value.
using Cifras = std::array<Importe, 5>;

void DibujaCifras(int y, const Cifras& c)
{
    for (size_t i = 0; i < c.size(); ++i)
        Cifra(XCifras[i], y, c[i], 8);
}

// Centres the lines on x, the first at y and the others 5 mm apart.
void Encabezado(int x, int y, std::initializer_list<const char*> lineas, int tamano = 8)
{
    for (const char* l : lineas) {
        Texto(x, y, QString::fromUtf8(l), tamano, Normal, Centrado);
        y += 5;
    }
}

} // namespace

void CabeceraValoresDeposito()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Caja(15, 45, 280, 200);
    Linea(15, 60, 280, 60);
    Linea(15, 190, 280, 190);
    for (int x : {40, 155, 180, 205, 230, 255})
        Linea(x, 45, x, 200);
    Texto(154, YTotal, QStringLiteral("TOTAL"), 10, Negrita, Derecha);
}

void TitulosValoresDeposito()
{
    Texto(35, 30, QStringLiteral("INFORMACIÓN SOBRE EJECUCIÓN DE VALORES"), 14, NegritaSubrayada);
    Texto(35, 37, QStringLiteral("VALORES RECIBIDOS EN DEPÓSITO."), 12, Negrita);
    Encabezado(27, 51, {"CONCEPTO"});
    Encabezado(98, 51, {"DESCRIPCIÓN"});
    Encabezado(167, 46, {"VALOR", "EN DEPÓSITO", "A 1 DE ENERO"});
    // The longest headings at 8 overrun their 25 mm columns.
    Encabezado(193, 46, {"MODIFICACIONES"}, 7);
    Encabezado(192, 51, {"SALDO INICIAL"});
    Encabezado(217, 46, {"RECIBIDO EN", "EJERCICIO"});
    Encabezado(242, 46, {"CANCELADO EN", "EJERCICIO"});
    Encabezado(267, 46, {"PENDIENTE", "DE CANCELAR"});
    Encabezado(267, 56, {"31 DE DICIEMBRE"}, 7);
}

void ImprimeValoresDeposito()
{
    Cifras totales{};
    // Rows go from y 62 to 182 every 6 mm, 21 a page, above the rule at 190. The foot sees the
    // totals by reference.
    TFilasListado filas(62, 6, 62 + 6 * 20,
                        [] {
                            CabeceraValoresDeposito();
                            TitulosValoresDeposito();
                        },
                        [&] { DibujaCifras(YTotal, totales); });
    filas.Comienza();
    db::Query q(RutaDatos, QStringLiteral("SELECT * FROM VALORES ORDER BY CODIGO"));
    q.nameRowsBy("CODIGO", QStringLiteral("depósito %1"));
    for (q.open(); !q.eof(); q.next()) {
        // Any page change happens before this deposit enters the totals, so a foot sums just the
        // rows above it.
        filas.Salta();
        Cifras c{q.asImporte("APERTURA"), q.asImporte("MODIFICADO"), q.asImporte("RECIBIDO"),
                 q.asImporte("CANCELADO"), {}};
        // Pending value: 1000 at opening, 200 modified, 300 received and 400 cancelled leave 1100.
        // It has to be worked out before the loop below, which adds it to its own total.
        c[4] = c[0] + c[1] + c[2] - c[3];
        for (size_t i = 0; i < c.size(); ++i)
            totales[i] += c[i];
        const int y = filas.Siguiente();
        Texto(27, y, TipoValorDeposito(q.asString("TIPO")), 8, Normal, Centrado);
        TextoAjustado(41, y, 155, y + 4, q.asString("NOMBRE"), 8);
        DibujaCifras(y, c);
    }
    // The last page has no page change after it, so its foot is asked for here.
    filas.Pie();
}

void ListadoValoresDeposito(bool Interactivo)
{
    TEjecucionListado listado(QString(), Interactivo);
    listado.Comienza(QStringLiteral("Listado de Valores Recibidos en Depósito."), true);
    ImprimeValoresDeposito();
    listado.Termina();
}

namespace {

// "Contabilidad" > "Listados".
const bool comandos = [] {
    RegistraComando(QStringLiteral("mnListadoValoresRecibidosenDepositoClick"), [] { ListadoValoresDeposito(); });
    return true;
}();

} // namespace
