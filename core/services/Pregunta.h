#pragma once
// A question whose "Si" or "Aceptar" deletes, overwrites, cannot be undone
// or goes on with something unusual (an amount above what is pending): "No"
// or "Cancelar" is the default, so Enter alone never goes on.
#include "engine/Ui.h"

// Added to a button set of the message box: not a button of its own, it
// makes "No" (or "Cancelar" in a set without "No") the default button and
// the one that has the focus.
constexpr Botones BotonNoPorDefecto = 1u << 5;
