#pragma once
// Inside the unit prnLiquidacionPpto: the rows of the landscape liquidation
// grid that the liquidation and the execution summaries share (the budget
// lines as read, the eight figures of a row and where they are drawn, the
// running set of the expense figures).
#include "platform/values/Importe.h"

#include <QString>
#include <array>
#include <optional>
#include <vector>

namespace Liquidacion {

// Where the eight figures of a row end, and the rows' geometry.
constexpr int XCifras[8] = {120, 144, 168, 192, 216, 240, 264, 288};
constexpr int YTotales = 197;
constexpr int PrimeraFila = 67;
constexpr int PasoFila = 5;
constexpr int UltimaFila = 180;   // a row below this starts a new page

// Eight figures, any of which may stay empty (income columns 7 and 8).
using Cifras = std::array<std::optional<Importe>, 8>;

void DibujaCifras(int y, const Cifras& c, int tamano, int estilo);

// A budget line as the liquidation reads it.
struct LineaPpto {
    QString Grupo, Capitulo, Articulo, Subconcepto, Nombre;
    Importe Prevision, Modificado, Reconocido, Ejecutado, Comprometido, Recodev;
};

// Every row of PRESUPUESTOG.DB (gastos) or PRESUPUESTOI.DB of RutaDatos,
// in key order.
std::vector<LineaPpto> LeeLineas(const QString& tabla, bool gastos);

// Code at xCodigo, description word-wrapped in (30, y)-(98, y + 3), figures.
void DibujaFila(int y, const QString& codigo, int xCodigo, const QString& nombre, const Cifras& c);

// The figures of one expense line, with the committed remainder limited to
// what is left of the definitive credit.
Cifras CifrasLineaGasto(const LineaPpto& l);

// The figures of one income line: figures 1 to 6 net of refunds; the excess
// of the final estimate over the net rights under column 7 when positive,
// its absolute value under column 8 when negative, nowhere when it rounds to 0.
Cifras CifrasLineaIngreso(const LineaPpto& l);

// A running set of expense figures: each the sum of the lines' figures as
// printed (the committed remainder limited line by line).
struct SumaGastos {
    std::array<Importe, 8> f{};
    void suma(const LineaPpto& l);
    void limpia() { f = {}; }
    Cifras cifras() const { return {f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]}; }
};

// A running set of income figures: 1 to 6 net of refunds; 7 and 8 the
// excess of the final estimate over the net rights rounded to cents, on
// the side of its sign.
struct SumaIngresos {
    std::array<Importe, 8> f{};
    void suma(const LineaPpto& l);
    void limpia() { f = {}; }
    // Figures 7 and 8 as absolute values; with omiteCeros a zero stays empty.
    Cifras cifras(bool omiteCeros) const;
};

} // namespace Liquidacion
