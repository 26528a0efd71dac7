#pragma once
// A journal of `filas` rows drawn from a fixed xorshift sequence over the
// given kinds of operation, budget lines and treasury accounts, so that every
// run and every benchmark built on it reads the same year.
#include "engine/Globales.h"
#include "platform/db/Query.h"

#include <QDate>
#include <QStringList>
#include <span>

struct TipoApunte {
    const char* op;
    bool gasto;
    const char* ejercicio;
};

inline void LlenaDiarioAleatorio(int filas, std::span<const TipoApunte> tipos, const QStringList& gastos,
                                 const QStringList& ingresos, const QStringList& cuentas)
{
    db::Query q(RutaDatos, QStringLiteral(
                               "INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, PARTIDA2, DESCRIPCION, FECHAA, "
                               "IMPORTEA, IMPORTEB, TESORERIA, EJERCICIO) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    unsigned long long s = 88172645463325252ull;
    for (int i = 0; i < filas; ++i) {
        s ^= s << 13; s ^= s >> 7; s ^= s << 17;
        const TipoApunte& t = tipos[s % tipos.size()];
        const QString op = QString::fromLatin1(t.op);
        // non-budgetary rows name an account, not a line
        const bool np = op.startsWith(QLatin1String("NP"));
        const QStringList& lineas = t.gasto ? gastos : ingresos;
        q.clearBindings();
        q.addBind(i + 1);
        q.addBind(op);
        q.addBind(np ? QString() : lineas[int((s >> 8) % lineas.size())]);
        q.addBind(np ? (t.gasto ? QStringLiteral("4490") : QStringLiteral("4190")) : QString());
        q.addBind(QStringLiteral("OPERACION NUMERO %1 DEL DIARIO DE PRUEBA").arg(i + 1));
        q.addBind(QDate(2024, 1, 1).addDays(int((s >> 16) % 365)));
        q.addBind(QStringLiteral("%1,%2").arg(int((s >> 20) % 5000)).arg(int((s >> 32) % 100)));
        q.addBind(QStringLiteral("%1,%2").arg(int((s >> 24) % 5000)).arg(int((s >> 36) % 100)));
        q.addBind(cuentas[int((s >> 40) % cuentas.size())]);
        q.addBind(QString::fromLatin1(t.ejercicio));
        q.exec();
    }
}
