#pragma once
// Painting pages on any device: a QPainter (the preview, thumbnails), a
// printer (full page, page range, copies) and a PDF file (one page layout per
// page, document information, written through a temporary file).
#include "platform/print/PreviewPage.h"
#include <QList>
#include <functional>

class QPainter;
class QPrinter;

namespace PageRenderer {

using Options = PageSource::Options;

// A colour seen through the grey-scale filter: luminance, then contrast and
// brightness (both -100..100, 0 = unchanged). Alpha is kept.
QColor toGray(const QColor& color, int contrast, int brightness);
QImage toGray(const QImage& image, int contrast, int brightness);

// Paints one of our pages; the painter is in page units (see PageSource).
void paint(QPainter& painter, const PreviewPage& page, const Options& options);

// Paints `page` into `target` (device coordinates of the painter), keeping
// the page's aspect; the painter's state is restored afterwards.
void paintScaled(QPainter& painter, const PageSource& page, const QRectF& target,
                 const Options& options);

// Renders `page` into an image of `scale` device pixels per page unit on a
// white background.
QImage toImage(const PageSource& page, double scale, const Options& options);

// Portrait when higher than wide; a square page counts as landscape.
bool isPortrait(QSize pageSize);

struct PdfInfo {
    QString title;
    QString creator;
    QString author;
    QString subject;
};

// Writes the pages into one PDF at `path`, each page with its own size and
// orientation. The file is written under a temporary name beside it and
// renamed at the end, so an earlier file survives any failure. Throws Error
// with a message naming the file when it cannot be written.
void writePdf(const QList<const PageSource*>& pages, const QString& path, const PdfInfo& info);

struct PrintJob {
    int fromPage = 1;            // 1-based, inclusive
    int toPage = 0;              // 0 = the last page
    int copies = 1;              // the range is printed once per copy
    Options options;
    // Called before each page: (pages done, pages in the job, page number).
    std::function<void(int done, int total, int pageNumber)> progress;
};

// Prints on `printer` with full-page coordinates (millimetres from the
// paper's edge). Throws Error when the printer cannot be started.
void print(QPrinter& printer, const QList<const PageSource*>& pages, const PrintJob& job);

} // namespace PageRenderer
