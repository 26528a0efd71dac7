#pragma once
// What a test (or the environment) may change about a run before starting
// it: read by the start-up and by the main window, so that neither needs
// the other's unit for it.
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
