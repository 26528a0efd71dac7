#include "platform/print/PrintPreview.h"
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {
constexpr int Margin = 10;       // pixels of grey around the page
constexpr int ShadowOffset = 4;
} // namespace

PrintPreview::PrintPreview(QWidget* parent) : QAbstractScrollArea(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Dark);
    viewport()->setAutoFillBackground(true);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

PrintPreview::~PrintPreview() = default;

QSize PrintPreview::newPageSize() const
{
    return orientation_ == QPageLayout::Landscape ? A4Landscape : A4Portrait;
}

// A finished page as the printer and the PDF writer see it: decoded when
// it is painted, so a whole book never sits decoded in memory.
class PrintPreview::StoredSource final : public PageSource {
public:
    StoredSource(const PrintPreview& owner, int index) : owner_(owner), index_(index) {}
    QSize pageSize() const override { return owner_.pageSize(index_); }
    void paint(QPainter& painter, const Options& options) const override
    {
        owner_.finishedPage(index_)->paint(painter, options);
    }

private:
    const PrintPreview& owner_;
    int index_;
};

void PrintPreview::startPage()
{
    open_ = std::make_unique<PreviewPage>(newPageSize());
    open_->reserve(lastItems_ + lastItems_ / 4);
    canvas_.reset();
    canvas_.setPage(open_.get());
    emit pageStarted(pageCount());
    emit pageCountChanged(pageCount());
}

void PrintPreview::closePage()
{
    if (!open_)
        return;
    canvas_.setPage(nullptr);
    lastItems_ = open_->items().size();
    store_.append(*open_);
    open_.reset();
}

void PrintPreview::beginDoc()
{
    dropPages();
    building_ = true;
    current_ = 0;
    startPage();
    current_ = 1;
    emit documentChanged();
    emit currentPageChanged(current_);
    updateScrollBars();
    // A new report is read from its top, not where the last one was left.
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    viewport()->update();
}

void PrintPreview::newPage()
{
    if (!building_)
        return;
    closePage();
    const int done = store_.count();
    if (wanted_ > 0 && wanted_ <= done) {
        // The page asked for is ready: show it.
        wanted_ = 0;
        setCurrentPageNumber(done);
    }
    if (pageHook_)
        pageHook_(done);
    if (building_)
        startPage();
}

void PrintPreview::endDoc()
{
    if (!building_)
        return;
    closePage();
    building_ = false;
    canvas_.setPage(nullptr);
    const int n = pageCount();
    if (wanted_ > 0)
        current_ = std::min(wanted_, n);
    else if (current_ < 1 || current_ > n)
        current_ = n > 0 ? 1 : 0;
    wanted_ = 0;
    // A fitting zoom follows the pages' size.
    if (zoomMode_ != ZoomMode::Custom && zoomMode_ != ZoomMode::Actual)
        applyZoom(fitZoom(zoomMode_), zoomMode_);
    emit documentChanged();
    emit currentPageChanged(current_);
    updateScrollBars();
    viewport()->update();
}

void PrintPreview::clear()
{
    dropPages();
    building_ = false;
    current_ = 0;
    emit pageCountChanged(0);
    emit documentChanged();
    emit currentPageChanged(0);
    viewport()->update();
}

// Every page built or being built is let go.
void PrintPreview::dropPages()
{
    store_.clear();
    open_.reset();
    decoded_.clear();
    sources_.clear();
    lastItems_ = 0;
    wanted_ = 0;
    canvas_.setPage(nullptr);
}

std::shared_ptr<const PreviewPage> PrintPreview::finishedPage(int index) const
{
    for (auto it = decoded_.begin(); it != decoded_.end(); ++it)
        if (it->first == index) {
            auto hit = *it;
            decoded_.erase(it);
            decoded_.insert(decoded_.begin(), hit);
            return hit.second;
        }
    auto page = std::make_shared<const PreviewPage>(store_.page(index));
    decoded_.insert(decoded_.begin(), {index, page});
    constexpr size_t Kept = 3;
    if (decoded_.size() > Kept)
        decoded_.pop_back();
    return page;
}

PreviewPage PrintPreview::page(int index) const
{
    if (index >= 0 && index < store_.count())
        return *finishedPage(index);
    if (open_ && index == store_.count())
        return *open_;
    throw std::out_of_range("PrintPreview::page");
}

QSize PrintPreview::pageSize(int index) const
{
    if (index >= 0 && index < store_.count())
        return store_.pageSize(index);
    if (open_ && index == store_.count())
        return open_->pageSize();
    throw std::out_of_range("PrintPreview::pageSize");
}

QList<const PageSource*> PrintPreview::pageSources() const
{
    // Only finished pages: the printer and the PDF writer run when the
    // document is complete.
    while (static_cast<int>(sources_.size()) < store_.count())
        sources_.push_back(std::make_unique<StoredSource>(*this, static_cast<int>(sources_.size())));
    QList<const PageSource*> out;
    out.reserve(store_.count());
    for (int i = 0; i < store_.count(); ++i)
        out.append(sources_[static_cast<size_t>(i)].get());
    return out;
}

void PrintPreview::lastPage()
{
    if (building_) {
        wanted_ = std::numeric_limits<int>::max();
        emit currentPageChanged(current_);
        return;
    }
    setCurrentPageNumber(pageCount());
}

void PrintPreview::setCurrentPageNumber(int number)
{
    if (pageCount() == 0)
        return;
    if (building_) {
        // Only closed pages are shown; a later one is shown when it is.
        if (number > store_.count()) {
            wanted_ = number;
            emit currentPageChanged(current_);
            return;
        }
        wanted_ = 0;
    }
    number = std::clamp(number, 1, pageCount());
    if (number == current_)
        return;
    const QSize before = currentPageSize();
    current_ = number;
    if (currentPageSize() != before && zoomMode_ != ZoomMode::Custom && zoomMode_ != ZoomMode::Actual)
        applyZoom(fitZoom(zoomMode_), zoomMode_);
    updateScrollBars();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit currentPageChanged(current_);
}

QSize PrintPreview::currentPageSize() const
{
    if (current_ >= 1 && current_ <= pageCount())
        return pageSize(current_ - 1);
    return newPageSize();
}

double PrintPreview::viewScale() const
{
    return logicalDpiX() / 2540.0 * zoom_ / 100.0;
}

QSize PrintPreview::pagePixels() const
{
    const QSize s = currentPageSize();
    const double k = viewScale();
    return {static_cast<int>(std::lround(s.width() * k)), static_cast<int>(std::lround(s.height() * k))};
}

int PrintPreview::fitZoom(ZoomMode mode) const
{
    const QSize s = currentPageSize();
    const QSize avail = maximumViewportSize() - QSize(2 * Margin + ShadowOffset, 2 * Margin + ShadowOffset);
    const double perUnit = logicalDpiX() / 2540.0;   // pixels per unit at 100 %
    const double zw = 100.0 * avail.width() / (s.width() * perUnit);
    const double zh = 100.0 * avail.height() / (s.height() * perUnit);
    double z = 100;
    switch (mode) {
    case ZoomMode::PageWidth: z = zw; break;
    case ZoomMode::PageHeight: z = zh; break;
    case ZoomMode::WholePage: z = std::min(zw, zh); break;
    case ZoomMode::Actual:
    case ZoomMode::Custom: z = 100; break;
    }
    return std::clamp(static_cast<int>(std::floor(z)), zoomMin_, zoomMax_);
}

void PrintPreview::applyZoom(int percent, ZoomMode mode)
{
    percent = std::clamp(percent, zoomMin_, zoomMax_);
    const bool changed = percent != zoom_ || mode != zoomMode_;
    // Keep the centre of what is seen in view.
    const QSize before = pagePixels();
    const double cx = before.width() > 0
        ? (horizontalScrollBar()->value() + viewport()->width() / 2.0) / before.width() : 0.5;
    const double cy = before.height() > 0
        ? (verticalScrollBar()->value() + viewport()->height() / 2.0) / before.height() : 0;
    zoom_ = percent;
    zoomMode_ = mode;
    updateScrollBars();
    const QSize after = pagePixels();
    horizontalScrollBar()->setValue(static_cast<int>(cx * after.width() - viewport()->width() / 2.0));
    verticalScrollBar()->setValue(static_cast<int>(cy * after.height() - viewport()->height() / 2.0));
    viewport()->update();
    if (changed)
        emit zoomChanged(zoom_);
}

void PrintPreview::setZoom(int percent)
{
    applyZoom(percent, ZoomMode::Custom);
}

void PrintPreview::setZoomMode(ZoomMode mode)
{
    applyZoom(mode == ZoomMode::Custom ? zoom_ : fitZoom(mode), mode);
}

void PrintPreview::setGrayscale(bool on)
{
    if (options_.grayscale == on)
        return;
    options_.grayscale = on;
    viewport()->update();
    emit grayscaleChanged();
}

void PrintPreview::setGrayContrast(int value)
{
    value = std::clamp(value, -100, 100);
    if (options_.contrast == value)
        return;
    options_.contrast = value;
    viewport()->update();
    emit grayscaleChanged();
}

void PrintPreview::setGrayBrightness(int value)
{
    value = std::clamp(value, -100, 100);
    if (options_.brightness == value)
        return;
    options_.brightness = value;
    viewport()->update();
    emit grayscaleChanged();
}

void PrintPreview::setPrintableArea(const QRectF& area)
{
    printableArea_ = area;
    viewport()->update();
}

void PrintPreview::setShowPrintableArea(bool on)
{
    showPrintableArea_ = on;
    viewport()->update();
}

void PrintPreview::print(QPrinter& printer, const PageRenderer::PrintJob& job) const
{
    PageRenderer::PrintJob j = job;
    j.options = options_;
    PageRenderer::print(printer, pageSources(), j);
}

void PrintPreview::savePdf(const QString& path, const PageRenderer::PdfInfo& info) const
{
    PageRenderer::writePdf(pageSources(), path, info);
}

void PrintPreview::updateScrollBars()
{
    const QSize px = pagePixels() + QSize(2 * Margin + ShadowOffset, 2 * Margin + ShadowOffset);
    const QSize vp = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, px.width() - vp.width()));
    horizontalScrollBar()->setPageStep(vp.width());
    verticalScrollBar()->setRange(0, std::max(0, px.height() - vp.height()));
    verticalScrollBar()->setPageStep(vp.height());
}

void PrintPreview::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    if (zoomMode_ != ZoomMode::Custom && zoomMode_ != ZoomMode::Actual)
        applyZoom(fitZoom(zoomMode_), zoomMode_);
    updateScrollBars();
}

void PrintPreview::scrollContentsBy(int, int)
{
    viewport()->update();
}

void PrintPreview::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    if (current_ < 1 || current_ > pageCount())
        return;
    const QSize px = pagePixels();
    const QSize vp = viewport()->size();
    const int x = px.width() + 2 * Margin < vp.width() ? (vp.width() - px.width()) / 2
                                                       : Margin - horizontalScrollBar()->value();
    const int y = px.height() + 2 * Margin < vp.height() ? (vp.height() - px.height()) / 2
                                                         : Margin - verticalScrollBar()->value();
    const QRect pageRect(QPoint(x, y), px);
    p.fillRect(pageRect.translated(ShadowOffset, ShadowOffset), Qt::black);
    p.fillRect(pageRect, Qt::white);
    p.setClipRect(pageRect & event->rect());
    p.translate(pageRect.topLeft());
    const double k = viewScale();
    p.scale(k, k);
    if (current_ <= store_.count()) {
        try {
            finishedPage(current_ - 1)->paint(p, options_);
        } catch (const std::exception&) {
            // An unreadable page stays blank on screen; printing it reports the fault.
        }
    } else if (open_) {
        open_->paint(p, options_);
    }
    if (showPrintableArea_ && !printableArea_.isEmpty()) {
        QPen dash(Qt::gray);
        dash.setCosmetic(true);
        dash.setStyle(Qt::DashLine);
        p.setPen(dash);
        p.setBrush(Qt::NoBrush);
        p.drawRect(printableArea_);
    }
    p.end();
    emit pagePainted(current_);
}

void PrintPreview::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        if (verticalScrollBar()->value() >= verticalScrollBar()->maximum())
            nextPage();
        else
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
        return;
    case Qt::Key_PageUp:
        if (verticalScrollBar()->value() <= verticalScrollBar()->minimum() && current_ > 1) {
            priorPage();
            verticalScrollBar()->setValue(verticalScrollBar()->maximum());
        } else {
            verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        }
        return;
    case Qt::Key_Home:
        if (ctrl) { firstPage(); return; }
        break;
    case Qt::Key_End:
        if (ctrl) { lastPage(); return; }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PrintPreview::wheelEvent(QWheelEvent* event)
{
    if (event->modifiers() & Qt::ControlModifier) {
        if (event->angleDelta().y() > 0)
            zoomIn();
        else if (event->angleDelta().y() < 0)
            zoomOut();
        event->accept();
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}
