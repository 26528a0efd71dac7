/*
 * Produces two printouts: a landscape table of credit modifications per expense line, and the
 * treasury movements of one project between two dates. The first recomputes the budget, gathers
 * its figures in memory from two queries and then draws them. The second asks for dates and
 * project before opening the document, then passes an open query to ImprimeMovimientosPeriodo,
 * which reads it once, forward only: rows before the period become opening totals and the rest are
 * handed over one by one. Both are started through the commands registered at the end.
 */
#include "books/prnListados.h"

#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "masterdata/ShwTablas.h"
#include "books/prnlibrobancos.h"
#include "platform/db/Query.h"
#include "platform/values/Fecha.h"
#include "core/print/prnComunes.h"
#include "reports/prnLiquidacionPpto.h"

#include <QHash>

using namespace Listado;

// ---------------------------------------------------------------------------
// Credit modifications

namespace {

// Lines a page holds (y 65 to 165).
constexpr int LineasModificaciones = 26;

} // namespace

// Works in two passes: the first lists the budget lines marked as modified, the second spreads the
// amounts of the 'MC' entries over them. The marks must be up to date, so
// ListadoModificacionesCredito recomputes the budget beforehand.
std::vector<RegistroModificacion> ModificacionesPartidas()
{
    std::vector<RegistroModificacion> lista;
    {
        // MODIFICADO is compared as text: the recomputation writes "0" for a
        // line whose modifications net to nothing.
        db::Query q(RutaDatos, QStringLiteral("SELECT GRUPO, SUBCONCEPTO, NOMBRE, PREVISION FROM PRESUPUESTOG "
                                              "WHERE MODIFICADO <> '0' ORDER BY GRUPO, SUBCONCEPTO"));
        q.nameRowsBy("SUBCONCEPTO", QStringLiteral("partida %1"));
        for (q.open(); !q.eof(); q.next()) {
            RegistroModificacion r;
            const QString sub = q.asString(1);
            // The middle part of the key is the first three characters of the subconcept, 221 for
            // 22100. The result has to equal the text held in PARTIDA and PARTIDA2 of ASIENTOS, or
            // no entry will find its line.
            r.Partida = ClavePartidaGastos(q.asString(0), sub.left(3), sub);
            r.Nombre = q.asString(2).left(60);
            // Decides the column for increases: a line with a forecast above zero receives
            // supplements, any other receives extraordinary credits.
            r.ConCredito = q.asImporte(3) > Importe();
            lista.push_back(r);
        }
    }
    if (lista.empty()) {
        // With nothing modified, one blank record is returned and the entries are not read, so the
        // printout still has a row to draw.
        lista.emplace_back();
        return lista;
    }

    // Maps each key to its position in the list. The list must not grow from here on, since
    // registro hands out pointers into it. Should a key occur twice, the later record gets the
    // amounts.
    QHash<QString, int> indice;
    for (int i = 0; i < int(lista.size()); ++i)
        indice.insert(lista[size_t(i)].Partida, i);
    auto registro = [&](const QString& partida) -> RegistroModificacion* {
        const auto it = indice.constFind(partida);
        return it == indice.constEnd() ? nullptr : &lista[size_t(*it)];
    };

    // Entries naming lines outside the list are ignored, and so are the
    // income keys ("I " + line) of the modifications financed by incomes.
    db::Query q(RutaDatos, QStringLiteral("SELECT OPERACION, PARTIDA, PARTIDA2, IMPORTEA FROM ASIENTOS "
                                          "WHERE OPERACION LIKE 'MC%' ORDER BY OPERACION, REGISTRO"));
    for (q.open(); !q.eof(); q.next()) {
        const QString op = q.asString(0);
        const Importe a = q.asImporte(3);
        // PARTIDA2 is the line that gains credit. Its amount goes to one of the two main columns
        // and, for the codes below, also to a column that details it: an MCMCAMC entry of 500 on a
        // line with credit adds 500 to Suplementos and 500 to Ampliaciones.
        if (RegistroModificacion* r = registro(q.asString(2))) {
            (r->ConCredito ? r->Suplementos : r->Extraordinarios) += a;
            if (op == QLatin1String("MCMCAMC"))
                r->Ampliaciones += a;
            else if (op == QLatin1String("MCMCNMI") || op == QLatin1String("MCMCGCI"))
                r->Generados += a;
            else if (op == QLatin1String("MCMCRTE"))
                r->Remanentes += a;
            else if (op == QLatin1String("MCTRFCR"))
                r->Positivas += a;
        }
        // PARTIDA is the line that gives credit up. It is checked independently of the other side,
        // because a transfer touches both: 300 moved from one listed line to another adds 300 to
        // Negativas of the first and to Positivas of the second. The amount is added with the sign
        // it has in the entry.
        if (RegistroModificacion* r = registro(q.asString(1))) {
            if (op == QLatin1String("MCTRFCR"))
                r->Negativas += a;
            else if (op == QLatin1String("MCBAJAS"))
                r->Bajas += a;
        }
    }
    return lista;
}

void CabeceraModificaciones()
{
    CabeceraEntidad(FormaCabecera::Apaisada);
    Texto(148, 32, QStringLiteral("MODIFICACIONES DE CRÉDITO"), 14, NegritaSubrayada, Centrado);
    Texto(148, 42, QStringLiteral("ÁREA DEL PRESUPUESTO DE GASTOS. PRESUPUESTO CORRIENTE."), 12, Negrita, Centrado);

    Caja(12, 50, 282, 200);
    Linea(12, 62, 282, 62);
    for (int x : {24, 102, 122, 142, 162, 202, 222, 242, 262})
        Linea(x, 50, x, 200);
    // Starts at 56, below the other rules, because the transfers heading spans both of its
    // columns, from 162 to 202.
    Linea(182, 56, 182, 200);
    Linea(162, 56, 202, 56);

    auto titulo = [](int x, int y, const char* texto) { Texto(x, y, QString::fromUtf8(texto), 7, Normal, Centrado); };
    titulo(18, 55, "PARTIDA");
    titulo(63, 55, "DESCRIPCIÓN");
    titulo(112, 52, "CRÉDITOS");
    titulo(112, 56, "EXTRAORD.");
    titulo(132, 52, "SUPLEMENTOS");
    titulo(132, 56, "DE CRÉDITO");
    titulo(152, 52, "AMPLIACIONES");
    titulo(152, 56, "DE CRÉDITO");
    titulo(182, 51, "TRANSFERENCIAS DE CRÉDITO");
    titulo(172, 57, "POSITIVAS");
    titulo(192, 57, "NEGATIVAS");
    titulo(212, 51, "INCORPOR.");
    titulo(212, 55, "REMANENTES");
    titulo(212, 59, "DE CRÉDITO");
    titulo(232, 51, "CRÉDITOS");
    titulo(232, 55, "GENERADOS");
    titulo(232, 59, "POR INGRESOS");
    titulo(252, 52, "BAJAS POR");
    titulo(252, 56, "ANULACIÓN");
    titulo(272, 56, "TOTAL");
}

void ImprimeModificacionesPartidas()
{
    const std::vector<RegistroModificacion> lista = ModificacionesPartidas();
    // One is subtracted because the first row stands at 65 itself: 65 + 4 * 25 = 165. No foot is
    // supplied, so the loop needs no closing call.
    TFilasListado filas(65, 4, 65 + 4 * (LineasModificaciones - 1), CabeceraModificaciones);
    filas.Comienza();
    // A zero figure leaves its cell blank.
    auto cifra = [](int x, int y, const Importe& v) {
        if (!v.esCero())
            Cifra(x, y, v, 7);
    };
    for (const RegistroModificacion& r : lista) {
        filas.Salta(false);
        const int y = filas.Siguiente();
        // Empty for the blank record of a list without modifications.
        if (!r.Partida.isEmpty())
            Texto(18, y, FormatoPartida(r.Partida), 7, Normal, Centrado);
        TextoAjustado(25, y, 102, y + 3, r.Nombre, 7);
        // Each figure ends 1 mm to the left of its column's rule, here 121 against 122.
        cifra(121, y, r.Extraordinarios);
        cifra(141, y, r.Suplementos);
        cifra(161, y, r.Ampliaciones);
        cifra(181, y, r.Positivas);
        cifra(201, y, r.Negativas);
        cifra(221, y, r.Remanentes);
        cifra(241, y, r.Generados);
        cifra(261, y, r.Bajas);
        cifra(281, y, r.Total());
    }
}

void ListadoModificacionesCredito()
{
    TEjecucionListado listado(Calculando);
    // Has to precede the drawing, which selects lines by the MODIFICADO value this brings up to
    // date.
    RecalculaPresupuestoGastos(false);
    listado.Comienza(QStringLiteral("Modificaciones de Crédito"), true);
    ImprimeModificacionesPartidas();
    listado.Termina();
}

// ---------------------------------------------------------------------------
// Project control

void ImprimeMovimientosPeriodo(db::Query& Filas, const QString& Titulo, const QString& Nombre,
                               const QDate& Desde, const QDate& Hasta, int UltimaFila)
{
    // Classifies the row the query stands on. Columns are read by position, so the query must
    // supply operation, date, description and then the six amounts in this order.
    auto lado = [&Filas] {
        return ClasificaCobroPago(Filas.asString(0), Filas.asImporte(3), Filas.asImporte(4), Filas.asImporte(5),
                                  Filas.asImporte(6), Filas.asImporte(7), Filas.asImporte(8));
    };
    // Opening totals of what precedes the period: with a C of 100 and a P of 40 before Desde, it
    // starts from 100 and 40. The query must be open and sorted by date, as the loop stops at the
    // first row that is not earlier. Other types count in neither total.
    Importe ingresos, pagos;
    // A row without a date counts as earlier than every date.
    for (; !Filas.eof() && (Filas.isNull(1) || Filas.asDate(1) < Desde); Filas.next()) {
        const CobroPago c = lado();
        if (c.tipo == QLatin1String("C"))
            ingresos += c.importe;
        else if (c.tipo == QLatin1String("P"))
            pagos += c.importe;
    }
    ImprimePeriodoTesoreria(Titulo, Nombre, Desde, Hasta, ingresos, pagos, UltimaFila, [&](FilaTesoreria& f) {
        // Relies on the date order too: the first row past Hasta ends the supply.
        if (Filas.eof() || Filas.asDate(1) > Hasta)
            return false;
        // The row is copied before advancing, because lado reads whatever row is current.
        f = {Filas.asDate(1), Filas.asString(2), lado()};
        Filas.next();
        return true;
    });
}

void CabeceraControlProyectos() { CabeceraLibroBancos(QStringLiteral("CONTROL DE PROYECTOS")); }

void ImprimeControlProyecto(const QString& Proyecto, const QString& Nombre, const QDate& Desde,
                            const QDate& Hasta)
{
    // The code is bound, never pasted into the statement.
    db::Query q(RutaDatos, QStringLiteral("SELECT OPERACION, FECHAA, DESCRIPCION, IMPORTEA, IMPORTEB, IMPORTEIVA, "
                                          "IMPORTESS, IMPORTEIRPF, IMPORTE2 FROM ASIENTOS "
                                          "WHERE PROYECTO = ? AND TESORERIA <> '' ORDER BY FECHAA, REGISTRO"));
    q.addBind(Proyecto);
    q.open();
    // 32 rows a page: the last at y 194, although the grid goes on to 267.
    ImprimeMovimientosPeriodo(q, QStringLiteral("CONTROL DE PROYECTOS"), Nombre, Desde, Hasta, 194);
}

void ListadoControlProyectos()
{
    QString desde, hasta;
    if (!PideFechasEjercicio(desde, hasta))
        return;

    MuestraTablas->Tipo = QStringLiteral("P");
    // An accepted dialog without a code also ends here; the query would otherwise look for entries
    // whose project is blank.
    if (MuestraModal(MuestraTablas.get()) != QDialog::Accepted || MuestraTablas->Codigo.isEmpty())
        return;
    // Copied from the shared dialog so that the listing does not depend on its later state.
    const QString codigo = MuestraTablas->Codigo, nombre = MuestraTablas->Nombre;

    // Created only after both questions are answered, so cancelling leaves no document begun.
    TEjecucionListado listado{QString()};
    listado.Comienza(QStringLiteral("Control de Proyectos"), false);
    ImprimeControlProyecto(codigo, nombre, Fecha::desdeTexto(desde), Fecha::desdeTexto(hasta));
    listado.Termina();
}

namespace {

const bool comandos = [] {
    // The command names are lookup keys, so they must keep their exact spelling, odd as it is.
    RegistraComando(QStringLiteral("ModificacionesdeCrdito2Click"), [] { ListadoModificacionesCredito(); });
    RegistraComando(QStringLiteral("Proyectos2Click"), [] { ListadoControlProyectos(); });
    return true;
}();

} // namespace
