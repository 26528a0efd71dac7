/*
 * Defines the shared opening-entry form for closed-budget expenses.
 */
#include "budget/FichaGastosCeApert.h"

Precreado<TApGastoCerrados> ApGastoCerrados;
