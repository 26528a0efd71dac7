#pragma once
// Unit VentanaPrincipal: the main window TPrincipal (global Principal) with its three
// modules, menus, side bars, tool bar and status bar; the start-up of a run
// (year, settings, accounting date, table check), the change of year and
// date, and the end of the run. The library's export ArrancaPrograma
// (Arranque.cpp) creates it and runs the event loop until it closes.
#include "core/shell/MenuPrincipal.h"

#include <QHash>
#include <QMainWindow>
#include <QPoint>
#include <QSize>
#include <QStringList>
#include <functional>
#include <vector>

class QAction;
class QMenu;
class QToolBar;
class QToolButton;
class PanelStatusBar;
class SideBar;
class SideBarPane;

// The services of other units the main window calls (ServicioActualizar,
// ServicioGeneraXBRLPresupuesto, ...) are declared in Comandos.h and set by
// those units when they are linked in; the commands that need them stay
// disabled until then.
#include "core/services/Comandos.h"

class TPrincipal : public QMainWindow {
    Q_OBJECT
public:
    // The creation of the main form: folders, today's date, module "Sistema".
    explicit TPrincipal(QWidget* parent = nullptr);
    ~TPrincipal() override;

    bool Iniciado = false;                 // the first activation has run
    bool ActualizacionDescargada = false;  // an update was downloaded in this run

    // First activation's work: the year of "CONFIG.INI" or a new one, the
    // year's settings, the accounting date, the tables, the closed and
    // pending states.
    void Inicia();
    // Lets the user choose or create a year; true when a year folder is in use.
    bool CambiaEjercicio();
    // Lets the user change FechaContable.
    void CambiaFecha();
    // EjercicioCerrado from the journal, and the close commands' state.
    void compruebaCierre();
    // AperturasPendientes from the journal; locks the movements and offers
    // the conversion.
    void CompruebaCdosPtes();
    // A second start asked for the window: restore it or bring it forward.
    void WMRestaurar();

    // Module switch (tool buttons and "&Modulos" items).
    void MnSistema1Click();
    void MnPresupuestoClick();
    void MnContabilidadClick();
    Modulo ModuloActual() const { return modulo_; }

    // Runs a command of the menus, side bars or tool bar by handler name,
    // with what the main window adds around it (Comandos.h). False when the
    // command ended with an error (shown in the standard error box).
    bool Ejecuta(const QString& manejador);
    // Closes the main form (the "Salir" commands).
    void BotonSalirClick();

    // The commands the core itself carries out.
    void MnPreferenciasClick();
    void MnAcercadeClick();
    void MnReindexarClick();
    void MnRenumerarClick();
    // Generate an official file, then offer to copy it elsewhere.
    void PptpXBRLPenlocClick();
    void mnMinisteriohaciendaClick();
    void ValidacinExterna1Click();
    // Asks, lets the user pick a folder and copies `fichero` there.
    void CopiaExportacion(const QString& fichero, const QString& pregunta, const QString& tituloCarpeta);
    void SitioWebTCUClick();
    void SitioWebMEHClick();

    // Status bar hit test: 1 = year panel, 2 = date panel, -1 elsewhere
    // (strict inequalities at the panel borders).
    static int ZonaBarraEstado(int x, int w0, int w1, int w2);
    // Top-left of the centred picture for a client area, side-bar pane width
    // and picture size.
    static QPoint PosicionImagen(QSize cliente, int anchoPanel, QSize imagen);

    // Parts of the window (tests and the other units read them).
    QToolBar* BarraDeBotones = nullptr;
    QToolButton* BotonSalir = nullptr;
    QToolButton* BtnSistema = nullptr;
    QToolButton* BtnPresupuesto = nullptr;
    QToolButton* BtnContabilidad = nullptr;
    SideBarPane* NavBarXP = nullptr;
    SideBar* XpUtilidades = nullptr;
    SideBar* XPPresupuesto = nullptr;
    SideBar* XPArchivos = nullptr;
    SideBar* XPMovimientos = nullptr;
    SideBar* XPListados = nullptr;
    PanelStatusBar* BarraDeEstado = nullptr;
    QMenu* MnTextosPpto = nullptr;
    QMenu* MnPlantillaPersonal = nullptr;

    // The menus of a module's bar, in order (top-level commands as actions).
    QList<QAction*> BarraDeMenus(Modulo m) const { return barras_[int(m)]; }
    // The menu actions bound to a handler, in every bar and pop-up.
    QList<QAction*> AccionesDe(const QString& manejador) const;
    // The action of a menu path in a module's bar: {"&Utilidades", "&Salir"}.
    QAction* AccionRuta(Modulo m, const QStringList& ruta) const;
    QString Panel(int i) const;
    // Re-reads the enabled state of every command.
    void ActualizaEstados();
    // Shows the hint of the control under the mouse in panel 3.
    void HazMensaje(const QString& pista);

signals:
    void iniciada();   // the first activation has finished
    void cerrada();    // the main form has closed

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    struct AccionMenu {
        QAction* accion;
        QString manejador;
        unsigned marcas;
        bool bloqueable;   // an item of "&Movimientos" other than its last
    };
    void creaBarraDeBotones();
    void creaBarrasLaterales();
    void creaMenus();
    void construyeMenu(Modulo m, const std::vector<EntradaMenu>& tabla);
    QMenu* construyePopup(const std::vector<EntradaMenu>& tabla, const QString& nombre);
    QAction* nuevaAccion(const EntradaMenu& e, QObject* padre);
    void cambiaModulo(Modulo m);
    void primeraActivacion();
    void barraMovida(int x);
    void barraPulsada(int x, Qt::MouseButton boton);
    void ponPanel(int i, const QString& texto);
    void fechaFueraDeEjercicio();
    bool fechaEnEjercicio() const;
    void abreWeb(const QString& clave, const QString& porDefecto);
    // The year in use has not been read yet: counted as closed, movements locked.
    void ejercicioSinComprobar();
    // The table check, then the closed state and (with `pendientes`) the
    // pending openings, each whatever the one before it did.
    void compruebaEjercicio(bool pendientes);
    void revisaAperturaInterrumpida();   // an opening of the next year cut short
    // Runs a test of the journal; false, with the cause, when it cannot be read.
    static bool leeDiario(const std::function<bool()>& prueba, bool& resultado, QString& fallo);
    void avisaDiarioIlegible(const QString& fallo);
    void cierraSinPreguntar();

    Modulo modulo_ = Modulo::Sistema;
    QList<QAction*> barras_[3];
    std::vector<AccionMenu> acciones_;
    QHash<QString, QMenu*> popups_;
    QWidget* areaImagen_ = nullptr;
    bool activacionPendiente_ = false;
    bool cierreComprobado_ = false;   // the closed state of the year in use came from its journal
    bool terminar_ = false;           // no year: the run ends
    bool cierreSinPregunta_ = false;
    bool cerrando_ = false;
};

extern TPrincipal* Principal;
