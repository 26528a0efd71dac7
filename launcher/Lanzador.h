#pragma once
// Launcher: finishes an update of the application library. Started by the
// library when its main window closes after a download, with four
// parameters: the instance name of the main window ("Tesmar2"), the base name
// of the library ("Tesmar2dll"), the base name of the host ("Tesmar2") and the
// display name ("Valdoria Brisel 2.0"). It waits until the application is
// gone, puts "<library>.upd" in the place of "<library>.so", starts the host
// again and removes the old copy. The folder always keeps a usable library:
// - a ".upd" is swapped in only as a copy of a regular file of the folder
//   (never a link), and only when a child process could load that copy and
//   find the library's entry in it; anything else (a text, a folder, another
//   library) is discarded and the library in use stays;
// - "<library>.so" is replaced in one rename, so it exists at every instant;
// - the old copy stays as "<library>.old" until the new library, started by
//   the host, has shown its main window and then run a while or been closed
//   normally, exit code 0 (the host drops it then, and puts it back itself
//   when the new one crashes or fails first); a host that does not answer
//   is stopped, the old copy goes back in place and the host is started on it;
// - a swap that fails half-way is undone, and the downloaded file is kept
//   until a swap has succeeded.
#include <QString>
#include <QStringList>
#include <functional>

// What the swap does to files; tests replace one step to make it fail.
struct OperacionesFichero {
    // Replaces `hacia` in one step.
    std::function<bool(const QString& desde, const QString& hacia)> renombra;
    // A regular file's bytes into `hacia` (CopiaRegular); a link only when told.
    std::function<bool(const QString& desde, const QString& hacia, bool sigueEnlace)> copia;
    std::function<bool(const QString& ruta)> borra;   // a file, never a folder
    std::function<bool(const QString& ruta)> existe;
    // Whether the file is a library of ours: loaded in a child process.
    std::function<bool(const QString& ruta)> esBiblioteca;
    // `comprobador` is the program run for that check (the launcher itself,
    // with the option kOpcionComprueba); empty: the running program.
    static OperacionesFichero Reales(const QString& comprobador = {});
};

// Run as "<launcher> --comprueba-biblioteca <file>": exits 0 when the file
// loads and exports ArrancaPrograma.
inline const char* const kOpcionComprueba = "--comprueba-biblioteca";
// Run as "<launcher> --aviso <text>": shows the host's message (the host
// has no windows of its own).
inline const char* const kOpcionAviso = "--aviso";
// The child's side of that check.
int CompruebaBiblioteca(const char* ruta);

enum class ResultadoIntercambio {
    SinActualizacion,   // no ".upd" (or no library) beside it: nothing renamed
    NoEsBiblioteca,     // the ".upd" is no library of ours: discarded, nothing renamed
    Hecho,              // the new library is in place
    FalloPrimero,       // the library could not be moved aside: the old one stays
    FalloSegundo,       // the new one could not take its place: the old one was put back
    Devuelta,           // the new one did not start: the old one was put back
};

// Step 4 of the run, on `carpeta` (ending in "/") and the library's base name.
ResultadoIntercambio IntercambiaBiblioteca(const QString& carpeta, const QString& base,
                                           const OperacionesFichero& ops = OperacionesFichero::Reales());

// How a start of the host went.
enum class Inicio {
    NoInicia,       // the program could not be started
    Respondio,      // its library showed its main window and it said so
    SinRespuesta,   // it ended, or was stopped, without saying so
};

// Starts the host detached, without arguments, in `carpeta`, and waits up to
// `esperaMs` for it to report (TESMAR2_AVISO_FD) that its library showed the
// main window.
// A host that does not within that time is stopped.
Inicio IniciaYEspera(const QString& programa, const QString& carpeta, int esperaMs);

struct Lanzador {
    QString carpeta;          // the launcher's own folder, ending in "/"
    QStringList parametros;   // the command line without the program
    int esperaInicialMs = 2000;
    // Whether a main window of the instance name is still open.
    std::function<bool(const QString& nombre)> enEjecucion;
    // The warning box (one "Aceptar"); returns when the user closed it.
    std::function<void(const QString& texto, const QString& titulo)> avisa;
    // The "Error" box.
    std::function<void(const QString& texto)> error;
    // Starts the host (IniciaYEspera in the program).
    std::function<Inicio(const QString& programa, const QString& carpeta)> inicia;
    OperacionesFichero ops = OperacionesFichero::Reales();

    ResultadoIntercambio resultado = ResultadoIntercambio::SinActualizacion;
    // The whole run; the exit code.
    int ejecuta();
};
