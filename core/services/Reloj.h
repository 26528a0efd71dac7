#pragma once
// "Today" for the program: the system date, or a fixed date set by a test.
#include <QDate>

QDate Hoy();
// A valid date fixes today; an invalid one goes back to the system clock.
void EstableceHoy(const QDate& fecha);
