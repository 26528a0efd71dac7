// The pages of a document: margins typed and checked, pages counted.
#include "reports/Editor.h"
#include "reports/EditorComun.h"
#include "reports/HtmlDocumento.h"
#include "platform/print/PdfTextMender.h"

#include <QFileInfo>
#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QRegularExpression>
#include <QTextCursor>
#include <cmath>

using namespace editor;

// A decimal text with "," or "."; false for anything else.
bool editor::LeeDecimal(QString t, double* v)
{
    // " 12,5 " becomes 12.5. One to three digits are needed, then at most two decimals: "1234",
    // ",5", "12," and "-3" are refused. *v is untouched on false.
    t = t.trimmed().replace(QLatin1Char(','), QLatin1Char('.'));
    static const QRegularExpression forma(QStringLiteral("^[0-9]{1,3}(\\.[0-9]{1,2})?$"));
    if (!forma.match(t).hasMatch())
        return false;
    *v = t.toDouble();
    return true;
}

// ---- Pages ----------------------------------------------------------------------

QString TextoMargen(double mm)
{
    return MargenFichero(mm).replace(QLatin1Char('.'), QLatin1Char(','));
}

// Takes the texts as left, top, right, bottom. On failure *campoMal is the index of the field to
// correct and *salida keeps its value; a list with fewer than four texts fails at the first one
// missing.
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
    // Equality fails too: 150 and 60 mm use up the 210 of an A4 sheet and leave a body of zero
    // width. The first margin of the pair is the one pointed at.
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

// Works on a clone, so doc keeps its own layout. The layout holds on to dispositivo without owning
// it: the device must outlive the returned document.
std::unique_ptr<QTextDocument> MaquetaPaginas(const QTextDocument& doc, const MargenesMm& m,
                                              QPaintDevice* dispositivo)
{
    std::unique_ptr<QTextDocument> copia(doc.clone());
    // A clone is a plain document: it too answers every resource with nothing.
    copia->setResourceProvider([](const QUrl&) { return RecursoVacio(QTextDocument::ImageResource); });
    copia->setUseDesignMetrics(true);
    copia->documentLayout()->setPaintDevice(dispositivo);
    // Qt puts a margin of its own around a document by default; the page size below already has
    // the margins taken off.
    copia->setDocumentMargin(0);
    const double px = PxPorMm(dispositivo);
    // The page is only the body, in device pixels. At 300 dpi a millimetre is 11.81 px, so side
    // margins of 25 mm leave 160 mm, some 1890 px.
    copia->setPageSize(QSizeF((AnchoA4Mm - m.izquierdo - m.derecho) * px, (AltoA4Mm - m.superior - m.inferior) * px));
    return copia;
}

int CuentaPaginas(const QTextDocument& doc, const MargenesMm& m)
{
    // Nothing is painted on it: one pixel is enough to carry the resolution the layout measures
    // with.
    QImage lienzo(1, 1, QImage::Format_Mono);
    // 300 dots per inch are 11811 per metre, which Qt reads back as 300 dpi, the resolution
    // EscribePdf sets on its writer.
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

// Pages count from 1 and both ends are included. Copies come out collated, 1 2 3 1 2 3, and fewer
// than one counts as one. maqueta must have been laid out for this same device, or its pixels
// would not match.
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
            // begin() already opened the first sheet, so a new one is asked for only between
            // pages.
            if (!primera && !dispositivo->newPage())
                return false;
            primera = false;
            p.save();
            // The layout is one tall strip. With a body 3000 px high, page 3 moves it up 6000 px,
            // and the margins then place it on the sheet.
            p.translate(m.izquierdo * px, m.superior * px - (pagina - 1) * cuerpo.height());
            const QRectF recorte(0, (pagina - 1) * cuerpo.height(), cuerpo.width(), cuerpo.height());
            // Set after the translation, so it is in the strip's coordinates; without it the lines
            // of neighbouring pages would show in the margins.
            p.setClipRect(recorte);
            QAbstractTextDocumentLayout::PaintContext contexto;
            contexto.clip = recorte;
            // Text with no colour of its own takes the palette's, which a dark desktop theme could
            // make light.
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
    PdfTextMender capa(f);
    {
        // This block ends the writer before capa.finish() and f.commit() run, so all its output
        // has been handed over by then.
        QPdfWriter pdf(&capa);
        pdf.setResolution(PuntosPorPulgada);
        // No margins here: PintaPaginas adds them itself, and they would otherwise count twice.
        pdf.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        pdf.setCreator(NombrePrograma);
        // A blank title gives way to the file's name without its last suffix: "informe.pdf"
        // becomes "informe".
        pdf.setTitle(titulo.trimmed().isEmpty() ? QFileInfo(ruta).completeBaseName() : titulo.trimmed());
        // Declared after pdf and so destroyed before it, as the layout points to that device.
        std::unique_ptr<QTextDocument> maqueta = MaquetaPaginas(doc, m, &pdf);
        const int total = PaginasDe(*maqueta);
        // The range is checked against this layout's own count: pages 2 to 5 of a document of 4
        // are refused, and the target file stays as it was.
        if (desde < 1 || hasta > total || desde > hasta) {
            *error = QStringLiteral("Las páginas %1 a %2 no están en el documento (1 a %3).").arg(desde).arg(hasta).arg(total);
            f.cancelWriting();
            return false;
        }
        bien = PintaPaginas(*maqueta, m, &pdf, desde, hasta);
    }
    // The order matters: commit() puts the file in place only if the painting and finish() went
    // well.
    if (!bien || !capa.finish() || !f.commit()) {
        *error = QStringLiteral("No se pudo crear el documento PDF %1: %2.").arg(ruta, f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}
