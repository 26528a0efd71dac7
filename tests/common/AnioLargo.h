#pragma once
// A year at the lengths its fields hold, for the layout of the printouts:
// the entity (name 60 characters, province and region 25, tax id 12), third
// parties of 60 characters with 12-character tax ids, budget lines and
// descriptions of 105, a bank of 50, amounts up to 99.999.999,99 whose sums
// reach ten digits.
#include "common/AnioPrueba.h"

struct AnioLargo : AnioPrueba {
    AnioLargo();

    // A text of `n` characters made of words as a council writes them
    // (capitals, blanks, commas): as wide as real names run.
    static QString Texto(const QString& comienzo, int n);

    // The largest amount of a field.
    static inline const QString Maximo = QStringLiteral("99999999,99");
    // Line keys.
    QString gasto1, gasto2, gasto9, ingreso1, ingreso2;
    static inline const QString Banco = QStringLiteral("5720000001");
    QStringList terceros;   // codes
};
