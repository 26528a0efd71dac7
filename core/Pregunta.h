#pragma once
// A question whose "Si" goes on with something unusual (an amount above what
// is pending): "No" is the default, so Enter alone never goes on.
#include "engine/Ui.h"

// Added to a button set of the message box: not a button of its own, it
// makes "No" the default button and the one that has the focus.
constexpr Botones BotonNoPorDefecto = 1u << 5;
