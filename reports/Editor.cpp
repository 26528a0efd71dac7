/*
 * Runs the dossier editor window: it loads one of eleven documents into a rich text area, lets the
 * user edit it, and saves, prints or exports it to PDF. Prepara must succeed first; it builds a
 * filled document apart from the window, swaps it in and reconnects its change signal. Every edit
 * then reaches cambioTexto, which marks the text as modified and restarts a timer that recounts
 * the pages and refreshes the status bar. Margenes feeds the page count, the on-screen width,
 * printing and saving alike, so a change to it has to refresh them together. Closing by any route
 * goes through reject, which relies on the global TextoModificado to decide whether to ask about
 * saving.
 */
#include "reports/Editor.h"
#include "reports/HtmlDocumento.h"

#include "core/shell/AcercaDe.h"
#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "core/services/Mensajes.h"
#include "engine/Ui.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QMenuBar>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QScreen>
#include <QScrollBar>
#include <QStandardPaths>
#include <QStatusBar>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <cmath>
#include <vector>
#include "reports/EditorComun.h"
#include "reports/EditorDialogos.h"

using namespace editor;


bool TextoModificado = false;
// Empty means that no document is open. Prepara clears it before loading and sets it again only
// after a good read, and Guardar refuses to write while it is empty.
QString RutaDocumento;
Precreado<TEditor> Editor;

// The position in the table is the TipoDocumento, so the order is part of the contract: 0 opens
// Portada.dat and 10 opens EstabilidadLiquidacion.dat. Prepara clamps to 0..10, and that limit
// must change together with the size of the array. Titles are read with fromUtf8, so the accented
// text has to stay UTF-8.
const std::array<DocumentoDossier, 11> DocumentosDossier = {{
    {"Portada.dat", "Portada Expediente"},
    {"CopiaCertificada.dat", "Copia Certificada"},
    {"MemoriaExplicativa.dat", "Memoria Explicativa"},
    {"SituacionDeLaDeuda.dat", "Situación de la Deuda"},
    {"PlanDeInversiones.dat", "Plan de Inversiones Cuatrienal"},
    {"InformeEconomico.dat", "Informe Económico"},
    {"BasesDeEjecucion.dat", "Bases de Ejecución"},
    {"ExpedienteDeTramitacion.dat", "Expediente de Tramitación"},
    {"RemisionyAnuncio.dat", "Edicto, Remisión y Anuncio"},
    {"EstabilidadPresupuesto.dat", "Informe de Estabilidad Presupuestaria"},
    {"EstabilidadLiquidacion.dat", "Informe sobre Estabilidad. Liquidación"},
}};

namespace {

// Turns a typed page number into an int: " 12 " gives 12, while "abc", "3x" or a blank gives 0.
// Pages start at 1, so ExportarPdf rejects the 0 with the same check that catches pages out of
// range.
int ALinea(const QString& t)
{
    bool ok = false;
    const int n = t.trimmed().toInt(&ok);
    return ok ? n : 0;
}

} // namespace

// ---- The window -----------------------------------------------------------------

bool AreaTexto::canInsertFromMimeData(const QMimeData* fuente) const
{
    // Qt asks this before both a paste and a drop, and canPaste in Pegar depends on it too. It
    // must accept the same kinds that insertFromMimeData handles.
    return fuente->hasHtml() || fuente->hasText();
}

void AreaTexto::insertFromMimeData(const QMimeData* fuente)
{
    // Only HTML, checked and cleaned as a document file is, or plain text:
    // never the markdown or Qt rich text a clipboard may also offer.
    QTextDocumentFragment trozo;
    // HTML wins when the clipboard offers both kinds. If DepuraHtml refuses it, nothing is
    // inserted: there is no fallback to the plain text, and the user is told the cause.
    if (fuente->hasHtml()) {
        QString limpio, causa;
        if (!DepuraHtml(fuente->html(), &limpio, &causa)) {
            MuestraAvisoError(QStringLiteral("No se puede pegar el texto: %1.").arg(causa));
            return;
        }
        // The document is passed as the resource provider, so whatever the fragment refers to is
        // resolved through the document's own loading rules rather than by a default loader.
        trozo = QTextDocumentFragment::fromHtml(limpio, document());
    } else if (fuente->hasText()) {
        trozo = QTextDocumentFragment::fromPlainText(fuente->text());
    } else {
        return;
    }
    textCursor().insertFragment(trozo);
    ensureCursorVisible();
}

void AreaTexto::ponVistaPagina(int anchoPx, bool centrada)
{
    // Both values are stored before ajustaMargenes runs, because it reads them here and again at
    // each later resize.
    anchoPagina_ = anchoPx;
    centrada_ = centrada;
    if (anchoPx <= 0) {
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        // A fixed wrap width makes lines break at the width of the page's text whatever the size
        // of the window. In the normal view they follow the window instead.
        setLineWrapColumnOrWidth(anchoPx);
    }
    ajustaMargenes();
}

// The side margins depend on the widget's width, so they are worked out again after the base class
// has handled the new size.
void AreaTexto::resizeEvent(QResizeEvent* e)
{
    QTextEdit::resizeEvent(e);
    ajustaMargenes();
}

void AreaTexto::ajustaMargenes()
{
    if (anchoPagina_ <= 0) {
        setViewportMargins(0, 0, 0, 0);
        return;
    }
    // The white area is the page's text and the document's own margin.
    const int pagina = anchoPagina_ + 2 * int(document()->documentMargin()) + 2;
    // Space left over beside the page, never below 0 when the window is narrower than the page.
    // With a text width of 600, a document margin of 4, a widget of 1000, a scroll bar of 16 and a
    // frame of 1, the page takes 600 + 8 + 2 = 610 and 1000 - 610 - 16 - 2 = 372 remain. Centred,
    // that gives 186 on each side; otherwise all 372 go to the right.
    const int libre = std::max(0, width() - pagina - verticalScrollBar()->sizeHint().width() - 2 * frameWidth());
    const int izquierdo = centrada_ ? libre / 2 : 0;
    setViewportMargins(izquierdo, 0, libre - izquierdo, 0);
}

TEditor::TEditor(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Editor"));
    setWindowFlags(windowFlags() | Qt::WindowMinMaxButtonsHint);
    setSizeGripEnabled(true);
    auto* capa = new QVBoxLayout(this);
    capa->setContentsMargins(0, 0, 0, 0);
    capa->setSpacing(0);
    Menu = new QMenuBar(this);
    capa->setMenuBar(Menu);
    Herramientas = new QToolBar(QStringLiteral("Herramientas"), this);
    Formato = new QToolBar(QStringLiteral("Formato"), this);
    capa->addWidget(Herramientas);
    capa->addWidget(Formato);
    Texto = new AreaTexto(this);
    // Installed before conecta runs, since the change signal is connected to the document in place
    // at that moment.
    Texto->setDocument(new DocumentoSeguro(Texto));
    Texto->setAcceptRichText(true);
    capa->addWidget(Texto, 1);
    Estado = new QStatusBar(this);
    Posicion = new QLabel(Estado);
    Estado->addWidget(Posicion, 1);
    capa->addWidget(Estado);
    recuento_ = new QTimer(this);
    // Single shot, and restarted by each edit, so the page count runs once, 300 ms after the last
    // change, and not at every keystroke.
    recuento_->setSingleShot(true);
    recuento_->setInterval(300);
    connect(recuento_, &QTimer::timeout, this, [this] {
        paginas_ = CuentaPaginas(*Texto->document(), Margenes);
        actualizaEstado();
    });
    // The order matters: creaBarras puts actions made by creaMenus on the toolbar, and conecta
    // uses AcDeshacer. Called earlier, either would work with null actions.
    creaMenus();
    creaBarras();
    conecta();
    resize(1000, 760);
}

TEditor::~TEditor() = default;

void TEditor::creaMenus()
{
    // Adds a menu entry and connects it to a command. It takes only members that return void and
    // have no arguments, which is why Guardar, returning bool, is connected through a lambda
    // below.
    auto accion = [this](QMenu* menu, const QString& texto, void (TEditor::*slot)()) {
        QAction* a = menu->addAction(texto);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    QMenu* archivo = Menu->addMenu(QStringLiteral("&Archivo"));
    AcGuardar = archivo->addAction(QStringLiteral("&Guardar"));
    connect(AcGuardar, &QAction::triggered, this, [this] { Guardar(); });
    AcGuardar->setShortcut(QKeySequence::Save);
    AcImprimir = accion(archivo, QStringLiteral("&Imprimir"), &TEditor::Imprimir);
    AcImprimir->setShortcut(QKeySequence::Print);
    AcConfigurarPagina = accion(archivo, QStringLiteral("&Configurar Página"), &TEditor::ConfigurarPagina);
    AcConfigurarImpresora = accion(archivo, QStringLiteral("Configurar Impresora"), &TEditor::ConfigurarImpresora);
    archivo->addSeparator();
    AcSalir = accion(archivo, QStringLiteral("&Salir"), &TEditor::Salir);

    QMenu* edicion = Menu->addMenu(QStringLiteral("&Edición"));
    AcDeshacer = accion(edicion, QStringLiteral("&Deshacer"), &TEditor::Deshacer);
    AcDeshacer->setShortcut(QKeySequence::Undo);
    edicion->addSeparator();
    AcCortar = accion(edicion, QStringLiteral("Co&rtar"), &TEditor::Cortar);
    AcCortar->setShortcut(QKeySequence::Cut);
    AcCopiar = accion(edicion, QStringLiteral("&Copiar"), &TEditor::Copiar);
    AcCopiar->setShortcut(QKeySequence::Copy);
    AcPegar = accion(edicion, QStringLiteral("&Pegar"), &TEditor::Pegar);
    AcPegar->setShortcut(QKeySequence::Paste);
    AcBorrar = accion(edicion, QStringLiteral("&Borrar"), &TEditor::Borrar);
    AcSeleccionarTodo = accion(edicion, QStringLiteral("Seleccionar &Todo"), &TEditor::SeleccionarTodo);
    AcSeleccionarTodo->setShortcut(QKeySequence::SelectAll);
    edicion->addSeparator();
    AcBuscar = accion(edicion, QStringLiteral("Bu&scar"), &TEditor::Buscar);
    AcBuscar->setShortcut(QKeySequence::Find);
    AcReemplazar = accion(edicion, QStringLiteral("&Reemplazar"), &TEditor::Reemplazar);
    AcReemplazar->setShortcut(QKeySequence::Replace);

    QMenu* ver = Menu->addMenu(QStringLiteral("&Ver"));
    AcVistaNormal = ver->addAction(QStringLiteral("Vista &Normal"));
    AcVistaPagina = ver->addAction(QStringLiteral("Vista de &página"));
    AcVistaCentrada = ver->addAction(QStringLiteral("Vista Página &Centrada"));
    QAction* vistas[3] = {AcVistaNormal, AcVistaPagina, AcVistaCentrada};
    for (int i = 0; i < 3; ++i) {
        vistas[i]->setCheckable(true);
        // The index doubles as the ViewMode value, so the order of the array must match 0 normal,
        // 1 page, 2 centred.
        connect(vistas[i], &QAction::triggered, this, [this, i] { PonVista(i); });
    }

    QMenu* formato = Menu->addMenu(QStringLiteral("&Formato"));
    AcFuente = accion(formato, QStringLiteral("&Fuente"), &TEditor::Fuente_);
    AcParrafo = accion(formato, QStringLiteral("&Párrafo"), &TEditor::Parrafo);

    QMenu* ayuda = Menu->addMenu(QStringLiteral("Ay&uda"));
    AcAcercaDe = accion(ayuda, QStringLiteral("Acerca de"), &TEditor::AcercaDe);
}

void TEditor::creaBarras()
{
    auto icono = [this](QStyle::StandardPixmap p) { return style()->standardIcon(p); };
    // Puts an existing action on the toolbar, so menu entry and button share their enabled state
    // and their command. A null icon leaves the action's icon alone, and the button then shows its
    // text.
    auto boton = [this](QAction* a, const QIcon& i, const QString& pista) {
        if (!i.isNull())
            a->setIcon(i);
        a->setToolTip(pista);
        a->setStatusTip(pista);
        Herramientas->addAction(a);
    };
    boton(AcSalir, icono(QStyle::SP_DialogCloseButton), QStringLiteral("Salir"));
    Herramientas->addSeparator();
    boton(AcImprimir, QIcon::fromTheme(QStringLiteral("document-print")), QStringLiteral("Imprimir"));
    boton(AcGuardar, icono(QStyle::SP_DialogSaveButton), QStringLiteral("Guardar"));
    AcPdf = new QAction(QStringLiteral("PDF"), this);
    connect(AcPdf, &QAction::triggered, this, &TEditor::ExportarPdf);
    boton(AcPdf, QIcon(), QStringLiteral("Exportar a PDF"));
    Herramientas->addSeparator();
    boton(AcCopiar, QIcon::fromTheme(QStringLiteral("edit-copy")), QStringLiteral("Copiar"));
    boton(AcCortar, QIcon::fromTheme(QStringLiteral("edit-cut")), QStringLiteral("Cortar"));
    boton(AcPegar, QIcon::fromTheme(QStringLiteral("edit-paste")), QStringLiteral("Pegar"));
    boton(AcDeshacer, icono(QStyle::SP_ArrowBack), QStringLiteral("Deshacer"));
    Herramientas->addSeparator();
    AcCambiaVista = new QAction(QStringLiteral("Vista"), this);
    connect(AcCambiaVista, &QAction::triggered, this, &TEditor::CambiaVista);
    boton(AcCambiaVista, icono(QStyle::SP_FileDialogDetailedView), QStringLiteral("Vista de Página"));
    Herramientas->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // The button bar: font, size, styles, alignment.
    Fuente = new QFontComboBox(Formato);
    Formato->addWidget(Fuente);
    Tamano = new QComboBox(Formato);
    Tamano->setEditable(true);
    for (int s : {8, 9, 10, 11, 12, 14, 16, 18, 20, 24, 28, 36})
        Tamano->addItem(QString::number(s));
    Formato->addWidget(Tamano);
    // The bar's boxes stand above the text, which is made before them.
    QWidget::setTabOrder(Tamano, Texto);
    // textActivated fires only when the user picks or enters a value, not when the code sets the
    // box. The update from currentCharFormatChanged below therefore does not write the font back
    // into the text.
    connect(Fuente, &QFontComboBox::textActivated, this, [this](const QString& f) {
        QTextCharFormat c;
        c.setFontFamilies({f});
        Texto->mergeCurrentCharFormat(c);
        // Focus returns to the text so that the next keys are typed there with the chosen format.
        Texto->setFocus();
    });
    connect(Tamano, &QComboBox::textActivated, this, [this](const QString& t) {
        const double s = t.toDouble();
        // Text that is no number converts to 0 and is ignored, as are negative sizes and sizes
        // above 200; "12.5" is accepted.
        if (s <= 0 || s > 200)
            return;
        QTextCharFormat c;
        c.setFontPointSize(s);
        Texto->mergeCurrentCharFormat(c);
        Texto->setFocus();
    });
    // Builds a toggle button for one character style. The function passed in sets just one
    // property on an empty format, so merging it leaves the font, size and other styles of the
    // text as they are.
    auto estilo = [this](const QString& rotulo, const QString& pista, auto aplica) {
        QAction* a = Formato->addAction(rotulo);
        a->setToolTip(pista);
        a->setCheckable(true);
        connect(a, &QAction::triggered, this, [this, aplica](bool activo) {
            QTextCharFormat c;
            aplica(c, activo);
            Texto->mergeCurrentCharFormat(c);
        });
        return a;
    };
    QAction* negrita = estilo(QStringLiteral("N"), QStringLiteral("Negrita"),
                              [](QTextCharFormat& c, bool a) { c.setFontWeight(a ? QFont::Bold : QFont::Normal); });
    QAction* cursiva = estilo(QStringLiteral("K"), QStringLiteral("Cursiva"),
                              [](QTextCharFormat& c, bool a) { c.setFontItalic(a); });
    QAction* subrayado = estilo(QStringLiteral("S"), QStringLiteral("Subrayado"),
                                [](QTextCharFormat& c, bool a) { c.setFontUnderline(a); });
    QFont f = negrita->font();
    f.setBold(true);
    negrita->setFont(f);
    f = cursiva->font();
    f.setItalic(true);
    cursiva->setFont(f);
    f = subrayado->font();
    f.setUnderline(true);
    subrayado->setFont(f);
    Formato->addSeparator();
    const std::pair<const char*, Qt::Alignment> alineaciones[4] = {{"Izquierda", Qt::AlignLeft},
                                                                   {"Centrado", Qt::AlignHCenter},
                                                                   {"Derecha", Qt::AlignRight},
                                                                   {"Justificado", Qt::AlignJustify}};
    for (const auto& [nombre, a] : alineaciones) {
        QAction* ac = Formato->addAction(QString::fromUtf8(nombre));
        connect(ac, &QAction::triggered, this, [this, a = a] { Texto->setAlignment(a); });
    }
    // Keeps the bar in step with the text under the cursor. The style buttons act on triggered,
    // which setChecked does not emit, so updating them here does not change the text.
    connect(Texto, &QTextEdit::currentCharFormatChanged, this, [this, negrita, cursiva, subrayado](const QTextCharFormat& c) {
        // Heavier weights than bold also show the button pressed.
        negrita->setChecked(c.fontWeight() >= QFont::Bold);
        cursiva->setChecked(c.fontItalic());
        subrayado->setChecked(c.fontUnderline());
        const QStringList familias = c.fontFamilies().toStringList();
        // A format without a family or a point size leaves the box with its last value.
        if (!familias.isEmpty())
            Fuente->setCurrentFont(QFont(familias.first()));
        if (c.fontPointSize() > 0)
            Tamano->setEditText(QString::number(c.fontPointSize()));
    });
}

void TEditor::conecta()
{
    conectaDocumento();
    connect(Texto, &QTextEdit::cursorPositionChanged, this, &TEditor::actualizaEstado);
    connect(Texto, &QTextEdit::copyAvailable, this, [this](bool) { actualizaFormato(); });
    connect(Texto, &QTextEdit::undoAvailable, AcDeshacer, &QAction::setEnabled);
}

// The signal belongs to the document and not to the text area, so this must be called again each
// time Prepara installs a new document. Without it, edits would no longer set TextoModificado.
void TEditor::conectaDocumento()
{
    connect(Texto->document(), &QTextDocument::contentsChanged, this, &TEditor::cambioTexto);
}

void TEditor::cambioTexto()
{
    // Set while the program itself fills the text. Such changes count neither as edits by the user
    // nor as a reason to recount the pages.
    if (cargando_)
        return;
    TextoModificado = true;
    recuento_->start();
}

void TEditor::actualizaFormato()
{
    const bool seleccion = Texto->textCursor().hasSelection();
    AcCopiar->setEnabled(seleccion);
    AcCortar->setEnabled(seleccion);
    AcBorrar->setEnabled(seleccion);
}

QString TEditor::TextoEstado() const
{
    const QTextCursor c = Texto->textCursor();
    const QTextBlock b = c.block();
    int linea = 1;
    // Adds up the lines of the paragraphs before the cursor as wrapped on screen, counting a
    // paragraph not yet laid out as 1. With paragraphs of 2 and 3 lines above and the cursor on
    // the second line of the next, the result is 1 + 2 + 3 + 1 = 7. The number therefore changes
    // with the view width.
    for (QTextBlock x = Texto->document()->begin(); x.isValid() && x != b; x = x.next())
        linea += std::max(1, x.layout() ? x.layout()->lineCount() : 1);
    const int enBloque = c.positionInBlock();
    if (b.layout() && b.layout()->lineCount() > 0) {
        const QTextLine l = b.layout()->lineForTextPosition(enBloque);
        if (l.isValid())
            linea += l.lineNumber();
    }
    // The page of the cursor's paragraph, by its place among the pages.
    const qreal alto = Texto->document()->size().height();
    const qreal y = Texto->document()->documentLayout()->blockBoundingRect(b).top();
    // An estimate by proportion, as the screen layout has no page breaks. With a height of 3000, 3
    // pages and a paragraph starting at 1500, it gives 1 + int(0.5 * 3) = 2. The minimum keeps it
    // from passing the last page, and an empty height gives page 1.
    const int pagina = alto > 0 ? std::min(paginas_, 1 + int(y / alto * paginas_)) : 1;
    return QStringLiteral("Página %1 de %2    Línea %3    Columna %4")
        .arg(pagina)
        .arg(paginas_)
        .arg(linea)
        .arg(enBloque + 1);
}

void TEditor::actualizaEstado()
{
    Posicion->setText(TextoEstado());
    actualizaFormato();
}

int TEditor::anchoTextoPx() const
{
    // Width of the page's text on screen. Margins of 25 mm on each side leave 210 - 50 = 160 mm,
    // which at 4 pixels per mm would be 640.
    return int(std::lround((AnchoA4Mm - Margenes.izquierdo - Margenes.derecho) * PxPorMm(Texto)));
}

void TEditor::aplicaVista()
{
    // All three marks are set each time. Clicking the view already in use makes Qt untick its
    // entry, and this ticks it again.
    AcVistaNormal->setChecked(ViewMode == 0);
    AcVistaPagina->setChecked(ViewMode == 1);
    AcVistaCentrada->setChecked(ViewMode == 2);
    Texto->ponVistaPagina(ViewMode == 0 ? 0 : anchoTextoPx(), ViewMode == 2);
}

void TEditor::PonVista(int modo)
{
    // Values out of range go to the nearest view, so 7 becomes 2.
    ViewMode = std::clamp(modo, 0, 2);
    aplicaVista();
}

void TEditor::CambiaVista()
{
    PonVista((ViewMode + 1) % 3);
}

// The last count made, which can trail the text until the timer set by cambioTexto fires.
int TEditor::Paginas() const
{
    return paginas_;
}

bool TEditor::Prepara()
{
    // Both are reset before anything can fail. After a failed read the former text is still in the
    // text area, but it has no path, so Guardar cannot write it over a file.
    TextoModificado = false;
    RutaDocumento.clear();
    const int tipo = std::clamp(TipoDocumento, 0, 10);
    const DocumentoDossier& d = DocumentosDossier[size_t(tipo)];
    setWindowTitle(QStringLiteral("Presupuesto ") + Ejercicio + QStringLiteral(" - ") + QString::fromUtf8(d.titulo));
    const QString ruta = RutaDatos + QString::fromUtf8(d.fichero);
    QString html, error;
    MargenesMm m;
    if (!LeeDocumento(ruta, &html, &m, &error)) {
        MuestraAvisoError(error);
        return false;
    }
    RutaDocumento = ruta;
    cargando_ = true;
    // Read and filled away from the window, whose layout would follow every
    // step; the text area takes it whole and drops the one before.
    auto* doc = new DocumentoSeguro(Texto);
    // Loading and filling stay out of the undo history. Undo stops at the filled document and
    // cannot bring back the unfilled fields.
    doc->setUndoRedoEnabled(false);
    doc->setHtml(html);
    QuitaAspectoEnlace(*doc);
    RellenaCampos(*doc, CamposTexto);
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    Texto->setDocument(doc);
    // The new document has no connection to cambioTexto yet.
    conectaDocumento();
    // Assigned before the page count and aplicaVista below, which both depend on it.
    Margenes = m;
    cargando_ = false;
    TextoModificado = false;
    paginas_ = CuentaPaginas(*doc, Margenes);
    Texto->moveCursor(QTextCursor::Start);
    // What is typed first goes into the text, not into the format bar that
    // stands before it in the focus order.
    Texto->setFocus();
    aplicaVista();
    actualizaEstado();
    AcDeshacer->setEnabled(false);
    return true;
}

// Fills the fields again from CamposTexto in the open document. The flag keeps the refill from
// marking the text as modified or starting a page count, and its former value is put back in case
// the call comes during a load.
void TEditor::MuestraCampos()
{
    const bool antes = cargando_;
    cargando_ = true;
    RellenaCampos(*Texto->document(), CamposTexto);
    cargando_ = antes;
}

bool TEditor::Guardar()
{
    QString error;
    // With no path GuardaDocumento is not called and the error stays empty, which is how the next
    // line tells "no document" from a failed write.
    if (RutaDocumento.isEmpty() || !GuardaDocumento(RutaDocumento, *Texto->document(), Margenes, &error)) {
        MuestraAvisoError(error.isEmpty() ? QStringLiteral("No hay documento abierto.") : error);
        return false;
    }
    // Cleared only after a successful write, so after a failure reject still asks about the
    // changes.
    TextoModificado = false;
    Texto->document()->setModified(false);
    return true;
}

void TEditor::reject()
{
    if (TextoModificado) {
        switch (MuestraMensaje(QStringLiteral("Texto Modificado. ¿Guardar los Cambios?"), TipoInformacion,
                               BotonSi | BotonNo | BotonCancelar)) {
        case mrYes:
            if (!Guardar())
                return;   // the save failed: the window stays, still modified
            break;
        // The changes are dropped without touching the flag; the next Prepara resets it.
        case mrNo:
            break;
        default:   // "Cancelar" or the box closed: back to the text
            return;
        }
    }
    // The search box works on this window's text, so it is closed along with it.
    if (buscar_)
        buscar_->close();
    QDialog::reject();
}

void TEditor::Salir()
{
    reject();
}

QPrinter& TEditor::impresora()
{
    // Created on first use and kept as long as the window, so the choices made in
    // ConfigurarImpresora are still there when Imprimir opens its dialog.
    if (!impresora_)
        impresora_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *impresora_;
}

bool TEditor::ImprimeEn(QPrinter& p, int desde, int hasta)
{
    p.setFullPage(true);
    // The printer gets no margins of its own; the document's margins are handed to the layout and
    // to the painting instead.
    p.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    std::unique_ptr<QTextDocument> maqueta = MaquetaPaginas(*Texto->document(), Margenes, &p);
    // The range is trimmed to the pages laid out for this printer. In a document of 5 pages, 3 to
    // 9 prints 3 to 5, while 6 to 9 becomes 6 to 5 and returns false without printing.
    hasta = std::min(hasta, PaginasDe(*maqueta));
    if (desde < 1 || desde > hasta)
        return false;
    // A driver that makes the copies itself is asked for them; otherwise
    // the pages go out as many times.
    const int copias = p.supportsMultipleCopies() ? 1 : p.copyCount();
    return PintaPaginas(*maqueta, Margenes, &p, desde, hasta, copias);
}

void TEditor::Imprimir()
{
    QPrinter& p = impresora();
    QPrintDialog dialogo(&p, this);
    dialogo.setMinMax(1, paginas_);
    dialogo.setFromTo(1, paginas_);
    dialogo.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialogo.setOption(QAbstractPrintDialog::PrintSelection, Texto->textCursor().hasSelection());
    dialogo.setPrintRange(QAbstractPrintDialog::AllPages);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    bool bien = false;
    // The selection is copied to a document of its own and laid out from page 1 with the same
    // margins. ImprimeEn is not used here because it lays out the whole text.
    if (p.printRange() == QPrinter::Selection && Texto->textCursor().hasSelection()) {
        DocumentoSeguro seleccion;
        seleccion.setHtml(Texto->textCursor().selection().toHtml());
        p.setFullPage(true);
        p.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        std::unique_ptr<QTextDocument> maqueta = MaquetaPaginas(seleccion, Margenes, &p);
        bien = PintaPaginas(*maqueta, Margenes, &p, 1, PaginasDe(*maqueta),
                            p.supportsMultipleCopies() ? 1 : p.copyCount());
    } else if (p.printRange() == QPrinter::PageRange) {
        bien = ImprimeEn(p, p.fromPage(), p.toPage());
    } else {
        bien = ImprimeEn(p, 1, paginas_);
    }
    if (!bien)
        MuestraAvisoError(QStringLiteral("No se pudo imprimir el documento."));
}

void TEditor::ExportarPdf()
{
    // Counted now rather than left to the timer, because an edit made a moment ago may not be in
    // paginas_ yet and the range is checked against it.
    paginas_ = CuentaPaginas(*Texto->document(), Margenes);
    PeticionNumero desde;
    desde.titulo = QStringLiteral("Página Comienzo");
    desde.etiqueta = QStringLiteral("Desde Pág.: ");
    desde.minimo = 1;
    desde.valor = QStringLiteral("1");
    // A refused request or a blank value ends the export without a message; the same holds for the
    // final page and the file name.
    if (!Ui().pideNumero(desde) || desde.valor.trimmed().isEmpty())
        return;
    PeticionNumero hasta;
    hasta.titulo = QStringLiteral("Página Final");
    hasta.etiqueta = QStringLiteral("Hasta Pág.: ");
    hasta.minimo = 1;
    hasta.valor = QString::number(paginas_);
    if (!Ui().pideNumero(hasta) || hasta.valor.trimmed().isEmpty())
        return;
    const int primera = ALinea(desde.valor), ultima = ALinea(hasta.valor);
    // Both ends are checked for existence before their order, so the message names the wrong page.
    // With 5 pages, "abc" is reported as page 0 and 9 as page 9, while 4 to 2 passes here and
    // fails the next check.
    for (int n : {primera, ultima})
        if (n < 1 || n > paginas_) {
            MuestraAvisoError(QStringLiteral("El documento tiene las páginas 1 a %1: la página %2 no existe.")
                                  .arg(paginas_)
                                  .arg(n));
            return;
        }
    if (primera > ultima) {
        MuestraAvisoError(QStringLiteral("La página de comienzo (%1) es posterior a la final (%2).").arg(primera).arg(ultima));
        return;
    }
    PeticionFichero f;
    f.guardar = true;
    f.titulo = QStringLiteral("Exportar a PDF");
    f.filtro = QStringLiteral("Documento PDF (*.pdf *.PDF)");
    f.nombre = windowTitle() + QStringLiteral(".pdf");
    f.carpeta = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QString ruta = Ui().pideFichero(f);
    if (ruta.isEmpty())
        return;
    // A name without a suffix gets one, so "informe" becomes "informe.pdf"; a name with a suffix
    // is kept as typed.
    if (QFileInfo(ruta).suffix().isEmpty())
        ruta += QStringLiteral(".pdf");
    QString error;
    if (!EscribePdf(*Texto->document(), Margenes, primera, ultima, ruta, &error, windowTitle())) {
        MuestraAvisoError(error);
        return;
    }
    // The file is already written at this point. If it cannot be opened, the user is told where it
    // is.
    if (!Ui().abreDocumento(ruta))
        MuestraAviso(QStringLiteral("El documento PDF está en %1.").arg(ruta));
}

void TEditor::PonMargenes(const MargenesMm& m)
{
    Margenes = m;
    // Set by hand because the margins are saved in the file but are not part of the text, so
    // changing them does not raise contentsChanged.
    TextoModificado = true;
    paginas_ = CuentaPaginas(*Texto->document(), Margenes);
    aplicaVista();
    actualizaEstado();
}

void TEditor::ConfigurarPagina()
{
    TMargenes dialogo(Margenes, this);
    if (dialogo.exec() == QDialog::Accepted)
        PonMargenes(dialogo.margenes);
}

void TEditor::ConfigurarImpresora()
{
    // The printer and its properties, kept for "Imprimir"; the page itself
    // is the page set-up's.
    QPrintDialog dialogo(&impresora(), this);
    dialogo.setWindowTitle(QStringLiteral("Configurar Impresora"));
    dialogo.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    // The button box is looked up because the dialog does not expose it. Both pointers are
    // checked, and if either is null the button keeps its own text.
    if (auto* botones = dialogo.findChild<QDialogButtonBox*>())
        if (QPushButton* ok = botones->button(QDialogButtonBox::Ok))
            ok->setText(QStringLiteral("Aceptar"));
    MuestraModal(&dialogo);
}

void TEditor::Deshacer()
{
    if (Texto->document()->isUndoAvailable())
        Texto->undo();
}

void TEditor::Cortar()
{
    if (!Texto->textCursor().hasSelection())
        return;
    Texto->cut();
    TextoModificado = true;
}

void TEditor::Copiar()
{
    if (Texto->textCursor().hasSelection())
        Texto->copy();
}

void TEditor::Pegar()
{
    if (!Texto->canPaste())
        return;
    Texto->paste();
    TextoModificado = true;
}

void TEditor::Borrar()
{
    QTextCursor c = Texto->textCursor();
    if (!c.hasSelection())
        return;
    // Unlike Cortar, this leaves the clipboard untouched.
    c.removeSelectedText();
    TextoModificado = true;
}

void TEditor::SeleccionarTodo()
{
    Texto->selectAll();
}

bool TEditor::Busca(const QString& texto, QTextDocument::FindFlags opciones)
{
    QTextDocument* doc = Texto->document();
    // A search forward from a selection begins at its end, so repeating it moves on to the next
    // match. With the cursor at 50 and the only match at 10, this finds nothing and the second
    // search, from the start, selects it.
    QTextCursor c = doc->find(texto, Texto->textCursor(), opciones);
    if (c.isNull())
        c = doc->find(texto, QTextCursor(doc), opciones);
    if (c.isNull()) {
        MuestraAviso(QStringLiteral("No se encuentra «%1»").arg(texto));
        return false;
    }
    Texto->setTextCursor(c);
    return true;
}

bool TEditor::Reemplaza(const QString& texto, const QString& por, QTextDocument::FindFlags opciones)
{
    QTextCursor c = Texto->textCursor();
    const Qt::CaseSensitivity cs =
        opciones & QTextDocument::FindCaseSensitively ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Replaces only if the selection is itself the searched text, under the same rule on case as
    // the search. With anything else selected, or nothing, the call only finds the next match, so
    // the user sees it before it is replaced.
    if (c.hasSelection() && c.selectedText().compare(texto, cs) == 0) {
        c.insertText(por);
        Texto->setTextCursor(c);
    }
    return Busca(texto, opciones);
}

int TEditor::ReemplazaTodo(const QString& texto, const QString& por, QTextDocument::FindFlags opciones)
{
    QTextDocument* doc = Texto->document();
    int n = 0;
    QTextCursor edicion(doc);
    // One edit block around all the replacements makes them a single undo step.
    edicion.beginEditBlock();
    QTextCursor c = doc->find(texto, QTextCursor(doc), opciones);
    while (!c.isNull()) {
        c.insertText(por);
        ++n;
        // The cursor stands after the inserted text, so replacements are not searched again.
        // Changing "a" to "aa" in "a-a" gives "aa-aa" with n = 2 and ends, where searching from
        // the start each time would never finish.
        c = doc->find(texto, c, opciones);
    }
    edicion.endEditBlock();
    if (n == 0)
        MuestraAviso(QStringLiteral("No se encuentra «%1»").arg(texto));
    else
        MuestraAviso(n == 1 ? QStringLiteral("Se ha hecho 1 reemplazo.")
                            : QStringLiteral("Se han hecho %1 reemplazos.").arg(n));
    return n;
}

void TEditor::Buscar()
{
    // An earlier box is closed first, so find and replace are not open side by side. The QPointer
    // turns null if the dialog is destroyed, which keeps this test valid.
    if (buscar_)
        buscar_->close();
    buscar_ = new TBuscar(this, false);
    buscar_->show();
}

void TEditor::Reemplazar()
{
    if (buscar_)
        buscar_->close();
    buscar_ = new TBuscar(this, true);
    buscar_->show();
}

void TEditor::Fuente_()
{
    bool ok = false;
    const QFont f = QFontDialog::getFont(&ok, Texto->currentFont(), this, QStringLiteral("Fuente"));
    if (!ok)
        return;
    QTextCharFormat c;
    // Copies only the properties set in the chosen font, so merging does not overwrite other
    // attributes of the text with defaults.
    c.setFont(f, QTextCharFormat::FontPropertiesSpecifiedOnly);
    Texto->mergeCurrentCharFormat(c);
}

void TEditor::Parrafo()
{
    // The dialog starts from the format of the cursor's paragraph, but the result is merged into
    // all the paragraphs that the selection touches.
    TParrafo dialogo(Texto->textCursor().blockFormat(), this);
    if (MuestraModal(&dialogo) != QDialog::Accepted)
        return;
    QTextCursor c = Texto->textCursor();
    c.mergeBlockFormat(dialogo.formato());
    Texto->setTextCursor(c);
}

void TEditor::AcercaDe()
{
    auto* acerca = new TAcerca(this);
    acerca->exec();
    delete acerca;
}

// ---- The service --------------------------------------------------------------

namespace {

// The initialiser of this constant registers the service at program start, so other units can open
// the editor by service name without including this class. The lambda itself runs only when the
// service is called.
const bool servicio = RegistraServicio(ServicioEditaDocumento(), [](int tipo, const QString& titulo) {
    TEditor* e = Editor.get();
    e->setWindowState(e->windowState() | Qt::WindowMaximized);
    e->setWindowTitle(titulo);
    // Must be set before Prepara, which picks the file from it. If the load fails, Prepara has
    // already shown the reason and the window does not open.
    e->TipoDocumento = tipo;
    if (e->Prepara())
        MuestraModal(e);
});

} // namespace
