#pragma once
// The earmarked-financing projects without their screens: what a project
// line realised in the year from the entries assigned to it, whether a
// line's forecast fits its credit, and the writes of the project lines
// (LAFECTADOS.DB) and of the assignment of an entry (ASIENTOS.DB.AFECTADO).
// The card, the year-end report and the opening of the next year call these.
#include "platform/values/Importe.h"

#include <QString>
#include <array>

// One row of LAFECTADOS.DB. Index 0 of the amounts is the current year,
// 1..4 the years back (PMENOSUNO .. PMENOSCUATRO, RMENOSUNO .. RMENOSCUATRO).
struct LineaAfectado {
    QString Codigo;
    QString Partida;   // "I " + CCCSS or "G" + area + CCCSS
    QString Tercero;
    std::array<Importe, 5> Prevision{};
    std::array<Importe, 5> Realizado{};
};

// Income realised on one line for one project in the current year: the
// assigned recognitions, collections and applications less refunds and
// write-offs. An empty project code counts nothing (unassigned entries
// never belong to a project).
Importe RealizadoLineaIngreso(const QString& Afectado, const QString& Partida);
// The same for an expense line: obligations and applications less
// rectifications and cancellations.
Importe RealizadoLineaGasto(const QString& Afectado, const QString& Partida);

// True when Prevision plus what every project already forecasts for the
// line exceeds the line's credit (budget forecast plus its credit
// modifications), both at two decimals.
bool CompruebaPrevisionAfectado(const QString& Partida, Importe Prevision);

// Reads a row; false when the project has no such line.
bool LeeLineaAfectado(const QString& Codigo, const QString& Partida, LineaAfectado& l);

// Appends a line to a project. A forecast above the credit is told and
// stored as 0; a line already in the project is told ("Subconcepto
// Repetido.") and nothing is written. True when the row was written.
bool AniadeLineas(const LineaAfectado& l);
// Rewrites a line, perhaps under a new key. A new key leaves the old line's
// entries out of the project (told). A new key the project already has
// changes nothing and says so. True when something was written.
bool ModificaLineas(const LineaAfectado& nueva, const QString& PartidaAnterior);
// Deletes the row when present.
void BorraLineas(const QString& Codigo, const QString& Partida);
// Deletes a line with its marks on the journal, in one transaction.
void BorraLineaAfectado(const QString& Codigo, const QString& Partida);
// Deletes a project with its lines and its marks on the journal, all or
// nothing (a project never saved has only lines and marks).
void BorraAfectado(const QString& Codigo);

// The realised amounts of the four previous years over the project's
// income (Ingresos) and expense (Gastos) lines.
struct SumaAfectado {
    Importe Ingresos, Gastos;
};
SumaAfectado SumaRealizadoAfectado(const QString& Codigo);

// Assigns the entry to a project, or to none with an empty code.
void AsignaAfectado(int Registro, const QString& Afectado);

// The operation codes each side of a project counts.
const QStringList& CodigosAfectadoIngresos();
const QStringList& CodigosAfectadoGastos();
