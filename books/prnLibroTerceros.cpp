/*
 * Prints the third-party ledger and the withholding listings for IRPF and social security. Each
 * listing asks for its dates, starts a TEjecucionListado, prints and ends it; a cancelled dialog
 * returns before the listing is started. The ledger passes one third party's treasury entries to
 * the period walk of the treasury listings. For withholdings, Retenciones first sums base and
 * cuota by third party, then ImprimeRetenciones writes the rows and totals. The two kinds share
 * that path and differ in the amount column they read and in whether the base is shown.
 */
#include "books/prnLibroTerceros.h"

#include "books/prnListados.h"

#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "masterdata/ShwTablas.h"
#include "engine/Ui.h"
#include "engine/Operaciones.h"
#include "books/prnlibrobancos.h"
#include "platform/db/Query.h"
#include "platform/values/Fecha.h"
#include "core/print/prnComunes.h"

#include <QHash>
#include <vector>

namespace {

using namespace Listado;

void NumeroPagina(int pagina)
{
    Texto(195, 50, FechaImpresion(), 8, Normal, Derecha);
    Texto(195, 277, QStringLiteral("Página: ") + QString::number(pagina), 8, Normal, Derecha);
}

// The withholding frames share all but their amount columns.
void MarcoRetenciones(const QString& Titulo, bool ConBase)
{
    CabeceraEntidad(FormaCabecera::Vertical);
    Texto(105, 38, Titulo, 10, NegritaSubrayada, Centrado);
    Caja(15, 55, 195, 275);
    Linea(15, 65, 195, 65);
    Linea(15, 267, 195, 267);
    Linea(35, 55, 35, 267);
    // Without the base the divider at x 145 is left out, and the name column simply runs on to the
    // cuota at 170. The column positions must agree with the ones ImprimeRetenciones writes at.
    if (ConBase)
        Linea(145, 55, 145, 275);
    Linea(170, 55, 170, 275);
    Texto(25, 58, QStringLiteral("NIF/CIF"), 10, Normal, Centrado);
    Texto(77, 58, QStringLiteral("Denominación"), 10, Normal, Centrado);
    if (ConBase)
        Texto(157, 58, QStringLiteral("BASE"), 10, Normal, Centrado);
    Texto(182, 58, QStringLiteral("CUOTA"), 10, Normal, Centrado);
    Texto(119, 269, QStringLiteral("TOTAL"), 10, Normal, Derecha);
}

} // namespace

void CabeceraLibroTerceros() { CabeceraLibroBancos(QStringLiteral("LIBRO DE TERCEROS")); }
void CabeceraRetencionesIRPF() { MarcoRetenciones(QStringLiteral("RETENCIONES DE IRPF"), true); }
void CabeceraRetencionesSS() { MarcoRetenciones(QStringLiteral("RETENCIONES DE SEGURIDAD SOCIAL"), false); }

void ImprimeLibroTerceros(const QString& Tercero, const QString& Nombre, const QDate& Desde, const QDate& Hasta)
{
    // The columns the period walk of the treasury listings reads, and the
    // entry number to name a bad row by.
    db::Query q(RutaDatos, QStringLiteral("SELECT OPERACION, FECHAA, DESCRIPCION, IMPORTEA, IMPORTEB, IMPORTEIVA, "
                                          "IMPORTESS, IMPORTEIRPF, IMPORTE2, REGISTRO FROM ASIENTOS "
                                          "WHERE TERCERO = ? AND COALESCE(TESORERIA, '') <> '' "
                                          "ORDER BY FECHAA, REGISTRO"));
    // Only the third party is bound. The dates are not part of the query: every treasury entry of
    // the third party is read, and the period goes to the walk separately.
    q.addBind(Tercero);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    q.open();
    // 32 rows a page: the last at y 194.
    ImprimeMovimientosPeriodo(q, QStringLiteral("LIBRO DE TERCEROS"), Nombre, Desde, Hasta, 194);
}

namespace {

// Running sums for one third party. Both start at zero and can fall below it when refunds exceed
// payments.
struct Retencion {
    QString tercero;
    Importe base, cuota;
};

enum class ClaseRetencion { IRPF, SS };

// Both queries in Retenciones must use the same list of operations. The first creates the
// accumulators and the second looks them up, so an operation present only in the second could
// bring a third party without an accumulator.
const QString kOperacionesRetencion =
    QStringLiteral("OPERACION IN ('PCTEGRP', 'PCTEGPO', 'PCTEGRE', 'PCTEGAM', 'PCDOGPO')");

// One accumulator per third party with a payment of the period, in code
// order; a row counts only when it withheld something of the kind.
std::vector<Retencion> Retenciones(ClaseRetencion clase, const QDate& Desde, const QDate& Hasta)
{
    std::vector<Retencion> v;
    // Holds positions rather than pointers, because v may move its elements while it grows.
    QHash<QString, size_t> posicion;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT DISTINCT TERCERO FROM ASIENTOS WHERE (FECHAA BETWEEN ? AND ?) "
                                              "AND ") + kOperacionesRetencion +
                                   QStringLiteral(" ORDER BY TERCERO"));
        q.addBind(Desde);
        q.addBind(Hasta);
        for (q.open(); !q.eof(); q.next()) {
            posicion.insert(q.asString(0), v.size());
            v.push_back({q.asString(0), {}, {}});
        }
    }
    db::Query q(RutaDatos, QStringLiteral("SELECT OPERACION, TERCERO, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, "
                                          "IMPORTEIRPF, REGISTRO FROM ASIENTOS WHERE (FECHAA BETWEEN ? AND ?) AND ") +
                               kOperacionesRetencion + QStringLiteral(" ORDER BY TERCERO, REGISTRO"));
    q.addBind(Desde);
    q.addBind(Hasta);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    for (q.open(); !q.eof(); q.next()) {
        // Both withholdings are read whichever kind is asked for, since the net payments below
        // need the two of them to get back to the gross.
        const Importe ss = q.asImporte(5), irpf = q.asImporte(6);
        const Importe cuota = clase == ClaseRetencion::IRPF ? irpf : ss;
        // A row with nothing withheld of this kind adds nothing to the base either, so the printed
        // base covers only the payments the cuota came from.
        if (!(cuota > Importe()))
            continue;
        // value() gives 0 for an unknown key, which would silently charge the row to the first
        // third party. The first query has the same dates and operations, so the key is there.
        Retencion& r = v[posicion.value(q.asString(1))];
        const QString op = q.asString(0);
        const Importe a = q.asImporte(2);
        // PCTEGRE takes back an earlier payment: 1,000 of base with 150 withheld, followed by a
        // PCTEGRE of the same amounts, leaves both sums at zero. For the net payments, 1,060 paid
        // with 150 of IRPF, no social security and 210 of VAT gives 1,060 + 150 - 210 = 1,000 of
        // base.
        if (op == QLatin1String("PCTEGRE")) {
            r.base -= a;
            r.cuota -= cuota;
        } else {
            // A payment of a recognised obligation is at IMPORTEB, and a
            // closed-budget payment at IMPORTEA, both net of withholdings
            // and with the VAT: the base is the gross amount without VAT.
            if (op == QLatin1String("PCTEGPO"))
                r.base += q.asImporte(3) + ss + irpf - q.asImporte(4);
            else if (op == QLatin1String("PCDOGPO"))
                r.base += a + ss + irpf - q.asImporte(4);
            else
                r.base += a;
            r.cuota += cuota;
        }
    }
    return v;
}

void ImprimeRetenciones(ClaseRetencion clase, const QString& Desde, const QString& Hasta)
{
    const bool irpf = clase == ClaseRetencion::IRPF;
    const std::vector<Retencion> lista = Retenciones(clase, Fecha::desdeTexto(Desde), Fecha::desdeTexto(Hasta));
    Importe base, cuota;
    int pagina = 0;
    // The callbacks capture pagina, base and cuota by reference, so a footer prints the sums as
    // they stand when it is drawn. These variables must therefore be declared before filas and
    // outlive it.
    TFilasListado filas(
        66, 4, 194,
        [&] {
            irpf ? CabeceraRetencionesIRPF() : CabeceraRetencionesSS();
            Texto(15, 50, QStringLiteral("Desde ") + Desde + QStringLiteral(" Hasta: ") + Hasta, 8);
            NumeroPagina(++pagina);
        },
        [&] {
            if (irpf)
                Cifra(169, 269, base, 10);
            Cifra(194, 269, cuota, 10);
        });
    filas.Comienza();
    for (const Retencion& r : lista) {
        const QString nombre = BuscaNombreTercero(r.tercero);
        // The height is measured with the same x, width, text and size as the name is later drawn
        // with. If the two calls differ, a long name could run past the end of the page.
        filas.SaltaSiNoCabe(AltoAjustado(36, 120, nombre, 8));
        // Drops third parties with no withholding of this kind and those whose refunds cancel
        // their payments exactly. A negative cuota is not zero, so it is printed and lowers the
        // total.
        if (r.cuota.esCero())
            continue;
        const int y = filas.Siguiente();
        Texto(25, y, BuscaDocumentoTercero(r.tercero), 8, Normal, Centrado);
        // Tells filas how far down the wrapped name reached from the row's y, so the next row
        // starts below it.
        filas.Ocupa(TextoAjustadoCrece(36, y, 120, nombre, 8) - y);
        if (irpf)
            Cifra(169, y, r.base, 8);
        Cifra(194, y, r.cuota, 8);
        // Added only after the row has its place. If the row opened a new page, the footer of the
        // page before does not include it yet.
        base += r.base;
        cuota += r.cuota;
    }
    filas.Pie();
}

void ListadoRetenciones(ClaseRetencion clase)
{
    // Kept as text because the heading prints the dates as entered; ImprimeRetenciones converts
    // them for the query.
    QString desde, hasta;
    if (!PideFechasEjercicio(desde, hasta))
        return;
    TEjecucionListado listado(Calculando);
    listado.Comienza(clase == ClaseRetencion::IRPF ? QStringLiteral("Libro de IRPF")
                                                   : QStringLiteral("Retenciones de Seguridad Social"),
                     false);
    ImprimeRetenciones(clase, desde, hasta);
    listado.Termina();
}

} // namespace

// ClaseRetencion is private to this unit, so callers outside choose the kind through these two
// functions.
void ImprimeRetencionesIRPF(const QString& Desde, const QString& Hasta)
{
    ImprimeRetenciones(ClaseRetencion::IRPF, Desde, Hasta);
}

void ImprimeRetencionesSS(const QString& Desde, const QString& Hasta)
{
    ImprimeRetenciones(ClaseRetencion::SS, Desde, Hasta);
}

void ListadoLibroTerceros()
{
    QString desde, hasta;
    if (!PideFechasEjercicio(desde, hasta))
        return;
    // Tipo has to be set before the form is shown, as it is shared and may still hold the value of
    // another listing. Accepting without a choice leaves Codigo empty and is treated like a
    // cancel.
    MuestraTablas->Tipo = QStringLiteral("T");
    MuestraTablas->setWindowTitle(QStringLiteral("Terceros"));
    if (MuestraModal(MuestraTablas.get()) != QDialog::Accepted || MuestraTablas->Codigo.isEmpty())
        return;
    TEjecucionListado listado(Calculando);
    listado.Comienza(QStringLiteral("Libro de Terceros"), false);
    ImprimeLibroTerceros(MuestraTablas->Codigo, MuestraTablas->Nombre, Fecha::desdeTexto(desde),
                         Fecha::desdeTexto(hasta));
    listado.Termina();
}

void ListadoRetencionesIRPF() { ListadoRetenciones(ClaseRetencion::IRPF); }
void ListadoRetencionesSeguridadSocial() { ListadoRetenciones(ClaseRetencion::SS); }

namespace {

// Runs while the program loads, as the initialiser of a constant that nothing reads, so the menu
// commands exist without a call from elsewhere.
const bool comandos = [] {
    RegistraComando(QStringLiteral("OperacionesConTerceros1Click"), [] { ListadoLibroTerceros(); });
    RegistraComando(QStringLiteral("RetencionesdeirpfClick"), [] { ListadoRetencionesIRPF(); });
    RegistraComando(QStringLiteral("RetencionesdeSeguridadSocialClick"), [] { ListadoRetencionesSeguridadSocial(); });
    return true;
}();

} // namespace
