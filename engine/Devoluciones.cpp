/*
 * Fills the array of income refunds, one row per budget line, from the journal. Suma classes each
 * journal row by its operation code and adds its amounts to that line's entry in lineas_. Termina
 * then moves the rows out in key order, refreshes their names from PRESUPUESTOI and replaces
 * DevolucionesIngresos. CalculaDevolucionesIngresos runs the whole sequence in a pass of its own;
 * a shared pass calls Suma per row and Termina once at the end.
 */
#include "engine/Devoluciones.h"

#include "engine/Globales.h"
#include "engine/RecorridoDiario.h"
#include "platform/db/Query.h"

#include <QHash>

std::vector<RegistroDevolucion> DevolucionesIngresos;

namespace {

// "CCC.SS" of an income line key "I CCCSS".
QString Subconcepto(const QString& partida)
{
    // The key "I 39900" gives "399.00", the form in which PRESUPUESTOI is searched by SUBCONCEPTO.
    return partida.mid(2, 3) + QLatin1Char('.') + partida.mid(5, 2);
}

// Ninguna must stay first: its value 0 is what Suma tests to skip a row that is no refund.
enum class Devolucion : quint8 {
    Ninguna, PendienteInicial, Rectificacion, Anulacion, Reconocida, Devuelta, Pagada, PagoB
};

Devolucion ClaseDe(quint64 op)
{
    // Keep these codes in step with Codigos(): a code listed there without a case here adds
    // nothing.
    switch (op) {
    case ClaveOperacion("PCDOIDA"): return Devolucion::PendienteInicial;
    case ClaveOperacion("PCDOIDS"): case ClaveOperacion("PCDOIDB"): return Devolucion::Rectificacion;
    case ClaveOperacion("PCTEIDA"): return Devolucion::Anulacion;
    case ClaveOperacion("PCTEIDR"): return Devolucion::Reconocida;
    case ClaveOperacion("PCTEIDV"): return Devolucion::Devuelta;
    case ClaveOperacion("PCDOIDE"): return Devolucion::Pagada;
    case ClaveOperacion("PCTEIDP"): return Devolucion::PagoB;
    default: return Devolucion::Ninguna;
    }
}

void SumaFila(RegistroDevolucion& r, Devolucion d, Importe a, Importe b)
{
    switch (d) {
    case Devolucion::PendienteInicial: r.PendienteInicial += a; break;
    case Devolucion::Rectificacion: r.Rectificaciones += a; break;
    // The form stores a cancelled refund as a positive amount: it lowers
    // what is owed, as it lowers the liquidation's recognised refunds.
    case Devolucion::Anulacion: r.Rectificaciones -= a; break;
    case Devolucion::Reconocida: r.Reconocidas += a; break;
    case Devolucion::Devuelta:
        // Recognised and paid at once, so Pendiente() does not move: 100 raises both Total() and
        // Pagadas by 100.
        r.Reconocidas += a;
        r.Pagadas += a;
        break;
    case Devolucion::Pagada: r.Pagadas += a; break;
    case Devolucion::PagoB: r.Pagadas += b; break;
    case Devolucion::Ninguna: break;
    }
}

} // namespace

const QStringList& AcumulaDevoluciones::Codigos()
{
    static const QStringList c{"PCDOIDA", "PCDOIDE", "PCDOIDS", "PCDOIDB",
                               "PCTEIDR", "PCTEIDP", "PCTEIDV", "PCTEIDA"};
    return c;
}

quint8 AcumulaDevoluciones::Clase(quint64 Codigo) { return quint8(ClaseDe(Codigo)); }

void AcumulaDevoluciones::Suma(const ApunteDiario& a)
{
    if (const quint8 c = Clase(a.Codigo()))
        Suma(a, c);
}

void AcumulaDevoluciones::Suma(const ApunteDiario& a, quint8 Clase)
{
    const auto d = Devolucion(Clase);
    // The map compares this view directly, thanks to std::less<>; the text is copied into a key
    // only for a line not seen before.
    const std::string_view pa = VistaUtf8(a.PartidaUtf8());
    auto it = lineas_.find(pa);
    if (it == lineas_.end()) {
        Linea l;
        l.r.Partida = a.Partida();
        l.r.Capitulo = a.Partida().mid(2, 1);
        it = lineas_.emplace(std::string(pa), std::move(l)).first;
    }
    Linea& l = it->second;
    SumaFila(l.r, d, a.A(), a.B());
    // The name of the line's last opening entry.
    if (d == Devolucion::PendienteInicial && (!l.conNombre || a.Registro() > l.registroNombre)) {
        // conNombre lets the first opening entry in whatever its number; after that only a higher
        // REGISTRO replaces the name. Entries 12, 40 and 25 leave the name of 40, so the order of
        // the pass does not matter.
        l.r.Denominacion = a.NombrePartida();
        l.registroNombre = a.Registro();
        l.conNombre = true;
    }
}

void AcumulaDevoluciones::Termina()
{
    // In the byte order of the keys' stored texts, as the journal sorts them.
    std::vector<RegistroDevolucion> filas;
    filas.reserve(lineas_.size());
    for (auto& [clave, l] : lineas_)
        filas.push_back(std::move(l.r));
    // The rows have been moved from, so the map is emptied and a later round of Suma starts from
    // zero.
    lineas_.clear();
    if (filas.empty()) {
        filas.emplace_back();
    } else {
        QHash<QString, QString> nombres;
        db::Query q(RutaDatos, QStringLiteral("SELECT SUBCONCEPTO, NOMBRE FROM PRESUPUESTOI"));
        for (q.open(); !q.eof(); q.next())
            nombres.insert(q.asString(0), q.asString(1));
        // A line gone from the budget keeps the name of its opening entry.
        for (RegistroDevolucion& r : filas) {
            const auto it = nombres.constFind(Subconcepto(r.Partida));
            if (it != nombres.constEnd())
                r.Denominacion = *it;
        }
    }
    // Replaced last, so an exception in the name query leaves the earlier array in place.
    DevolucionesIngresos = std::move(filas);
}

void CalculaDevolucionesIngresos()
{
    AcumulaDevoluciones s;
    RecorreDiario(RutaDatos, AcumulaDevoluciones::Codigos(), [&](const ApunteDiario& a) { s.Suma(a); });
    s.Termina();
}

Importe TotalDevolucionesIngresos()
{
    CalculaDevolucionesIngresos();
    Importe total;
    for (const RegistroDevolucion& r : DevolucionesIngresos)
        total += r.Pagadas;
    return total;
}
