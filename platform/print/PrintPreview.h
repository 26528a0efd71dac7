#pragma once
// The print-preview component: a document of pages (display lists in
// hundredths of a millimetre, A4 portrait or landscape), the canvas the
// pages are drawn on while the document is built, and a scrolling view of
// the current page with zoom, page navigation, grey scale and the printer's
// printable area. Printing and PDF go through PageRenderer. Finished pages
// are kept encoded in a PageStore; only the page being drawn and the few last
// painted are held whole, so memory does not grow with the document.
#include "platform/print/PageCanvas.h"
#include "platform/print/PageRenderer.h"
#include "platform/print/PageStore.h"
#include <QAbstractScrollArea>
#include <QPageLayout>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

// Thrown out of newPage() by a page hook when the document is abandoned (its
// window closed while it was being built). Not an Error: no message is due,
// and the handlers of std::exception let it through.
struct DocumentAbandoned {};

class PrintPreview : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class ZoomMode { Custom, Actual, PageWidth, PageHeight, WholePage };

    explicit PrintPreview(QWidget* parent = nullptr);
    ~PrintPreview() override;

    // --- Document ---------------------------------------------------------
    // Orientation of the pages begun from now on.
    void setOrientation(QPageLayout::Orientation orientation) { orientation_ = orientation; }
    QPageLayout::Orientation orientation() const { return orientation_; }
    QSize newPageSize() const;

    // Drops the previous document and starts a new one whose first page
    // exists at once (a report without rows still shows its frame).
    void beginDoc();
    // Closes the current page and starts the next; ignored outside a document.
    // Between the two the page hook runs (and may throw).
    void newPage();
    // Closes the document; the view shows its first page, or the page asked
    // for while it was built.
    void endDoc();
    // Between beginDoc and endDoc.
    bool isBuilding() const { return building_; }
    // Drops every page.
    void clear();

    // Pages begun, the one being drawn included.
    int pageCount() const { return store_.count() + (open_ ? 1 : 0); }
    // Pages closed: those that can be shown while the document is built.
    int finishedPageCount() const { return store_.count(); }
    // 0-based; a copy (the page being drawn as it stands). Throws
    // std::out_of_range past the last page.
    PreviewPage page(int index) const;
    QSize pageSize(int index) const;
    // The pages for the printer and the PDF writer, each decoded as it is
    // painted. Valid until the document changes.
    QList<const PageSource*> pageSources() const;
    // Runs in newPage() once a page is closed, with the number of closed pages.
    void setPageHook(std::function<void(int)> hook) { pageHook_ = std::move(hook); }

    // The canvas of the page being built (draws nothing outside a document).
    PageCanvas& canvas() { return canvas_; }

    // --- View -------------------------------------------------------------
    // 1-based; 0 while there are no pages.
    int currentPageNumber() const { return current_; }
    void setCurrentPageNumber(int number);
    void firstPage() { setCurrentPageNumber(1); }
    void priorPage() { setCurrentPageNumber(current_ - 1); }
    void nextPage() { setCurrentPageNumber(current_ + 1); }
    // While the document is built: its last page, once it is.
    void lastPage();
    // The page asked for that is not built yet (0: none).
    int pendingPageNumber() const { return wanted_; }

    int zoom() const { return zoom_; }          // percent; 100 = actual size
    ZoomMode zoomMode() const { return zoomMode_; }
    void setZoom(int percent);                  // Custom mode (Actual when 100 via setZoomMode)
    void setZoomMode(ZoomMode mode);
    void zoomIn() { setZoom(zoom_ + zoomStep_); }
    void zoomOut() { setZoom(zoom_ - zoomStep_); }
    int zoomMin() const { return zoomMin_; }
    int zoomMax() const { return zoomMax_; }
    int zoomStep() const { return zoomStep_; }
    // Screen pixels per page unit at the current zoom.
    double viewScale() const;

    bool grayscale() const { return options_.grayscale; }
    void setGrayscale(bool on);
    int grayContrast() const { return options_.contrast; }
    int grayBrightness() const { return options_.brightness; }
    void setGrayContrast(int value);
    void setGrayBrightness(int value);
    const PageRenderer::Options& renderOptions() const { return options_; }

    // The printer's printable area, in page units, drawn over the page when shown.
    void setPrintableArea(const QRectF& area);
    QRectF printableArea() const { return printableArea_; }
    void setShowPrintableArea(bool on);
    bool showPrintableArea() const { return showPrintableArea_; }

    // --- Output -----------------------------------------------------------
    void print(QPrinter& printer, const PageRenderer::PrintJob& job) const;
    void savePdf(const QString& path, const PageRenderer::PdfInfo& info) const;

signals:
    // A page has begun (its canvas is fresh); number is 1-based.
    void pageStarted(int number);
    void pageCountChanged(int count);
    void documentChanged();
    void currentPageChanged(int number);
    void zoomChanged(int percent);
    void grayscaleChanged();
    // The viewport has painted the current page.
    void pagePainted(int number);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void dropPages();
    class StoredSource;
    void startPage();
    void closePage();
    // A finished page decoded, from the few kept for painting.
    std::shared_ptr<const PreviewPage> finishedPage(int index) const;
    QSize currentPageSize() const;
    QSize pagePixels() const;
    int fitZoom(ZoomMode mode) const;
    void applyZoom(int percent, ZoomMode mode);
    void updateScrollBars();

    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    PageStore store_;
    std::unique_ptr<PreviewPage> open_;      // the page being drawn
    qsizetype lastItems_ = 0;                // items of the page closed last
    mutable std::vector<std::pair<int, std::shared_ptr<const PreviewPage>>> decoded_;
    mutable std::deque<std::unique_ptr<StoredSource>> sources_;
    std::function<void(int)> pageHook_;
    PageCanvas canvas_;
    bool building_ = false;
    int wanted_ = 0;

    int current_ = 0;
    int zoom_ = 100;
    ZoomMode zoomMode_ = ZoomMode::Actual;
    int zoomMin_ = 10;
    int zoomMax_ = 500;
    int zoomStep_ = 10;
    PageRenderer::Options options_;
    QRectF printableArea_;
    bool showPrintableArea_ = false;
};
