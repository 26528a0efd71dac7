/*
 * Derives a whole journal entry from one integer by remainders over fixed lists, so the program
 * that posts an entry and a check that reads it back can build the same one without sharing any
 * data.
 */
#pragma once
// The entry number n of the crash test: every field follows from n, so a row
// read back can be checked field by field.
#include "engine/aLibros.h"
#include <QString>
#include <QStringList>

inline const QStringList& LineasDePrueba()
{
    static const QStringList l{"G122100", "G122101", "G216200", "I 10000", "I 45080"};
    return l;
}

inline RegistroApunte ApunteDePrueba(int n)
{
    static const char* const codigos[] = {"PCTEGRO", "PCTEGPO", "PCTEIRD", "PCTEGAM", "PCTEICD",
                                          "MCTRFCR"};
    RegistroApunte a;
    const QString op = QString::fromLatin1(codigos[n % 6]);
    a.OPERACION = op;
    const bool ingreso = op.startsWith("PCTEI");
    // Income codes take their line from index 3 on, the others from the first three, so the order
    // of the list matters: n = 8 gives PCTEIRD on "I 10000".
    a.PARTIDA = ingreso ? LineasDePrueba()[3 + n % 2] : LineasDePrueba()[n % 3];
    a.PARTIDA2 = LineasDePrueba()[(n + 1) % 3];
    a.PARTIDA3 = LineasDePrueba()[(n + 2) % 3];
    a.DESCRIPCION = QStringLiteral("Apunte número %1").arg(n);
    // Days stop at 28 so that the date exists in any month: n = 30 gives 03/07/2013.
    a.FECHAA = QStringLiteral("%1/%2/2013").arg(1 + n % 28, 2, 10, QChar('0')).arg(1 + n % 12, 2, 10, QChar('0'));
    a.IMPORTEA = QStringLiteral("%1,%2").arg(n).arg(n % 100);
    a.IMPORTEB = QStringLiteral("%1").arg(2 * n);
    a.IMPORTEIVA = QStringLiteral("%1").arg(n % 7);
    a.IMPORTE2 = QStringLiteral("%1,5").arg(n % 50);
    a.IMPORTE3 = QStringLiteral("%1").arg(n % 30);
    a.TERCERO = QStringLiteral("%1").arg(n, 10, 10, QChar('0'));
    a.TEXTOLIBRE = QStringLiteral("Texto %1").arg(n);
    a.ENDOSATARIO = QStringLiteral("Endosatario %1").arg(n);
    a.NOMBREPARTIDA = QStringLiteral("Nombre %1").arg(n);
    return a;
}
