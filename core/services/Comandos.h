#pragma once
// What the units of the system provide to each other, registered by each
// unit from its own file when the library loads (a static initialiser; see
// cmake/Modules.cmake for why every object reaches the library):
//
//   - commands of the menus, side bars and tool bar, by handler name:
//       static const bool registrado = RegistraComando("TercerosClick", [] {
//           MuestraTablas->Tipo = "T"; ... MuestraModal(MuestraTablas);
//       });
//   - the forms a browser opens by the family of a row:
//       static const bool familia = RegistraFamilia("MuestraAsientos", 4,
//           {"PCTEGRO", "PCTEGPO", ...}, [](PeticionFamilia& p) { ... });
//   - services with a result, declared below and called by other units:
//       static const bool servicio = RegistraServicio(ServicioActualizar(),
//           [](bool Interactivo) { ... });
//
// Nothing else keeps a list of them: a unit that is not linked in leaves its
// commands unregistered (their items disabled) and its services empty.
//
// A menu item whose command is not registered stays disabled. The main window
// adds around some commands what belongs to it: the closed-year refusals of
// "Borrar el Presupuesto" and "Borrar Movimientos", the checks after a
// restore, a deletion or a close, and TituloListado for the budget printouts;
// a registered command does only its target's work.
#include <QList>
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
// Runs the command inside the error guard (Protege). False when it is not
// available; SinError, when given, tells whether it ended without an error.
bool EjecutaComando(const QString& manejador, bool* SinError = nullptr);
QStringList ComandosRegistrados();

// ---------------------------------------------------------------------------
// Browser families

// What a browser hands the form it opens and reads back: the entry-form
// protocol's mode ("A" add, "M" modify), kind letter and entry number, the
// opening entry a closed-budget entry cites, or a card's key.
struct PeticionFamilia {
    QString modo;
    QString subtipo;
    long long registro = -1;   // in: the entry modified; out: the entry written, -1 none
    long long cerrado = -1;
    QString clave;             // cards: in the code shown, out the code saved
};
using AbreFamilia = std::function<void(PeticionFamilia&)>;

// Registers a family of the browser named `navegador` ("MuestraAsientos",
// "MuestraTablas"): the codes or prefixes it answers to and the form it
// opens. `orden` is its place among the browser's families (registration
// order across files is not defined). Returns true.
bool RegistraFamilia(const QString& navegador, int orden, const QStringList& codigos, AbreFamilia abre);
// The families of `navegador` one of whose codes occurs in `texto` (the
// browser's code list, a row's code or a letter), in their order.
QList<AbreFamilia> FamiliasDe(const QString& navegador, const QString& texto);

// ---------------------------------------------------------------------------
// Services

// A service is a typed entry point: empty until the unit providing it
// registers it; a caller tests it before calling (a command that needs one
// is registered with it as its availability).
template <class Firma>
using Servicio = std::function<Firma>;

template <class Firma, class F>
bool RegistraServicio(Servicio<Firma>& servicio, F&& funcion)
{
    servicio = std::forward<F>(funcion);
    return true;
}

// The services the main window's commands call.
Servicio<bool(bool Interactivo)>& ServicioActualizar();          // update search: true when downloaded
Servicio<void()>& ServicioConvierteCerradosPendientes();          // conversion of closed-budget openings
Servicio<QString()>& ServicioGeneraXBRLPresupuesto();             // returns the path written, "" for none
Servicio<QString()>& ServicioGeneraXBRLLiquidacion();             // returns the path written, "" for none
Servicio<QString()>& ServicioGeneraCuentaGeneralXML();            // returns the path written, "" for none
Servicio<bool()>& ServicioAperturaEjercicio();                    // opens the year after the open one: true when done
Servicio<void()>& ServicioAperturaInterrumpida();                 // at start: an opening cut short is finished or offered again
// The budget-dossier editor shown modally on document TipoDocumento (0..10),
// with the merge values already in CamposTexto.
Servicio<void(int TipoDocumento, const QString& Titulo)>& ServicioEditaDocumento();

// The pickers and dialogs the core's own controls and windows open, provided
// by the units above it (master data, budget, backup).
// A code of the master table of letter Tipo ("T" third parties, "B" banks and
// cash, ...), or of a non-budgetary account among Cuentas when Tipo is "N";
// "" when cancelled.
Servicio<QString(const QString& Tipo, const QStringList& Cuentas)>& ServicioEligeCodigo();
// A line of the expense (Gastos) or income budget, shown from Partida: false
// when cancelled; on acceptance Partida and Nombre hold the line chosen.
Servicio<bool(bool Gastos, QString& Partida, QString& Nombre)>& ServicioEligePartida();
// An entity of the shared list: false when cancelled or none was chosen.
struct EntidadElegida {
    QString Nombre, Provincia, Comunidad, Nif;
};
Servicio<bool(EntidadElegida& Entidad)>& ServicioEligeEntidad();
// Puts back a year folder a restore left half-swapped (at start-up).
Servicio<void(const QString& CarpetaPrograma)>& ServicioRecuperaRestauracion();
