#include "engine/Devoluciones.h"

#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/db/Query.h"

#include <QHash>

std::vector<RegistroDevolucion> DevolucionesIngresos;

namespace {

// "CCC.SS" of an income line key "I CCCSS".
QString Subconcepto(const QString& partida)
{
    return partida.mid(2, 3) + QLatin1Char('.') + partida.mid(5, 2);
}

void Suma(RegistroDevolucion& r, const QString& op, Importe a, Importe b)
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

void CalculaDevolucionesIngresos()
{
    std::vector<RegistroDevolucion> filas;
    {
        // One ordered pass: the rows of a line are consecutive.
        db::Query q(RutaDatos, QStringLiteral(
                                   "SELECT REGISTRO, PARTIDA, OPERACION, IMPORTEA, IMPORTEB, NOMBREPARTIDA "
                                   "FROM ASIENTOS WHERE OPERACION IN ('PCDOIDA', 'PCDOIDE', 'PCDOIDS', "
                                   "'PCDOIDB', 'PCTEIDR', 'PCTEIDP', 'PCTEIDV', 'PCTEIDA') "
                                   "ORDER BY PARTIDA, REGISTRO"));
        q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
        QString partida;
        int n = 0;
        for (q.open(); !q.eof(); q.next()) {
            const QString pa = q.asString(1);
            if (filas.empty() || pa != partida) {
                partida = pa;
                RegistroDevolucion r;
                r.Partida = pa;
                r.Capitulo = pa.mid(2, 1);
                filas.push_back(std::move(r));
            }
            const QString op = q.asString(2);
            Suma(filas.back(), op, q.asImporte(3), q.asImporte(4));
            if (op == QLatin1String("PCDOIDA"))
                filas.back().Denominacion = q.asString(5);
            if (++n % 256 == 0)
                Ui().procesaEventos();
        }
    }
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

Importe TotalDevolucionesIngresos()
{
    CalculaDevolucionesIngresos();
    Importe total;
    for (const RegistroDevolucion& r : DevolucionesIngresos)
        total += r.Pagadas;
    return total;
}
