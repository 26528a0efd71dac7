#pragma once
// Unit prnLibrosMayores: the ledgers of concepts. Each book has the engine
// fill its work table (engine/LibrosMayores) and prints it line by line (or
// account by account), every group from a page of its own, the running
// figures beside each movement and at every page's foot. Nothing is written
// but the work table.
#include "core/print/prnComunes.h"

#include <QString>
#include <functional>

// --- Current budget, expenses. Area and chapter through the classification
// dialog ("A" = all); the body runs the preparation, then draws.
void ListadoMayorConceptosGastos(bool Interactivo = true);
void ListadoAuxiliarMayorGastos(bool Interactivo = true);
void ImprimeMayorGastos(const QString& Area, const QString& Capitulo);
void ImprimeAuxiliarGastos(const QString& Area, const QString& Capitulo);
void CabeceraMayorGastos();
void CabeceraAuxiliarGastos();

// --- Current budget, incomes: one chapter ("A" = all).
void ListadoMayorConceptosIngresos(bool Interactivo = true);
void ListadoAuxiliarMayorIngresos(bool Interactivo = true);
void ImprimeMayorIngresos(const QString& Capitulo);
void ImprimeAuxiliarIngresos(const QString& Capitulo);
// The estimates block of a line (its initial estimate and the credit
// modifications it finances) at the top of the current page; the height the
// ledger grid leaves for it (4n + 25, n its rows). A block that would leave
// no movement row on its page goes on over further pages, each begun by
// NuevaPagina; "TOTAL ACUMULADO" and the height returned are those of its
// last page.
int ImprimePrevisionesPartida(const QString& Partida, const std::function<void()>& NuevaPagina = {});
void CabeceraMayorIngresos(int Desplazamiento);
void CabeceraAuxiliarIngresos();

// --- Closed budgets: one group per origin year and line.
void ListadoMayorGastosCerrados(bool Interactivo = true);
void ListadoMayorIngresosCerrados(bool Interactivo = true);
void ImprimeMayorGastosCerrados();
void ImprimeMayorIngresosCerrados();
// The closed-budget headings every page draws alike, kept by a book to be
// added again as they stand: what comes before the year's title, and after.
struct FijosCerrados {
    Listado::TTrozoFijo antes, despues;
};
void CabeceraMayorGastosCerrados(const QString& Ejercicio, FijosCerrados& Fijos);
void CabeceraMayorIngresosCerrados(const QString& Ejercicio, FijosCerrados& Fijos);

// --- Non-budgetary accounts: one group per account.
void ListadoMayorNoPresupuestarios(bool Interactivo = true);
void ImprimeMayorNoPresupuestario();
void CabeceraMayorNoPresupuestario();
