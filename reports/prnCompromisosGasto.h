#pragma once
// Unit prnCompromisosGasto: section 2.4 of the year-end report, the
// commitments the engine reads.
#include "engine/Compromisos.h"

// Section 2.4: every commitment by budget line (a page per area of expense),
// the summary by area and the summary by chapter.
void ListadoCompromisosGasto(bool Interactivo);
