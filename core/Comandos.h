#pragma once
// The commands of the main window's menus, side bars and tool bar, keyed by
// handler name ("MnPreferenciasClick", "TercerosClick", ...). A unit that
// builds the target of a command registers it when the library loads:
//
//   static const bool registrado = RegistraComando("TercerosClick", [] {
//       MuestraTablas->Tipo = "T"; ... MuestraModal(MuestraTablas);
//   });
//
// A menu item whose command is not registered stays disabled. The main window
// adds around some commands what belongs to it: the closed-year refusals of
// "Borrar el Presupuesto" and "Borrar Movimientos", the checks after a
// restore, a deletion or a close, and TituloListado for the budget printouts;
// a registered command does only its target's work.
#include <QString>
#include <QStringList>
#include <functional>

using AccionComando = std::function<void()>;
using DisponibleComando = std::function<bool()>;

// Registers (or replaces) the command of `manejador`. `disponible`, when
// given, is asked each time the menus are refreshed. Returns true, so it can
// initialise a static.
bool RegistraComando(const QString& manejador, AccionComando accion, DisponibleComando disponible = {});
// Takes a command away again (its items go disabled at the next refresh).
void RetiraComando(const QString& manejador);
// `manejador` runs whatever `destino` runs ("ActadeArqueo2Click" runs
// "ActadeArqueo1Click").
bool AliasComando(const QString& manejador, const QString& destino);
// The handler a name stands for after following aliases.
QString DestinoComando(const QString& manejador);

bool ComandoRegistrado(const QString& manejador);
// What is registered for `manejador` itself (empty functions when nothing),
// so whoever stands in for a command can put it back.
struct ComandoGuardado {
    AccionComando accion;
    DisponibleComando disponible;
};
ComandoGuardado ComandoDe(const QString& manejador);
// Registered and, if it says so, available now.
bool ComandoDisponible(const QString& manejador);
// Runs the command inside the error guard (Protege). False when it is not available.
bool EjecutaComando(const QString& manejador);
QStringList ComandosRegistrados();
