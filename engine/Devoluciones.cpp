#include "engine/Devoluciones.h"

#include "engine/Globales.h"
#include "engine/RecorridoDiario.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QSet>
#include <algorithm>

std::vector<RegistroDevolucion> DevolucionesIngresos;

namespace {

// "CCC.SS" of an income line key "I CCCSS".
QString Subconcepto(const QString& partida)
{
    return partida.mid(2, 3) + QLatin1Char('.') + partida.mid(5, 2);
}

void SumaFila(RegistroDevolucion& r, const QString& op, Importe a, Importe b)
{
    if (op == QLatin1String("PCDOIDA"))
        r.PendienteInicial += a;
    else if (op == QLatin1String("PCDOIDS") || op == QLatin1String("PCDOIDB"))
        r.Rectificaciones += a;
    // The form stores a cancelled refund as a positive amount: it lowers
    // what is owed, as it lowers the liquidation's recognised refunds.
    else if (op == QLatin1String("PCTEIDA"))
        r.Rectificaciones -= a;
    else if (op == QLatin1String("PCTEIDR"))
        r.Reconocidas += a;
    else if (op == QLatin1String("PCTEIDV")) {
        r.Reconocidas += a;
        r.Pagadas += a;
    } else if (op == QLatin1String("PCDOIDE"))
        r.Pagadas += a;
    else if (op == QLatin1String("PCTEIDP"))
        r.Pagadas += b;
}

} // namespace

const QStringList& AcumulaDevoluciones::Codigos()
{
    static const QStringList c{"PCDOIDA", "PCDOIDE", "PCDOIDS", "PCDOIDB",
                               "PCTEIDR", "PCTEIDP", "PCTEIDV", "PCTEIDA"};
    return c;
}

void AcumulaDevoluciones::Suma(const ApunteDiario& a)
{
    static const QSet<QString> codigos(Codigos().begin(), Codigos().end());
    const QString& op = a.Operacion();
    // Every code is "PCDOID." or "PCTEID.".
    if (op.size() < 6 || op.at(4) != QLatin1Char('I') || op.at(5) != QLatin1Char('D') || !codigos.contains(op))
        return;
    const QString& pa = a.Partida();
    auto it = lineas_.find(pa);
    if (it == lineas_.end()) {
        Linea l;
        l.r.Partida = pa;
        l.r.Capitulo = pa.mid(2, 1);
        it = lineas_.insert(pa, std::move(l));
    }
    Linea& l = *it;
    SumaFila(l.r, op, a.A(), a.B());
    // The name of the line's last opening entry.
    if (op == QLatin1String("PCDOIDA") && (!l.conNombre || a.Registro() > l.registroNombre)) {
        l.r.Denominacion = a.NombrePartida();
        l.registroNombre = a.Registro();
        l.conNombre = true;
    }
}

void AcumulaDevoluciones::Termina()
{
    // In the byte order of the keys' stored texts, as the journal sorts them.
    std::vector<std::pair<QByteArray, RegistroDevolucion*>> orden;
    orden.reserve(size_t(lineas_.size()));
    for (auto it = lineas_.begin(); it != lineas_.end(); ++it)
        orden.emplace_back(it.key().toUtf8(), &it->r);
    std::sort(orden.begin(), orden.end(),
              [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<RegistroDevolucion> filas;
    filas.reserve(orden.size());
    for (auto& [clave, r] : orden)
        filas.push_back(std::move(*r));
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
