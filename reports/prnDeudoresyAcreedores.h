#pragma once
// Unit prnDeudoresyAcreedores: everything still to be collected or paid when
// the listing is printed, one row per budget line or account: closed budgets
// by year and line, the current budget by line, then the non-budgetary
// accounts of the same kind less the account of pending applications.
#include <QString>

// Recompute the side's figures (closed lines, budget execution, SUBCONNP)
// and show the portrait listing on the preview.
void ListadoDeudores();
void ListadoAcreedores();
// All pages of the listing, between the preview's begin and end of document;
// they read CerradosIngresos / CerradosGastos as the entry left them.
void ImprimeDeudores();
void ImprimeAcreedores();
// The frame of a page: entity header, title, table box, rules and headings.
void CabeceraDeudoresAcreedores(const QString& Titulo);
