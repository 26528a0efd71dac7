#pragma once
// The preview window every report and document is drawn on and shown in
// before it is printed or saved, and the millimetre drawing methods the
// reports use on its component `Visor`.
#include "platform/print/PrintPreview.h"
#include "platform/print/ThumbnailPreview.h"
#include <QDialog>
#include <functional>

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QPushButton;
class QSlider;
class QSplitter;
class QStatusBar;
class QToolBar;
class QToolButton;

// A colour as the reports give it: 0x00BBGGRR.
using TColor = quint32;

// The preview component with the reports' drawing methods. Positions are
// whole millimetres from the page's top-left corner; pen widths are
// hundredths of a millimetre.
class TVisor : public PrintPreview {
    Q_OBJECT
public:
    using PrintPreview::PrintPreview;

    // A line with a black pen of width Grosor and style Estilo (0 solid, 1
    // dash, 2 dot, 3 dash-dot, 4 dash-dot-dot, 5 clear, 6 inside frame).
    void PintaLinea(int X1, int Y1, int X2, int Y2, int Grosor, int Estilo);
    // The outline as four lines with a solid black pen of width Grosor; the
    // canvas brush style becomes Relleno (0 solid, 1 clear, 2-7 hatches) for
    // what is drawn next. With Sombra 1, a black shadow 1.5 mm right of the
    // right side and below the bottom side; then the brush is clear again
    // with its earlier colour, and the pen width is 2.
    void PintaCaja(int X1, int Y1, int X2, int Y2, int Grosor, int Relleno, int Sombra);
    // One line of text whose top is at Y: Alineacion 1 ends it at X, 2
    // centres it on X, any other value starts it at X. Estilo bits: 1 bold,
    // 2 italic, 4 underline, 8 strike-out. The canvas font is given back
    // afterwards; the alignment stays. The last two arguments are not used.
    void PintaTexto(int X, int Y, const QString& Texto, const QString& Fuente, int Tamano, int Estilo,
                    TColor Color, int Alineacion, int = 0, int = 0);
    // The text word-wrapped inside the rectangle, left-aligned from its top
    // and clipped to it; nothing for an empty text. Font given back after.
    void PintaTextoAjustado(int X1, int Y1, int X2, int Y2, const QString& Texto, const QString& Fuente,
                            int Tamano, int Estilo, TColor Color);
    // Width in millimetres of a text in a font (black; size in points).
    double AnchoTexto(const QString& Texto, const QString& Fuente, int Tamano, int Estilo);
    // Height in millimetres of one line of text in a font.
    double AltoLinea(const QString& Fuente, int Tamano, int Estilo);
    // The lines PintaTextoAjustado makes of a text in a width of Ancho mm.
    QStringList LineasAjustadas(double Ancho, const QString& Texto, const QString& Fuente, int Tamano,
                                int Estilo);
};

class TVistaPreliminar : public QDialog {
    Q_OBJECT
public:
    explicit TVistaPreliminar(QWidget* parent = nullptr);
    ~TVistaPreliminar() override;

    TVisor* Visor = nullptr;
    ThumbnailPreview* MiniVisor = nullptr;

    QMenuBar* MainMenu = nullptr;
    QToolBar* ToolBar = nullptr;
    QToolButton* BtnSalir = nullptr;
    QToolButton* btnPrint = nullptr;
    QToolButton* btnSavePDF = nullptr;
    QToolButton* btnSaveTIF = nullptr;          // hidden: no image export
    QToolButton* btnPageSetup = nullptr;
    QToolButton* btnPrintableArea = nullptr;
    QToolButton* btnPrinterSetup = nullptr;
    QToolButton* btnGrayscale = nullptr;
    QToolButton* btnZoomOut = nullptr;
    QToolButton* btnZoom = nullptr;
    QToolButton* btnZoomIn = nullptr;
    QToolButton* btnFirstPage = nullptr;
    QToolButton* btnPriorPage = nullptr;
    QToolButton* btnNextPage = nullptr;
    QToolButton* btnLastPage = nullptr;

    QWidget* GrayscaleOptionsPanel = nullptr;
    QSlider* Contrast = nullptr;
    QSlider* Brightness = nullptr;
    QPushButton* btnGrayReset = nullptr;
    QStatusBar* StatusBar = nullptr;

    // "&Archivo"
    QAction* PageSetup1 = nullptr;
    QAction* PrintableArea1 = nullptr;
    QAction* PrinterSetup1 = nullptr;
    QAction* Print1 = nullptr;
    QAction* Salir1 = nullptr;
    // "&Herramientas"
    QAction* Thumbnails1 = nullptr;
    QAction* SavePDF1 = nullptr;                 // hidden: did nothing
    QAction* SaveTIF1 = nullptr;                 // hidden: did nothing
    QAction* Grayscale1 = nullptr;
    // The Zoom button's drop-down (also "&Zoom" of the menu).
    QMenu* ZoomMenu = nullptr;
    QAction* ZoomPredeterminado = nullptr;
    QAction* ZoomAnchoPagina = nullptr;
    QAction* ZoomAltoPagina = nullptr;
    QAction* ZoomPaginaEntera = nullptr;
    // The thumbnails' pop-up menu.
    QMenu* MiniVisorMenu = nullptr;
    QAction* ReduceVistas = nullptr;
    QAction* AumentaVistas = nullptr;
    QAction* HotTrack1 = nullptr;
    QAction* MultiSeleccion1 = nullptr;
    QAction* GrisesNunca = nullptr;
    QAction* GrisesSiempre = nullptr;
    QAction* GrisesComoPreview = nullptr;

    // Text of status panel `i` (0: page, 1: zoom, 2: hint, 5: printing).
    QString Panel(int i) const;

    // Shown modally (maximised); returns when the user closes it. With
    // `muestraModal` set, that runs instead and its result is returned: tests
    // of the reports look at the pages there without a nested event loop.
    int exec() override;
    std::function<int()> muestraModal;

    // A report's run in the window: it is shown as soon as the first page is
    // complete and stays usable while the rest is built (AlMostrarse runs
    // just before: the run's wait window goes). Paging forward waits for the
    // page asked; printing or saving asked meanwhile runs once the document
    // is complete; closing the window abandons the document, and the next
    // page begun throws DocumentAbandoned (exec then returns at once).
    void ConstruyeALaVista(std::function<void()> AlMostrarse);
    // The end of that run on every path: a window it showed that is not yet
    // in exec (the report failed part-way) is hidden.
    void TerminaALaVista();
    // The window is being shown while its document is built.
    bool ALaVista() const { return vivo_ == Vivo::Mostrada; }

    // Commands.
    void Salir1Click();
    void Imprimir();                  // the print dialog, then ImprimePaginas
    // Prints pages desde..hasta (1-based) once per copy, captioned as the
    // window; progress in panel 5. Failures are shown through Ui().
    void ImprimePaginas(QPrinter& impresora, int desde, int hasta, int copias);
    void GuardaPDF();                 // the file question "Guardar como PDF", then GuardaComoPDF
    // Writes every page into `Fichero`; a failure is shown through Ui()
    // naming the file. Returns whether the file was written.
    bool GuardaComoPDF(const QString& Fichero);
    void ConfigurarPagina();
    void ConfigurarImpresora();
    void AreaImpresion(bool mostrar);
    void Grises(bool activo);
    void ZoomSiguiente();             // the Zoom button's cycle
    void Miniaturas(bool visibles);

    // The printer used for set-up and printing, created on first use.
    QPrinter& Impresora();

protected:
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    void done(int r) override;

private:
    enum class Vivo { No, Esperando, Mostrada, Cerrada };
    enum class Pendiente { Nada, Imprimir, PDF };
    void paginaTerminada(int terminadas);
    void pideAlTerminar(Pendiente p);
    void buildUi();
    void actualizaPaginas();
    void actualizaZoom();
    void actualizaGrises();
    void iniciaPagina(int numero);
    void refrescaAreaImpresion();

    QLabel* panels_[6] = {};
    QSplitter* split_ = nullptr;
    QPrinter* impresora_ = nullptr;
    QActionGroup* zoomGroup_ = nullptr;
    Vivo vivo_ = Vivo::No;
    Pendiente pendiente_ = Pendiente::Nada;
    std::function<void()> alMostrarse_;
};

// The window, created on first use and kept for the whole run:
// VistaPreliminar->Visor->PintaTexto(...), VistaPreliminar->exec().
class TVistaPreliminarGlobal {
public:
    TVistaPreliminar* operator->() const { return &get(); }
    TVistaPreliminar& operator*() const { return get(); }
    TVistaPreliminar& get() const;
    bool existe() const;
    // Destroys the window (at the end of the run, before the application).
    void libera();
};
// The file name "Guardar como PDF" proposes for a report titled `titulo`:
// the title, cleaned of what a file name cannot hold, and ".pdf".
QString NombrePDF(const QString& titulo);

extern TVistaPreliminarGlobal VistaPreliminar;
