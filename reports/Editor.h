#pragma once
// Unit Editor: the budget dossier editor TEditor (pre-created Editor). It
// loads one of the eleven documents of the year folder, fills its merge
// fields from CamposTexto and lets the user edit, save, print and export a
// range of pages to PDF.
//
// A document file is UTF-8: a first line of ours with the four page margins
// in millimetres, then the body as Qt HTML. A merge field is a run whose
// anchor href is "campo:<id>". Files in the older marking (an anchor *named*
// "campo:<id>", which Qt does not keep whole through a fill and a save) are
// rewritten to the href form before they are parsed.
#include "engine/Globales.h"
#include "core/services/Precreado.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <array>
#include <memory>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QMenuBar;
class QMimeData;
class QPagedPaintDevice;
class QPaintDevice;
class QPrinter;
class QStatusBar;
class QTimer;
class QToolBar;

// The open document has unsaved changes; the full path of the open document.
extern bool TextoModificado;
extern QString RutaDocumento;

// The documents of the dossier by TipoDocumento 0..10: file and title.
struct DocumentoDossier {
    const char* fichero;
    const char* titulo;
};
extern const std::array<DocumentoDossier, 11> DocumentosDossier;

// Page margins in millimetres; the page is A4 portrait.
struct MargenesMm {
    double izquierdo = 25, superior = 25, derecho = 25, inferior = 25;
    bool operator==(const MargenesMm&) const = default;
};
inline constexpr double AnchoA4Mm = 210, AltoA4Mm = 297, MargenMinimoMm = 0.1;

// ---- The file format ----------------------------------------------------------

// The older marking rewritten: every <a name="campo:ID"> becomes <a href="campo:ID">.
QString ReescribeMarcaAntigua(const QString& html);
// Reads a document file: its HTML (old marking rewritten) and margins. A file
// without our first line is taken as HTML with the default margins. False,
// with the cause in *error, for a missing, unreadable, oversized, non-UTF-8
// file or a first line that does not hold four valid margins.
bool LeeDocumento(const QString& ruta, QString* html, MargenesMm* margenes, QString* error);
// What a file holds for `doc` and `margenes`.
QByteArray SerializaDocumento(const QTextDocument& doc, const MargenesMm& margenes);
// Writes the file whole through a temporary file renamed over it; a file
// marked read-only is refused. False, with the cause in *error.
bool GuardaDocumento(const QString& ruta, const QTextDocument& doc, const MargenesMm& margenes, QString* error);
// Takes off the link look (colour, underline) the HTML import gives the
// field runs.
void QuitaAspectoEnlace(QTextDocument& doc);

// ---- Merge fields ---------------------------------------------------------------

struct CampoDocumento {
    int id = 0;
    int inicio = 0, fin = 0;   // character positions of the run
};
// The field runs of `doc` in document order.
QList<CampoDocumento> CamposDe(const QTextDocument& doc);
// The text of field `id`; *conocido false (and "") for an id of no list.
// An empty text gives " " so the field keeps a character to live in.
QString TextoCampo(int id, const TCamposTexto& campos, bool* conocido = nullptr);
// Fills every run of a known id (every occurrence) keeping its format; the
// runs of unknown ids keep their text.
void RellenaCampos(QTextDocument& doc, const TCamposTexto& campos);

// ---- Pages ----------------------------------------------------------------------

// The four margin texts (mm, "," or "." decimals) checked: each a number of
// at least 0,1 that leaves a text area on the A4 page. False with the index
// of the first bad text (0 left, 1 top, 2 right, 3 bottom) and the message.
bool ValidaMargenes(const QStringList& textos, MargenesMm* salida, int* campoMal, QString* mensaje);
// A margin as the dialog shows it ("25", "12,5").
QString TextoMargen(double mm);
// A copy of `doc` laid out in A4 pages with `margenes` on `dispositivo`.
std::unique_ptr<QTextDocument> MaquetaPaginas(const QTextDocument& doc, const MargenesMm& margenes,
                                              QPaintDevice* dispositivo);
// Pages of a laid-out `maqueta`: at least 1, whatever its layout gives.
int PaginasDe(QTextDocument& maqueta);
// Pages of `doc` on A4 with `margenes`.
int CuentaPaginas(const QTextDocument& doc, const MargenesMm& margenes);
// Draws pages desde..hasta (1-based) of `maqueta` on `dispositivo`, whose
// painter origin is the paper's corner, `copias` times.
bool PintaPaginas(QTextDocument& maqueta, const MargenesMm& margenes, QPagedPaintDevice* dispositivo, int desde,
                  int hasta, int copias = 1);
// Pages desde..hasta of `doc` as a PDF at `ruta`, written whole through a
// temporary file, titled `titulo` (the file's base name when blank). False,
// with the cause in *error, leaving an earlier file whole.
bool EscribePdf(const QTextDocument& doc, const MargenesMm& margenes, int desde, int hasta, const QString& ruta,
                QString* error, const QString& titulo = {});

// ---- The window -----------------------------------------------------------------

// The text area. Its documents load no outside resource (DocumentoSeguro);
// what is pasted or dropped is checked and cleaned as a document file is.
class AreaTexto : public QTextEdit {
    Q_OBJECT
public:
    using QTextEdit::QTextEdit;
    // The page views: the text area as wide as the page's text, at the left
    // or centred; 0 for the normal view (the window's width).
    void ponVistaPagina(int anchoPx, bool centrada);

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool canInsertFromMimeData(const QMimeData* fuente) const override;
    void insertFromMimeData(const QMimeData* fuente) override;

private:
    void ajustaMargenes();
    int anchoPagina_ = 0;
    bool centrada_ = false;
};

class TEditor : public QDialog {
    Q_OBJECT
public:
    explicit TEditor(QWidget* parent = nullptr);
    ~TEditor() override;

    int TipoDocumento = 0;
    int ViewMode = 2;           // 0 normal, 1 page width, 2 page width centred
    MargenesMm Margenes;

    AreaTexto* Texto = nullptr;
    QMenuBar* Menu = nullptr;
    QToolBar* Herramientas = nullptr;
    QToolBar* Formato = nullptr;
    QStatusBar* Estado = nullptr;
    QLabel* Posicion = nullptr;
    QFontComboBox* Fuente = nullptr;
    QComboBox* Tamano = nullptr;

    // The showing's work before the window appears: caption, load, fill.
    // False (a message naming the file shown) when the document cannot be read.
    bool Prepara();
    void MuestraCampos();

    // The commands; the menu entries and tool buttons call these.
    bool Guardar();
    void Salir();
    void Imprimir();
    // Prints pages desde..hasta on an already set-up printer, honouring its copies.
    bool ImprimeEn(QPrinter& impresora, int desde, int hasta);
    void ExportarPdf();
    void ConfigurarPagina();
    void ConfigurarImpresora();
    void Deshacer();
    void Cortar();
    void Copiar();
    void Pegar();
    void Borrar();
    void SeleccionarTodo();
    void Buscar();
    void Reemplazar();
    void Fuente_();
    void Parrafo();
    void AcercaDe();
    void PonVista(int modo);
    void CambiaVista();   // the tool button: 0, 1, 2, 0 ...

    // Find and replace as the dialog runs them. Busca selects the next match
    // after the cursor (wrapping to the start); a search without a match
    // says so. Reemplaza replaces the selected match and finds the next.
    bool Busca(const QString& texto, QTextDocument::FindFlags opciones);
    bool Reemplaza(const QString& texto, const QString& por, QTextDocument::FindFlags opciones);
    int ReemplazaTodo(const QString& texto, const QString& por, QTextDocument::FindFlags opciones);

    // The margins the page set-up accepted (sets TextoModificado).
    void PonMargenes(const MargenesMm& m);
    int Paginas() const;
    // Page, line and column shown in the status bar.
    QString TextoEstado() const;

    QAction *AcGuardar = nullptr, *AcImprimir = nullptr, *AcConfigurarPagina = nullptr,
            *AcConfigurarImpresora = nullptr, *AcSalir = nullptr, *AcDeshacer = nullptr, *AcCortar = nullptr,
            *AcCopiar = nullptr, *AcPegar = nullptr, *AcBorrar = nullptr, *AcSeleccionarTodo = nullptr,
            *AcBuscar = nullptr, *AcReemplazar = nullptr, *AcVistaNormal = nullptr, *AcVistaPagina = nullptr,
            *AcVistaCentrada = nullptr, *AcFuente = nullptr, *AcParrafo = nullptr, *AcAcercaDe = nullptr,
            *AcPdf = nullptr, *AcCambiaVista = nullptr;

public slots:
    // Esc, the close box, Alt+F4 and "Salir": asks to save unsaved changes.
    void reject() override;

private:
    void creaMenus();
    void creaBarras();
    void conecta();
    void conectaDocumento();
    void cambioTexto();
    void actualizaEstado();
    void actualizaFormato();
    void aplicaVista();
    int anchoTextoPx() const;
    QPrinter& impresora();

    bool cargando_ = false;
    int paginas_ = 1;
    QTimer* recuento_ = nullptr;
    std::unique_ptr<QPrinter> impresora_;
    QPointer<QDialog> buscar_;
};

extern Precreado<TEditor> Editor;
