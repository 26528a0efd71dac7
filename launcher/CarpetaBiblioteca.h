#pragma once
// The library's files in the program folder, as the launcher and the host
// both handle them. "<base>.so" is the library the host loads; "<base>.upd"
// a downloaded one; "<base>.old" the one in use before a swap, kept until
// the new one has shown its main window; "<base>.nueva" the copy of the
// download being swapped in. Every step replaces a file by one rename, so a
// stop at any point leaves "<base>.so" in place (or, left by an older
// launcher, an ".old" or ".upd" to put back).
#include <QString>

// A regular file's bytes into `hacia`, through a temporary file renamed over
// it once written and flushed. A link as `desde` is refused unless
// `sigueEnlace`; anything else that is not a regular file always is.
bool CopiaRegular(const QString& desde, const QString& hacia, bool sigueEnlace);

// Whether both files can be read and hold the same bytes.
bool MismosBytes(const QString& a, const QString& b);

// Whether `ruta` is a regular file itself (not a link, not a folder).
bool EsFicheroRegular(const QString& ruta);

// rename(2): replaces `hacia` in one step; the folder is flushed after.
bool Reemplaza(const QString& desde, const QString& hacia);

struct RutasBiblioteca {
    QString so, upd, old, nueva;
    // `carpeta` ends in "/"; `base` is "Tesmar2dll".
    RutasBiblioteca(const QString& carpeta, const QString& base);
};

// What a stopped copy or swap left half made ("<base>.nueva", the ".tmp"
// files of every copy) goes: none of it was ever in use.
void QuitaRestos(const RutasBiblioteca& r);

// At a start, before the library is loaded: what a stopped swap left half
// made is removed (a download already in place too), and a folder left
// without its library gets the one that worked back (the ".old"; else the
// download).
// Returns what the user must be told; empty when nothing was missing.
QString RecuperaBiblioteca(const RutasBiblioteca& r);

// The new library showed its main window: what the swap kept goes.
void ConfirmaBiblioteca(const RutasBiblioteca& r);

// The new library did not get there: the one before goes back in place.
// False when there was none to put back.
bool DevuelveBibliotecaAnterior(const RutasBiblioteca& r);

// Texts shown when the library had to be put back.
QString TextoVueltaAtras(const QString& nombre);
