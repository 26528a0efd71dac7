#pragma once
// The print-preview component: a document of pages (display lists in
// hundredths of a millimetre, A4 portrait or landscape), the canvas the
// pages are drawn on while the document is built, and a scrolling view of
// the current page with zoom, page navigation, grey scale and the printer's
// printable area. Printing and PDF go through PageRenderer.
#include "platform/print/PageCanvas.h"
#include "platform/print/PageRenderer.h"
#include <QAbstractScrollArea>
#include <QPageLayout>
#include <memory>
#include <vector>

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
    void newPage();
    // Closes the document; the view shows its first page.
    void endDoc();
    // Between beginDoc and endDoc.
    bool isBuilding() const { return building_; }
    // Drops every page.
    void clear();

    int pageCount() const { return static_cast<int>(pages_.size()); }
    // 0-based.
    const PreviewPage& page(int index) const { return *pages_.at(static_cast<size_t>(index)); }
    QList<const PageSource*> pageSources() const;

    // The canvas of the page being built (draws nothing outside a document).
    PageCanvas& canvas() { return canvas_; }

    // --- View -------------------------------------------------------------
    // 1-based; 0 while there are no pages.
    int currentPageNumber() const { return current_; }
    void setCurrentPageNumber(int number);
    void firstPage() { setCurrentPageNumber(1); }
    void priorPage() { setCurrentPageNumber(current_ - 1); }
    void nextPage() { setCurrentPageNumber(current_ + 1); }
    void lastPage() { setCurrentPageNumber(pageCount()); }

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
    void startPage();
    QSize currentPageSize() const;
    QSize pagePixels() const;
    int fitZoom(ZoomMode mode) const;
    void applyZoom(int percent, ZoomMode mode);
    void updateScrollBars();

    QPageLayout::Orientation orientation_ = QPageLayout::Portrait;
    std::vector<std::unique_ptr<PreviewPage>> pages_;
    PageCanvas canvas_;
    bool building_ = false;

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
