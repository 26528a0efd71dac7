#pragma once
// A journal row written as it stands, for the year-end tests.
#include "common/AnioPrueba.h"

inline int anotaFila(const QString& op, const QString& partida, const QString& a, const QString& b = "0",
                     const QString& iva = "0", const QString& ss = "0", const QString& irpf = "0",
                     QList<QPair<QString, QString>> campos = {})
{
    AnioPrueba::Apunte x;
    x.operacion = op;
    x.partida = partida;
    x.importeA = a;
    x.importeB = b;
    x.iva = iva;
    x.ss = ss;
    x.irpf = irpf;
    x.campos = std::move(campos);
    return AnioPrueba::anota(x);
}
