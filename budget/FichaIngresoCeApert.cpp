/*
 * Defines the shared opening-entry form for closed-budget income.
 */
#include "budget/FichaIngresoCeApert.h"

Precreado<TAPIngresoCerrados> APIngresoCerrados;
