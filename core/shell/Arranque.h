#pragma once
// The library's one export; what a test may change about a run before
// calling it is in OpcionesArranque.h.
#include "core/shell/OpcionesArranque.h"

// The five arguments are short strings: a length byte, then that many
// Windows-1252 characters: entity name, tax id, province, region, year.
// Returns 0 when the main window has closed, or when another instance is
// running and was asked to come forward; -1 when the start-up failed.
extern "C" __attribute__((visibility("default"))) int ArrancaPrograma(
    const unsigned char* Entidad, const unsigned char* Cif, const unsigned char* Provincia,
    const unsigned char* Comunidad, const unsigned char* Ejercicio);
