#pragma once
// Unit prnLibrosTerceros: the four listings of what is still owed per third
// party, drawn from the lists the engine builds.
#include "engine/Terceros.h"

#include <QString>

// The page frames of the four listings: entity header, title (upper-cased),
// table box with its rules and headings.
void CabeceraTercerosCorriente(const QString& Titulo);
void CabeceraTercerosCerrados(const QString& Titulo);

// Build their list and draw all its pages on the preview (between its begin
// and end of document): one row per entry whose amount is not 0,00, 51 rows
// a page, the running total at every page's foot.
void ImprimeAcreedoresTerceros();
void ImprimeDeudoresTerceros();
void ImprimeAcreedoresCerradosTerceros();
void ImprimeDeudoresCerradosTerceros();

// The four portrait listings on the preview (menu "Listados de Terceros").
void ListadoTercerosAcreedoresCorriente();
void ListadoTercerosDeudoresCorriente();
void ListadoTercerosAcreedoresCerrados();
void ListadoTercerosDeudoresCerrados();
