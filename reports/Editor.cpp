#include "reports/Editor.h"
#include "reports/HtmlDocumento.h"

#include "core/AcercaDe.h"
#include "core/Comandos.h"
#include "core/Formas.h"
#include "core/Mensajes.h"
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

bool TextoModificado = false;
QString RutaDocumento;
Precreado<TEditor> Editor;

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

const QString PrefijoCampo = QStringLiteral("campo:");
const QString Cabecera = QStringLiteral("<!-- TESMAR-DOCUMENTO 1 MARGENES-MM ");
// A dossier document is a few pages of text; anything far larger is not one.
constexpr qint64 TamanoMaximo = 16 * 1024 * 1024;
// The resolution the pages are counted and written at.
constexpr int PuntosPorPulgada = 300;

// A margin text as written in the first line: "." decimals, at most two.
QString MargenFichero(double mm)
{
    return QString::number(std::round(mm * 100) / 100, 'f', 2).remove(QRegularExpression("\\.?0+$"));
}

// A decimal text with "," or "."; false for anything else.
bool LeeDecimal(QString t, double* v)
{
    t = t.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression forma(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,2})?$"));
    if (!forma.match(t).hasMatch())
        return false;
    *v = t.toDouble();
    return true;
}

bool MismaCampo(const QTextCharFormat& f, int* id)
{
    if (!f.isAnchor())
        return false;
    const QString href = f.anchorHref();
    if (!href.startsWith(PrefijoCampo))
        return false;
    bool ok = false;
    const int n = href.mid(PrefijoCampo.size()).toInt(&ok);
    if (!ok)
        return false;
    *id = n;
    return true;
}

// Calls `f`(fragment, id) for every fragment of a field run, in document order.
template <typename F>
void RecorreTrozosDeCampo(const QTextDocument& doc, F f)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            int id = 0;
            if (fr.isValid() && MismaCampo(fr.charFormat(), &id))
                f(fr, id);
        }
}

double PxPorMm(const QPaintDevice* d) { return d->logicalDpiX() / 25.4; }

} // namespace

// ---- The file format ----------------------------------------------------------

QString ReescribeMarcaAntigua(const QString& html)
{
    static const QRegularExpression antigua(
        QStringLiteral("<a\\s+name\\s*=\\s*([\"'])campo:(\\d+)\\1\\s*>"), QRegularExpression::CaseInsensitiveOption);
    QString r = html;
    r.replace(antigua, QStringLiteral("<a href=\"campo:\\2\">"));
    return r;
}

bool LeeDocumento(const QString& ruta, QString* html, MargenesMm* margenes, QString* error)
{
    QFile f(ruta);
    if (!f.exists()) {
        *error = QStringLiteral("No existe el documento %1.").arg(ruta);
        return false;
    }
    const auto rechaza = [&](const QString& causa) {
        *error = QStringLiteral("El documento %1 no se puede abrir: %2.").arg(ruta, causa);
        return false;
    };
    if (!f.open(QIODevice::ReadOnly))
        return rechaza(f.errorString());
    if (f.size() > TamanoMaximo)
        return rechaza(QStringLiteral("es demasiado grande"));
    const QByteArray datos = f.readAll();
    if (datos.contains('\0'))
        return rechaza(QStringLiteral("no es un documento de texto"));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8(datos);
    if (utf8.hasError())
        return rechaza(QStringLiteral("no está en UTF-8"));
    MargenesMm m;
    if (texto.startsWith(Cabecera)) {
        const qsizetype fin = texto.indexOf(QLatin1Char('\n'));
        const QString linea = texto.left(fin < 0 ? texto.size() : fin).trimmed();
        static const QRegularExpression forma(QStringLiteral(
            "^<!-- TESMAR-DOCUMENTO 1 MARGENES-MM (\\S+) (\\S+) (\\S+) (\\S+) -->$"));
        const QRegularExpressionMatch c = forma.match(linea);
        int mal = 0;
        QString causa;
        if (!c.hasMatch() || !ValidaMargenes({c.captured(1), c.captured(2), c.captured(3), c.captured(4)}, &m,
                                             &mal, &causa))
            return rechaza(QStringLiteral("tiene unos márgenes no válidos"));
        texto = fin < 0 ? QString() : texto.mid(fin + 1);
    }
    QString causa;
    if (!DepuraHtml(ReescribeMarcaAntigua(texto), html, &causa))
        return rechaza(causa);
    *margenes = m;
    return true;
}

QByteArray SerializaDocumento(const QTextDocument& doc, const MargenesMm& m)
{
    const QString linea = Cabecera + MargenFichero(m.izquierdo) + ' ' + MargenFichero(m.superior) + ' ' +
                          MargenFichero(m.derecho) + ' ' + MargenFichero(m.inferior) + QStringLiteral(" -->\n");
    return SoloCaracteresAdmitidos(linea + doc.toHtml()).toUtf8();
}

bool GuardaDocumento(const QString& ruta, const QTextDocument& doc, const MargenesMm& m, QString* error)
{
    const QFileInfo info(ruta);
    // The rename below would replace a file the user marked read-only.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) {
        *error = QStringLiteral("No se pudo guardar el documento %1: el fichero es de sólo lectura.").arg(ruta);
        return false;
    }
    // Only what the loader opens again is written.
    const QByteArray datos = SerializaDocumento(doc, m);
    QString limpio, causa;
    if (datos.size() > TamanoMaximo)
        causa = QStringLiteral("es demasiado grande");
    else
        DepuraHtml(QString::fromUtf8(datos), &limpio, &causa);
    if (!causa.isEmpty()) {
        *error = QStringLiteral("El documento %1 no se puede guardar: %2.").arg(ruta, causa);
        return false;
    }
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se pudo guardar el documento %1: %2.").arg(ruta, f.errorString());
        return false;
    }
    if (f.write(datos) != datos.size() || !f.commit()) {
        *error = QStringLiteral("No se pudo guardar el documento %1: %2.").arg(ruta, f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}

void QuitaAspectoEnlace(QTextDocument& doc)
{
    // One walk over the fragments: each of a field keeps its own format, less
    // the link look. A walk per field would go over its paragraph each time.
    struct Trozo {
        int inicio, fin;
        QTextCharFormat formato;
    };
    std::vector<Trozo> trozos;
    RecorreTrozosDeCampo(doc, [&](const QTextFragment& fr, int) {
        QTextCharFormat f = fr.charFormat();
        if (!f.hasProperty(QTextFormat::ForegroundBrush) && !f.hasProperty(QTextFormat::TextUnderlineStyle) &&
            !f.hasProperty(QTextFormat::FontUnderline))
            return;
        f.clearForeground();
        f.clearProperty(QTextFormat::TextUnderlineStyle);
        f.clearProperty(QTextFormat::FontUnderline);
        trozos.push_back({fr.position(), fr.position() + fr.length(), f});
    });
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (const Trozo& t : trozos) {
        c.setPosition(t.inicio);
        c.setPosition(t.fin, QTextCursor::KeepAnchor);
        c.setCharFormat(t.formato);
    }
    c.endEditBlock();
}

// ---- Merge fields ---------------------------------------------------------------

QList<CampoDocumento> CamposDe(const QTextDocument& doc)
{
    QList<CampoDocumento> campos;
    RecorreTrozosDeCampo(doc, [&](const QTextFragment& f, int id) {
        const int inicio = f.position(), fin = f.position() + f.length();
        if (!campos.isEmpty() && campos.last().id == id && campos.last().fin == inicio)
            campos.last().fin = fin;
        else
            campos.append({id, inicio, fin});
    });
    return campos;
}

QString TextoCampo(int id, const TCamposTexto& c, bool* conocido)
{
    if (conocido)
        *conocido = true;
    QString t;
    if (id >= 17 && id <= 25)
        t = c.Ingresos[size_t(id - 17)];
    else if (id >= 33 && id <= 36)
        t = c.Gastos[size_t(id - 33)];
    else if (id >= 38 && id <= 41)
        t = c.Gastos[size_t(id - 38 + 4)];
    else
        switch (id) {
        case 1: t = c.Entidad; break;
        case 2: t = c.Cif; break;
        case 3: t = c.Provincia; break;
        case 4: t = c.Comunidad; break;
        case 5: t = c.Ejercicio; break;
        case 6: t = c.Secretario; break;
        case 7: t = c.Alcalde; break;
        case 8: t = c.Tesorero; break;
        case 32: t = c.TotalIngresos; break;
        case 48: t = c.TotalGastos; break;
        case 96: t = c.IngresosNoFinancieros; break;
        case 97: t = c.GastosNoFinancieros; break;
        case 98: t = c.Diferencia; break;
        case 99: t = c.Estabilidad == QLatin1String("S") ? QStringLiteral("X") : QString(); break;
        case 100: t = c.Estabilidad == QLatin1String("E") ? QStringLiteral("X") : QString(); break;
        case 101: t = c.Estabilidad == QLatin1String("D") ? QStringLiteral("X") : QString(); break;
        case 102: t = c.Cumple; break;
        default:
            if (conocido)
                *conocido = false;
            return {};
        }
    return t.isEmpty() ? QStringLiteral(" ") : t;
}

void RellenaCampos(QTextDocument& doc, const TCamposTexto& campos)
{
    const QList<CampoDocumento> lista = CamposDe(doc);
    QTextCursor c(&doc);
    c.beginEditBlock();
    // From the end, so the positions still to fill do not move.
    for (qsizetype i = lista.size() - 1; i >= 0; --i) {
        const CampoDocumento& campo = lista[i];
        bool conocido = false;
        const QString texto = TextoCampo(campo.id, campos, &conocido);
        if (!conocido)
            continue;
        c.setPosition(campo.inicio + 1);
        const QTextCharFormat formato = c.charFormat();
        c.setPosition(campo.inicio);
        c.setPosition(campo.fin, QTextCursor::KeepAnchor);
        c.insertText(texto, formato);
    }
    c.endEditBlock();
}

// ---- Pages ----------------------------------------------------------------------

QString TextoMargen(double mm)
{
    return MargenFichero(mm).replace(QLatin1Char('.'), QLatin1Char(','));
}

bool ValidaMargenes(const QStringList& textos, MargenesMm* salida, int* campoMal, QString* mensaje)
{
    static const char* nombres[4] = {"izquierdo", "superior", "derecho", "inferior"};
    double v[4] = {};
    for (int i = 0; i < 4; ++i) {
        if (i >= textos.size() || !LeeDecimal(textos[i], &v[i]) || v[i] < MargenMinimoMm) {
            *campoMal = i;
            *mensaje = QStringLiteral("El margen %1 debe ser un número de milímetros no menor de 0,1.")
                           .arg(QLatin1String(nombres[i]));
            return false;
        }
    }
    if (v[0] + v[2] >= AnchoA4Mm) {
        *campoMal = 0;
        *mensaje = QStringLiteral("Los márgenes izquierdo y derecho no dejan espacio para el texto.");
        return false;
    }
    if (v[1] + v[3] >= AltoA4Mm) {
        *campoMal = 1;
        *mensaje = QStringLiteral("Los márgenes superior e inferior no dejan espacio para el texto.");
        return false;
    }
    *salida = {v[0], v[1], v[2], v[3]};
    return true;
}

std::unique_ptr<QTextDocument> MaquetaPaginas(const QTextDocument& doc, const MargenesMm& m,
                                              QPaintDevice* dispositivo)
{
    std::unique_ptr<QTextDocument> copia(doc.clone());
    // A clone is a plain document: it too answers every resource with nothing.
    copia->setResourceProvider([](const QUrl&) { return RecursoVacio(QTextDocument::ImageResource); });
    copia->setUseDesignMetrics(true);
    copia->documentLayout()->setPaintDevice(dispositivo);
    copia->setDocumentMargin(0);
    const double px = PxPorMm(dispositivo);
    copia->setPageSize(QSizeF((AnchoA4Mm - m.izquierdo - m.derecho) * px, (AltoA4Mm - m.superior - m.inferior) * px));
    return copia;
}

int CuentaPaginas(const QTextDocument& doc, const MargenesMm& m)
{
    QImage lienzo(1, 1, QImage::Format_Mono);
    const int dpm = int(std::lround(PuntosPorPulgada / 0.0254));
    lienzo.setDotsPerMeterX(dpm);
    lienzo.setDotsPerMeterY(dpm);
    return PaginasDe(*MaquetaPaginas(doc, m, &lienzo));
}

int PaginasDe(QTextDocument& maqueta)
{
    // Qt lays out in 26.6 fixed point: past some 33 million pixels the height,
    // and the page count with it, wraps round to a negative number.
    return std::max(1, maqueta.pageCount());
}

bool PintaPaginas(QTextDocument& maqueta, const MargenesMm& m, QPagedPaintDevice* dispositivo, int desde, int hasta,
                  int copias)
{
    QPainter p;
    if (!p.begin(dispositivo))
        return false;
    const double px = PxPorMm(dispositivo);
    const QSizeF cuerpo = maqueta.pageSize();
    bool primera = true;
    for (int copia = 0; copia < std::max(1, copias); ++copia)
        for (int pagina = desde; pagina <= hasta; ++pagina) {
            if (!primera && !dispositivo->newPage())
                return false;
            primera = false;
            p.save();
            p.translate(m.izquierdo * px, m.superior * px - (pagina - 1) * cuerpo.height());
            const QRectF recorte(0, (pagina - 1) * cuerpo.height(), cuerpo.width(), cuerpo.height());
            p.setClipRect(recorte);
            QAbstractTextDocumentLayout::PaintContext contexto;
            contexto.clip = recorte;
            contexto.palette.setColor(QPalette::Text, Qt::black);
            maqueta.documentLayout()->draw(&p, contexto);
            p.restore();
        }
    return p.end();
}

bool EscribePdf(const QTextDocument& doc, const MargenesMm& m, int desde, int hasta, const QString& ruta,
                QString* error, const QString& titulo)
{
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se pudo crear el documento PDF %1: %2.").arg(ruta, f.errorString());
        return false;
    }
    bool bien = false;
    {
        QPdfWriter pdf(&f);
        pdf.setResolution(PuntosPorPulgada);
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        pdf.setCreator(NombrePrograma);
        pdf.setTitle(titulo.trimmed().isEmpty() ? QFileInfo(ruta).completeBaseName() : titulo.trimmed());
        std::unique_ptr<QTextDocument> maqueta = MaquetaPaginas(doc, m, &pdf);
        const int total = PaginasDe(*maqueta);
        if (desde < 1 || hasta > total || desde > hasta) {
            *error = QStringLiteral("Las páginas %1 a %2 no están en el documento (1 a %3).").arg(desde).arg(hasta).arg(total);
            f.cancelWriting();
            return false;
        }
        bien = PintaPaginas(*maqueta, m, &pdf, desde, hasta);
    }
    if (!bien || !f.commit()) {
        *error = QStringLiteral("No se pudo crear el documento PDF %1: %2.").arg(ruta, f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}

// ---- Dialogs ----------------------------------------------------------------------

namespace {

// The page set-up: the four margins in mm on a fixed A4 portrait page.
class TMargenes : public QDialog {
public:
    explicit TMargenes(const MargenesMm& m, QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Configurar Página"));
        auto* forma = new QFormLayout(this);
        forma->addRow(new QLabel(QStringLiteral("Papel: A4 (210 x 297 mm), vertical")));
        const double v[4] = {m.izquierdo, m.superior, m.derecho, m.inferior};
        static const char* rotulos[4] = {"Margen izquierdo (mm):", "Margen superior (mm):", "Margen derecho (mm):",
                                         "Margen inferior (mm):"};
        for (int i = 0; i < 4; ++i) {
            campos[i] = new QLineEdit(TextoMargen(v[i]));
            campos[i]->setMaxLength(6);
            forma->addRow(QString::fromUtf8(rotulos[i]), campos[i]);
        }
        auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
        botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
        forma->addRow(botones);
        connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(botones, &QDialogButtonBox::accepted, this, [this] {
            int mal = 0;
            QString mensaje;
            if (!ValidaMargenes({campos[0]->text(), campos[1]->text(), campos[2]->text(), campos[3]->text()}, &margenes,
                                &mal, &mensaje)) {
                MuestraAvisoError(mensaje);
                campos[mal]->setFocus();
                campos[mal]->selectAll();
                return;
            }
            accept();
        });
    }
    QLineEdit* campos[4] = {};
    MargenesMm margenes;
};

// The paragraph: alignment, indents and spacing in mm, line spacing.
class TParrafo : public QDialog {
public:
    explicit TParrafo(const QTextBlockFormat& f, QWidget* parent) : QDialog(parent)
    {
        setWindowTitle(QStringLiteral("Párrafo"));
        auto* forma = new QFormLayout(this);
        alineacion = new QComboBox;
        alineacion->setObjectName(QStringLiteral("Alineacion"));
        alineacion->addItems({QStringLiteral("Izquierda"), QStringLiteral("Centrado"), QStringLiteral("Derecha"),
                              QStringLiteral("Justificado")});
        const Qt::Alignment a = f.alignment() & Qt::AlignHorizontal_Mask;
        alineacion->setCurrentIndex(a & Qt::AlignHCenter ? 1 : a & Qt::AlignRight ? 2 : a & Qt::AlignJustify ? 3 : 0);
        forma->addRow(QStringLiteral("Alineación:"), alineacion);
        const double v[5] = {f.leftMargin(), f.rightMargin(), f.textIndent(), f.topMargin(), f.bottomMargin()};
        static const char* rotulos[5] = {"Sangría izquierda (mm):", "Sangría derecha (mm):",
                                         "Sangría de primera línea (mm):", "Espacio anterior (mm):",
                                         "Espacio posterior (mm):"};
        static const char* nombres[5] = {"SangriaIzquierda", "SangriaDerecha", "SangriaPrimera", "EspacioAnterior",
                                         "EspacioPosterior"};
        for (int i = 0; i < 5; ++i) {
            medidas[i] = new QLineEdit(TextoMargen(v[i] / PxPorMmTexto));
            medidas[i]->setObjectName(QLatin1String(nombres[i]));
            forma->addRow(QString::fromUtf8(rotulos[i]), medidas[i]);
        }
        interlineado = new QComboBox;
        interlineado->setObjectName(QStringLiteral("Interlineado"));
        interlineado->addItems({QStringLiteral("Sencillo"), QStringLiteral("1,5 líneas"), QStringLiteral("Doble")});
        const double h = f.lineHeightType() == QTextBlockFormat::ProportionalHeight ? f.lineHeight() : 100;
        interlineado->setCurrentIndex(h >= 200 ? 2 : h >= 150 ? 1 : 0);
        forma->addRow(QStringLiteral("Interlineado:"), interlineado);
        auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
        botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
        forma->addRow(botones);
        connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(botones, &QDialogButtonBox::accepted, this, [this] {
            for (int i = 0; i < 5; ++i) {
                double mm = 0;
                if (!LeeDecimal(medidas[i]->text(), &mm)) {
                    MuestraAvisoError(QStringLiteral("Escriba una medida en milímetros."));
                    medidas[i]->setFocus();
                    medidas[i]->selectAll();
                    return;
                }
                // The file keeps indents and spaces in whole pixels (the
                // first line's in fractions): taken so now, the dialog shows
                // the same before and after a save.
                valores[i] = i == 2 ? mm * PxPorMmTexto : std::round(mm * PxPorMmTexto);
            }
            accept();
        });
    }
    QTextBlockFormat formato() const
    {
        QTextBlockFormat f;
        static const Qt::Alignment a[4] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
        f.setAlignment(a[alineacion->currentIndex()]);
        f.setLeftMargin(valores[0]);
        f.setRightMargin(valores[1]);
        f.setTextIndent(valores[2]);
        f.setTopMargin(valores[3]);
        f.setBottomMargin(valores[4]);
        static const int alto[3] = {100, 150, 200};
        f.setLineHeight(alto[interlineado->currentIndex()], QTextBlockFormat::ProportionalHeight);
        return f;
    }
    // The text's lengths are pixels of a 96-dpi screen; Qt scales them to the printer.
    static constexpr double PxPorMmTexto = 96 / 25.4;
    QComboBox* alineacion = nullptr;
    QComboBox* interlineado = nullptr;
    QLineEdit* medidas[5] = {};
    double valores[5] = {};
};

// Find, and find and replace.
class TBuscar : public QDialog {
public:
    TBuscar(TEditor* editor, bool reemplazar) : QDialog(editor)
    {
        setWindowTitle(reemplazar ? QStringLiteral("Reemplazar") : QStringLiteral("Buscar"));
        auto* forma = new QFormLayout(this);
        texto = new QLineEdit;
        forma->addRow(QStringLiteral("Buscar:"), texto);
        por = new QLineEdit;
        if (reemplazar)
            forma->addRow(QStringLiteral("Reemplazar por:"), por);
        else
            por->hide();
        mayusculas = new QCheckBox(QStringLiteral("Distinguir mayúsculas y minúsculas"));
        palabras = new QCheckBox(QStringLiteral("Sólo palabras completas"));
        forma->addRow(mayusculas);
        forma->addRow(palabras);
        auto* fila = new QHBoxLayout;
        auto* siguiente = new QPushButton(QStringLiteral("Buscar siguiente"));
        siguiente->setDefault(true);
        fila->addWidget(siguiente);
        connect(siguiente, &QPushButton::clicked, this,
                [this, editor] { if (!texto->text().isEmpty()) editor->Busca(texto->text(), opciones()); });
        if (reemplazar) {
            auto* uno = new QPushButton(QStringLiteral("Reemplazar"));
            auto* todos = new QPushButton(QStringLiteral("Reemplazar todo"));
            fila->addWidget(uno);
            fila->addWidget(todos);
            connect(uno, &QPushButton::clicked, this, [this, editor] {
                if (!texto->text().isEmpty()) editor->Reemplaza(texto->text(), por->text(), opciones());
            });
            connect(todos, &QPushButton::clicked, this, [this, editor] {
                if (!texto->text().isEmpty()) editor->ReemplazaTodo(texto->text(), por->text(), opciones());
            });
        }
        auto* cerrar = new QPushButton(QStringLiteral("Cerrar"));
        fila->addWidget(cerrar);
        connect(cerrar, &QPushButton::clicked, this, &QDialog::close);
        forma->addRow(fila);
        setAttribute(Qt::WA_DeleteOnClose);
    }
    QTextDocument::FindFlags opciones() const
    {
        QTextDocument::FindFlags f;
        if (mayusculas->isChecked())
            f |= QTextDocument::FindCaseSensitively;
        if (palabras->isChecked())
            f |= QTextDocument::FindWholeWords;
        return f;
    }
    QLineEdit* texto = nullptr;
    QLineEdit* por = nullptr;
    QCheckBox* mayusculas = nullptr;
    QCheckBox* palabras = nullptr;
};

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
    return fuente->hasHtml() || fuente->hasText();
}

void AreaTexto::insertFromMimeData(const QMimeData* fuente)
{
    // Only HTML, checked and cleaned as a document file is, or plain text:
    // never the markdown or Qt rich text a clipboard may also offer.
    QTextDocumentFragment trozo;
    if (fuente->hasHtml()) {
        QString limpio, causa;
        if (!DepuraHtml(fuente->html(), &limpio, &causa)) {
            MuestraAvisoError(QStringLiteral("No se puede pegar el texto: %1.").arg(causa));
            return;
        }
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
    anchoPagina_ = anchoPx;
    centrada_ = centrada;
    if (anchoPx <= 0) {
        setLineWrapMode(QTextEdit::WidgetWidth);
    } else {
        setLineWrapMode(QTextEdit::FixedPixelWidth);
        setLineWrapColumnOrWidth(anchoPx);
    }
    ajustaMargenes();
}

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
    Texto->setDocument(new DocumentoSeguro(Texto));
    Texto->setAcceptRichText(true);
    capa->addWidget(Texto, 1);
    Estado = new QStatusBar(this);
    Posicion = new QLabel(Estado);
    Estado->addWidget(Posicion, 1);
    capa->addWidget(Estado);
    recuento_ = new QTimer(this);
    recuento_->setSingleShot(true);
    recuento_->setInterval(300);
    connect(recuento_, &QTimer::timeout, this, [this] {
        paginas_ = CuentaPaginas(*Texto->document(), Margenes);
        actualizaEstado();
    });
    creaMenus();
    creaBarras();
    conecta();
    resize(1000, 760);
}

TEditor::~TEditor() = default;

void TEditor::creaMenus()
{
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
    connect(Fuente, &QFontComboBox::textActivated, this, [this](const QString& f) {
        QTextCharFormat c;
        c.setFontFamilies({f});
        Texto->mergeCurrentCharFormat(c);
        Texto->setFocus();
    });
    connect(Tamano, &QComboBox::textActivated, this, [this](const QString& t) {
        const double s = t.toDouble();
        if (s <= 0 || s > 200)
            return;
        QTextCharFormat c;
        c.setFontPointSize(s);
        Texto->mergeCurrentCharFormat(c);
        Texto->setFocus();
    });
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
    connect(Texto, &QTextEdit::currentCharFormatChanged, this, [this, negrita, cursiva, subrayado](const QTextCharFormat& c) {
        negrita->setChecked(c.fontWeight() >= QFont::Bold);
        cursiva->setChecked(c.fontItalic());
        subrayado->setChecked(c.fontUnderline());
        const QStringList familias = c.fontFamilies().toStringList();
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

void TEditor::conectaDocumento()
{
    connect(Texto->document(), &QTextDocument::contentsChanged, this, &TEditor::cambioTexto);
}

void TEditor::cambioTexto()
{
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
    return int(std::lround((AnchoA4Mm - Margenes.izquierdo - Margenes.derecho) * PxPorMm(Texto)));
}

void TEditor::aplicaVista()
{
    AcVistaNormal->setChecked(ViewMode == 0);
    AcVistaPagina->setChecked(ViewMode == 1);
    AcVistaCentrada->setChecked(ViewMode == 2);
    Texto->ponVistaPagina(ViewMode == 0 ? 0 : anchoTextoPx(), ViewMode == 2);
}

void TEditor::PonVista(int modo)
{
    ViewMode = std::clamp(modo, 0, 2);
    aplicaVista();
}

void TEditor::CambiaVista()
{
    PonVista((ViewMode + 1) % 3);
}

int TEditor::Paginas() const
{
    return paginas_;
}

bool TEditor::Prepara()
{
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
    doc->setUndoRedoEnabled(false);
    doc->setHtml(html);
    QuitaAspectoEnlace(*doc);
    RellenaCampos(*doc, CamposTexto);
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    Texto->setDocument(doc);
    conectaDocumento();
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
    if (RutaDocumento.isEmpty() || !GuardaDocumento(RutaDocumento, *Texto->document(), Margenes, &error)) {
        MuestraAvisoError(error.isEmpty() ? QStringLiteral("No hay documento abierto.") : error);
        return false;
    }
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
        case mrNo:
            break;
        default:   // "Cancelar" or the box closed: back to the text
            return;
        }
    }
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
    if (!impresora_)
        impresora_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *impresora_;
}

bool TEditor::ImprimeEn(QPrinter& p, int desde, int hasta)
{
    p.setFullPage(true);
    p.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    std::unique_ptr<QTextDocument> maqueta = MaquetaPaginas(*Texto->document(), Margenes, &p);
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
    paginas_ = CuentaPaginas(*Texto->document(), Margenes);
    PeticionNumero desde;
    desde.titulo = QStringLiteral("Página Comienzo");
    desde.etiqueta = QStringLiteral("Desde Pág.: ");
    desde.minimo = 1;
    desde.valor = QStringLiteral("1");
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
    if (QFileInfo(ruta).suffix().isEmpty())
        ruta += QStringLiteral(".pdf");
    QString error;
    if (!EscribePdf(*Texto->document(), Margenes, primera, ultima, ruta, &error, windowTitle())) {
        MuestraAvisoError(error);
        return;
    }
    if (!Ui().abreDocumento(ruta))
        MuestraAviso(QStringLiteral("El documento PDF está en %1.").arg(ruta));
}

void TEditor::PonMargenes(const MargenesMm& m)
{
    Margenes = m;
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
    edicion.beginEditBlock();
    QTextCursor c = doc->find(texto, QTextCursor(doc), opciones);
    while (!c.isNull()) {
        c.insertText(por);
        ++n;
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
    c.setFont(f, QTextCharFormat::FontPropertiesSpecifiedOnly);
    Texto->mergeCurrentCharFormat(c);
}

void TEditor::Parrafo()
{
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

const bool servicio = RegistraServicio(ServicioEditaDocumento(), [](int tipo, const QString& titulo) {
    TEditor* e = Editor.get();
    e->setWindowState(e->windowState() | Qt::WindowMaximized);
    e->setWindowTitle(titulo);
    e->TipoDocumento = tipo;
    if (e->Prepara())
        MuestraModal(e);
});

} // namespace
