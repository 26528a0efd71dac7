/*
 * Builds the main window from the menu and side bar tables and carries out its commands. Menus,
 * buttons and side bars send a handler name to Ejecuta, which runs the function registered for it;
 * those registered at the end of the unit reach the window through Principal. EjercicioCerrado,
 * cierreComprobado_ and AperturasPendientes hold what is known of the year's journal, and
 * ActualizaEstados turns them into enabled or locked entries. A change of year must therefore lock
 * first, then read the journal, then refresh. The first showing starts Inicia, which opens a year
 * or ends the run.
 */
#include "core/shell/VentanaPrincipal.h"

#include "core/services/Pregunta.h"
#include "core/shell/AcercaDe.h"
#include "core/shell/OpcionesArranque.h"
#include "core/services/Comandos.h"
#include "engine/Configuracion.h"
#include "core/shell/FichaConfiguracion.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/services/Reloj.h"
#include "engine/TblUtils.h"
#include "core/controls/Teclado.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"
#include "platform/values/Errores.h"
#include "platform/values/Fecha.h"
#include "platform/widgets/PanelStatusBar.h"
#include "platform/widgets/SideBar.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QScreen>
#include <QStatusTipEvent>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>

// The registered commands test this pointer before each use, and the destructor clears it, so a
// command that arrives after the window has gone does nothing.
TPrincipal* Principal = nullptr;

namespace {

const QString kSeleccioneOpcion = QStringLiteral(" Seleccione una opción.");
const QString kFechaFuera = QStringLiteral("La fecha contable está fuera de ejercicio");
// The folder dialogs of the exports' copies, each titled for what it copies.
const QString kCarpetaValidacion =
    QStringLiteral("Seleccione la carpeta donde copiar la Cuenta General para su validación externa");
const QString kCarpetaRemision = QStringLiteral("Seleccione la carpeta donde copiar el fichero para su remisión");

// Captions and hints are UTF-8 in the tables and must come through here to keep their accents.
// Handler names are read as Latin-1, so they have to stay plain ASCII to match everywhere.
QString titulo(const char* utf8) { return QString::fromUtf8(utf8); }

// --- Pictures drawn by the program itself ---------------------------------

QIcon iconoModulo(int cual)
{
    QPixmap px(32, 32);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    // Cases 0 to 2 follow the values of Modulo, and any other number draws the door; the exit
    // button passes 3.
    switch (cual) {
    case 0: {   // Sistema: a gear
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(90, 110, 140));
        p.translate(16, 16);
        // The origin has been moved to the centre of the picture, so each turn of 45 degrees
        // places the next tooth, and 8 turns make the full 360.
        for (int i = 0; i < 8; ++i) {
            p.drawRoundedRect(QRectF(-3, -15, 6, 8), 1.5, 1.5);
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), 10, 10);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), 4, 4);
        break;
    }
    case 1: {   // Presupuesto: a sheet with the euro sign
        p.setPen(QPen(QColor(40, 90, 160), 1.5));
        p.setBrush(QColor(245, 248, 255));
        p.drawRoundedRect(QRectF(5, 2, 22, 28), 2, 2);
        QFont f(QStringLiteral("Liberation Sans"));
        f.setPixelSize(18);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(20, 120, 60));
        p.drawText(QRectF(5, 4, 22, 26), Qt::AlignCenter, QString(QChar(0x20AC)));
        break;
    }
    case 2: {   // Contabilidad: a ledger with ruled lines
        p.setPen(QPen(QColor(110, 60, 30), 1.5));
        p.setBrush(QColor(170, 90, 40));
        p.drawRoundedRect(QRectF(4, 3, 24, 26), 2, 2);
        p.setBrush(QColor(252, 250, 240));
        p.drawRect(QRectF(9, 6, 16, 20));
        p.setPen(QPen(QColor(60, 90, 160), 1));
        for (int y = 10; y <= 22; y += 4)
            p.drawLine(QPointF(11, y), QPointF(23, y));
        break;
    }
    default: {  // Salir: a door with an arrow
        p.setPen(QPen(QColor(120, 40, 40), 1.5));
        p.setBrush(QColor(200, 80, 70));
        p.drawRect(QRectF(6, 3, 14, 26));
        p.setPen(QPen(QColor(40, 40, 40), 2.5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(16, 16), QPointF(29, 16));
        p.drawLine(QPointF(24, 11), QPointF(29, 16));
        p.drawLine(QPointF(24, 21), QPointF(29, 16));
        break;
    }
    }
    return QIcon(px);
}

QPixmap imagenPrincipal()
{
    QPixmap px(386, 175);
    // A new pixmap holds undefined pixels, so without this fill the corners outside the rounded
    // frame would show them.
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 175);
    g.setColorAt(0, QColor(250, 252, 255));
    g.setColorAt(1, QColor(205, 218, 240));
    QPainterPath marco;
    marco.addRoundedRect(QRectF(1, 1, 384, 173), 12, 12);
    p.fillPath(marco, g);
    p.setPen(QPen(QColor(120, 145, 190), 1.5));
    p.drawPath(marco);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(34);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(30, 70, 140));
    p.drawText(QRect(0, 30, 386, 50), Qt::AlignCenter, QStringLiteral("Valdoria Integrada"));
    f.setPixelSize(15);
    f.setBold(false);
    p.setFont(f);
    p.setPen(QColor(60, 70, 90));
    p.drawText(QRect(0, 86, 386, 24), Qt::AlignCenter, QStringLiteral("Contabilidad Pública Local"));
    p.drawText(QRect(0, 108, 386, 24), Qt::AlignCenter, QStringLiteral("Modelo Básico"));
    f.setPixelSize(11);
    p.setFont(f);
    p.setPen(QColor(110, 120, 140));
    p.drawText(QRect(0, 142, 386, 20), Qt::AlignCenter, QStringLiteral("Brisel 2.0"));
    return px;
}

// The free area right of the side bars, with the picture kept centred.
class AreaImagen final : public QWidget {
public:
    AreaImagen(int anchoPanel, QWidget* parent) : QWidget(parent), anchoPanel_(anchoPanel), imagen_(imagenPrincipal())
    {
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(128, 128, 128));
        setPalette(pal);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // The placement is worked out over the whole client width, pane included.
        const QPoint pos = TPrincipal::PosicionImagen(QSize(width() + anchoPanel_, height()), anchoPanel_, imagen_.size());
        // The position counts from the left edge of the whole client area, and this widget starts
        // after the pane. With a pane of 242 and an area of 758 by 500, PosicionImagen gives x
        // 428, drawn here at 186, which leaves 186 pixels on each side of a picture 386 wide.
        p.drawPixmap(pos - QPoint(anchoPanel_, 0), imagen_);
    }

private:
    int anchoPanel_;
    QPixmap imagen_;
};

bool carpetaExiste(const QString& ruta) { return !ruta.isEmpty() && QFileInfo(ruta).isDir(); }

} // namespace

// ---------------------------------------------------------------------------
// Creation

TPrincipal::TPrincipal(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Principal"));
    ActualizacionDescargada = false;

    // Top left corner, the screen's size; the design state is maximised.
    setMinimumSize(750, 480);
    // availableGeometry() leaves out the space taken by task bars and docks.
    if (QScreen* pantalla = QGuiApplication::primaryScreen())
        setGeometry(QRect(QPoint(0, 0), pantalla->availableGeometry().size()));

    Entidad = Corta(QuitaEspacios(Entidad), Ancho::Entidad);

    // Keyboard conventions of every form; hints come through event().
    InstalaTeclado();

    const QString ruta = OpcionesDeArranque().rutaPrograma.isEmpty()
                             ? QCoreApplication::applicationDirPath()
                             : OpcionesDeArranque().rutaPrograma;
    // cleanPath drops a trailing separator and ConBarra puts it back. Paths in this unit, such as
    // RutaPrograma + Ejercicio, are joined without adding one.
    PonRutaPrograma(ConBarra(QDir::cleanPath(ruta)));
    // Today may well fall outside the year that gets opened; Inicia and CambiaEjercicio test for
    // that once the year is known.
    FechaContable = Hoy();

    creaBarraDeBotones();
    auto* central = new QWidget(this);
    auto* fila = new QHBoxLayout(central);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    // The picture area is given the pane's width as a number and keeps it, so the pane has to be
    // created first. If the pane were resized later, the picture would be centred with the old
    // width.
    NavBarXP = new SideBarPane(242, central);
    fila->addWidget(NavBarXP);
    areaImagen_ = new AreaImagen(NavBarXP->width(), central);
    fila->addWidget(areaImagen_, 1);
    setCentralWidget(central);
    creaBarrasLaterales();

    // Panels are addressed by position: 0 entity, 1 year, 2 date, 3 hint. ponPanel, barraMovida
    // and barraPulsada all count on this order, so a new panel belongs at the end.
    BarraDeEstado = new PanelStatusBar(this);
    BarraDeEstado->addPanel(300, QStringLiteral("Entidad"));
    BarraDeEstado->addPanel(60, QStringLiteral("Ejercicio"), Qt::AlignHCenter);
    BarraDeEstado->addPanel(100, QStringLiteral("Fecha"), Qt::AlignHCenter);
    BarraDeEstado->addPanel(100, QStringLiteral("Opción del Menú"));
    setStatusBar(BarraDeEstado);
    connect(BarraDeEstado, &PanelStatusBar::mouseMoved, this, &TPrincipal::barraMovida);
    connect(BarraDeEstado, &PanelStatusBar::mousePressed, this, &TPrincipal::barraPulsada);

    // The order matters: cambiaModulo fills the menu bar from barras_, which creaMenus builds, and
    // it uses the buttons and side bars without testing for null.
    creaMenus();
    cambiaModulo(Modulo::Sistema);
    ponPanel(2, Fecha::aTexto(FechaContable));
    ponPanel(0, Entidad);
    HazMensaje(QString());

    Iniciado = false;
    ActualizaEstados();   // "Presentación Telemát&ica" stays off until the first check
}

TPrincipal::~TPrincipal()
{
    // The test keeps a window that is being destroyed from clearing a pointer that already belongs
    // to another one.
    if (Principal == this)
        Principal = nullptr;
}

void TPrincipal::creaBarraDeBotones()
{
    BarraDeBotones = addToolBar(QStringLiteral("BarraDeBotones"));
    BarraDeBotones->setObjectName(QStringLiteral("BarraDeBotones"));
    BarraDeBotones->setMovable(false);
    BarraDeBotones->setFloatable(false);
    BarraDeBotones->setIconSize(QSize(32, 32));
    // This line and the disabled toggle action below take away the ways Qt offers for hiding the
    // tool bar, and with it the module buttons.
    BarraDeBotones->setContextMenuPolicy(Qt::PreventContextMenu);
    BarraDeBotones->toggleViewAction()->setEnabled(false);

    auto boton = [this](const QString& texto, const QString& pista, int icono) {
        auto* b = new QToolButton(BarraDeBotones);
        b->setIcon(iconoModulo(icono));
        if (!texto.isEmpty()) {
            b->setText(texto);
            b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        }
        b->setToolTip(pista);
        // The status tip reaches the window as a StatusTip event, which event() shows in panel 3;
        // the tool tip is the one that pops up beside the pointer.
        b->setStatusTip(pista);
        b->setAutoRaise(true);
        b->setFocusPolicy(Qt::NoFocus);
        BarraDeBotones->addWidget(b);
        return b;
    };
    BotonSalir = boton(QStringLiteral("&Salir"), QStringLiteral("Salir de la Aplicación"), 3);
    BotonSalir->setObjectName(QStringLiteral("BotonSalir"));
    // The buttons go through Ejecuta by handler name, as the menu items do, instead of calling the
    // method, so errors are dealt with in the same single place.
    connect(BotonSalir, &QToolButton::clicked, this, [this] { Ejecuta(QStringLiteral("BotonSalirClick")); });
    BarraDeBotones->addSeparator();
    BtnSistema = boton(QString(), QStringLiteral("Módulo Sistema"), 0);
    BtnPresupuesto = boton(QString(), QStringLiteral("Módulo Presupuesto"), 1);
    BtnContabilidad = boton(QString(), QStringLiteral("Módulo Contabilidad"), 2);
    BtnSistema->setObjectName(QStringLiteral("BtnSistema"));
    BtnPresupuesto->setObjectName(QStringLiteral("BtnPresupuesto"));
    BtnContabilidad->setObjectName(QStringLiteral("BtnContabilidad"));
    // A click on a checkable button toggles it by itself. cambiaModulo sets the three states
    // afterwards and disables the button of the current module, so a second click cannot uncheck
    // it.
    for (QToolButton* b : {BtnSistema, BtnPresupuesto, BtnContabilidad})
        b->setCheckable(true);
    connect(BtnSistema, &QToolButton::clicked, this, [this] { Ejecuta(QStringLiteral("MnSistema1Click")); });
    connect(BtnPresupuesto, &QToolButton::clicked, this, [this] { Ejecuta(QStringLiteral("MnPresupuestoClick")); });
    connect(BtnContabilidad, &QToolButton::clicked, this, [this] { Ejecuta(QStringLiteral("MnContabilidadClick")); });
    BarraDeBotones->addSeparator();
}

void TPrincipal::creaBarrasLaterales()
{
    for (const BarraLateral& b : BarrasLaterales()) {
        SideBar* barra = NavBarXP->addBar(titulo(b.titulo));
        barra->setObjectName(QLatin1String(b.nombre));
        barra->setHeaderStatusTip(titulo(b.pista));
        // A row without a handler gets an empty command; blank rows are left out when
        // ActualizaEstados enables the items.
        for (const FilaBarra& f : b.filas)
            barra->addItem(titulo(f.titulo), f.manejador ? QString::fromLatin1(f.manejador) : QString());
        connect(barra, &SideBar::itemTriggered, this, [this](const QString& manejador) { Ejecuta(manejador); });
        // The members are filled by matching the names in the table. cambiaModulo uses all five
        // without a test, so renaming or dropping one of these bars in the table would leave a
        // null pointer there.
        const QString nombre = QLatin1String(b.nombre);
        if (nombre == QLatin1String("XpUtilidades")) XpUtilidades = barra;
        else if (nombre == QLatin1String("XPPresupuesto")) XPPresupuesto = barra;
        else if (nombre == QLatin1String("XPArchivos")) XPArchivos = barra;
        else if (nombre == QLatin1String("XPMovimientos")) XPMovimientos = barra;
        else if (nombre == QLatin1String("XPListados")) XPListados = barra;
    }
}

QAction* TPrincipal::nuevaAccion(const EntradaMenu& e, QObject* padre)
{
    auto* a = new QAction(titulo(e.titulo), padre);
    if (e.pista)
        a->setStatusTip(titulo(e.pista));
    // The name is copied into a QString that the lambda keeps for itself. An entry without a
    // handler gets no connection, so choosing it does nothing.
    if (e.manejador) {
        const QString manejador = QString::fromLatin1(e.manejador);
        a->setObjectName(manejador);
        a->setData(manejador);
        connect(a, &QAction::triggered, this, [this, manejador] { Ejecuta(manejador); });
    }
    // The check mark cannot be clicked away, because ActualizaEstados keeps entries with this mark
    // disabled.
    if (e.marcas & MarcaModuloActual) {
        a->setCheckable(true);
        a->setChecked(true);
    }
    return a;
}

void TPrincipal::construyeMenu(Modulo m, const std::vector<EntradaMenu>& tabla)
{
    // The stack of open menus by level; an entry followed by a deeper one is
    // a submenu.
    std::vector<QMenu*> pila;
    // Set by a level 0 entry and valid until the next one, so the entries between them know
    // whether they belong to a menu that locks.
    bool enMovimientos = false;
    std::vector<size_t> itemsMovimientos;   // indexes in acciones_ of its direct items
    for (size_t i = 0; i < tabla.size(); ++i) {
        const EntradaMenu& e = tabla[i];
        const bool tieneHijos = i + 1 < tabla.size() && tabla[i + 1].nivel > e.nivel;
        // Closes the menus deeper than this entry, which leaves its parent at the back. For levels
        // 0, 1, 2, 1, with the second entry a submenu, the stack holds two menus when the last
        // entry arrives; resizing to 1 leaves the menu of the bar. Levels may drop by any amount
        // but must rise one at a time: a jump from 0 to 2 would add a null menu at the back and
        // the next call would use it.
        pila.resize(size_t(e.nivel));
        if (e.nivel == 0)
            enMovimientos = (e.marcas & MarcaBloqueoAperturas) != 0;
        if (QLatin1String(e.titulo) == QLatin1String("-")) {
            // A separator at level 0 has no menu to go into and is passed over.
            if (!pila.empty())
                pila.back()->addSeparator();
            continue;
        }
        QAction* accion;
        if (tieneHijos) {
            auto* menu = new QMenu(titulo(e.titulo), this);
            accion = menu->menuAction();
            if (e.pista)
                accion->setStatusTip(titulo(e.pista));
            // The submenu is hung from the back of the stack before it is pushed itself; the other
            // way round it would be added to itself.
            if (!pila.empty())
                pila.back()->addMenu(menu);
            pila.push_back(menu);
        } else {
            // Each action belongs to the menu it sits in, or to the window when it is a command on
            // the bar, so nothing has to delete it by hand.
            accion = nuevaAccion(e, pila.empty() ? static_cast<QObject*>(this) : pila.back());
            if (!pila.empty())
                pila.back()->addAction(accion);
        }
        // Only the level 0 entries are kept per module. They survive the clearing of the menu bar
        // in cambiaModulo, since the bar does not own them.
        if (e.nivel == 0)
            barras_[int(m)].append(accion);
        // Only direct items are marked. The entries of a submenu need no lock of their own,
        // because disabling the submenu's entry already puts them out of reach.
        const bool item = enMovimientos && e.nivel == 1;
        acciones_.push_back({accion, e.manejador ? QString::fromLatin1(e.manejador) : QString(), e.marcas, item});
        // The indexes are kept so that the last item can be released after the loop. It is found
        // by position and not by name: an item added to the table after it would take over the
        // exemption, and the present one would start to lock.
        if (item)
            itemsMovimientos.push_back(acciones_.size() - 1);
    }
    // The last item of "&Movimientos" ("Borrar Movimientos") never locks.
    if (!itemsMovimientos.empty())
        acciones_[itemsMovimientos.back()].bloqueable = false;
}

QMenu* TPrincipal::construyePopup(const std::vector<EntradaMenu>& tabla, const QString& nombre)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(nombre);
    // The levels are ignored here, so a pop-up is always one flat list.
    for (const EntradaMenu& e : tabla) {
        QAction* a = nuevaAccion(e, menu);
        menu->addAction(a);
        acciones_.push_back({a, QString::fromLatin1(e.manejador), e.marcas, false});
    }
    // The name is the key: a side bar row with the handler "#MnTextosPpto" makes Ejecuta look up
    // "MnTextosPpto" in this table.
    popups_.insert(nombre, menu);
    return menu;
}

void TPrincipal::creaMenus()
{
    construyeMenu(Modulo::Sistema, MenuDeModulo(Modulo::Sistema));
    construyeMenu(Modulo::Presupuesto, MenuDeModulo(Modulo::Presupuesto));
    construyeMenu(Modulo::Contabilidad, MenuDeModulo(Modulo::Contabilidad));
    MnTextosPpto = construyePopup(MenuTextosPpto(), QStringLiteral("MnTextosPpto"));
    MnPlantillaPersonal = construyePopup(MenuPlantillaPersonal(), QStringLiteral("MnPlantillaPersonal"));
}

QList<QAction*> TPrincipal::AccionesDe(const QString& manejador) const
{
    // The result is a list because one handler may be bound to several entries, which then have to
    // change together. An unknown handler gives an empty list.
    QList<QAction*> l;
    for (const AccionMenu& a : acciones_)
        if (a.manejador == manejador)
            l.append(a.accion);
    return l;
}

QAction* TPrincipal::AccionRuta(Modulo m, const QStringList& ruta) const
{
    // Goes down one level per caption, starting from the bar of the module. Captions must match in
    // full, including the "&" of the shortcut. An empty path gives null, and so does a path that
    // goes on after an entry without a submenu, since the next level is then an empty list.
    QList<QAction*> nivel = barras_[int(m)];
    QAction* hallada = nullptr;
    for (const QString& paso : ruta) {
        hallada = nullptr;
        for (QAction* a : nivel)
            if (!a->isSeparator() && a->text() == paso) {
                hallada = a;
                break;
            }
        if (!hallada)
            return nullptr;
        nivel = hallada->menu() ? hallada->menu()->actions() : QList<QAction*>();
    }
    return hallada;
}

QString TPrincipal::Panel(int i) const { return BarraDeEstado->panelText(i); }

void TPrincipal::ponPanel(int i, const QString& texto) { BarraDeEstado->setPanelText(i, texto); }

// Works out each entry from scratch, so it can be called at any time and in any number. It must
// run after a change to EjercicioCerrado, cierreComprobado_ or AperturasPendientes, because the
// entries do not follow those by themselves. Each test after the first group can only switch an
// entry off, never on again.
void TPrincipal::ActualizaEstados()
{
    for (const AccionMenu& a : acciones_) {
        bool activa = true;
        if (a.marcas & MarcaOculta) {
            a.accion->setVisible(false);
            activa = false;
        } else if (a.marcas & MarcaModuloActual) {
            activa = false;
        } else if (!a.manejador.isEmpty()) {
            // An entry without a handler, such as a submenu, stays enabled here and depends only
            // on the marks below.
            activa = ComandoDisponible(a.manejador);
        }
        // EjercicioCerrado alone is not enough, because a year whose journal has not been read
        // also counts as closed. Without the second flag, entries meant for a year that is really
        // closed would open on one nobody has checked.
        if (a.marcas & MarcaSoloCerrado)
            activa = activa && cierreComprobado_ && EjercicioCerrado;
        // No second flag is needed here: an unread year has EjercicioCerrado set, so these entries
        // are already off for it.
        if (a.marcas & MarcaSoloAbierto)
            activa = activa && !EjercicioCerrado;
        if (a.bloqueable && (AperturasPendientes || !cierreComprobado_))
            activa = false;
        a.accion->setEnabled(activa);
    }
    for (SideBar* barra : NavBarXP->bars())
        for (int i = 0; i < barra->count(); ++i) {
            // Rows that open a pop-up have no command of their own to ask about, so they stay
            // enabled, and the items inside the pop-up carry their own state.
            const QString m = barra->itemCommand(i);
            if (!barra->isBlank(i))
                barra->setItemEnabled(i, m.startsWith(QLatin1Char('#')) || ComandoDisponible(m));
        }
    // The side bar of movements locks as a whole under the same condition as the items of the
    // menu, so the two ways in agree.
    XPMovimientos->setEnabled(!AperturasPendientes && cierreComprobado_);
}

// ---------------------------------------------------------------------------
// Modules

void TPrincipal::cambiaModulo(Modulo m)
{
    modulo_ = m;
    // The button of the current module is both checked and disabled, so the setChecked calls
    // decide which one looks pressed and a click on it cannot switch again.
    BtnSistema->setChecked(m == Modulo::Sistema);
    BtnPresupuesto->setChecked(m == Modulo::Presupuesto);
    BtnContabilidad->setChecked(m == Modulo::Contabilidad);
    BtnSistema->setEnabled(m != Modulo::Sistema);
    BtnPresupuesto->setEnabled(m != Modulo::Presupuesto);
    BtnContabilidad->setEnabled(m != Modulo::Contabilidad);

    QMenuBar* barra = menuBar();
    // clear() only takes the entries off the bar. The actions live on in barras_ and are added
    // again when the user returns to their module.
    barra->clear();
    for (QAction* a : barras_[int(m)])
        barra->addAction(a);

    // Each case sets the visibility of all five bars, so the result does not depend on the module
    // shown before. A new side bar has to be given its state in the three cases.
    switch (m) {
    case Modulo::Sistema:
        setWindowTitle(QStringLiteral("Valdoria Integrada. Sistema."));
        XpUtilidades->setVisible(true);
        XpUtilidades->setExpanded(true);
        repaint();
        XPPresupuesto->setCollapsed(true);
        XPPresupuesto->setVisible(false);
        XPArchivos->setVisible(false);
        XPMovimientos->setVisible(false);
        XPListados->setVisible(false);
        break;
    case Modulo::Presupuesto:
        setWindowTitle(QStringLiteral("Valdoria Integrada. Presupuesto."));
        XpUtilidades->setVisible(true);
        XpUtilidades->setCollapsed(true);
        XPPresupuesto->setVisible(true);
        XPPresupuesto->setExpanded(true);
        XPListados->setVisible(false);
        XPMovimientos->setVisible(false);
        XPArchivos->setVisible(false);
        break;
    case Modulo::Contabilidad:
        setWindowTitle(QStringLiteral("Valdoria Integrada. Contabilidad."));
        XpUtilidades->setVisible(true);
        XpUtilidades->setCollapsed(true);
        XPPresupuesto->setVisible(false);
        XPPresupuesto->setCollapsed(true);
        XPArchivos->setVisible(true);
        XPArchivos->setCollapsed(true);
        XPMovimientos->setVisible(true);   // as the user left it
        XPListados->setVisible(true);
        XPListados->setCollapsed(true);
        break;
    }
}

void TPrincipal::MnSistema1Click() { cambiaModulo(Modulo::Sistema); }
void TPrincipal::MnPresupuestoClick() { cambiaModulo(Modulo::Presupuesto); }

void TPrincipal::MnContabilidadClick()
{
    cambiaModulo(Modulo::Contabilidad);
    // A journal that could not be read before gets another try here.
    if (!cierreComprobado_) {
        // compruebaCierre tells the user itself when the journal cannot be read, so the return
        // below adds no message. Looking for pending openings would read the same journal and fail
        // again.
        compruebaCierre();
        if (!cierreComprobado_)
            return;
    }
    CompruebaCdosPtes();
}

// ---------------------------------------------------------------------------
// Hints and the status bar

bool TPrincipal::event(QEvent* e)
{
    // Taking the event here keeps QMainWindow from showing the hint as a temporary message of the
    // status bar, which would cover the panels.
    if (e->type() == QEvent::StatusTip) {
        HazMensaje(static_cast<QStatusTipEvent*>(e)->tip());
        return true;
    }
    // Entidad is a global that dialogs and data reads can change. Writing it again on activation
    // and on painting brings panel 0 up to date without a signal for it.
    if (e->type() == QEvent::WindowActivate || e->type() == QEvent::Paint)
        ponPanel(0, Entidad);
    return QMainWindow::event(e);
}

void TPrincipal::HazMensaje(const QString& pista)
{
    // The default text already starts with a space, so both forms line up in the panel.
    ponPanel(3, pista.isEmpty() ? kSeleccioneOpcion : QLatin1Char(' ') + pista);
}

int TPrincipal::ZonaBarraEstado(int x, int w0, int w1, int w2)
{
    // Both comparisons are strict, so the borders belong to no zone. With panels of 300, 60 and
    // 100, x from 301 to 359 is the year, 361 to 459 is the date, and 300 or 360 gives -1.
    if (x > w0 && x < w0 + w1)
        return 1;
    if (x > w0 + w1 && x < w0 + w1 + w2)
        return 2;
    return -1;
}

QPoint TPrincipal::PosicionImagen(QSize cliente, int anchoPanel, QSize imagen)
{
    const int W = cliente.width(), H = cliente.height(), N = anchoPanel;
    const int w = imagen.width(), h = imagen.height();
    // Centres the picture in the part to the right of the pane. With W 1000, N 242 and w 386, x is
    // 1242 / 2 - 193 = 428. When that part is narrower than half the picture, its left edge goes
    // to the middle of the window: with W 400 only 158 are free, less than 193, so x is 200. The
    // height follows the same rule without a pane.
    const int x = (W - N < w / 2) ? W / 2 : (W + N) / 2 - w / 2;
    const int y = (H < h / 2) ? H / 2 : H / 2 - h / 2;
    return {x, y};
}

void TPrincipal::barraMovida(int x)
{
    // A negative x counts as outside the panels, which brings back the default hint and the normal
    // cursor.
    const int zona = x < 0 ? -1
                           : ZonaBarraEstado(x, BarraDeEstado->panelWidth(0), BarraDeEstado->panelWidth(1),
                                             BarraDeEstado->panelWidth(2));
    if (zona == 1) {
        HazMensaje(QStringLiteral("Haga Click para cambiar de Ejercicio Contable."));
        BarraDeEstado->setCursor(Qt::PointingHandCursor);
    } else if (zona == 2) {
        HazMensaje(QStringLiteral("Haga Click para cambiar la Fecha Contable."));
        BarraDeEstado->setCursor(Qt::PointingHandCursor);
    } else {
        HazMensaje(QString());
        BarraDeEstado->unsetCursor();
    }
}

void TPrincipal::barraPulsada(int x, Qt::MouseButton boton)
{
    if (boton != Qt::LeftButton)
        return;
    const int zona = ZonaBarraEstado(x, BarraDeEstado->panelWidth(0), BarraDeEstado->panelWidth(1),
                                     BarraDeEstado->panelWidth(2));
    // These calls do not pass through Ejecuta, so they need Protege of their own: CambiaFecha
    // throws on an invalid date, and an exception must not leave a Qt event handler.
    if (zona == 1)
        Protege([this] { CambiaEjercicio(); });
    else if (zona == 2)
        Protege([this] { CambiaFecha(); });
}

// ---------------------------------------------------------------------------
// First activation

void TPrincipal::showEvent(QShowEvent* e)
{
    QMainWindow::showEvent(e);
    // A window gets a show event each time it is shown again. The pending flag covers the time
    // between the first one and the timer, when Iniciado is still false and a second event would
    // start the program twice. The timer of 0 ms lets this event finish before Inicia opens any
    // dialog.
    if (!Iniciado && !activacionPendiente_) {
        activacionPendiente_ = true;
        QTimer::singleShot(0, this, &TPrincipal::primeraActivacion);
    }
}

void TPrincipal::primeraActivacion()
{
    if (Iniciado)
        return;
    Protege([this] { Inicia(); });
    // Set whether or not Inicia worked, so a later show event does not run the start again.
    Iniciado = true;
    // Inicia cannot close the window halfway through its own work; it leaves this flag, and the
    // closing happens here without a question.
    if (terminar_) {
        cierraSinPreguntar();
        return;
    }
    // The service may not be installed, so it is tested before the call. If it throws,
    // ActualizacionDescargada stays false and the program goes on with the present version.
    Protege([this] {
        if (ActualizarAlIniciar && ServicioActualizar())
            ActualizacionDescargada = ServicioActualizar()(false);
    });
    if (ActualizacionDescargada) {
        // Lets pending paints through before closing, while clicks and keys wait, so no command
        // can start in between.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        close();
        return;
    }
    // Reached only when a year was opened or chosen and no update is waiting, so whoever listens
    // finds a window ready for use.
    emit iniciada();
}

bool TPrincipal::fechaEnEjercicio() const
{
    // A year that is not a number counts as not containing the date. Otherwise both ends belong to
    // it: 2011 accepts from 1 January to 31 December 2011.
    bool ok = false;
    const int anio = Ejercicio.toInt(&ok);
    if (!ok)
        return false;
    return FechaContable >= QDate(anio, 1, 1) && FechaContable <= QDate(anio, 12, 31);
}

void TPrincipal::fechaFueraDeEjercicio()
{
    MuestraMensaje(kFechaFuera, TipoInformacion, BotonAceptar);
    CambiaFecha();
    update();
}

void TPrincipal::Inicia()
{
    // Before anything reads a year: a restore stopped halfway is undone.
    Protege([] {
        if (ServicioRecuperaRestauracion())
            ServicioRecuperaRestauracion()(RutaPrograma);
    });
    // Every step below runs whatever the one before it did (a failed table
    // check, a blank date): the closed and pending states must always come
    // from the journal before the user can post anything.
    // CONFIG.INI's year wins; a program folder that names none (a new
    // entity started with its year) opens, or offers to create, the year
    // the program was started with.
    const QString delConfig = LeeEjercicioConfig();
    // If CONFIG.INI says 2012, the result is 2012 whatever year the program was started with. If
    // it says nothing and the program was started with a valid 2011, that stays. If neither gives
    // a year, the result is empty and the user is asked further down.
    Ejercicio = !delConfig.isEmpty() || !EjercicioValido(Ejercicio) ? delConfig : Ejercicio;
    if (!Ejercicio.isEmpty() && carpetaExiste(RutaPrograma + Ejercicio)) {
        ponPanel(1, Ejercicio);
        PonEjercicio(Ejercicio);
        // Locks the year before its data and tables are read, so a failure in any of the steps
        // below leaves it locked and not open.
        ejercicioSinComprobar();
        Protege([] {
            TPreferenciasDatos p;
            LeeDatosEjercicio(p);
        });
        ponPanel(0, Entidad);
        if (!fechaEnEjercicio())
            Protege([this] { fechaFueraDeEjercicio(); });
        compruebaEjercicio(true);
        // Comes last because it acts only when compruebaEjercicio has managed to read the journal.
        revisaAperturaInterrumpida();
        return;
    }
    bool elegido = false;
    // elegido is captured by reference and starts as false, so an error inside CambiaEjercicio has
    // the same effect as a cancelled question: the run ends.
    Protege([&] { elegido = CambiaEjercicio(); });
    if (!elegido) {
        MuestraMensaje(QStringLiteral("Ejercicio No Seleccionado"), TipoPeligro, BotonAceptar);
        terminar_ = true;
        return;
    }
    // CambiaEjercicio has just read the closed state of the year it chose.
    if (cierreComprobado_)
        Protege([this] { CompruebaCdosPtes(); });
}

void TPrincipal::revisaAperturaInterrumpida()
{
    // Only once the open year's closed state is known: the offer to build
    // the next year again depends on it.
    if (cierreComprobado_ && ServicioAperturaInterrumpida())
        Protege([] { ServicioAperturaInterrumpida()(); });
}

void TPrincipal::ejercicioSinComprobar()
{
    // Until its journal has been read, a year counts as closed: nothing can
    // be posted into it and its movements stay locked.
    cierreComprobado_ = false;
    EjercicioCerrado = true;
    ActualizaEstados();
}

void TPrincipal::compruebaEjercicio(bool pendientes)
{
    Protege([] { CompruebaTablas(); });
    compruebaCierre();
    // A journal that could not be read is reported once, by the closing check.
    if (pendientes && cierreComprobado_)
        Protege([this] { CompruebaCdosPtes(); });
}

// ---------------------------------------------------------------------------
// Year and date

bool TPrincipal::CambiaEjercicio()
{
    // Returns false when the question is cancelled, when the user declines to create the year and
    // when its folder cannot be made. All of these come before anything is switched, so the year
    // in use remains as it was. True means that a year is in use, even if its journal could not be
    // read.
    PeticionNumero peticion;
    peticion.titulo = QStringLiteral("Seleccionar Ejercicio");
    peticion.etiqueta = QStringLiteral("Ejercicio: ");
    peticion.minimo = 2010;
    peticion.longitud = 4;
    peticion.valor = Ejercicio.isEmpty() ? QStringLiteral("2010") : Ejercicio;
    const QString anio = Ui().pideNumero(peticion) ? peticion.valor.trimmed() : QString();
    update();
    if (anio.isEmpty())
        return false;

    const QString carpeta = RutaPrograma + anio;
    // Choosing the year already in use switches nothing: its tables are checked again, and the
    // closed state is read only if it is still unknown. If its folder has disappeared, the normal
    // way below offers to create it.
    if (anio == Ejercicio && carpetaExiste(carpeta)) {
        Protege([] { CompruebaTablas(); });
        // A year whose journal could not be read before is read again now.
        if (!cierreComprobado_)
            compruebaCierre();
        return true;
    }
    if (!carpetaExiste(carpeta)) {
        if (MuestraMensaje(QStringLiteral("El Ejercicio ") + anio + QStringLiteral(" No Existe ¿Crear?"),
                           TipoConfirmacion, BotonAceptar | BotonCancelar) != mrOk)
            return false;
        if (!QDir().mkpath(carpeta)) {
            MuestraAviso(QStringLiteral("No se puede crear el directorio"));
            return false;
        }
        // The old folder must be noted first, as RutaDatos is about to point at the new one and
        // the year's data file is copied from the old.
        const QString anterior = RutaDatos;
        RutaDatos = ConBarra(carpeta);
        if (Files::exists(anterior, FicheroDatos)) {
            CopiaFicheros(anterior, RutaDatos, FicheroDatos);
        } else {
            TPreferencias preferencias(this);
            MuestraModal(&preferencias);
        }
        // For 2012 this offers the budget of 2011. The limit of 2009 goes with the minimum of 2010
        // asked for above, so 2010 itself has no earlier year to copy. Both budget tables must be
        // there, or the question is not asked.
        const int previo = anio.toInt() - 1;
        const QString carpetaPrevia = RutaPrograma + QString::number(previo);
        if (previo > 2009 && carpetaExiste(carpetaPrevia) && db::tableExists(carpetaPrevia, QStringLiteral("PRESUPUESTOI.DB"))
            && db::tableExists(carpetaPrevia, QStringLiteral("PRESUPUESTOG.DB"))) {
            const QString pregunta = QStringLiteral("¿Desea Pasar Datos del Presupuesto del ejercicio ")
                                     + QString::number(previo) + QStringLiteral(" al ejercicio ") + anio
                                     + QStringLiteral("?");
            if (MuestraMensaje(pregunta, TipoConfirmacion, BotonAceptar | BotonCancelar) == mrOk) {
                // The tables are closed so that none is held open while its files are copied. The
                // "?" in the masks stands for the last letter of the name, so PRESUPUESTOI and
                // PRESUPUESTOG are both taken, with all their extensions.
                db::closeAll();
                CopiaFicheros(ConBarra(carpetaPrevia), RutaDatos, QStringLiteral("PRESUPUESTO?.*"));
                CopiaFicheros(ConBarra(carpetaPrevia), RutaDatos, QStringLiteral("LISTADO?.*"));
            }
        }
    }

    // Switch to the year. From here on every step runs whatever the one
    // before it did, so the year in use always gets its closed state.
    GuardaEjercicioConfig(anio);
    // Tables of the year being left must be closed before PonEjercicio changes to the new one.
    db::closeAll();
    PonEjercicio(anio);
    ponPanel(1, Ejercicio);
    // From here until compruebaCierre reads the new journal the movements are locked, so the state
    // of the previous year cannot be applied to this one.
    ejercicioSinComprobar();
    Protege([] { CompruebaTablas(); });
    Protege([] {
        TPreferenciasDatos p;
        LeeDatosEjercicio(p);
    });
    compruebaCierre();
    if (!fechaEnEjercicio())
        Protege([this] {
            MuestraMensaje(kFechaFuera, TipoInformacion, BotonAceptar);
            CambiaFecha();
        });
    revisaAperturaInterrumpida();
    return true;
}

void TPrincipal::CambiaFecha()
{
    PeticionFechas peticion;
    peticion.titulo = QStringLiteral("Cambiar Fecha Contable");
    peticion.etiqueta1 = QStringLiteral("Fecha Contable:");
    peticion.etiqueta2 = QStringLiteral("Nueva Fecha:");
    peticion.fecha1 = Fecha::aTexto(FechaContable);
    peticion.fecha2 = peticion.fecha1;
    // The present date is shown for reference and cannot be edited. The new date starts with the
    // same value, so accepting at once changes nothing.
    peticion.fecha1Inactiva = true;
    peticion.validaEjercicio = false;
    if (Ui().pideFechas(peticion)) {
        // A blank or impossible date raises here and FechaContable stays.
        const QDate nueva = Fecha::desdeTexto(peticion.fecha2);
        // Callers in this unit run this method under Protege, directly or through Ejecuta, and a
        // new caller must do so too, because the exception leaves the function before the panel is
        // written.
        if (!nueva.isValid())
            throw ErrorConversion(QStringLiteral("'") + peticion.fecha2.trimmed()
                                  + QStringLiteral("' no es una fecha válida"));
        FechaContable = nueva;
    }
    ponPanel(2, Fecha::aTexto(FechaContable));
}

void TPrincipal::compruebaCierre()
{
    // Everything is locked before the read, so while a failure is being reported the entries on
    // screen are already off.
    ejercicioSinComprobar();
    QString fallo;
    // leeDiario writes EjercicioCerrado only when the read succeeds, and only then does the year
    // count as checked.
    if (leeDiario([] { return HayCierre(); }, EjercicioCerrado, fallo)) {
        cierreComprobado_ = true;
    } else {
        EjercicioCerrado = true;
        avisaDiarioIlegible(fallo);
    }
    ActualizaEstados();
}

void TPrincipal::CompruebaCdosPtes()
{
    QString fallo;
    if (!leeDiario([] { return HayAperturasPendientes(); }, AperturasPendientes, fallo)) {
        // Unknown counts as pending: the movements stay locked.
        AperturasPendientes = true;
        // The refresh comes before the message, so the movements are already locked while the box
        // is open.
        ActualizaEstados();
        avisaDiarioIlegible(fallo);
        return;
    }
    ActualizaEstados();
    // Without a conversion service there is nothing to offer, but the lock set above stays.
    if (AperturasPendientes && ServicioConvierteCerradosPendientes()) {
        const QString pregunta = QStringLiteral(
            "Existen Asientos de Apertura de Presupuestos Cerrados Pendientes\n\r"
            "de actualizar a la nueva estructura presupuestaria.\n\r\n\r"
            "¿Desea realizar la importación?");
        // Answering no leaves AperturasPendientes set, so the movements remain locked and the
        // question returns at the next check.
        if (MuestraMensaje(pregunta, TipoConfirmacion, BotonSi | BotonNo) == mrYes)
            ServicioConvierteCerradosPendientes()();
    }
}

bool TPrincipal::leeDiario(const std::function<bool()>& prueba, bool& resultado, QString& fallo)
{
    // If prueba throws, the assignment never happens and resultado keeps its old value, so the
    // caller has to set the cautious one itself. The text for the user comes back in fallo. The
    // program's own errors bring their message as a QString, while other exceptions give plain
    // bytes that are read as UTF-8.
    try {
        resultado = prueba();
        return true;
    } catch (const Error& e) {
        fallo = e.mensaje();
    } catch (const std::exception& e) {
        fallo = QString::fromUtf8(e.what());
    }
    return false;
}

void TPrincipal::avisaDiarioIlegible(const QString& fallo)
{
    Protege([&] {
        MuestraAvisoError(QStringLiteral("No se ha podido comprobar el ejercicio ") + Ejercicio
                          + QStringLiteral(" en la tabla ASIENTOS.DB:\n") + fallo
                          + QStringLiteral("\n\nLos movimientos quedan deshabilitados hasta que pueda comprobarse."));
    });
}

void TPrincipal::WMRestaurar()
{
    if (isMinimized()) {
        // Only the minimised bit is removed, so a window that was maximised before comes back
        // maximised.
        setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
        show();
    }
    raise();
    activateWindow();
}

// ---------------------------------------------------------------------------
// Commands

bool TPrincipal::Ejecuta(const QString& manejador)
{
    // exec() waits until the pop-up closes. The chosen item sends its own triggered signal, which
    // calls Ejecuta again with the real handler, so an error there does not change the true
    // returned here.
    if (manejador.startsWith(QLatin1Char('#'))) {
        if (QMenu* menu = popups_.value(manejador.mid(1)))
            menu->exec(QCursor::pos());
        return true;
    }
    // The answer joins two signals: Protege reports whether the block ran through, and
    // EjecutaComando receives this flag to report on the command.
    bool sinError = true;
    const bool protegido = Protege([&] {
        if (MarcasDeManejador(manejador) & MarcaTituloListado)
            TituloListado = PistaDeManejador(manejador);
        const bool borrado = manejador == QLatin1String("MnBorrarelPresupuestoClick")
                             || manejador == QLatin1String("BorrarMovimientos1Click");
        // Covers the two deletions by name. An unread year counts as closed, so it is refused as
        // well. The refusal is an ordinary return, so Ejecuta still answers true.
        if (borrado && EjercicioCerrado) {
            MuestraMensaje(QStringLiteral("El ejercicio está cerrado."), TipoInformacion, BotonAceptar);
            return;
        }
        // When the command was not carried out, none of the follow-up work below is done.
        if (!EjecutaComando(manejador, &sinError))
            return;
        // What the main window does after some commands.
        if (manejador == QLatin1String("BorrarMovimientos1Click")) {
            // Both the closed state and the pending openings are worked out from the journal that
            // has just changed, so both are read again, and the second only if the first could be
            // read.
            compruebaCierre();
            if (cierreComprobado_)
                CompruebaCdosPtes();
        } else if (manejador == QLatin1String("MnRestaurarCopiaClick")) {
            // A restored copy may differ in anything, so the year is treated as newly opened:
            // locked, its data read, its tables and journal checked. The inner Protege lets the
            // check run even if reading the data fails.
            ejercicioSinComprobar();
            Protege([] {
                TPreferenciasDatos p;
                LeeDatosEjercicio(p);
            });
            compruebaEjercicio(true);
        } else if (manejador == QLatin1String("mnHazCierreClick") || manejador == QLatin1String("MnQuitacierreClick")) {
            // These two commands change whether the year is closed, so the state is read back from
            // the journal and not assumed from the command.
            compruebaCierre();
        }
        ponPanel(0, Entidad);
    });
    return protegido && sinError;
}

void TPrincipal::BotonSalirClick() { close(); }

void TPrincipal::MnPreferenciasClick()
{
    TPreferencias f(this);
    MuestraModal(&f);
    // The entity's name may have been changed in the form that was just closed.
    ponPanel(0, Entidad);
}

void TPrincipal::MnAcercadeClick()
{
    TAcerca a(this);
    MuestraModal(&a);
}

void TPrincipal::MnReindexarClick() { ReconstruyeIndices(RutaDatos); }

void TPrincipal::MnRenumerarClick()
{
    const QString aviso = QStringLiteral(
        "Esta Opción ordena por fecha los movimientos,\r\n"
        "asignándoles una nueva numeración correlativa.\r\n\r\n"
        "Si ya tiene impresos los documentos, puede que\r\n"
        "el número de operación haya variado.\r\n\r\n"
        "¿Desea continuar con la renumeración?");
    // Any answer other than mrOk leaves the numbering as it is, including closing the box.
    if (MuestraMensaje(aviso, TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto) != mrOk)
        return;
    RenumeraAsientos();
    update();
}

void TPrincipal::CopiaExportacion(const QString& fichero, const QString& pregunta, const QString& tituloCarpeta)
{
    if (MuestraMensaje(pregunta, TipoConfirmacion, BotonAceptar | BotonCancelar) != mrOk)
        return;
    // An empty path means that no folder was chosen, and the copy is dropped without a message.
    const QString carpeta = SeleccionaCarpeta(tituloCarpeta).trimmed();
    if (carpeta.isEmpty())
        return;
    const QString destino = ConBarra(carpeta) + QFileInfo(fichero).fileName();
    if (QFileInfo::exists(destino)) {
        const QString reemplazar = QStringLiteral("El fichero ") + QFileInfo(fichero).fileName()
                                   + QStringLiteral(" ya existe en la carpeta de destino.\n¿Desea reemplazarlo?");
        // Declining is not an error: nothing is copied and nothing said.
        if (MuestraMensaje(reemplazar, TipoConfirmacion, BotonSi | BotonNo | BotonNoPorDefecto) != mrYes)
            return;
    }
    if (!QFileInfo(fichero).isFile() || !Files::copyFile(fichero, destino))
        MuestraAviso(QStringLiteral("SE HAN PRODUCIDO ERRORES EN LA COPIA DE ARCHIVOS"));
    else
        MuestraAviso(QStringLiteral("Copia de ficheros realizada"));
}

void TPrincipal::PptpXBRLPenlocClick()
{
    // Only the file this run wrote is offered, never one an earlier run left.
    const QString fichero = ServicioGeneraXBRLPresupuesto()();
    if (fichero.isEmpty())
        return;
    CopiaExportacion(fichero, QStringLiteral("¿Desea copiar el fichero ") + QFileInfo(fichero).fileName()
                                  + QStringLiteral(" a otro destino, para su posterior Remisión?"),
                     kCarpetaRemision);
}

void TPrincipal::mnMinisteriohaciendaClick()
{
    // The first call fetches the service and the second runs it. It is not tested here; the
    // condition registered with the command at the end of the unit tells whether it is installed,
    // so a direct call needs the service in place. An empty name means there is no file to copy.
    const QString fichero = ServicioGeneraXBRLLiquidacion()();
    if (fichero.isEmpty())
        return;
    CopiaExportacion(fichero, QStringLiteral("¿Desea copiar el fichero ") + fichero
                                  + QStringLiteral(" a otro destino, para su posterior Remisión?"),
                     kCarpetaRemision);
}

void TPrincipal::ValidacinExterna1Click()
{
    const QString fichero = ServicioGeneraCuentaGeneralXML()();
    if (fichero.isEmpty())
        return;
    CopiaExportacion(fichero, QStringLiteral("¿Desea copiar el fichero ") + QFileInfo(fichero).fileName()
                                  + QStringLiteral(" para su validación externa?"),
                     kCarpetaValidacion);
}

void TPrincipal::abreWeb(const QString& clave, const QString& porDefecto)
{
    // The addresses are settings of "CONFIG.INI" (section "Sitios"); only web
    // addresses are opened.
    const QString texto = IniFile(RutaConfig()).readString(QStringLiteral("Sitios"), clave, porDefecto).trimmed();
    // QUrl turns the scheme into lower case, so "HTTPS" is accepted too. An address written
    // without a scheme has an empty one and is ignored without a message.
    const QUrl url(texto);
    if (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
        QDesktopServices::openUrl(url);
}

void TPrincipal::SitioWebTCUClick()
{
    abreWeb(QStringLiteral("CuentaGeneral"), QStringLiteral("https://www.rendiciondecuentas.es/"));
}

void TPrincipal::SitioWebMEHClick()
{
    abreWeb(QStringLiteral("Liquidacion"), QStringLiteral("https://www.hacienda.gob.es/"));
}

// ---------------------------------------------------------------------------
// End of the run

void TPrincipal::cierraSinPreguntar()
{
    // The flag must be set before close(), which calls closeEvent before it returns.
    cierreSinPregunta_ = true;
    close();
}

void TPrincipal::closeEvent(QCloseEvent* e)
{
    // The question below runs its own event loop, in which another request to close can arrive. It
    // is refused, or a second question would open on top of the first.
    if (cerrando_) {
        e->ignore();
        return;
    }
    if (!ActualizacionDescargada && !cierreSinPregunta_ && !OpcionesDeArranque().cierreAutomatico) {
        // Starts as a refusal, so if showing the question fails the window stays open.
        int respuesta = mrCancel;
        cerrando_ = true;
        Protege([&] {
            respuesta = MuestraMensaje(QStringLiteral("Esto finalizará la ejecución del programa."), TipoConfirmacion,
                                       BotonAceptar | BotonCancelar);
        });
        cerrando_ = false;
        if (respuesta != mrOk) {
            e->ignore();
            return;
        }
    }
    // The closing goes ahead whatever happens in this block: a launcher that does not start gives
    // a warning, and the window still closes.
    if (ActualizacionDescargada) {
        Protege([] {
            MuestraMensaje(QStringLiteral("La aplicación se reiniciará para finalizar la actualización.\r\n"
                                          "Si no se reiniciase, inténtelo desde el icono del programa."),
                           TipoInformacion, BotonAceptar);
            const QString programa = RutaPrograma + QStringLiteral("Launcher");
            const QStringList argumentos = {QStringLiteral("Tesmar2"), QStringLiteral("Tesmar2dll"),
                                            QStringLiteral("Tesmar2"), QStringLiteral("Valdoria Brisel 2.0")};
            // A function set in the start options takes the place of the real launch, so a test
            // can see the program and its arguments without starting anything.
            const auto& inicia = OpcionesDeArranque().iniciaProceso;
            const bool iniciado = inicia ? inicia(programa, argumentos) : QProcess::startDetached(programa, argumentos);
            if (!iniciado)
                MuestraAvisoError(QStringLiteral("Error al intentar relanzar la aplicación"), QStringLiteral("Error"));
        });
    }
    e->accept();
    emit cerrada();
}

// ---------------------------------------------------------------------------
// The commands this unit carries out, by handler name.

namespace {

template <class F>
AccionComando enPrincipal(F f)
{
    // Principal is read when the command runs and not when it is registered, because registration
    // happens before any window exists.
    return [f] {
        if (Principal)
            (Principal->*f)();
    };
}

bool registraComandosPrincipales()
{
    // The tables use different handler names for what is one command, so each name is registered
    // with the same method. A name must match the table letter by letter.
    for (const char* n : {"MnPreferenciasClick", "MnPreferencias1Click", "MnPreferencias2Click"})
        RegistraComando(QLatin1String(n), enPrincipal(&TPrincipal::MnPreferenciasClick));
    for (const char* n : {"MnSeleccionarEjercicioClick", "MnSeleccionarEjercicio1Click", "MnSeleccionarEjercicio2Click"})
        RegistraComando(QLatin1String(n), [] {
            if (Principal)
                Principal->CambiaEjercicio();
        });
    RegistraComando(QStringLiteral("FechaContable1Click"), enPrincipal(&TPrincipal::CambiaFecha));
    for (const char* n : {"SalirClick", "MnSalir1Click", "MnSalir2Click", "BotonSalirClick"})
        RegistraComando(QLatin1String(n), enPrincipal(&TPrincipal::BotonSalirClick));
    RegistraComando(QStringLiteral("MnSistema1Click"), enPrincipal(&TPrincipal::MnSistema1Click));
    RegistraComando(QStringLiteral("MnPresupuestoClick"), enPrincipal(&TPrincipal::MnPresupuestoClick));
    RegistraComando(QStringLiteral("MnContabilidadClick"), enPrincipal(&TPrincipal::MnContabilidadClick));
    RegistraComando(QStringLiteral("MnAcercadeClick"), enPrincipal(&TPrincipal::MnAcercadeClick));
    RegistraComando(QStringLiteral("MnReindexar1Click"), enPrincipal(&TPrincipal::MnReindexarClick));
    RegistraComando(QStringLiteral("MnReindexar2Click"), enPrincipal(&TPrincipal::MnReindexarClick));
    RegistraComando(QStringLiteral("MnRenumerarClick"), enPrincipal(&TPrincipal::MnRenumerarClick));
    // The last argument is a function and not a value because the services may not be installed
    // yet at this point; it looks for the service when it is called.
    RegistraComando(QStringLiteral("PptpXBRLPenlocClick"), enPrincipal(&TPrincipal::PptpXBRLPenlocClick),
                    [] { return bool(ServicioGeneraXBRLPresupuesto()); });
    RegistraComando(QStringLiteral("mnMinisteriohaciendaClick"), enPrincipal(&TPrincipal::mnMinisteriohaciendaClick),
                    [] { return bool(ServicioGeneraXBRLLiquidacion()); });
    RegistraComando(QStringLiteral("ValidacinExterna1Click"), enPrincipal(&TPrincipal::ValidacinExterna1Click),
                    [] { return bool(ServicioGeneraCuentaGeneralXML()); });
    RegistraComando(QStringLiteral("SitioWebTCUClick"), enPrincipal(&TPrincipal::SitioWebTCUClick));
    RegistraComando(QStringLiteral("SitioWebMEHClick"), enPrincipal(&TPrincipal::SitioWebMEHClick));
    return true;
}

// Initialising this constant is what runs the registration, and its value is not used. It happens
// during static initialisation, so RegistraComando must be able to work before main() starts and
// must not count on globals of other units being ready.
const bool comandosPrincipales = registraComandosPrincipales();

} // namespace
