#pragma once
// Launcher: finishes an update of the application library. Started by the
// library when its main window closes after a download, with four
// parameters: the instance name of the main window ("Tesmar2"), the base name
// of the library ("Tesmar2dll"), the base name of the host ("Tesmar2") and the
// display name ("Valdoria Brisel 2.0"). It waits until the application is
// gone, puts "<library>.upd" in the place of "<library>.so", starts the host
// again and removes the old copy. The folder always keeps a usable library:
// a swap that fails half-way is undone, and the downloaded file is kept
// until a swap has succeeded.
#include <QString>
#include <QStringList>
#include <functional>

// What the swap does to files; tests replace one step to make it fail.
struct OperacionesFichero {
    std::function<bool(const QString& desde, const QString& hacia)> renombra;
    std::function<bool(const QString& ruta)> borra;   // a file, never a folder
    std::function<bool(const QString& ruta)> existe;
    static OperacionesFichero Reales();
};

enum class ResultadoIntercambio {
    SinActualizacion,   // no ".upd" (or no library) beside it: nothing renamed
    Hecho,              // the new library is in place
    FalloPrimero,       // the library could not be moved aside: the old one stays
    FalloSegundo,       // the new one could not take its place: the old one was put back
};

// Step 4 of the run, on `carpeta` (ending in "/") and the library's base name.
ResultadoIntercambio IntercambiaBiblioteca(const QString& carpeta, const QString& base,
                                           const OperacionesFichero& ops = OperacionesFichero::Reales());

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
    // Starts a program detached, without arguments; false when it did not start.
    std::function<bool(const QString& programa, const QString& carpeta)> inicia;
    OperacionesFichero ops = OperacionesFichero::Reales();

    ResultadoIntercambio resultado = ResultadoIntercambio::SinActualizacion;
    // The whole run; the exit code.
    int ejecuta();
};
