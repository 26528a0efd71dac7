#pragma once
// Unit ProcesoCierre: the close of the open year (RutaDatos, Ejercicio). A
// year is closed exactly while its journal holds an entry "CIERRE"; while it
// is closed the posting engine refuses every entry.
//
// The command "Cierre del Ejercicio" (mnHazCierreClick) checks, writes the
// closing entry and then opens the next year through ServicioAperturaEjercicio;
// "Deshacer el Cierre" (MnQuitacierreClick) removes the entry again.

// True when the year may be closed: the formalisation account balanced and
// the VAT accounts "4720" and "4770" at zero, to the cent. On false the user
// has been told why.
bool PuedoCerrar();

// Posts the closing entry "CIERRE", dated 31 December of the year. False
// when the engine refused it (the engine has said why).
bool GrabaAsientoCierre();

// Deletes every closing entry of the year in one transaction; true always.
bool DeshaceCierre();
