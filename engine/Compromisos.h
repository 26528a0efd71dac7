#pragma once
// The expense commitments taken on against the budgets of later years
// (COMPROMISOS.DB in RutaDatos).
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
// The area (posicion 1, the second character) or the chapter (2, the third)
// of a commitment's line; an Error naming it when that is not a digit.
int DigitoCompromiso(const RegistroCompromiso& c, int posicion);
