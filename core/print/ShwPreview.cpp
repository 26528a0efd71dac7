/*
 * Draws report pages from millimetre coordinates and shows them in a dialog that pages, zooms,
 * prints and saves them as PDF. A report can be shown while it is still being built:
 * ConstruyeALaVista arms this before the first page, the page hook shows the window once that page
 * is complete, and exec then takes over for normal modal use. `vivo_` records how far that has
 * gone and `pendiente_` a print or save asked for too early, which exec carries out. Visor holds
 * the real state of page, zoom and greys, and the actualiza methods copy it to the controls. One
 * shared window is made on demand at the end.
 */
#include "core/print/ShwPreview.h"
#include "core/print/CreaPDF.h"
#include "engine/Ui.h"
#include "platform/print/PrintFonts.h"
#include "platform/values/Errores.h"
#include <QActionGroup>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSlider>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// ---------------------------------------------------------------------------
// Drawing methods

namespace {

// Canvas units are hundredths of a millimetre, so mm(25) is 2500. Pen widths are not converted
// with it: callers give them in canvas units already.
constexpr double mm(int v) { return v * 100.0; }

// Runs `draw` with the canvas font set as given, then gives the old one back.
template <typename F>
void withFont(PageCanvas& c, const QString& fuente, int tamano, int estilo, TColor color, F draw)
{
    // The font is copied whole, so every field of it comes back. The text alignment is not part of
    // the font and stays as `draw` left it, which is why the text methods set it each time.
    const CanvasFont previous = c.font;
    c.font.name = fuente;
    c.font.size = tamano;
    c.font.style = estilo;
    c.font.color = colorFromTColor(color);
    draw();
    c.font = previous;
}

} // namespace

// The ends are in millimetres but `Grosor` is in hundredths: 50 draws a line half a millimetre
// thick. The pen keeps these settings afterwards.
void TVisor::PintaLinea(int X1, int Y1, int X2, int Y2, int Grosor, int Estilo)
{
    PageCanvas& c = canvas();
    c.pen.color = Qt::black;
    c.pen.width = Grosor;
    c.pen.style = CanvasPen::styleFromInt(Estilo);
    c.moveTo(mm(X1), mm(Y1));
    c.lineTo(mm(X2), mm(Y2));
}

// The outline is drawn as four joined lines from the top left corner and back to it. `Sombra`
// equal to 1 adds a shadow below and to the right; other values add none.
void TVisor::PintaCaja(int X1, int Y1, int X2, int Y2, int Grosor, int Relleno, int Sombra)
{
    PageCanvas& c = canvas();
    c.pen.color = Qt::black;
    c.pen.style = CanvasPen::Solid;
    c.pen.width = Grosor;
    c.moveTo(mm(X1), mm(Y1));
    c.lineTo(mm(X2), mm(Y1));
    c.lineTo(mm(X2), mm(Y2));
    c.lineTo(mm(X1), mm(Y2));
    c.lineTo(mm(X1), mm(Y1));
    c.brush.style = CanvasBrush::styleFromInt(Relleno);
    if (Sombra == 1) {
        // The shadow is two black bars 1.5 mm thick, shifted 1.5 mm from the box. For a box from
        // (10, 10) to (50, 30) the lower bar covers x 1150 to 5150 and y 3000 to 3150, the right
        // one x 5000 to 5150 and y 1150 to 3150; they overlap at the corner.
        const QColor remembered = c.brush.color;
        c.brush.color = Qt::black;
        c.brush.style = CanvasBrush::Solid;
        c.pen.width = 2;
        c.rectangle(QRectF(QPointF(mm(X1) + 150, mm(Y2)), QPointF(mm(X2) + 150, mm(Y2) + 150)));
        c.rectangle(QRectF(QPointF(mm(X2), mm(Y1) + 150), QPointF(mm(X2) + 150, mm(Y2) + 150)));
        // The colour is given back but the style is left clear, so that what is drawn next is not
        // filled in black. The pen stays 2 units wide.
        c.brush.style = CanvasBrush::Clear;
        c.brush.color = remembered;
    }
}

// `Alineacion` is 1 for right and 2 for centre; any other value means left. The last two arguments
// are accepted and ignored.
void TVisor::PintaTexto(int X, int Y, const QString& Texto, const QString& Fuente, int Tamano, int Estilo,
                        TColor Color, int Alineacion, int, int)
{
    PageCanvas& c = canvas();
    withFont(c, Fuente, Tamano, Estilo, Color, [&] {
        c.textAlign = Alineacion == 1 ? TextAlign::Right : Alineacion == 2 ? TextAlign::Center : TextAlign::Left;
        c.textOut(mm(X), mm(Y), Texto);
    });
}

void TVisor::PintaTextoAjustado(int X1, int Y1, int X2, int Y2, const QString& Texto, const QString& Fuente,
                                int Tamano, int Estilo, TColor Color)
{
    // Returns before the canvas is touched, so empty text leaves the alignment as it was too.
    if (Texto.isEmpty())
        return;
    PageCanvas& c = canvas();
    withFont(c, Fuente, Tamano, Estilo, Color, [&] {
        c.textAlign = TextAlign::Left;
        c.textRect(QRectF(QPointF(mm(X1), mm(Y1)), QPointF(mm(X2), mm(Y2))), Texto);
    });
}

namespace {

// Serves the measuring methods, so it sets what decides the size of the text and leaves the colour
// at its default.
CanvasFont fuenteNegra(const QString& fuente, int tamano, int estilo)
{
    CanvasFont f;
    f.name = fuente;
    f.size = tamano;
    f.style = estilo;
    return f;
}

} // namespace

// Measured through PrintFonts without the canvas, so the canvas font is left alone. The result is
// in millimetres, the unit the Pinta methods take.
double TVisor::AnchoTexto(const QString& Texto, const QString& Fuente, int Tamano, int Estilo)
{
    return unitsToMm(PrintFonts::advance(fuenteNegra(Fuente, Tamano, Estilo), Texto));
}

// Ascent plus descent, with no extra space between lines: a caller that wants some adds it.
double TVisor::AltoLinea(const QString& Fuente, int Tamano, int Estilo)
{
    const CanvasFont f = fuenteNegra(Fuente, Tamano, Estilo);
    return unitsToMm(PrintFonts::ascent(f) + PrintFonts::descent(f));
}

// Breaks the text with the canvas's own wrapping, so unlike AnchoTexto it goes through canvas().
// The font is put back afterwards.
QStringList TVisor::LineasAjustadas(double Ancho, const QString& Texto, const QString& Fuente, int Tamano,
                                    int Estilo)
{
    PageCanvas& c = canvas();
    QStringList lineas;
    // `Ancho` is a double and mm() takes an int, hence the product by hand: 45.5 mm gives 4550
    // units where mm() would drop the half. The colour 0 is a filler, as the lines are just being
    // measured.
    withFont(c, Fuente, Tamano, Estilo, 0, [&] { lineas = c.wrapLines(Texto, Ancho * 100.0); });
    return lineas;
}

// ---------------------------------------------------------------------------
// The window

namespace {

// SP_CustomBase stands for "no icon" here. The hint is set twice: as tool tip, and as status tip
// so that event() can show it in the status bar.
QToolButton* toolButton(QToolBar* bar, const QString& text, const QString& hint, QStyle::StandardPixmap icon,
                        bool iconOnly = false)
{
    auto* b = new QToolButton(bar);
    b->setText(text);
    b->setToolTip(hint);
    b->setStatusTip(hint);
    b->setAutoRaise(true);
    if (icon != QStyle::SP_CustomBase)
        b->setIcon(bar->style()->standardIcon(icon));
    b->setToolButtonStyle(iconOnly ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
    bar->addWidget(b);
    return b;
}

// These hints name the mode that the next click on the Zoom button brings, not the one in force.
const QString ZoomHintAncho = QStringLiteral("Zoom a ancho de página");
const QString ZoomHintLargo = QStringLiteral("Zoom a largo de página");
const QString ZoomHintEntera = QStringLiteral("Zoom a página entera");
const QString ZoomHintPredeterminado = QStringLiteral("Zoom Predeterminado");

} // namespace

// buildUi goes first because the three actualiza calls use the widgets it creates. They give the
// controls their first state from Visor.
TVistaPreliminar::TVistaPreliminar(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VistaPreliminar"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    resize(900, 700);
    buildUi();
    actualizaPaginas();
    actualizaZoom();
    actualizaGrises();
}

// A QPrinter is not a QObject, so it has no parent to delete it as the widgets have. It is null
// when nothing asked for a printer.
TVistaPreliminar::~TVistaPreliminar()
{
    delete impresora_;
}

// Creates the widgets first and connects the commands last, so the first values set here do not
// travel back to Visor as if the user had chosen them. A button and a menu entry for the same
// command share one slot.
void TVistaPreliminar::buildUi()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    Visor = new TVisor(this);
    Visor->setObjectName(QStringLiteral("Visor"));
    MiniVisor = new ThumbnailPreview(this);
    MiniVisor->setObjectName(QStringLiteral("MiniVisor"));
    // The thumbnails are drawn from Visor, which therefore has to exist before them.
    MiniVisor->setPreview(Visor);
    MiniVisor->hide();

    // Tool bar.
    ToolBar = new QToolBar(this);
    ToolBar->setFixedHeight(40);
    ToolBar->setIconSize(QSize(20, 20));
    BtnSalir = toolButton(ToolBar, QStringLiteral("Salir"), QStringLiteral("Salir"), QStyle::SP_DialogCloseButton);
    btnPrint = toolButton(ToolBar, QStringLiteral("Imprimir"), QStringLiteral("Imprimir páginas"),
                          QStyle::SP_FileDialogDetailedView);
    btnSavePDF = toolButton(ToolBar, QStringLiteral("PDF"), QStringLiteral("Crear Archivo PDF"),
                            QStyle::SP_DialogSaveButton);
    btnSaveTIF = new QToolButton(ToolBar);   // kept out of the bar: no image export
    btnSaveTIF->setText(QStringLiteral("TIFF"));
    btnSaveTIF->setToolTip(QStringLiteral("Crear Archivo de Imágenes"));
    btnSaveTIF->hide();
    ToolBar->addSeparator();
    btnPageSetup = toolButton(ToolBar, QStringLiteral("Configurar página"), QStringLiteral("Configurar página"),
                              QStyle::SP_FileDialogInfoView);
    btnPrintableArea = toolButton(ToolBar, QStringLiteral("Área de impresión"),
                                  QStringLiteral("Mostrar área de impresión"), QStyle::SP_CustomBase);
    btnPrintableArea->setCheckable(true);
    btnPrinterSetup = toolButton(ToolBar, QStringLiteral("Configurar impresora"),
                                 QStringLiteral("Configurar impresora"), QStyle::SP_ComputerIcon);
    btnGrayscale = toolButton(ToolBar, QStringLiteral("Grises"), QStringLiteral("Listar en Grises"),
                              QStyle::SP_CustomBase);
    btnGrayscale->setCheckable(true);
    ToolBar->addSeparator();
    btnZoomOut = toolButton(ToolBar, QStringLiteral("Disminuir Zoom"), QStringLiteral("Disminuir Zoom"),
                            QStyle::SP_ArrowDown);
    btnZoom = toolButton(ToolBar, QStringLiteral("Zoom"), ZoomHintAncho, QStyle::SP_CustomBase);
    btnZoomIn = toolButton(ToolBar, QStringLiteral("Aumentar"), QStringLiteral("Aumentar Zoom"),
                           QStyle::SP_ArrowUp);
    ToolBar->addSeparator();
    btnFirstPage = toolButton(ToolBar, QStringLiteral("Primera"), QStringLiteral("Primera página"),
                              QStyle::SP_MediaSkipBackward, true);
    btnPriorPage = toolButton(ToolBar, QStringLiteral("Anterior"), QStringLiteral("Página anterior"),
                              QStyle::SP_MediaSeekBackward, true);
    btnNextPage = toolButton(ToolBar, QStringLiteral("Siguiente"), QStringLiteral("Página siguiente"),
                             QStyle::SP_MediaSeekForward, true);
    btnLastPage = toolButton(ToolBar, QStringLiteral("Última"), QStringLiteral("Última página"),
                             QStyle::SP_MediaSkipForward, true);

    // The Zoom button's drop-down.
    ZoomMenu = new QMenu(QStringLiteral("&Zoom"), this);
    zoomGroup_ = new QActionGroup(this);
    // ExclusiveOptional allows no entry to be marked, which is the case at a free zoom such as
    // 130%.
    zoomGroup_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    auto zoomEntry = [this](const QString& text, PrintPreview::ZoomMode mode) {
        QAction* a = ZoomMenu->addAction(text);
        a->setCheckable(true);
        zoomGroup_->addAction(a);
        // `triggered` comes from the user and not from setChecked, so actualizaZoom can move the
        // mark without setting the zoom again.
        connect(a, &QAction::triggered, this, [this, mode] { Visor->setZoomMode(mode); });
        return a;
    };
    ZoomPredeterminado = zoomEntry(QStringLiteral("Predeterminado"), PrintPreview::ZoomMode::Actual);
    ZoomAnchoPagina = zoomEntry(QStringLiteral("Ancho de Página"), PrintPreview::ZoomMode::PageWidth);
    ZoomAltoPagina = zoomEntry(QStringLiteral("Alto de Página"), PrintPreview::ZoomMode::PageHeight);
    ZoomPaginaEntera = zoomEntry(QStringLiteral("Página Entera"), PrintPreview::ZoomMode::WholePage);
    btnZoom->setMenu(ZoomMenu);
    // The button has two parts: its face emits `clicked` and steps through the modes with
    // ZoomSiguiente, its arrow opens the menu.
    btnZoom->setPopupMode(QToolButton::MenuButtonPopup);

    // Menus.
    MainMenu = new QMenuBar(this);
    QMenu* archivo = MainMenu->addMenu(QStringLiteral("&Archivo"));
    PageSetup1 = archivo->addAction(QStringLiteral("Configurar pá&gina"));
    PrintableArea1 = archivo->addAction(QStringLiteral("&Mostrar Área de Impresión"));
    PrintableArea1->setCheckable(true);
    PrinterSetup1 = archivo->addAction(QStringLiteral("&Configurar Impresión"));
    Print1 = archivo->addAction(QStringLiteral("Im&primir"));
    archivo->addSeparator();
    Salir1 = archivo->addAction(QStringLiteral("&Salir"));
    QMenu* herramientas = MainMenu->addMenu(QStringLiteral("&Herramientas"));
    Thumbnails1 = herramientas->addAction(QStringLiteral("&Miniaturas"));
    Thumbnails1->setCheckable(true);
    SavePDF1 = herramientas->addAction(QStringLiteral("Guardar en PDF"));
    SavePDF1->setVisible(false);
    SaveTIF1 = herramientas->addAction(QStringLiteral("Guardar en TIFF"));
    SaveTIF1->setVisible(false);
    herramientas->addMenu(ZoomMenu);
    Grayscale1 = herramientas->addAction(QStringLiteral("Poner en Blanco/Negro"));
    Grayscale1->setCheckable(true);

    // Grey-scale options.
    GrayscaleOptionsPanel = new QWidget(this);
    auto* grey = new QHBoxLayout(GrayscaleOptionsPanel);
    grey->setContentsMargins(6, 2, 6, 2);
    auto slider = [this, grey](const QString& label) {
        grey->addWidget(new QLabel(label, GrayscaleOptionsPanel));
        auto* s = new QSlider(Qt::Horizontal, GrayscaleOptionsPanel);
        s->setRange(-100, 100);
        s->setTickInterval(20);
        s->setTickPosition(QSlider::TicksBelow);
        s->setMinimumWidth(150);
        grey->addWidget(s);
        return s;
    };
    Contrast = slider(QStringLiteral("Contraste:"));
    Brightness = slider(QStringLiteral("Brillo:"));
    btnGrayReset = new QPushButton(QStringLiteral("Restablecer"), GrayscaleOptionsPanel);
    btnGrayReset->setAutoDefault(false);
    grey->addWidget(btnGrayReset);
    grey->addStretch(1);
    // Read from Visor before the sliders are connected to it, so this copies its values without
    // writing them back.
    Contrast->setValue(Visor->grayContrast());
    Brightness->setValue(Visor->grayBrightness());
    GrayscaleOptionsPanel->hide();

    // Thumbnails' pop-up.
    MiniVisorMenu = new QMenu(this);
    ReduceVistas = MiniVisorMenu->addAction(QStringLiteral("Reduce Tamaño de Vistas"));
    AumentaVistas = MiniVisorMenu->addAction(QStringLiteral("Aumenta Tamaño de Vistas"));
    MiniVisorMenu->addSeparator();
    HotTrack1 = MiniVisorMenu->addAction(QStringLiteral("Hot Track"));
    HotTrack1->setCheckable(true);
    MultiSeleccion1 = MiniVisorMenu->addAction(QStringLiteral("Multi Selección"));
    MultiSeleccion1->setCheckable(true);
    QMenu* grises = MiniVisorMenu->addMenu(QStringLiteral("Grises"));
    auto* grisesGroup = new QActionGroup(this);
    auto grisEntry = [&](const QString& text, ThumbnailPreview::GrayMode mode) {
        QAction* a = grises->addAction(text);
        a->setCheckable(true);
        grisesGroup->addAction(a);
        connect(a, &QAction::triggered, this, [this, mode] { MiniVisor->setGrayMode(mode); });
        return a;
    };
    GrisesNunca = grisEntry(QStringLiteral("Nunca"), ThumbnailPreview::GrayMode::Never);
    GrisesSiempre = grisEntry(QStringLiteral("Siempre"), ThumbnailPreview::GrayMode::Always);
    GrisesComoPreview = grisEntry(QStringLiteral("Como Preview"), ThumbnailPreview::GrayMode::AsPreview);
    MiniVisor->setContextMenuPolicy(Qt::CustomContextMenu);
    // The entries are brought up to date each time the menu opens, so they follow changes made to
    // MiniVisor by other means. The `toggled` signals this may cause hand back the value just
    // read.
    connect(MiniVisorMenu, &QMenu::aboutToShow, this, [this] {
        ReduceVistas->setEnabled(MiniVisor->zoom() > MiniVisor->zoomMin());
        AumentaVistas->setEnabled(MiniVisor->zoom() < MiniVisor->zoomMax());
        HotTrack1->setChecked(MiniVisor->hotTrack());
        MultiSeleccion1->setChecked(MiniVisor->multiSelect());
        GrisesNunca->setChecked(MiniVisor->grayMode() == ThumbnailPreview::GrayMode::Never);
        GrisesSiempre->setChecked(MiniVisor->grayMode() == ThumbnailPreview::GrayMode::Always);
        GrisesComoPreview->setChecked(MiniVisor->grayMode() == ThumbnailPreview::GrayMode::AsPreview);
    });
    // A scroll area gives the position in the coordinates of its viewport, so it is the viewport
    // that maps it to the screen.
    connect(MiniVisor, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { MiniVisorMenu->popup(MiniVisor->viewport()->mapToGlobal(at)); });
    connect(ReduceVistas, &QAction::triggered, this, [this] { MiniVisor->zoomOut(); });
    connect(AumentaVistas, &QAction::triggered, this, [this] { MiniVisor->zoomIn(); });
    connect(HotTrack1, &QAction::toggled, MiniVisor, &ThumbnailPreview::setHotTrack);
    connect(MultiSeleccion1, &QAction::toggled, MiniVisor, &ThumbnailPreview::setMultiSelect);

    // Status bar: 0 page, 1 zoom, 2 hints, 5 printing progress.
    StatusBar = new QStatusBar(this);
    StatusBar->setSizeGripEnabled(false);
    // A stretch of 0 keeps a panel at its own width, and a width of 0 sets no minimum. The spare
    // room is shared 3 to 2 between the hints and the progress text.
    const int stretch[6] = {0, 0, 3, 0, 0, 2};
    const int width[6] = {130, 60, 0, 40, 40, 0};
    for (int i = 0; i < 6; ++i) {
        panels_[i] = new QLabel(StatusBar);
        panels_[i]->setFrameShape(QFrame::StyledPanel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        if (width[i])
            panels_[i]->setMinimumWidth(width[i]);
        StatusBar->addWidget(panels_[i], stretch[i]);
    }

    split_ = new QSplitter(Qt::Horizontal, this);
    split_->addWidget(MiniVisor);
    split_->addWidget(Visor);
    // Widening the window gives the new room to the page and leaves the thumbnails at their width.
    split_->setStretchFactor(0, 0);
    split_->setStretchFactor(1, 1);
    split_->setChildrenCollapsible(false);

    layout->setMenuBar(MainMenu);
    layout->addWidget(ToolBar);
    layout->addWidget(GrayscaleOptionsPanel);
    layout->addWidget(split_, 1);
    layout->addWidget(StatusBar);

    // Commands.
    connect(BtnSalir, &QToolButton::clicked, this, &TVistaPreliminar::Salir1Click);
    connect(Salir1, &QAction::triggered, this, &TVistaPreliminar::Salir1Click);
    connect(btnPrint, &QToolButton::clicked, this, &TVistaPreliminar::Imprimir);
    connect(Print1, &QAction::triggered, this, &TVistaPreliminar::Imprimir);
    connect(btnSavePDF, &QToolButton::clicked, this, &TVistaPreliminar::GuardaPDF);
    connect(btnPageSetup, &QToolButton::clicked, this, &TVistaPreliminar::ConfigurarPagina);
    connect(PageSetup1, &QAction::triggered, this, &TVistaPreliminar::ConfigurarPagina);
    connect(btnPrinterSetup, &QToolButton::clicked, this, &TVistaPreliminar::ConfigurarImpresora);
    connect(PrinterSetup1, &QAction::triggered, this, &TVistaPreliminar::ConfigurarImpresora);
    connect(btnPrintableArea, &QToolButton::toggled, this, &TVistaPreliminar::AreaImpresion);
    connect(PrintableArea1, &QAction::toggled, this, &TVistaPreliminar::AreaImpresion);
    connect(btnGrayscale, &QToolButton::toggled, this, &TVistaPreliminar::Grises);
    connect(Grayscale1, &QAction::toggled, this, &TVistaPreliminar::Grises);
    connect(Contrast, &QSlider::valueChanged, Visor, &PrintPreview::setGrayContrast);
    connect(Brightness, &QSlider::valueChanged, Visor, &PrintPreview::setGrayBrightness);
    // The reset goes through the sliders, whose valueChanged carries the zeros to Visor, so knobs
    // and picture stay in step.
    connect(btnGrayReset, &QPushButton::clicked, this, [this] {
        Contrast->setValue(0);
        Brightness->setValue(0);
    });
    connect(btnZoomOut, &QToolButton::clicked, Visor, &PrintPreview::zoomOut);
    connect(btnZoomIn, &QToolButton::clicked, Visor, &PrintPreview::zoomIn);
    connect(btnZoom, &QToolButton::clicked, this, &TVistaPreliminar::ZoomSiguiente);
    connect(btnFirstPage, &QToolButton::clicked, Visor, &PrintPreview::firstPage);
    connect(btnPriorPage, &QToolButton::clicked, Visor, &PrintPreview::priorPage);
    connect(btnNextPage, &QToolButton::clicked, Visor, &PrintPreview::nextPage);
    connect(btnLastPage, &QToolButton::clicked, Visor, &PrintPreview::lastPage);
    connect(Thumbnails1, &QAction::toggled, this, &TVistaPreliminar::Miniaturas);

    connect(Visor, &PrintPreview::pageStarted, this, &TVistaPreliminar::iniciaPagina);
    // A direct callback instead of a connection: paginaTerminada throws to abandon the report, and
    // Qt does not support an exception leaving a slot.
    Visor->setPageHook([this](int terminadas) { paginaTerminada(terminadas); });
    connect(Visor, &PrintPreview::pageCountChanged, this, &TVistaPreliminar::actualizaPaginas);
    connect(Visor, &PrintPreview::currentPageChanged, this, &TVistaPreliminar::actualizaPaginas);
    connect(Visor, &PrintPreview::zoomChanged, this, &TVistaPreliminar::actualizaZoom);
}

QString TVistaPreliminar::Panel(int i) const
{
    // An index outside 0 to 5 gives an empty string.
    return i >= 0 && i < 6 ? panels_[i]->text() : QString();
}

int TVistaPreliminar::exec()
{
    // When set, this function takes the place of the modal loop, and the state of the live build
    // is left untouched.
    if (muestraModal)
        return muestraModal();
    // Closed while its pages were built: nothing more to show.
    if (vivo_ == Vivo::Cerrada) {
        // Cleared so that the next report can be shown: the closing counts for this one alone.
        vivo_ = Vivo::No;
        return QDialog::Rejected;
    }
    // From here on the window is an ordinary dialog, and closing it no longer abandons a build in
    // done().
    vivo_ = Vivo::No;
    // Taken and cleared before it is run, so the request is carried out once and not again at the
    // next exec.
    const Pendiente p = pendiente_;
    pendiente_ = Pendiente::Nada;
    if (p != Pendiente::Nada) {
        panels_[5]->clear();
        // A timer of 0 ms fires once the loop of QDialog::exec is running, so the print or file
        // dialog opens over the window already on screen. Called directly, it would come before
        // that loop.
        QTimer::singleShot(0, this, [this, p] { p == Pendiente::Imprimir ? Imprimir() : GuardaPDF(); });
    }
    setWindowState(windowState() | Qt::WindowMaximized);
    Visor->setFocus();
    return QDialog::exec();
}

// To be called before the first page is built. The window stays hidden until paginaTerminada sees
// that page complete; `AlMostrarse` runs once, just before it appears. A request left from an
// earlier report is dropped.
void TVistaPreliminar::ConstruyeALaVista(std::function<void()> AlMostrarse)
{
    vivo_ = Vivo::Esperando;
    pendiente_ = Pendiente::Nada;
    alMostrarse_ = std::move(AlMostrarse);
}

// Ends the live build without going through exec: a pending print or save is forgotten, not run.
// The window is hidden if the build had shown it. The state is read first because the next line
// clears it.
void TVistaPreliminar::TerminaALaVista()
{
    const bool mostrada = vivo_ == Vivo::Mostrada;
    vivo_ = Vivo::No;
    pendiente_ = Pendiente::Nada;
    alMostrarse_ = nullptr;
    panels_[5]->clear();
    if (mostrada && isVisible())
        hide();
}

// Every way of closing the dialog ends here. During a live build it just notes the closing, since
// it runs inside event handling, where throwing is not possible; paginaTerminada acts on the note
// at the end of the page.
void TVistaPreliminar::done(int r)
{
    if (vivo_ == Vivo::Mostrada) {
        vivo_ = Vivo::Cerrada;
        pendiente_ = Pendiente::Nada;
    }
    QDialog::done(r);
}

// Called by Visor after each page. It moves the build from waiting to shown, serves the window
// between pages and stops the build once the user has closed it. With no live build it does
// nothing.
void TVistaPreliminar::paginaTerminada(int)
{
    if (vivo_ == Vivo::Esperando) {
        // The first page is complete: the window comes up with it.
        if (alMostrarse_) {
            // Moved out and cleared before the call, so it cannot run twice even if the call leads
            // back here.
            const auto f = std::move(alMostrarse_);
            alMostrarse_ = nullptr;
            f();
        }
        // Set before show() because events are processed a few lines below: a close arriving there
        // must find the state Mostrada for done() to record it.
        vivo_ = Vivo::Mostrada;
        // Qt applies a change of modality when the window is shown, so this has to come before
        // show().
        setWindowModality(Qt::ApplicationModal);
        setWindowState(windowState() | Qt::WindowMaximized);
        show();
        Visor->setFocus();
        QCoreApplication::processEvents();
    } else if (vivo_ == Vivo::Mostrada) {
        // Between pages the window is served, its buttons too: a click is
        // answered within a page, and a page asked for is painted once closed.
        QCoreApplication::processEvents();
    }
    // Tested apart from the branches above, because the closing may have arrived in either
    // processEvents call or while the page was being built.
    if (vivo_ == Vivo::Cerrada) {
        // Closed by the user: the pages built go, with their file.
        Visor->clear();
        // Unwinds the code that is building the report. `vivo_` stays Cerrada, so a later exec
        // returns Rejected without showing anything, and TerminaALaVista resets it.
        throw DocumentAbandoned{};
    }
}

// One request is kept: asking for a PDF after asking to print replaces the printing. The text
// stays in the progress panel until exec or TerminaALaVista clears it.
void TVistaPreliminar::pideAlTerminar(Pendiente p)
{
    pendiente_ = p;
    panels_[5]->setText(p == Pendiente::Imprimir
                            ? QStringLiteral("Se imprimirá cuando el listado esté completo...")
                            : QStringLiteral("Se guardará en PDF cuando el listado esté completo..."));
}

void TVistaPreliminar::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Page and zoom are read again because the text must match Visor as it stands when the window
    // appears.
    actualizaPaginas();
    actualizaZoom();
    Visor->viewport()->update();
}

// Status tips climb from the widget under the mouse to its parents, and a QDialog has no status
// bar of its own to show them. An empty tip clears the panel.
bool TVistaPreliminar::event(QEvent* event)
{
    if (event->type() == QEvent::StatusTip) {
        panels_[2]->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

void TVistaPreliminar::iniciaPagina(int)
{
    // Every page starts with a black pen of 0.5 mm and no fill.
    PageCanvas& c = Visor->canvas();
    c.pen.color = Qt::black;
    c.pen.width = 50;
    // The brush keeps its colour, and the font and the text alignment are not reset here.
    c.brush.style = CanvasBrush::Clear;
    // Long reports build many pages: keep the windows painted meanwhile.
    Ui().procesaEventos();
}

// Fills the page panel and enables the page buttons. On page 3 with 3 finished it reads "Página 3
// de 3..." during the build and "Página 3 de 3" afterwards.
void TVistaPreliminar::actualizaPaginas()
{
    const int cur = Visor->currentPageNumber();
    const bool construyendo = Visor->isBuilding();
    // While the document is built, its count grows: the pages done so far.
    const int n = construyendo ? Visor->finishedPageCount() : Visor->pageCount();
    panels_[0]->setText(construyendo ? QString::asprintf("Página %d de %d...", cur, n)
                                     : QString::asprintf("Página %d de %d", cur, n));
    const bool atras = cur > 1;
    // During the build the forward buttons stay enabled on the last finished page too, since more
    // may follow. With no current page they are disabled.
    const bool adelante = cur >= 1 && (construyendo || cur < n);
    btnFirstPage->setEnabled(atras);
    btnPriorPage->setEnabled(atras);
    btnNextPage->setEnabled(adelante);
    btnLastPage->setEnabled(adelante);
}

// Shows the zoom in the panel, marks its menu entry and sets the Zoom button's hint. The hint
// tells what ZoomSiguiente will do next, so the order of the modes has to be changed in both
// methods together.
void TVistaPreliminar::actualizaZoom()
{
    const int z = Visor->zoom();
    panels_[1]->setText(QString::number(z) + QLatin1Char('%'));
    btnZoomOut->setEnabled(z > Visor->zoomMin());
    btnZoomIn->setEnabled(z < Visor->zoomMax());

    using M = PrintPreview::ZoomMode;
    const M mode = Visor->zoomMode();
    QAction* marked = nullptr;
    // This hint holds for the whole page and for a free zoom, because the next click takes both to
    // 100%.
    QString hint = ZoomHintPredeterminado;
    if (mode == M::PageWidth) {
        marked = ZoomAnchoPagina;
        hint = ZoomHintLargo;
    } else if (mode == M::PageHeight) {
        marked = ZoomAltoPagina;
        hint = ZoomHintEntera;
    } else if (mode == M::WholePage) {
        marked = ZoomPaginaEntera;
    } else if (z == 100) {
        // Decided by the percentage and not by the mode, so a free zoom that happens to be 100% is
        // marked as well. At 130% nothing is marked.
        marked = ZoomPredeterminado;
        hint = ZoomHintAncho;
    }
    for (QAction* a : zoomGroup_->actions())
        a->setChecked(a == marked);
    btnZoom->setToolTip(hint);
    btnZoom->setStatusTip(hint);
}

// One turn goes from 100% to page width, page height, whole page and back to 100%.
void TVistaPreliminar::ZoomSiguiente()
{
    using M = PrintPreview::ZoomMode;
    switch (Visor->zoomMode()) {
    case M::PageWidth: Visor->setZoomMode(M::PageHeight); break;
    case M::PageHeight: Visor->setZoomMode(M::WholePage); break;
    case M::WholePage: Visor->setZoomMode(M::Actual); break;
    case M::Actual:
    case M::Custom:
        // A free zoom returns to 100% first: from 130% one click gives 100% and a second one the
        // page width.
        Visor->setZoomMode(Visor->zoom() == 100 ? M::PageWidth : M::Actual);
        break;
    }
}

void TVistaPreliminar::actualizaGrises()
{
    const bool on = Visor->grayscale();
    // Without the blockers setChecked would emit `toggled` and call Grises again from inside its
    // own update.
    const QSignalBlocker b1(btnGrayscale), b2(Grayscale1);
    btnGrayscale->setChecked(on);
    Grayscale1->setChecked(on);
    GrayscaleOptionsPanel->setVisible(on);
}

void TVistaPreliminar::Grises(bool activo)
{
    Visor->setGrayscale(activo);
    // The controls are set from what Visor now reports and not from `activo`, so they show the
    // state it really has.
    actualizaGrises();
}

void TVistaPreliminar::Miniaturas(bool visibles)
{
    MiniVisor->setVisible(visibles);
    if (visibles) {
        const int w = MiniVisor->preferredWidth();
        // The page is asked to keep at least 100 pixels: of 900 with thumbnails of 180 it gets
        // 720, and of 250 it would get 70, so 100 is asked for and the splitter fits both to its
        // width.
        split_->setSizes({w, std::max(100, split_->width() - w)});
    }
    // Keeps the menu mark right when this is called from code, without `toggled` calling it a
    // second time.
    const QSignalBlocker b(Thumbnails1);
    Thumbnails1->setChecked(visibles);
}

void TVistaPreliminar::Salir1Click()
{
    // close() reaches done() through the dialog's reject, so leaving during a live build is noted
    // there.
    close();
}

// The printer is made the first time it is needed and then kept, so what the user picks in one
// dialog is still there in the next. It starts with A4 paper and with the origin at the corner of
// the sheet.
QPrinter& TVistaPreliminar::Impresora()
{
    if (!impresora_) {
        impresora_ = new QPrinter(QPrinter::HighResolution);
        impresora_->setPageSize(QPageSize(QPageSize::A4));
        impresora_->setFullPage(true);
    }
    return *impresora_;
}

void TVistaPreliminar::refrescaAreaImpresion()
{
    QPrinter& p = Impresora();
    // The orientation comes first, since the rectangle read next is that of the page as turned.
    p.setPageOrientation(Visor->orientation());
    const QRectF r = p.pageLayout().paintRect(QPageLayout::Millimeter);
    // Millimetres become canvas units: 210 mm is 21000.
    Visor->setPrintableArea(QRectF(r.x() * 100, r.y() * 100, r.width() * 100, r.height() * 100));
}

void TVistaPreliminar::AreaImpresion(bool mostrar)
{
    // Brought up to date before it is shown, because the printer or the orientation may have
    // changed while the area was hidden.
    refrescaAreaImpresion();
    Visor->setShowPrintableArea(mostrar);
    const QSignalBlocker b1(btnPrintableArea), b2(PrintableArea1);
    btnPrintableArea->setChecked(mostrar);
    PrintableArea1->setChecked(mostrar);
}

void TVistaPreliminar::ConfigurarPagina()
{
    // The dialog shows the page of the report on screen, landscape included.
    Impresora().setPageOrientation(Visor->orientation());
    QPageSetupDialog dlg(&Impresora(), this);
    if (dlg.exec() == QDialog::Accepted) {
        // Skipped while the area is hidden: AreaImpresion reads it anew when it is turned on.
        if (Visor->showPrintableArea())
            refrescaAreaImpresion();
        Visor->viewport()->update();
    }
}

void TVistaPreliminar::ConfigurarImpresora()
{
    QPrintDialog dlg(&Impresora(), this);
    dlg.setWindowTitle(QStringLiteral("Configurar impresora"));
    // Without options the dialog does not offer the page range and current page that Imprimir
    // turns on; here it serves to choose and set up the printer.
    dlg.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    if (dlg.exec() == QDialog::Accepted) {
        refrescaAreaImpresion();
        Visor->viewport()->update();
    }
}

// Asks what to print and passes it to ImprimePaginas. During a live build the request is kept for
// later; during a build without the window, or with no pages, nothing happens.
void TVistaPreliminar::Imprimir()
{
    if (Visor->isBuilding() && vivo_ == Vivo::Mostrada)
        return pideAlTerminar(Pendiente::Imprimir);
    if (Visor->isBuilding() || Visor->pageCount() == 0)
        return;
    const int n = Visor->pageCount();
    QPrinter& pr = Impresora();
    // The printer outlives each printing, so the range and copies of the last one are cleared:
    // pages 3 to 5 of an earlier report must not be proposed for this one.
    pr.setPrintRange(QPrinter::AllPages);
    pr.setFromTo(1, n);
    pr.setCopyCount(1);
    QPrintDialog dlg(&pr, this);
    dlg.setMinMax(1, n);
    dlg.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCurrentPage
                   | QAbstractPrintDialog::PrintShowPageSize);
    if (dlg.exec() != QDialog::Accepted)
        return;
    // All the pages, unless the dialog's answer below narrows them.
    int desde = 1, hasta = n;
    switch (pr.printRange()) {
    case QPrinter::PageRange:
        desde = pr.fromPage();
        hasta = pr.toPage();
        break;
    case QPrinter::CurrentPage:
        desde = hasta = Visor->currentPageNumber();
        break;
    default:
        break;
    }
    ImprimePaginas(pr, desde, hasta, pr.copyCount());
}

void TVistaPreliminar::ImprimePaginas(QPrinter& impresora, int desde, int hasta, int copias)
{
    // Checked again because this method can be called without passing through Imprimir.
    if (Visor->isBuilding() || Visor->pageCount() == 0)
        return;
    impresora.setDocName(windowTitle());
    PageRenderer::PrintJob job;
    job.fromPage = desde;
    job.toPage = hasta;
    job.copies = copias;
    job.progress = [this](int hechas, int total, int) {
        // `hechas` counts the pages finished, so the one being printed is the next: 2 of 5 done
        // reads "Imprimiendo página 3 de 5 (%40 hecho)...". A total of 0 gives 0 instead of a
        // division by zero.
        const int pct = total > 0 ? hechas * 100 / total : 0;
        panels_[5]->setText(QString::asprintf("Imprimiendo página %d de %d (%%%d hecho)...",
                                              hechas + 1, total, pct));
        // Lets the new text be painted, as printing does not return to the event loop between
        // pages.
        Ui().procesaEventos();
    };
    try {
        Visor->print(impresora, job);
    } catch (const Error& e) {
        Ui().error(e.mensaje());
    }
    // Reached after a failure reported above as well, so the progress text does not stay behind.
    panels_[5]->clear();
}

// "Mayor: A/B" gives "Mayor A B.pdf", and a title made of dots alone gives "Informe.pdf".
QString NombrePDF(const QString& titulo)
{
    // The report's title as a file name: no folder separators nor the
    // characters other systems refuse in a name.
    QString n;
    for (const QChar c : titulo)
        n += (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c)) ? QLatin1Char(' ') : c;
    // Joins the runs of spaces left by the replaced characters and trims the ends.
    n = n.simplified();
    // A leading dot would hide the file on Unix systems. Spaces are tested too because removing a
    // dot may uncover one: ". .x" becomes "x".
    while (n.startsWith(QLatin1Char('.')) || n.startsWith(QLatin1Char(' ')))
        n.remove(0, 1);
    if (n.isEmpty())
        n = QStringLiteral("Informe");
    // The cut comes before the suffix is added, so a long title cannot lose its ".pdf"; the name
    // has at most 124 characters.
    return n.left(120) + QStringLiteral(".pdf");
}

// Follows the same rules as Imprimir for a report still being built, then asks for the file,
// proposing the window's title as its name.
void TVistaPreliminar::GuardaPDF()
{
    if (Visor->isBuilding() && vivo_ == Vivo::Mostrada)
        return pideAlTerminar(Pendiente::PDF);
    if (Visor->isBuilding() || Visor->pageCount() == 0)
        return;
    PeticionFichero p;
    p.titulo = QStringLiteral("Guardar como PDF");
    p.filtro = QStringLiteral("Archivos PDF (*.pdf);;Todos (*.*)");
    p.nombre = NombrePDF(windowTitle());
    const QString fichero = Ui().pideFichero(p);
    // An empty name means that no file was chosen, and nothing is written.
    if (!fichero.isEmpty())
        GuardaComoPDF(fichero);
}

// Writes to a given file without asking, and returns true when it was written. An Error is shown
// to the user and becomes false. Unlike GuardaPDF, it refuses an unfinished report with a message
// and does not put the request off.
bool TVistaPreliminar::GuardaComoPDF(const QString& Fichero)
{
    if (Visor->isBuilding()) {
        Ui().error(QStringLiteral("El listado aún no está completo: no se ha guardado \"%1\".").arg(Fichero));
        return false;
    }
    try {
        // The window's title becomes the document's title too, so both show the same text.
        CreaPDFDeEMF(Visor->pageSources(), Fichero, windowTitle());
        return true;
    } catch (const Error& e) {
        Ui().error(e.mensaje());
        return false;
    }
}

// ---------------------------------------------------------------------------
// The global window

namespace {
// A QPointer turns null by itself when the window is destroyed elsewhere, so get() then makes a
// new one and does not return a dead window.
QPointer<TVistaPreliminar> laVista;
} // namespace

// This object holds no window, so it can exist before QApplication does, which a widget cannot.
TVistaPreliminarGlobal VistaPreliminar;

// Creates the window at the first call and returns the same one until it is destroyed. It has no
// parent, so it lasts until libera() or another delete.
TVistaPreliminar& TVistaPreliminarGlobal::get() const
{
    if (!laVista)
        laVista = new TVistaPreliminar();
    return *laVista;
}

// Answers without creating the window, which get() would do.
bool TVistaPreliminarGlobal::existe() const { return !laVista.isNull(); }

void TVistaPreliminarGlobal::libera()
{
    // Deleting null does nothing, so this may be called when there is no window, or twice.
    // References obtained from get() are no longer valid afterwards.
    delete laVista.data();
    laVista = nullptr;
}
