/*
 * Draws four tables of amounts per third party, for current and closed budgets, and makes each
 * available as a command. EjecutaTerceros opens the preview document and calls a print function,
 * which has the engine fill a list and passes it to ImprimeTerceros for drawing. The current and
 * closed variants share all the drawing code; they differ in the table of measures, in how the
 * budget line is written and in where its name comes from. The print functions must run inside an
 * open document whose preview window already bears the title.
 */
#include "books/prnLibrosTerceros.h"

#include "core/services/Comandos.h"
#include "core/print/ShwPreview.h"
#include "engine/Globales.h"
#include "engine/Operaciones.h"
#include "core/print/prnComunes.h"

// ---------------------------------------------------------------------------
// Printouts

namespace {

using namespace Listado;

// Where the columns of a frame stand; the closed lists are 3 mm wider to
// hold the year before the line.
struct MedidasTerceros {
    int derecha;                 // right edge of the box, print date and page number
    int reglaTercero, reglaPartida, reglaImporte;
    int xTercero, xDenominacion, xImporte;   // headings
    int finNombre;               // right edge of the third party's name box
    // Left and right limits of the budget line's name, then the x of the amounts, used alike for
    // the rows and for the total at the foot.
    int nombrePartida1, nombrePartida2, cifra;
};

// Filled by position, so the values must follow the order of the fields. Headings stand midway
// between their rules: 50 lies between 15 and 85, 185 between 175 and 195. Texts stop 1 mm short
// of a rule, as 84 does before 85.
const MedidasTerceros kCorriente{195, 85, 100, 175, 50, 138, 185, 84, 101, 174, 194};
const MedidasTerceros kCerrados{198, 83, 103, 178, 49, 140, 188, 82, 104, 177, 197};

void MarcoTerceros(const MedidasTerceros& m, const QString& Titulo)
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 38, Titulo.toUpper(), 10, NegritaSubrayada, Centrado);
    Caja(15, 55, m.derecha, 275);
    Linea(15, 65, m.derecha, 65);
    Linea(15, 267, m.derecha, 267);
    Linea(m.reglaTercero, 55, m.reglaTercero, 267);
    Linea(m.reglaPartida, 55, m.reglaPartida, 267);
    // This rule alone goes on to 275, closing off a cell in the foot band for the total.
    Linea(m.reglaImporte, 55, m.reglaImporte, 275);
    Texto(m.xTercero, 58, QStringLiteral("Tercero"), 10, Normal, Centrado);
    Texto(93, 58, QStringLiteral("Partida"), 10, Normal, Centrado);
    Texto(m.xDenominacion, 58, QStringLiteral("Denominación"), 10, Normal, Centrado);
    Texto(m.xImporte, 58, QStringLiteral("Importe"), 10, Normal, Centrado);
    Texto(119, 269, QStringLiteral("TOTAL"), 10, Normal, Derecha);
}

enum class ClaseLista { Corriente, Cerrados };

// One of the four listings: its list, then one row per entry that is not
// 0,00; the break is taken when the next entry is examined, printed or not.
void ImprimeTerceros(const TRtercero& lista, ClaseLista clase, const char* tipoPartida)
{
    const bool cerrados = clase == ClaseLista::Cerrados;
    const MedidasTerceros& m = cerrados ? kCerrados : kCorriente;
    // The title comes from the preview window, not from an argument, so it has to be set before
    // this runs.
    const QString titulo = VistaPreliminar->windowTitle();
    Importe total;
    int pagina = 0;
    // Rows go from y 66 to 266 in steps of 4: (266 - 66) / 4 + 1 = 51. Both functions capture by
    // reference, so the foot prints the total as it stands when the page is closed.
    TFilasListado filas(
        66, 4, 266,
        [&] {
            ++pagina;
            MarcoTerceros(m, titulo);
            Texto(m.derecha, 50, FechaImpresion(), 8, Normal, Derecha);
            Texto(m.derecha, 277, QStringLiteral("Página: ") + QString::number(pagina), 8, Normal, Derecha);
        },
        [&] { Cifra(m.cifra, 269, total, 8); });
    filas.Comienza();
    // Amounts are compared as they would be printed, so whatever formats like zero gets no row.
    const QString cero = FormatoImporte(Importe());
    for (const RegistroTercero& r : lista) {
        // Must come before the entry is added to the total; otherwise the foot of a full page
        // would include an amount whose row is on the next one.
        filas.Salta();
        if (FormatoImporte(r.Importe) != cero) {
            const int y = filas.Siguiente();
            TextoCelda(16, m.finNombre, y, r.Nombre, 8);
            const QString partida = FormatoPartida(r.Partida);
            Texto(93, y, cerrados ? r.Anio.texto() + QLatin1Char('-') + partida : partida, 8, Normal, Centrado);
            // Closed entries bring their own line name, so tipoPartida matters only for the
            // current budget, where "G" or "I" goes into the lookup with the formatted line.
            const QString nombrePartida =
                cerrados ? r.NombrePartida.texto()
                         : BuscaNombrePartida(QString::fromLatin1(tipoPartida), partida);
            TextoCelda(m.nombrePartida1, m.nombrePartida2, y, nombrePartida, 8);
            Cifra(m.cifra, y, r.Importe, 8);
        }
        // Outside the condition, so entries without a row are summed as well. The total is not
        // reset between pages and each foot carries on from the one before.
        total += r.Importe;
    }
    // No break follows the last entry, so the foot of its page is asked for here; an empty list
    // gets a total of zero.
    filas.Pie();
}

void ImprimeLista(void (*construye)(TRtercero&), ClaseLista clase, const char* tipoPartida)
{
    TRtercero lista;
    construye(lista);
    ImprimeTerceros(lista, clase, tipoPartida);
}

void EjecutaTerceros(const QString& titulo, void (*imprime)())
{
    TEjecucionListado listado{QString()};
    listado.Comienza(titulo, false);
    imprime();
    listado.Termina();
}

} // namespace

// Draws the bare frame; the print date and page number are added by ImprimeTerceros.
void CabeceraTercerosCorriente(const QString& Titulo) { MarcoTerceros(kCorriente, Titulo); }
void CabeceraTercerosCerrados(const QString& Titulo) { MarcoTerceros(kCerrados, Titulo); }

void ImprimeAcreedoresTerceros() { ImprimeLista(CalculaAcreedoresTerceros, ClaseLista::Corriente, "G"); }
void ImprimeDeudoresTerceros() { ImprimeLista(CalculaDeudoresTerceros, ClaseLista::Corriente, "I"); }
void ImprimeAcreedoresCerradosTerceros()
{
    ImprimeLista(CalculaAcreedoresCerradosTerceros, ClaseLista::Cerrados, "G");
}
void ImprimeDeudoresCerradosTerceros() { ImprimeLista(CalculaDeudoresCerradosTerceros, ClaseLista::Cerrados, "I"); }

void ListadoTercerosAcreedoresCorriente()
{
    EjecutaTerceros(QStringLiteral("Acreedores de Presupuesto Corriente"), ImprimeAcreedoresTerceros);
}

void ListadoTercerosDeudoresCorriente()
{
    EjecutaTerceros(QStringLiteral("Deudores de Presupuesto Corriente"), ImprimeDeudoresTerceros);
}

void ListadoTercerosAcreedoresCerrados()
{
    EjecutaTerceros(QStringLiteral("Acreedores de Presupuestos Cerrados"), ImprimeAcreedoresCerradosTerceros);
}

void ListadoTercerosDeudoresCerrados()
{
    EjecutaTerceros(QStringLiteral("Deudores de Presupuestos Cerrados"), ImprimeDeudoresCerradosTerceros);
}

namespace {

// "Listados de Terceros": current budget, then closed budgets.
const bool comandos = [] {
    // Runs while the program's globals are being initialised; the bool exists only to have
    // somewhere to hang these calls.
    RegistraComando(QStringLiteral("Acreedores1Click"), [] { ListadoTercerosAcreedoresCorriente(); });
    RegistraComando(QStringLiteral("Deudores1Click"), [] { ListadoTercerosDeudoresCorriente(); });
    RegistraComando(QStringLiteral("Acreedores2Click"), [] { ListadoTercerosAcreedoresCerrados(); });
    RegistraComando(QStringLiteral("Deudores2Click"), [] { ListadoTercerosDeudoresCerrados(); });
    return true;
}();

} // namespace
