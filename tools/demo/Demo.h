#pragma once
// The demonstration installation: a program folder without CONFIG.INI gets
// the year 2026 ready to open, with a small budget, its master rows and a
// few entries posted through the engine, so the first start asks nothing.
#include <QString>

inline const QString EjercicioDemo = QStringLiteral("2026");

enum class ResultadoDemo { Creada, YaConfigurada, Fallo };

// `programa` is the program folder (with BASES). Nothing is written when it
// already holds a CONFIG.INI or a year folder 2026; on a failure the year
// being built is removed and `mensaje` tells why, in Spanish.
ResultadoDemo CreaDemo(const QString& programa, QString& mensaje);
