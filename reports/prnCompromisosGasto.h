#pragma once
// Unit prnCompromisosGasto: the expense commitments taken on against the
// budgets of later years (COMPROMISOS.DB in RutaDatos) and section 2.4 of
// the year-end report that lists them.
#include "platform/values/Importe.h"
#include <QString>
#include <array>
#include <vector>

// The five years a commitment falls on: the next four, then the later ones
// (MASUNO, MASDOS, MASTRES, MASCUATRO, OTROS).
using ImportesCompromiso = std::array<Importe, 5>;

struct RegistroCompromiso {
    QString Partida;   // "G" + area + concept (3) + subconcept (2)
    QString Nombre;
    ImportesCompromiso Importes{};
};

// Every commitment in PARTIDA order. A PARTIDA whose area or first concept
// digit is not a digit raises an Error naming it.
std::vector<RegistroCompromiso> LeeCompromisos();

// Section 2.4: every commitment by budget line (a page per area of expense),
// the summary by area and the summary by chapter.
void ListadoCompromisosGasto(bool Interactivo);
