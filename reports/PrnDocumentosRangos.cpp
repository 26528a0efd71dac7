// The runs of unit PrnDocumentos (its header): every document of a family
// between two dates, one page each, in one preview; and the registrations
// that give the journal browser and the menus their documents.
#include "reports/PrnDocumentos.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "engine/Ui.h"
#include "journal/ShwAsientos.h"
#include "platform/db/Query.h"
#include "platform/values/Fecha.h"
#include "core/print/prnComunes.h"

#include <vector>

namespace {

// The choice of one run as data: Selecciona turns each entry of either list into one placeholder
// condition and joins them all with OR. The texts stay plain literals here because the '%' of a
// prefix is only added when it is bound.
struct Seleccion {
    std::vector<const char*> prefijos;   // OPERACION LIKE 'prefix%'
    std::vector<const char*> codigos;    // OPERACION = code
};

// Gives the codes that belong to each run. A prefix or code added here also needs a rule in
// DibujaDocumento, since the run gives a page to each selected entry whether or not a rule draws
// on it.
Seleccion SeleccionDe(RunDocumentos run)
{
    switch (run) {
    case RunDocumentos::Pagos: return {{"PCTEG", "PCDOG", "NPG", "NPPA"}, {}};
    case RunDocumentos::Ingresos: return {{"PCTEI", "PCDOI", "NPI"}, {}};
    case RunDocumentos::ModificacionesCredito: return {{"MC"}, {}};
    case RunDocumentos::Resumenes: return {{}, {"NPMVINT", "NPLQIVA"}};
    case RunDocumentos::Todos:
        // The union of the four lists above, so a code added to one of those runs has to be
        // repeated here to be part of the full run.
        return {{"PCTEG", "PCDOG", "NPG", "NPPA", "PCTEI", "PCDOI", "NPI", "MC"}, {"NPMVINT", "NPLQIVA"}};
    }
    return {};
}

// Only the full run puts its dates in the caption, and it uses the texts as typed, not the
// converted dates.
QString TituloDe(RunDocumentos run, const QString& desde, const QString& hasta)
{
    switch (run) {
    case RunDocumentos::Pagos: return QStringLiteral("Mandamientos de Pago");
    case RunDocumentos::Ingresos: return QStringLiteral("Mandamientos de Ingreso");
    case RunDocumentos::ModificacionesCredito: return QStringLiteral("Modificaciones de crédito");
    case RunDocumentos::Resumenes: return QStringLiteral("Resumen de operaciones");
    case RunDocumentos::Todos: return QStringLiteral("Documentos entre ") + desde + QStringLiteral(" y ") + hasta;
    }
    return {};
}

} // namespace

// The rules look for the mark anywhere in the code, while the selection matches prefixes or whole
// codes. So "PCDOGRS" is drawn by DibujaPagoCerrados, and "NPLQIVA" falls through the earlier
// rules until "NPLQ" matches. The first match wins, so a new mark that could occur inside an
// existing code must be placed with that in mind.
bool DibujaDocumento(int Registro, const QString& Operacion, bool CartaDePago)
{
    auto tiene = [&](const char* s) { return Operacion.contains(QLatin1String(s)); };
    if (tiene("PCTEG"))
        DibujaPagoCorriente(Registro);
    else if (tiene("PCDOG"))
        DibujaPagoCerrados(Registro);
    else if (tiene("NPG") || tiene("NPPA"))
        DibujaPagoNP(Registro);
    else if (tiene("PCTEI"))
        DibujaIngresoCorriente(Registro, CartaDePago);
    else if (tiene("PCDOI"))
        DibujaIngresoCerrados(Registro, CartaDePago);
    else if (tiene("NPI"))
        DibujaIngresoNP(Registro, CartaDePago);
    else if (tiene("MC"))
        DibujaModificacionCredito(Registro);
    else if (tiene("NPLQ"))
        DibujaLiquidacionIVA(Registro);
    else if (tiene("NPMV"))
        DibujaMovimientoInterno(Registro);
    else
        return false;
    return true;
}

namespace {

// One selected entry. The operation code travels with the number so that DibujaDocumento can
// choose the routine without reading the entry again.
struct Seleccionado {
    int registro;
    QString operacion;
};

// Runs one query for the whole selection and returns its rows in memory, so the number of
// documents is known before the first page is drawn. REGISTRO breaks ties between entries of the
// same date, which keeps the page order stable.
std::vector<Seleccionado> Selecciona(RunDocumentos run, const QDate& desde, const QDate& hasta)
{
    const Seleccion s = SeleccionDe(run);
    // Holds only conditions with placeholders; for Pagos it becomes four "OPERACION LIKE ?" joined
    // by OR. At least one condition is needed, because an empty list would leave "AND ()" in the
    // statement.
    QStringList o;
    for (size_t i = 0; i < s.prefijos.size(); ++i)
        o << QStringLiteral("OPERACION LIKE ?");
    for (size_t i = 0; i < s.codigos.size(); ++i)
        o << QStringLiteral("OPERACION = ?");
    // The closed-budget openings have no document.
    db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO, OPERACION FROM ASIENTOS "
                                          "WHERE FECHAA BETWEEN ? AND ? AND (%1) "
                                          "AND OPERACION NOT IN ('PCDOGAP', 'PCDOIAP') "
                                          "ORDER BY FECHAA, REGISTRO")
                               .arg(o.join(QStringLiteral(" OR "))));
    // The binds follow the placeholders from left to right: the two dates, then the prefixes, then
    // the codes. The two loops above add their conditions in that same order, so changing one side
    // means changing the other.
    q.addBind(Fecha::aIso(desde));
    q.addBind(Fecha::aIso(hasta));
    for (const char* p : s.prefijos)
        q.addBind(QString::fromLatin1(p) + QLatin1Char('%'));
    for (const char* c : s.codigos)
        q.addBind(QString::fromLatin1(c));
    std::vector<Seleccionado> r;
    for (q.open(); !q.eof(); q.next())
        r.push_back({int(q.asInteger(0)), q.asString(1)});
    return r;
}

} // namespace

// Uses the same Selecciona as the printing run, so the numbers listed are the ones
// DocumentosEntreFechas would give a page to, in the same order.
QList<int> AsientosDeRun(RunDocumentos Run, const QDate& Desde, const QDate& Hasta)
{
    QList<int> r;
    for (const Seleccionado& s : Selecciona(Run, Desde, Hasta))
        r.append(s.registro);
    return r;
}

void DocumentosEntreFechas(RunDocumentos Run, bool CartaDePago, const QString& Desde, const QString& Hasta,
                           bool Interactivo)
{
    // A text that is not a date raises the conversion error here, before
    // anything is drawn.
    const QDate desde = Fecha::desdeTexto(Desde);
    const QDate hasta = Fecha::desdeTexto(Hasta);
    const std::vector<Seleccionado> filas = Selecciona(Run, desde, hasta);
    const bool todos = Run == RunDocumentos::Todos;
    // The full run ignores the caller's choice: its income entries are drawn with the flag off, as
    // payment-in orders and not as letters of payment.
    if (todos)
        CartaDePago = false;

    // The full run reports through its own progress window below, so it passes no waiting text;
    // the other runs show the calculating one.
    TEjecucionListado run(todos ? QString() : Listado::Calculando, Interactivo);
    std::unique_ptr<Progreso> progreso;
    const QString texto1 = QStringLiteral("Nº de Documentos a procesar: ") + QString::number(filas.size());
    if (todos && Interactivo) {
        progreso = Ui().progreso(FormaProgreso::Ventana, QStringLiteral("Generando Listado de Documentos"),
                                 int(filas.size()));
        progreso->ponTexto(texto1);
    }
    VistaPreliminar->Visor->setOrientation(QPageLayout::Portrait);
    run.Comienza(TituloDe(Run, Desde, Hasta), false);
    for (size_t i = 0; i < filas.size(); ++i) {
        // The break comes before each document but the first, so three entries make two breaks and
        // no blank page is left at the end.
        if (i > 0)
            run.NuevaPagina();
        DibujaDocumento(filas[i].registro, filas[i].operacion, CartaDePago);
        if (progreso) {
            // The line names the bar's position before it advances.
            progreso->ponTexto(texto1, QStringLiteral("Procesando página: ") + QString::number(i));
            progreso->ponPaso(int(i) + 1);
        }
        // Lets the interface handle its pending events once per document, so a long run does not
        // freeze it.
        Ui().procesaEventos();
    }
    // The progress object is destroyed before Termina closes the run, so it does not stay alive
    // while the finished pages are on view.
    progreso.reset();
    run.Termina();
}

namespace {

// Shared body of the five commands. When the date request returns false, it leaves before any
// query is run or any page is started.
void PideYEjecuta(RunDocumentos run, bool CartaDePago)
{
    QString desde, hasta;
    if (!Listado::PideFechasEjercicio(desde, hasta))
        return;
    DocumentosEntreFechas(run, CartaDePago, desde, hasta);
}

} // namespace

void ImprimeMandamientosPago() { PideYEjecuta(RunDocumentos::Pagos, false); }
void ImprimeMandamientosIngreso(bool CartaDePago) { PideYEjecuta(RunDocumentos::Ingresos, CartaDePago); }
void ImprimeModificacionesCredito() { PideYEjecuta(RunDocumentos::ModificacionesCredito, false); }
void ImprimeResumenesOperaciones() { PideYEjecuta(RunDocumentos::Resumenes, false); }
void ImprimeTodosDocumentos() { PideYEjecuta(RunDocumentos::Todos, false); }

namespace {

// The lambda runs once, while the program's static objects are initialised, and the constant
// exists only to trigger it. The services let other units print one entry's document without
// calling this unit directly.
const bool registrado = [] {
    RegistraServicio(ServicioImprimeIngresoCorriente(), ImprimeIngresoCorriente);
    RegistraServicio(ServicioImprimeIngresoCerrados(), ImprimeIngresoCerrados);
    RegistraServicio(ServicioImprimeIngresoNP(), ImprimeIngresoNP);
    RegistraServicio(ServicioImprimePagoCorriente(), ImprimePagoCorriente);
    RegistraServicio(ServicioImprimePagoCerrados(), ImprimePagoCerrados);
    RegistraServicio(ServicioImprimePagoNP(), ImprimePagoNP);
    RegistraServicio(ServicioImprimeModificacionCredito(), ImprimeModificacionCredito);
    RegistraServicio(ServicioImprimeLiquidacionIVA(), ImprimeLiquidacionIVA);
    RegistraServicio(ServicioImprimeMovimientoInterno(), ImprimeMovimientoInterno);
    RegistraServicio(ServicioImprimeOrdenTransferencia(), ImprimeOrdenTransferencia);

    RegistraComando(QStringLiteral("MandamientosdePago1Click"), [] { ImprimeMandamientosPago(); });
    // This command and the next start the same run over the same entries; only the flag differs,
    // and it decides between the payment-in order and the letter of payment.
    RegistraComando(QStringLiteral("MandamientosdeIngreso1Click"), [] { ImprimeMandamientosIngreso(false); });
    RegistraComando(QStringLiteral("CartasdePago1Click"), [] { ImprimeMandamientosIngreso(true); });
    RegistraComando(QStringLiteral("ModificacionesdeCrdito1Click"), [] { ImprimeModificacionesCredito(); });
    RegistraComando(QStringLiteral("ResumendeOperacionesClick"), [] { ImprimeResumenesOperaciones(); });
    RegistraComando(QStringLiteral("ImprimirTodos1Click"), [] { ImprimeTodosDocumentos(); });
    return true;
}();

} // namespace
