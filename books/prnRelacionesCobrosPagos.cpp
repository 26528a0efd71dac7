/*
 * Lists the receipts or the payments that went through the accounts whose code starts with 570 or
 * 571, then certifies their total. A constant descriptor per listing holds what differs, and one
 * routine does the drawing for both. A menu command asks for two dates, opens the preview with a
 * caption built from them, draws the rows and closes the document. The drawing takes its page
 * title from the preview's window caption, so the document has to be opened with that caption
 * first. Row query, page foot and certificate share one running total, so the figure certified is
 * the one printed at the last foot.
 */
#include "books/prnRelacionesCobrosPagos.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "engine/Ui.h"
#include "books/prnlibrobancos.h"
#include "platform/db/Query.h"
#include "platform/values/Fecha.h"
#include "core/print/prnComunes.h"

namespace {

using namespace Listado;

// What tells one listing from the other. The query text is the same for both, so a new operation
// is added to the IN list here and nowhere else in this unit.
struct Relacion {
    const char* tipo;         // kind passed to the certificate
    const char* titulo;       // start of the preview caption
    const char* operaciones;  // the IN list of the query
};

// NPMVINT stands in this list and in the one of payments, so such a row can appear in either
// listing.
const Relacion kIngresos{"I", "Ingresos Realizados entre ",
                         "'PCTEGRE','PCTEGRD','PCTEICD','PCTEIRC','PCTEIAM','PCDOIRD','NPGPARF','NPIPAIF',"
                         "'NPINGRE','NPINIVA','NPINDEU','NPMVINT'"};
const Relacion kPagos{"P", "Pagos Realizados entre ",
                      "'PCTEGPO','PCTEGRP','PCTEGPD','PCTEIDP','PCTEIDV','PCTEGAM','PCDOGPO','PCDOIDE',"
                      "'NPGPAAF','NPGASTO','NPPAIVA','NPPADEU','NPMVINT'"};

// Joins the two dates to the caption as the texts the dialog returned, without parsing them. The
// result also becomes the page title, in capitals.
QString Titulo(const Relacion& r, const QString& Desde, const QString& Hasta)
{
    return QLatin1String(r.titulo) + Desde + QStringLiteral(" y ") + Hasta;
}

// Needs an open document. A period without rows still gets its certificate, with the total at its
// initial value.
void ImprimeRelacion(const Relacion& r, const QString& Desde, const QString& Hasta)
{
    // The LEFT JOINs keep a row whose third party or account is not in its table; its name just
    // comes out empty. The operations go in by arg because they are a list and not one value; the
    // % of the LIKE patterns is followed by a quote, so arg replaces just the %1. REGISTRO settles
    // the order of rows of the same day.
    db::Query q(RutaDatos,
                QStringLiteral("SELECT ASIENTOS.TERCERO, TERCEROS.NOMBRE, ASIENTOS.PARTIDA, ASIENTOS.OPERACION, "
                               "ASIENTOS.DESCRIPCION, ASIENTOS.IMPORTEA, ASIENTOS.IMPORTEB, ASIENTOS.IMPORTEIVA, "
                               "ASIENTOS.IMPORTESS, ASIENTOS.IMPORTEIRPF, ASIENTOS.IMPORTE2, ASIENTOS.TESORERIA, "
                               "BANCOS.NOMBRE BANCO, ASIENTOS.FECHAA, ASIENTOS.FECHAB, ASIENTOS.REGISTRO "
                               "FROM ASIENTOS LEFT JOIN TERCEROS ON ASIENTOS.TERCERO = TERCEROS.CODIGO "
                               "LEFT JOIN BANCOS ON ASIENTOS.TESORERIA = BANCOS.CODIGO "
                               "WHERE (ASIENTOS.TESORERIA LIKE '570%' OR ASIENTOS.TESORERIA LIKE '571%') "
                               "AND (ASIENTOS.OPERACION IN (%1)) "
                               "AND (ASIENTOS.FECHAA BETWEEN :fecha1 AND :fecha2) "
                               "ORDER BY ASIENTOS.FECHAA, ASIENTOS.REGISTRO")
                    .arg(QLatin1String(r.operaciones)));
    // BETWEEN takes in both end dates.
    q.bind(QStringLiteral("fecha1"), Fecha::desdeTexto(Desde));
    q.bind(QStringLiteral("fecha2"), Fecha::desdeTexto(Hasta));
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));

    const QString titulo = VistaPreliminar->windowTitle();
    const QString impresion = FechaContable.toString(QStringLiteral("dd/MM/yyyy"));
    Importe total;
    int pagina = 0;
    // Rows go from y 51 to 191 every 4 mm: (191 - 51) / 4 + 1 = 36. The foot captures the total by
    // reference, so it prints the sum as it stands when the page closes.
    TFilasListado filas(51, 4, 191, [&] { CabeceraRelacion(titulo, QString::number(++pagina), impresion); },
                        [&] { Cifra(286, 196, total, 8, Negrita, 269); });
    filas.Comienza();
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        // The page change comes before the row is added to the total; the other way round, a foot
        // would include a row printed on the next page.
        filas.Salta();
        const int y = filas.Siguiente();
        // Columns are read by position, here 13 for FECHAA; a column put in the middle of the
        // SELECT shifts every index after it.
        Texto(20, y, q.isNull(13) ? QString() : q.asDate(13).toString(QStringLiteral("dd/MM/yyyy")), 8, Normal,
              Centrado);
        TextoAjustado(31, y, 109, y + 3, q.asString(4), 8);
        TextoAjustado(111, y, 189, y + 3, q.asString(1), 8);
        TextoAjustado(191, y, 267, y + 3, q.asString(12), 8);   // short of the rule at x 268
        // Just the amount is taken from the classification. The side it returns is not looked at,
        // because the IN list has already chosen the rows.
        const Importe importe = ClasificaCobroPago(q.asString(3), q.asImporte(5), q.asImporte(6), q.asImporte(7),
                                                   q.asImporte(8), q.asImporte(9), q.asImporte(10))
                                    .importe;
        Cifra(286, y, importe, 8, Normal, 269);
        total += importe;
        // Lets the interface handle its events once every 256 rows.
        if (++n % 256 == 0)
            Ui().procesaEventos();
    }
    // The last foot must be drawn before the new page is opened, or the total would land on the
    // certificate.
    filas.Pie();
    VistaPreliminar->Visor->newPage();
    ImprimeDiligencia(QLatin1String(r.tipo), Desde, Hasta, total);
}

// A cancelled dialog returns before the listing object exists, so no preview is opened. The
// descriptor gives the caption and the function gives the rows, so both must belong to the same
// listing.
void EjecutaRelacion(const Relacion& r, void (*imprime)(const QString&, const QString&))
{
    QString desde, hasta;
    if (!PideFechasEjercicio(desde, hasta))
        return;
    TEjecucionListado listado{Calculando};
    listado.Comienza(Titulo(r, desde, hasta), true);
    imprime(desde, hasta);
    listado.Termina();
}

} // namespace

// The rows live between the rules at y 50 and 195. The rule at x 268 goes on to 200 because the
// band below holds the total under the amounts column.
void CabeceraRelacion(const QString& Titulo, const QString& Pagina, const QString& Fecha)
{
    CabeceraEntidad(FormaCabecera::ApaisadaAncha);
    Texto(149, 36, Titulo.toUpper(), 10, NegritaSubrayada, Centrado);
    Texto(10, 40, QStringLiteral("Página: ") + Pagina, 8);
    Texto(288, 40, QStringLiteral("Fecha de Impresión: ") + Fecha, 8, Normal, Derecha);

    Caja(10, 44, 288, 200);
    Linea(10, 50, 288, 50);
    Linea(10, 195, 288, 195);
    for (int x : {30, 110, 190})
        Linea(x, 44, x, 195);
    Linea(268, 44, 268, 200);

    Texto(20, 46, QStringLiteral("Fecha"), 8, Normal, Centrado);
    Texto(70, 46, QStringLiteral("Descripción"), 8, Normal, Centrado);
    Texto(150, 46, QStringLiteral("Tercero"), 8, Normal, Centrado);
    Texto(229, 46, QStringLiteral("Banco"), 8, Normal, Centrado);
    Texto(279, 46, QStringLiteral("Importe"), 8, Normal, Centrado);
    Texto(267, 196, QStringLiteral("Total: "), 8, Negrita, Derecha);
}

// The total is written in words and in figures from the same value. Both dates are parsed again to
// print them in long form.
void ImprimeDiligencia(const QString& Tipo, const QString& Desde, const QString& Hasta, const Importe& Total)
{
    CabeceraEntidad(FormaCabecera::ApaisadaAncha);
    Texto(50, 50, QStringLiteral("DILIGENCIA:"), 10, NegritaSubrayada, Centrado);
    const QString texto =
        QStringLiteral("En el presente documento quedan reflejados los ") +
        (Tipo == QLatin1String("I") ? QStringLiteral("ingresos ") : QStringLiteral("pagos ")) +
        QStringLiteral("realizados por esta Entidad entre el ") + Fecha::larga(Fecha::desdeTexto(Desde)) +
        QStringLiteral(" y el ") + Fecha::larga(Fecha::desdeTexto(Hasta)) +
        QStringLiteral(", cuya suma total asciende a la cantidad de ") + ImporteEnLetras(Total) +
        QStringLiteral(" ( ") + FormatoImporte(Total) + QStringLiteral(" € ).") + QStringLiteral("\n\n") +
        QStringLiteral("Para los efectos oportunos, lo hago constar en ") + Entidad + QStringLiteral(", en fecha ") +
        Fecha::larga(FechaContable) + QLatin1Char('.');
    // The paragraph grows downwards from y 60 as its text needs, while the signature line stays at
    // y 130.
    TextoAjustadoCrece(60, 60, 270, texto, 10);
    TextoAjustado(140, 130, 270, 140, QStringLiteral("El responsable de la contabilidad."), 10);
}

void ImprimeIngresosRealizados(const QString& Desde, const QString& Hasta) { ImprimeRelacion(kIngresos, Desde, Hasta); }
void ImprimePagosRealizados(const QString& Desde, const QString& Hasta) { ImprimeRelacion(kPagos, Desde, Hasta); }

void ListadoRelacionIngresos() { EjecutaRelacion(kIngresos, ImprimeIngresosRealizados); }
void ListadoRelacionPagos() { EjecutaRelacion(kPagos, ImprimePagosRealizados); }

namespace {

// The initialiser runs with the static objects of the program, so the commands are registered
// without a call from elsewhere; the bool is just a place to hang it on.
const bool comandos = [] {
    RegistraComando(QStringLiteral("RelaciondeIngresosClick"), [] { ListadoRelacionIngresos(); });
    RegistraComando(QStringLiteral("RelaciondePagosClick"), [] { ListadoRelacionPagos(); });
    return true;
}();

} // namespace
