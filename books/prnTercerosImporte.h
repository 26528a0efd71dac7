#pragma once
// Unit prnTercerosImporte: the third parties whose incomes or expenses of
// the whole year reach a minimum the user types.
#include "platform/values/Importe.h"
#include <QString>

// Gather each known third party's total of the year (the incomes it paid
// the entity, or what the entity paid it, net of refunds and cancellations)
// and list those not below Minimo, in name order, 51 a page; no total.
void ImprimeTercerosIngresos(const Importe& Minimo);
void ImprimeTercerosGastos(const Importe& Minimo);

// Page frame with its title.
void CabeceraTercerosImporte(const QString& Titulo);

// The entries of the menu: the number dialog, then the preview.
void ListadoIngresosMayores();
void ListadoGastosMayores();
