#include "platform/print/PageRenderer.h"
#include "platform/print/PdfTextMender.h"
#include "platform/print/PrintFonts.h"
#include "platform/values/Errores.h"
#include "platform/xml/XmlLines.h"
#include <QDir>
#include <QFileInfo>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>
#include <algorithm>
#include <cmath>

namespace PageRenderer {

namespace {

struct Context {
    QPainter& p;
    const Options& opt;
    double deviceScale;          // device pixels per page unit
    const QFont* font = nullptr; // last font set on the painter

    QColor color(const QColor& c) const
    {
        return opt.grayscale ? toGray(c, opt.contrast, opt.brightness) : c;
    }
};

double deviceScaleOf(const QPainter& p)
{
    const double s = std::sqrt(std::abs(p.deviceTransform().determinant()));
    return s > 0 ? s : 1.0;
}

Qt::PenStyle qtPenStyle(CanvasPen::Style s)
{
    switch (s) {
    case CanvasPen::Dash: return Qt::DashLine;
    case CanvasPen::Dot: return Qt::DotLine;
    case CanvasPen::DashDot: return Qt::DashDotLine;
    case CanvasPen::DashDotDot: return Qt::DashDotDotLine;
    case CanvasPen::Clear: return Qt::NoPen;
    case CanvasPen::Solid:
    case CanvasPen::InsideFrame: break;
    }
    return Qt::SolidLine;
}

QPen qtPen(const Context& c, const CanvasPen& pen)
{
    QPen q(c.color(pen.color));
    q.setStyle(qtPenStyle(pen.style));
    q.setCapStyle(Qt::RoundCap);
    q.setJoinStyle(Qt::RoundJoin);
    // Hair-thin frames (a few hundredths of a millimetre) stay visible: never
    // thinner than one device pixel.
    if (pen.width * c.deviceScale < 1.0) {
        q.setCosmetic(true);
        q.setWidthF(1.0);
    } else {
        q.setWidthF(pen.width);
    }
    return q;
}

// Hatch lines are drawn as geometry, about a millimetre apart, so the
// pattern looks the same on the screen, the printer and the PDF.
void drawHatch(Context& c, const QRectF& r, CanvasBrush::Style style, const QColor& color)
{
    constexpr double Step = 100;
    const bool hor = style == CanvasBrush::Horizontal || style == CanvasBrush::Cross;
    const bool ver = style == CanvasBrush::Vertical || style == CanvasBrush::Cross;
    const bool fdiag = style == CanvasBrush::FDiagonal || style == CanvasBrush::DiagCross;
    const bool bdiag = style == CanvasBrush::BDiagonal || style == CanvasBrush::DiagCross;
    c.p.save();
    c.p.setClipRect(r, Qt::IntersectClip);
    CanvasPen pen;
    pen.color = color;
    pen.width = 10;
    c.p.setPen(qtPen(c, pen));
    QList<QLineF> lines;
    if (hor)
        for (double y = std::ceil(r.top() / Step) * Step; y <= r.bottom(); y += Step)
            lines.append(QLineF(r.left(), y, r.right(), y));
    if (ver)
        for (double x = std::ceil(r.left() / Step) * Step; x <= r.right(); x += Step)
            lines.append(QLineF(x, r.top(), x, r.bottom()));
    // Diagonals on the page's grid, so neighbouring boxes line up.
    const double h = r.height();
    if (fdiag)   // "\\": x - y constant
        for (double k = std::floor((r.left() - r.bottom()) / Step) * Step; k <= r.right() - r.top(); k += Step)
            lines.append(QLineF(r.top() + k, r.top(), r.top() + k + h, r.bottom()));
    if (bdiag)   // "////": x + y constant
        for (double k = std::floor((r.left() + r.top()) / Step) * Step; k <= r.right() + r.bottom(); k += Step)
            lines.append(QLineF(k - r.top(), r.top(), k - r.bottom(), r.bottom()));
    c.p.drawLines(lines);
    c.p.restore();
}

void draw(Context& c, const LineItem& l)
{
    if (l.pen.style == CanvasPen::Clear)
        return;
    c.p.setPen(qtPen(c, l.pen));
    c.p.drawLine(l.from, l.to);
}

void draw(Context& c, const BoxItem& b)
{
    if (b.brush.style == CanvasBrush::Solid)
        c.p.fillRect(b.rect, c.color(b.brush.color));
    else if (b.brush.style != CanvasBrush::Clear)
        drawHatch(c, b.rect, b.brush.style, c.color(b.brush.color));
    if (b.outline && b.pen.style != CanvasPen::Clear) {
        c.p.setPen(qtPen(c, b.pen));
        c.p.setBrush(Qt::NoBrush);
        c.p.drawRect(b.rect);
    }
}

void draw(Context& c, const TextItem& t)
{
    const bool clipped = t.clip.has_value();
    if (clipped) {
        c.p.save();
        c.p.setClipRect(*t.clip, Qt::IntersectClip);
        c.font = nullptr;
    }
    if (t.opaque)
        c.p.fillRect(t.cell(), c.color(t.background));
    const QFont& f = PrintFonts::font(t.font);
    if (&f != c.font) {
        c.p.setFont(f);
        c.font = &f;
    }
    c.p.setPen(c.color(t.font.color));
    c.p.drawText(QPointF(t.origin.x(), t.origin.y() + t.ascent), t.text);
    if (clipped) {
        c.p.restore();
        c.font = nullptr;
    }
}

void draw(Context& c, const PictureItem& pic)
{
    c.p.drawImage(pic.rect, c.opt.grayscale ? toGray(pic.image, c.opt.contrast, c.opt.brightness)
                                            : pic.image);
}

QPageLayout layoutFor(QSize size)
{
    const double w = size.width() / 100.0, h = size.height() / 100.0;
    const QSizeF upright(std::min(w, h), std::max(w, h));
    const QPageSize pageSize(upright, QPageSize::Millimeter, QString(), QPageSize::FuzzyMatch);
    return QPageLayout(pageSize, isPortrait(size) ? QPageLayout::Portrait : QPageLayout::Landscape,
                       QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

// The metadata packet is XML: a report title holds what the user typed.
QString xmlEscaped(const QString& s) { return XmlLines::escapeAttribute(s); }

QByteArray xmpOf(const PdfInfo& info)
{
    QString x = QStringLiteral(
        "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\""
        " xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n");
    x += QStringLiteral("<dc:format>application/pdf</dc:format>\n");
    if (!info.title.isEmpty())
        x += QStringLiteral("<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n")
                 .arg(xmlEscaped(info.title));
    if (!info.author.isEmpty())
        x += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                 .arg(xmlEscaped(info.author));
    if (!info.subject.isEmpty())
        x += QStringLiteral("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:description>\n")
                 .arg(xmlEscaped(info.subject));
    if (!info.creator.isEmpty())
        x += QStringLiteral("<xmp:CreatorTool>%1</xmp:CreatorTool>\n").arg(xmlEscaped(info.creator));
    x += QStringLiteral("</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>");
    return x.toUtf8();
}

[[noreturn]] void pdfFailure(const QString& path, const QString& why)
{
    QString text = QStringLiteral("No se ha podido crear el archivo PDF \"%1\"").arg(QDir::toNativeSeparators(path));
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    throw Error(text + QLatin1Char('.'));
}

} // namespace

QColor toGray(const QColor& color, int contrast, int brightness)
{
    const QColor rgb = color.toRgb();
    double l = 0.299 * rgb.red() + 0.587 * rgb.green() + 0.114 * rgb.blue();
    l = (l - 127.5) * (100.0 + std::clamp(contrast, -100, 100)) / 100.0 + 127.5
        + std::clamp(brightness, -100, 100) * 2.55;
    const int v = std::clamp(static_cast<int>(std::lround(l)), 0, 255);
    return QColor(v, v, v, rgb.alpha());
}

QImage toGray(const QImage& image, int contrast, int brightness)
{
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            row[x] = toGray(QColor::fromRgba(row[x]), contrast, brightness).rgba();
    }
    return out;
}

void paint(QPainter& painter, const PreviewPage& page, const Options& options)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    Context c{painter, options, deviceScaleOf(painter)};
    for (const PageItem& item : page.items())
        std::visit([&c](const auto& i) { draw(c, i); }, item);
    painter.restore();
}

void paintScaled(QPainter& painter, const PageSource& page, const QRectF& target, const Options& options)
{
    const QSize size = page.pageSize();
    if (size.isEmpty() || target.isEmpty())
        return;
    const double s = std::min(target.width() / size.width(), target.height() / size.height());
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(s, s);
    painter.setClipRect(QRectF(QPointF(0, 0), QSizeF(size)), Qt::IntersectClip);
    page.paint(painter, options);
    painter.restore();
}

QImage toImage(const PageSource& page, double scale, const Options& options)
{
    const QSize size = page.pageSize();
    const QSize px(std::max(1, static_cast<int>(std::lround(size.width() * scale))),
                   std::max(1, static_cast<int>(std::lround(size.height() * scale))));
    QImage img(px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::white);
    QPainter p(&img);
    paintScaled(p, page, QRectF(QPointF(0, 0), QSizeF(px)), options);
    return img;
}

bool isPortrait(QSize pageSize) { return pageSize.height() > pageSize.width(); }

void writePdf(const QList<const PageSource*>& pages, const QString& path, const PdfInfo& info)
{
    if (pages.isEmpty())
        pdfFailure(path, QStringLiteral("no hay páginas"));
    const QFileInfo fi(path);
    if (fi.isDir())
        pdfFailure(path, QStringLiteral("es una carpeta"));
    if (!fi.absoluteDir().exists())
        pdfFailure(path, QStringLiteral("la carpeta no existe"));

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        pdfFailure(path, file.errorString());
    PdfTextMender mended(file);
    {
        QPdfWriter writer(&mended);
        writer.setResolution(1200);
        writer.setTitle(info.title);
        writer.setCreator(info.creator);
        writer.setDocumentXmpMetadata(xmpOf(info));
        writer.setPageLayout(layoutFor(pages.first()->pageSize()));
        QPainter p;
        if (!p.begin(&writer)) {
            file.cancelWriting();
            pdfFailure(path, QString());
        }
        const double s = writer.resolution() / 2540.0;
        for (qsizetype i = 0; i < pages.size(); ++i) {
            if (i > 0) {
                writer.setPageLayout(layoutFor(pages[i]->pageSize()));
                writer.newPage();
            }
            p.save();
            p.scale(s, s);
            pages[i]->paint(p, Options{});
            p.restore();
        }
        p.end();
    }
    if (!mended.finish()) {
        const QString why = file.errorString();
        file.cancelWriting();
        pdfFailure(path, why);
    }
    // The last buffered bytes go out here; QSaveFile::commit() alone would
    // not notice their failure.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        const QString why = file.errorString();
        file.cancelWriting();
        pdfFailure(path, why);
    }
    if (!file.commit())
        pdfFailure(path, file.errorString());
}

void print(QPrinter& printer, const QList<const PageSource*>& pages, const PrintJob& job)
{
    const int n = static_cast<int>(pages.size());
    if (n == 0)
        return;
    const int from = std::clamp(job.fromPage, 1, n);
    const int to = job.toPage <= 0 ? n : std::clamp(job.toPage, from, n);
    const int copies = std::max(1, job.copies);
    const int total = (to - from + 1) * copies;

    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setPageOrientation(isPortrait(pages[from - 1]->pageSize()) ? QPageLayout::Portrait
                                                                       : QPageLayout::Landscape);
    QPainter p;
    if (!p.begin(&printer))
        throw Error(QStringLiteral("No se ha podido iniciar la impresión en \"%1\".").arg(printer.printerName()));
    int done = 0;
    for (int c = 0; c < copies; ++c) {
        for (int pg = from; pg <= to; ++pg) {
            const PageSource& page = *pages[pg - 1];
            if (done > 0) {
                printer.setPageOrientation(isPortrait(page.pageSize()) ? QPageLayout::Portrait
                                                                       : QPageLayout::Landscape);
                printer.newPage();
            }
            if (job.progress)
                job.progress(done, total, pg);
            const double s = printer.resolution() / 2540.0;
            p.save();
            p.scale(s, s);
            page.paint(p, job.options);
            p.restore();
            ++done;
        }
    }
    p.end();
}

} // namespace PageRenderer
