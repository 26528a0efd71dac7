/*
 * Fills the budget ledger tables and reads the ledgers back: MCTOSCO for the current budget,
 * MCTOSCE for closed years, MCTOSNP for non-budgetary accounts. The current-budget fill reuses its
 * table or rebuilds it, handing movements to Recibe on the way; the LeeMayor functions then read
 * what a fill has left, row by row or gathered into a vector by Todas. Line keys built here join
 * budget rows, journal movements and the LIKE patterns that select them. ModificacionesIngresos
 * goes to the journal directly and needs no filled table.
 */
#include "engine/LibrosMayores.h"

#include "engine/MayoresComun.h"

#include "engine/Globales.h"
#include "platform/db/Query.h"

#include <QHash>

#include <algorithm>
#include <span>
#include <utility>

using namespace mayores;

namespace {

// Skips the separator at index 3 of the subconcept: area "1" with "221.00" gives "G122100", the
// form FormatoPartida turns back for display.
QString ClaveGasto(const QString& grupo, const QString& sub)
{
    return QLatin1Char('G') + grupo + sub.left(3) + sub.mid(4, 2);
}

QString ClaveIngreso(const QString& sub) { return QStringLiteral("I ") + sub.left(3) + sub.mid(4, 2); }

// The income chapters asked ("A" every one, else its digit) as a pattern of
// PRESUPUESTOI's CAPITULO, and of the income lines.
QString PatronCapitulo(const QString& capitulo)
{
    return capitulo == QLatin1String("A") ? QStringLiteral("%") : capitulo + QLatin1Char('%');
}
// Chapter "3" gives "I 3%%" and "A" gives "I %%"; a doubled "%" matches the same as one. The text
// also identifies the fill for Reutiliza and Rellenado.
QString LineasIngresos(const QString& capitulo) { return QStringLiteral("I ") + PatronCapitulo(capitulo) + QLatin1Char('%'); }

} // namespace

QString NombreArea(const QString& Area)
{
    db::Query q(RutaBases, QStringLiteral("SELECT NOMBRE FROM GRUPOG WHERE GRUPO = ?"));
    q.addBind(Area);
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

namespace {

// The current-budget fill of one side: its lines' opening rows, then the
// journal's movements, written to MCTOSCO.DB and handed on as they come.
void PreparaMayorCorriente(bool Gastos, const QString& Capitulo, const RecibeMovimiento& Recibe)
{
    const QString tabla = QStringLiteral("MCTOSCO.DB");
    const QString lineas = Gastos ? QStringLiteral("G%") : LineasIngresos(Capitulo);
    // True means the table already serves and Recibe has been attended to, so filling again would
    // repeat the work.
    if (Reutiliza(tabla, lineas, Recibe))
        return;
    db::Query p(RutaDatos, Gastos ? QStringLiteral("SELECT * FROM PRESUPUESTOG ORDER BY GRUPO, CAPITULO, SUBCONCEPTO")
                                  : QStringLiteral("SELECT * FROM PRESUPUESTOI WHERE CAPITULO LIKE ? "
                                                   "ORDER BY CAPITULO, SUBCONCEPTO"));
    if (!Gastos)
        p.addBind(PatronCapitulo(Capitulo));
    p.nameRowsBy("SUBCONCEPTO", QStringLiteral("partida %1"));
    RellenoMayor r(tabla);
    QHash<QString, QString> areas;   // an expense area's name, looked up once
    std::vector<Pendiente> aperturas;
    for (p.open(); !p.eof(); p.next()) {
        Pendiente a;
        MovimientoMayor& m = a.m;
        m.subconcepto = p.asString("SUBCONCEPTO");
        if (Gastos) {
            m.grupo = p.asString("GRUPO");
            m.partida = ClaveGasto(m.grupo, m.subconcepto);
            auto it = areas.constFind(m.grupo);
            if (it == areas.constEnd())
                it = areas.insert(m.grupo, NombreArea(m.grupo));
            m.tercero = *it;
        } else {
            m.partida = ClaveIngreso(m.subconcepto);
        }
        m.importe = p.asImporte("PREVISION");
        m.descripcion = p.asString("NOMBRE");
        a.orden.linea = m.partida.toUtf8();
        // An opening row has no date; its order key takes the day of a null QDate.
        a.orden.dia = Dia(QDate());
        aperturas.push_back(std::move(a));
    }
    p.close();
    // The producer owns the openings and the pattern by value, so it leans on no local of this
    // function.
    Entrega(
        r,
        [aperturas = std::move(aperturas), lineas, Gastos](const RecibeMovimiento& pon) {
            MovimientosCorrientes(aperturas, lineas, Gastos, pon);
        },
        Recibe);
    r.Termina();
    // Recorded only after Termina returns, so a failure earlier does not mark a half-made table as
    // filled.
    Rellenado(tabla, lineas);
}

} // namespace

void PreparaMayorGastos(const RecibeMovimiento& Recibe) { PreparaMayorCorriente(true, {}, Recibe); }

void PreparaMayorIngresos(const QString& Capitulo, const RecibeMovimiento& Recibe)
{
    PreparaMayorCorriente(false, Capitulo, Recibe);
}

// The area is one character, so "_" stands for it when every area is asked: "A" with chapter "2"
// gives "G_2%", area "1" with "2" gives "G12%".
QString PatronMayorGastos(const QString& Area, const QString& Capitulo)
{
    const bool todasAreas = Area == QLatin1String("A");
    const bool todosCapitulos = Capitulo == QLatin1String("A");
    if (todasAreas && todosCapitulos)
        return QStringLiteral("G%");
    if (todasAreas)
        return QStringLiteral("G_") + Capitulo + QLatin1Char('%');
    if (todosCapitulos)
        return QLatin1Char('G') + Area + QLatin1Char('%');
    return QLatin1Char('G') + Area + Capitulo + QLatin1Char('%');
}

// Does in memory what LIKE does in the queries, comparing characters exactly. "G122100" against
// "G_2%": "G" matches, "_" takes the "1", "2" matches, and "%" takes the remaining "2100", so the
// answer is true.
bool PartidaDelPatron(const QString& Partida, const QString& Patron)
{
    // The classic walk with one point to come back to after a "%".
    qsizetype t = 0, p = 0, tVuelta = -1, pVuelta = -1;
    while (t < Partida.size()) {
        if (p < Patron.size() && Patron[p] == QLatin1Char('%')) {
            pVuelta = ++p;
            tVuelta = t;
        } else if (p < Patron.size() && (Patron[p] == QLatin1Char('_') || Patron[p] == Partida[t])) {
            ++p;
            ++t;
        } else if (pVuelta >= 0) {
            // On a mismatch the last "%" takes one character more and the pattern is tried again
            // from just after it.
            p = pVuelta;
            t = ++tVuelta;
        } else {
            return false;
        }
    }
    // A "%" may stand for nothing, so those left when the text ends still match, as in "I 3%%".
    while (p < Patron.size() && Patron[p] == QLatin1Char('%'))
        ++p;
    return p == Patron.size();
}

void LeeMayorConceptos(const QString& Patron, const RecibeMovimiento& Recibe)
{
    // An empty Patron drops the WHERE and its placeholder together, so every line is read.
    Lee(QStringLiteral("SELECT * FROM MCTOSCO %1 ORDER BY PARTIDA, FECHA, NUMOPER, REGISTRO")
            .arg(Patron.isEmpty() ? QString() : QStringLiteral("WHERE PARTIDA LIKE ?")),
        Patron, Recibe);
}

std::vector<MovimientoMayor> LeeMayorConceptos(const QString& Patron)
{
    return Todas([&](const RecibeMovimiento& r) { LeeMayorConceptos(Patron, r); });
}

std::vector<MovimientoMayor> LeePrevisionesPartida(const QString& Partida)
{
    return Todas([&](const RecibeMovimiento& r) {
        // The opening rows are those with an empty INDICATIVO, as the fill leaves it unset; "MC"
        // rows are the modifications.
        Lee(QStringLiteral("SELECT * FROM MCTOSCO WHERE PARTIDA = ? AND INDICATIVO IN ('', 'MC') "
                           "ORDER BY FECHA, NUMOPER, REGISTRO"),
            Partida, r);
    });
}

QHash<QString, std::vector<MovimientoMayor>> ModificacionesIngresos(const QString& Capitulo)
{
    // The journal's codes, each found by one seek of the operation index:
    // those an income modification row comes from.
    const std::vector<Operacion>& tabla = OperacionesIngresos();
    std::vector<db::Value> codigos;   // as stored
    db::Query siguiente(RutaDatos, QStringLiteral("SELECT MIN(OPERACION) FROM ASIENTOS WHERE OPERACION > ?"));
    // The search goes on from the code as stored: one another program left
    // as no text (a blob) still moves it on.
    for (db::Value anterior{QString()};;) {
        // Each turn asks for the smallest code above the last, so three distinct codes take four
        // queries however many rows the journal has. MIN over no rows still returns one row,
        // holding null, which ends the loop.
        siguiente.clearBindings();
        siguiente.addBind(anterior);
        siguiente.open();
        if (siguiente.eof() || siguiente.isNull(0))
            break;
        anterior = siguiente.value(0);
        const QByteArray codigo = siguiente.asUtf8(0).toByteArray();
        siguiente.close();
        const Operacion* op = Busca(tabla, codigo);
        // Busca gives null for a code outside the income table; such codes are passed over.
        if (op && std::any_of(op->filas.begin(), op->filas.end(), [](const Fila& f) {
                return QLatin1String(f.linea) == QLatin1String("PARTIDA") && QLatin1String(f.indicativo) == QLatin1String("MC");
            }))
            codigos.push_back(anterior);
    }
    QHash<QString, std::vector<MovimientoMayor>> porLinea;
    if (codigos.empty())
        return porLinea;
    const QHash<QString, QString> terceros = NombresTerceros();
    // The same reader the fill merges, on those entries alone: the same rows.
    Corriente c(1, QStringLiteral("I "), LineasIngresos(Capitulo), tabla, terceros, false, codigos);
    // One entry can yield rows of several kinds, so the indicator is tested again row by row.
    for (; !c.vacio(); c.avanza())
        if (c.cabeza().m.indicativo == QLatin1String("MC"))
            porLinea[c.cabeza().m.partida].push_back(c.cabeza().m);
    return porLinea;
}

// The year is part of the key, so the same line in two closed years makes two groups:
// "2021|G122100" and "2022|G122100".
QString ClaveMayorCerrado(const MovimientoMayor& m) { return m.ejercicio + QLatin1Char('|') + m.partida; }

QHash<QString, std::vector<MovimientoMayor>> AperturasCerrados(bool Gastos)
{
    // An opening is an operation whose indicativo is the empty string; the others are left out
    // before anything is read.
    std::vector<OperacionCerrada> aperturas;
    for (const OperacionCerrada& o : Gastos ? std::span<const OperacionCerrada>(kCerradosGastos)
                                            : std::span<const OperacionCerrada>(kCerradosIngresos))
        if (!*o.indicativo)
            aperturas.push_back(o);
    QHash<QString, std::vector<MovimientoMayor>> porGrupo;
    LeeCerrados(aperturas, Gastos, [&](const MovimientoMayor& m) { porGrupo[ClaveMayorCerrado(m)].push_back(m); });
    return porGrupo;
}

void PreparaMayorGastosCerrados(const RecibeMovimiento& Recibe, const std::function<void()>& MientrasLee)
{
    PreparaCerrados(kCerradosGastos, true, Recibe, MientrasLee);
}
void PreparaMayorIngresosCerrados(const RecibeMovimiento& Recibe, const std::function<void()>& MientrasLee)
{
    PreparaCerrados(kCerradosIngresos, false, Recibe, MientrasLee);
}

void LeeMayorCerrados(const RecibeMovimiento& Recibe)
{
    // Year and line lead the order, so the rows sharing a ClaveMayorCerrado come together.
    Lee(QStringLiteral("SELECT * FROM MCTOSCE ORDER BY EJERCICIO, PARTIDA, FECHA, NUMOPER, REGISTRO"), {}, Recibe);
}

std::vector<MovimientoMayor> LeeMayorCerrados()
{
    return Todas([](const RecibeMovimiento& r) { LeeMayorCerrados(r); });
}

void LeeMayorNoPresupuestario(const RecibeMovimiento& Recibe)
{
    // By account as its bytes compare, date (an opening row and an undated
    // entry have none and come first), then as they were written.
    Lee(QStringLiteral("SELECT * FROM MCTOSNP ORDER BY PARTIDA COLLATE BINARY, FECHA, REGISTRO"), {}, Recibe);
}

// Holds the whole ledger in memory; the callback form above passes it on row by row.
std::vector<MovimientoMayor> LeeMayorNoPresupuestario()
{
    return Todas([](const RecibeMovimiento& r) { LeeMayorNoPresupuestario(r); });
}
