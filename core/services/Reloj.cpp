/*
 * Keeps one process-wide date that overrides the system clock while valid.
 */
#include "core/services/Reloj.h"

namespace {
QDate& fija()
{
    static QDate d;
    return d;
}
} // namespace

QDate Hoy() { return fija().isValid() ? fija() : QDate::currentDate(); }
void EstableceHoy(const QDate& fecha) { fija() = fecha; }
