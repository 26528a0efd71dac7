/*
 * Prints the two VAT books from the journal table ASIENTOS, using one routine for both. A menu
 * command reaches EjecutaLibro, which opens the listing, runs the body and closes it. The body,
 * ImprimeLibro, takes all that differs between the books from a LibroIVA constant and works each
 * base back from the stored VAT amount. The page frame and the rows share fixed millimetre
 * positions, so a column moved in one must be moved in the other.
 */
#include "books/prnLibrosIVA.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "engine/Ui.h"
#include "engine/Operaciones.h"
#include "platform/db/Query.h"
#include "core/print/prnComunes.h"

namespace {

using namespace Listado;

// What sets one book apart from the other. A code in negativos has an effect only if operaciones
// also lets it through the query.
struct LibroIVA {
    int tipo;                   // header variant
    const char* operaciones;    // the IN list of the query
    const char* cuentaOmitida;  // PARTIDA2 of rows that use up a number but are not printed
    const char* negativos;      // codes whose base and VAT print negative
    int finCajas;               // right edge of the description and third-party boxes
};

const LibroIVA kEmitidas{1,
                         "'PCTEIRD','PCTEIRC','PCTEIAD','PCTEIDR','PCTEIDV','PCDOIRD','PCDOIDE','NPINGRE','PCTEIAM'",
                         "4400", "PCTEIDR,PCTEIDV,PCDOIDE", 200};
const LibroIVA kRecibidas{2, "'PCTEGRP','PCTEGRO','PCTEGRE','PCTEGAD','PCDOGPO','NPGASTO','PCTEGAM'", "4100",
                          "PCTEGRE", 180};

// A figure right-aligned at X inside its column from Desde: a millimetre
// clear of the rules at both sides.
void Numero(int X, int Desde, int Y, long double Valor)
{
    CifraTexto(X, Y, FormatoNumero(Valor), 8, Normal, Desde);
}

void ImprimeLibro(const LibroIVA& libro)
{
    // The VAT column is compared as text: only a stored "0" is left out.
    db::Query q(RutaDatos,
                QStringLiteral("SELECT REGISTRO, OPERACION, FECHAA, DESCRIPCION, TERCERO, IMPORTEIVA, TIPOIVA, "
                               "PARTIDA2 FROM ASIENTOS WHERE (IMPORTEIVA <> '0') AND (OPERACION IN (%1)) "
                               "ORDER BY FECHAA, REGISTRO")
                    .arg(QLatin1String(libro.operaciones)));
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));

    // The bases add up unrounded, so the printed total can differ slightly from the sum of the
    // printed rows.
    long double base = 0;
    Importe cuota;
    // Rows start at y 63 and take 8 mm, so the sixteenth starts at 63 + 15 * 8 = 183 and ends at
    // 191, just above the rule at 192. The foot captures the totals by reference and prints them
    // as they stand when it is drawn.
    TFilasListado filas(63, 8, 183, [&] { CabeceraLibroIVA(libro.tipo); },
                        [&] {
                            Numero(219, 201, 195, base);
                            Cifra(259, 195, cuota, 8, Normal, 241);
                            Numero(281, 261, 195, base + cuota.aReal());
                        });
    filas.Comienza();
    const QString negativos = QLatin1String(libro.negativos);
    int n = 1;
    // The loop header advances n, so a row skipped by continue still uses its number: if the
    // second is skipped, the book shows 1 and 3.
    for (q.open(); !q.eof(); q.next(), ++n) {
        filas.Salta();
        if (q.asString(7) == QLatin1String(libro.cuentaOmitida))
            continue;
        const int y = filas.Siguiente();
        Texto(18, y, QString::number(n), 8, Normal, Centrado);
        Texto(32, y, q.asString(0), 8, Normal, Centrado);
        Texto(50, y, q.isNull(2) ? QString() : q.asDate(2).toString(QStringLiteral("dd/MM/yyyy")), 8, Normal,
              Centrado);
        TextoAjustado(61, y, libro.finCajas, y + 4, q.asString(3), 8);
        const QString tercero = q.asString(4);
        TextoAjustado(61, y + 4, libro.finCajas, y + 8,
                      BuscaDocumentoTercero(tercero) + QLatin1Char(' ') + BuscaNombreTercero(tercero), 8);
        const QString tipo = q.asString(6);
        Importe cuotaFila = q.asImporte(5);
        long double baseFila = BaseImponible(TipoIVA(tipo), cuotaFila);
        const QString op = q.asString(1);
        // The empty check is needed because contains() is true for an empty string, which would
        // turn a row without an operation negative.
        if (!op.isEmpty() && negativos.contains(op)) {
            // Both signs turn before the totals are added, so a base of 100 with VAT of 21 prints
            // -100, -21 and -121 and lowers the totals.
            cuotaFila = -cuotaFila;
            baseFila = -baseFila;
        }
        base += baseFila;
        cuota += cuotaFila;
        Numero(219, 201, y, baseFila);
        Texto(230, y, tipo.trimmed() + QLatin1Char('%'), 8, Normal, Centrado);
        Cifra(259, y, cuotaFila, 8, Normal, 241);
        Numero(281, 261, y, baseFila + cuotaFila.aReal());
        if (n % 256 == 0)
            Ui().procesaEventos();
    }
    // Closes the last page, and also gives a book without rows its foot.
    filas.Pie();
}

void EjecutaLibro(const QString& titulo, void (*imprime)())
{
    TEjecucionListado listado{Calculando};
    // The true goes with the landscape frame drawn by CabeceraLibroIVA.
    listado.Comienza(titulo, true);
    imprime();
    listado.Termina();
}

} // namespace

int TipoIVA(const QString& Texto)
{
    bool ok = false;
    // Text with decimals such as "5.2" fails the conversion and gives 0; it is not cut to 5.
    const int t = Texto.trimmed().toInt(&ok);
    return ok ? t : 0;
}

long double BaseImponible(int Tipo, const Importe& Cuota)
{
    // Also keeps the division below from a zero rate.
    if (Tipo <= 0)
        return 0;
    // bruto() is the amount times Escala, so the scale is divided out here: 21.00 at 21% gives
    // 100. Working in long double keeps the fraction.
    return static_cast<long double>(Cuota.bruto()) * 100 / (static_cast<long double>(Importe::Escala) * Tipo);
}

void CabeceraLibroIVA(int Tipo)
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(148, 32, QStringLiteral("LIBRO DE I.V.A."), 14, NegritaSubrayada, Centrado);
    Texto(148, 42, Tipo == 1 ? QStringLiteral("FACTURAS EMITIDAS") : QStringLiteral("FACTURAS RECIBIDAS"), 14,
          NegritaSubrayada, Centrado);
    Texto(280, 42, FechaImpresion(), 8, Normal, Derecha);

    Caja(12, 50, 282, 200);
    Linea(12, 62, 282, 62);
    Linea(12, 192, 282, 192);
    for (int x : {24, 40, 60})
        Linea(x, 50, x, 192);
    // These rules run on to 200, past the others, to divide the totals at y 195 into columns.
    for (int x : {200, 220, 240, 260})
        Linea(x, 50, x, 200);

    Texto(18, 55, QStringLiteral("Nº"), 8, Normal, Centrado);
    Texto(32, 55, QStringLiteral("APUNTE"), 8, Normal, Centrado);
    Texto(50, 55, QStringLiteral("FECHA"), 8, Normal, Centrado);
    Texto(120, 52, QStringLiteral("DESCRIPCIÓN"), 8, Normal, Centrado);
    Texto(120, 56, QStringLiteral("NOMBRE O RAZÓN SOCIAL"), 8, Normal, Centrado);
    Texto(210, 52, QStringLiteral("BASE"), 8, Normal, Centrado);
    Texto(210, 56, QStringLiteral("IMPONIBLE"), 8, Normal, Centrado);
    Texto(230, 52, QStringLiteral("TIPO"), 8, Normal, Centrado);
    Texto(230, 56, QStringLiteral("I.V.A"), 8, Normal, Centrado);
    Texto(250, 52, QStringLiteral("CUOTA"), 8, Normal, Centrado);
    Texto(250, 56, QStringLiteral("I.V.A."), 8, Normal, Centrado);
    Texto(271, 55, QStringLiteral("TOTAL"), 8, Normal, Centrado);
    Texto(179, 195, QStringLiteral("TOTAL"), 8, Normal, Derecha);
}

void ImprimeFacturasEmitidas() { ImprimeLibro(kEmitidas); }
void ImprimeFacturasRecibidas() { ImprimeLibro(kRecibidas); }

void ListadoLibroFacturasEmitidas()
{
    EjecutaLibro(QStringLiteral("Libro de Facturas Emitidas"), ImprimeFacturasEmitidas);
}

void ListadoLibroFacturasRecibidas()
{
    EjecutaLibro(QStringLiteral("Libro de Facturas Recibidas"), ImprimeFacturasRecibidas);
}

namespace {

// The initialiser registers both commands while static objects are built; the value itself carries
// nothing.
const bool comandos = [] {
    RegistraComando(QStringLiteral("LibrofacturasemitidasClick"), [] { ListadoLibroFacturasEmitidas(); });
    RegistraComando(QStringLiteral("LibrofacturasrecibidasClick"), [] { ListadoLibroFacturasRecibidas(); });
    return true;
}();

} // namespace
