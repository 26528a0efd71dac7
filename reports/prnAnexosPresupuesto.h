#pragma once
// Unit prnAnexosPresupuesto: two annexes of the budget dossier, the
// investments to be made (the chapter-6 lines of PRESUPUESTOG.DB with their
// initial estimate, signed by the mayor) and the staff annex (PERSONAL.DB in
// three parts: civil servants, permanent and temporary labour staff).
// Neither asks anything nor shows a wait window; with Interactivo false the
// pages are left on the preview unshown.
#include "platform/values/Importe.h"

#include <QString>

// "ANEXO DE LAS INVERSIONES A REALIZAR", portrait, 26 lines a page.
void ListadoAnexoInversiones(bool Interactivo = true);
// "ANEXO DE PERSONAL", landscape, each part from a page of its own, 21 posts
// a page; portrait again afterwards.
void ListadoPlantillaPersonal(bool Interactivo = true);

// A post's yearly amount times its posts; when PLAZAS is not a whole number
// the amount of one post.
Importe TotalPlazas(const Importe& PorPlaza, const QString& Plazas);
