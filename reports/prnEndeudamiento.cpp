/*
 * Draws the debt section on one landscape page and registers the menu command that opens it.
 * ListadoEndeudamiento has the engine compute the figures, starts the listing, draws the frame
 * with its headings and labels, then fills the grid from TotalesDeuda. The frame and the figures
 * share no layout constants, so a moved rule or row must be changed in both functions.
 */
#include "reports/prnEndeudamiento.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/prnComunes.h"

// ---- Printout --------------------------------------------------------------

namespace {

using namespace Listado;

// A column heading: its lines one under another from y, centred on x.
void Encabezado(int x, int y, std::initializer_list<const char*> lineas)
{
    // The caller picks y by the number of lines: four lines from 62 put the last at 74, above the
    // rule at 78.
    for (const char* l : lineas) {
        Texto(x, y, QString::fromUtf8(l), 10, Normal, Centrado);
        y += 4;
    }
}

void MarcoEndeudamiento()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(25, 40, QStringLiteral("4. INFORMACIÓN SOBRE ENDEUDAMIENTO"), 14, NegritaSubrayada);
    Caja(25, 60, 275, 140);
    Linea(25, 78, 275, 78);
    Linea(25, 132, 275, 132);
    for (int x : {100, 135, 170, 205, 240})
        Linea(x, 60, x, 140);
    Texto(62, 67, QStringLiteral("TIPO DE ENDEUDAMIENTO"), 10, Normal, Centrado);
    Encabezado(117, 62, {"SALDO PENDIENTE", "DE CANCELAR A 1", "DE ENERO", "(1)"});
    Encabezado(152, 66, {"ALTAS DEL", "EJERCICIO", "(2)"});
    Encabezado(187, 66, {"CANCELACIONES", "DEL EJERCICIO", "(3)"});
    Encabezado(222, 62, {"SALDO PENDIENTE", "DE CANCELAR A 31", "DE DICIEMBRE", "(4) = (1)+(2)-(3)"});
    Encabezado(257, 62, {"INTERESES", "IMPUTADOS A", "PRESUPUESTO"});
    const char* tipos[] = {"Préstamos y créditos....", "Operaciones de Tesorería...", "Fianzas y depósitos...",
                           "Otros pasivos...."};
    for (int m = 0; m < 4; ++m)
        Texto(28, 88 + 11 * m, QString::fromUtf8(tipos[m]), 10);
    Texto(98, 134, QStringLiteral("TOTAL...."), 10, Normal, Derecha);
}

} // namespace

void ListadoEndeudamiento(bool Interactivo)
{
    TEjecucionListado listado(Calculando, Interactivo);
    CalculaEndeudamiento();
    listado.Comienza(QStringLiteral("Información Sobre Endeudamiento"), true);
    MarcoEndeudamiento();
    std::array<Importe, 5> total{};
    for (int m = 0; m < 4; ++m)
        for (int c = 0; c < 5; ++c) {
            // Each figure ends 1 mm before the rule on its right, on the row of its label: m = 1,
            // c = 2 gives x = 204 (rule at 205) and y = 99.
            Cifra(134 + 35 * c, 88 + 11 * m, TotalesDeuda[m][c], 10);
            total[c] += TotalesDeuda[m][c];
        }
    for (int c = 0; c < 5; ++c)
        Cifra(134 + 35 * c, 134, total[c], 10);
    listado.Termina();
}

namespace {

// "Liquidación" and "Cuenta" (under another handler name, aliased by the
// main menu) print the same section.
const bool comandos = [] {
    RegistraComando(QStringLiteral("InformacinsobreEndeudamiento1Click"), [] { ListadoEndeudamiento(true); });
    return true;
}();

} // namespace
