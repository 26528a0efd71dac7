#pragma once
// The menus and side bars of the main window as data: three menu bars (one
// per module), two pop-up menus and five side bars. Every entry names the
// handler of its command (see Comandos.h); the main window builds the Qt
// menus from these tables and keeps their enabled state.
#include <QString>
#include <vector>

enum MarcaMenu : unsigned {
    MarcaOculta = 1u << 0,           // hidden and disabled
    MarcaModuloActual = 1u << 1,     // the module of this bar: checked, disabled
    MarcaSoloCerrado = 1u << 2,      // enabled only when the year is closed
    MarcaSoloAbierto = 1u << 3,      // enabled only when the year is not closed
    MarcaTituloListado = 1u << 4,    // TituloListado := the hint before running
    MarcaBloqueoAperturas = 1u << 5, // a menu whose items but the last lock while
                                     // closed-budget openings await conversion
};

// One line of a menu table. `nivel` 0 is a menu of the bar (or, with a
// handler and no children, a command on the bar itself); the entries that
// follow with a higher level are its items. A caption "-" is a separator.
struct EntradaMenu {
    int nivel;
    const char* titulo;
    const char* manejador = nullptr;
    const char* pista = nullptr;
    unsigned marcas = 0;
};

enum class Modulo { Sistema = 0, Presupuesto = 1, Contabilidad = 2 };

const std::vector<EntradaMenu>& MenuDeModulo(Modulo m);   // MenuSistema, MenuPresupuestos, MenuContabilidad
const std::vector<EntradaMenu>& MenuTextosPpto();         // MnTextosPpto (level 0 items)
const std::vector<EntradaMenu>& MenuPlantillaPersonal();  // MnPlantillaPersonal

// Side bars. A row handler starting with "#" opens the pop-up menu of that name.
struct FilaBarra {
    const char* titulo;              // "" = disabled blank row
    const char* manejador = nullptr;
};
struct BarraLateral {
    const char* nombre;              // XpUtilidades, ...
    const char* titulo;
    const char* pista;
    std::vector<FilaBarra> filas;
};
const std::vector<BarraLateral>& BarrasLaterales();

// The hint of the menu item bound to `manejador` ("" when it has none).
QString PistaDeManejador(const QString& manejador);
// The marks of the first menu item bound to `manejador`.
unsigned MarcasDeManejador(const QString& manejador);
// Every handler named by the tables (menus, pop-ups, side bars), sorted.
std::vector<QString> ManejadoresDeMenus();
