#pragma once
// The library's one export and what a test (or the environment) may change
// about a run before calling it.
#include <QString>
#include <QStringList>
#include <functional>

class TPrincipal;

struct OpcionesArranque {
    // The program folder; empty: the folder of the host executable.
    QString rutaPrograma;
    // The single-instance name (the main window's class name).
    QString nombreInstancia = QStringLiteral("Tesmar2");
    // Install the Qt message boxes and dialogs; a test keeps its scripted ones.
    bool instalaServiciosQt = true;
    // Starts a program detached (the launcher after an update); the default
    // is QProcess::startDetached.
    std::function<bool(const QString& programa, const QStringList& argumentos)> iniciaProceso;
    // Called once the first activation has finished.
    std::function<void(TPrincipal*)> trasIniciar;

    // From the environment, for unattended runs (tests, screenshots, bench):
    bool cierreAutomatico = false;  // TESMAR2_AUTOCIERRE=1: close right after starting, no question
    QString captura;                // TESMAR2_CAPTURA=<png>: save a picture of the window, then close
    QString tiempos;                // TESMAR2_TIEMPOS=<file>: append the start-up time and memory
};

OpcionesArranque& OpcionesDeArranque();

// The five arguments are short strings: a length byte, then that many
// Windows-1252 characters: entity name, tax id, province, region, year.
// Returns 0 when the main window has closed, or when another instance is
// running and was asked to come forward; -1 when the start-up failed.
extern "C" __attribute__((visibility("default"))) int ArrancaPrograma(
    const unsigned char* Entidad, const unsigned char* Cif, const unsigned char* Provincia,
    const unsigned char* Comunidad, const unsigned char* Ejercicio);
