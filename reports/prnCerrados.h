#pragma once
// The closed-budget printouts of the year-end report; the figures they draw
// are the engine's closed-budget gatherers.
#include "engine/Cerrados.h"

// The printouts of the year-end report, each on the preview (landscape but
// the list of modifications): by year, sections 2.2 and 2.3; by year and
// line, 2.2.1 and 2.3.1. 21 rows a page, the TOTAL row of each page carrying
// the totals so far.
void ListadoObligacionesCerrados(bool Interactivo);
void ListadoDerechosCerrados(bool Interactivo);
void ListadoObligacionesCerradosPartida();
void ListadoDerechosCerradosPartida();

// The rectifications and write-offs of closed budgets one by one, of rights
// (Tipo "I") or of obligations (anything else), drawn on the open document;
// a write-off counts as minus its absolute amount.
void ImprimeModificacionesCerrados(const QString& Tipo);
void ListadoModificacionesDerechosCerrados();
void ListadoModificacionesObligacionesCerrados();
