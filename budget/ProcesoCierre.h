#pragma once
// Unit ProcesoCierre: the close of the open year (RutaDatos, Ejercicio). A
// year is closed exactly while its journal holds an entry "CIERRE"; while it
// is closed the posting engine refuses every entry.
//
// The command "Cierre del Ejercicio" (mnHazCierreClick) checks, writes the
// closing entry and then opens the next year through ServicioAperturaEjercicio;
// "Deshacer el Cierre" (MnQuitacierreClick) removes the entry again.
#include "engine/Terceros.h"
#include "engine/aLibros.h"
#include <QString>
#include <functional>

// True when the year may be closed: the formalisation account balanced and
// the VAT accounts "4720" and "4770" at zero, to the cent. On false the user
// has been told why.
bool PuedoCerrar();

// Posts the closing entry "CIERRE", dated 31 December of the year. False
// when the engine refused it (the engine has said why).
bool GrabaAsientoCierre();

// Deletes every closing entry of the year in one transaction; true always.
bool DeshaceCierre();

// ---------------------------------------------------------------------------
// The opening of the next year N = Ejercicio + 1, right after the close.
// It builds the folder RutaPrograma + N from the open year's data and writes
// N's opening entries into that folder's journal; the open year stays the
// one in use (RutaDatos is never moved). N is built in a folder beside its
// place (RutaPrograma + N + ".apertura"), from a copy of the N that exists,
// and renamed into place only when complete: a stop at any point leaves the
// N that was there before (or none). Every copy, deletion and rename is
// checked: the first failure, or a database error, stops the run, says
// which file or table failed, removes the folder being built and returns
// false. The questions, the folder, the copies and the carry of every
// table; true when it ran to its end.
bool AperturaEjercicio();

// At start and on a change of year: an opening stopped while N was being put
// in place is finished; one stopped while N was being built, or a close
// whose opening never began (see MarcaAperturaPendiente), is named, and
// when the open year is the closed year before N the user is offered to
// build it (asked again at every start until done).
void RevisaAperturaInterrumpida();

// The close of the open year marks, before its entry is written, that the
// opening of N is still to come (RutaPrograma + N + ".apertura-pendiente",
// flushed); the mark goes when the opening begins its building folder or
// the close command ends. One left by a stop is what RevisaAperturaInterrumpida finds.
void MarcaAperturaPendiente(bool pendiente);

// Test seam: called at the named steps of the opening ("obra" once the
// building folder holds the old N, "copiados", "arrastrados", "asientos",
// "apartada" between the two renames, "colocada" before the old N goes;
// "marcada" and "cerrado" before and after the close command writes the
// closing entry).
extern std::function<void(const QString& paso)> PruebaApertura;

// Writes the entry into the journal of the year folder Carpeta as the
// posting engine writes (no closed-year test, no budget recomputation);
// returns the REGISTRO written. Opening entries cite their own number.
int GrabaApunteEjercicio(const QString& Carpeta, const RegistroApunte& Apunte);

// The carry routines, each on the new year's folder and in one transaction.
void AperturaProyectos(const QString& Carpeta, int Nuevo);   // projects ended before N go
void AperturaValores(const QString& Carpeta);     // deposits: balance as opening, none at 0 or less
void AperturaSubconNP(const QString& Carpeta);    // non-budgetary accounts: balance by TIPO
void AperturaBancos(const QString& Carpeta);      // treasury: year-end balance as opening
void AperturaCompromisos(const QString& Carpeta); // commitments one year closer
void AperturaDeuda(const QString& Carpeta);       // loans: balance and interest at 1 January
void AperturaAfectados(const QString& Carpeta);   // earmarked projects still running
void AperturaLineasAfectados(const QString& Carpeta, const QString& Codigo);
// What the opening takes from the open year's journal, in one pass over it:
// the non-budgetary balances (rebuilt in the open year, so that its copies
// carry them true), the closed-budget residuals per year and line (left in
// CerradosGastos and CerradosIngresos) and the pending rights and
// obligations per third party and line (returned).
struct PendientesApertura {
    TRtercero deudores, acreedores;
};
PendientesApertura RecorreEjercicioAbierto();
// The opening entries, in one lot: the closed-budget residuals (obligations,
// then rights), then the pending per third party (rights, then obligations).
void AperturaAsientos(const QString& Carpeta, const PendientesApertura& Pendientes);
