#include "platform/print/ThumbnailPreview.h"
#include "platform/print/PageRenderer.h"
#include "platform/print/PrintPreview.h"
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

namespace {
constexpr int Pad = 6;
} // namespace

class ThumbnailDelegate final : public QStyledItemDelegate {
public:
    explicit ThumbnailDelegate(ThumbnailPreview* owner) : QStyledItemDelegate(owner), owner_(owner) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QSize t = owner_->thumbnailSize(index.row() + 1);
        return {t.width() + 2 * Pad, t.height() + 2 * Pad + option.fontMetrics.height()};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int number = index.row() + 1;
        const QRect r = option.rect;
        if (option.state & QStyle::State_Selected)
            p->fillRect(r, option.palette.highlight());
        else if (owner_->hotTrack() && (option.state & QStyle::State_MouseOver))
            p->fillRect(r, option.palette.midlight());
        const QImage img = owner_->thumbnail(number);
        const QPoint at(r.left() + (r.width() - img.width()) / 2, r.top() + Pad);
        p->fillRect(QRect(at + QPoint(2, 2), img.size()), Qt::black);
        p->drawImage(at, img);
        p->setPen(option.palette.color((option.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                              : QPalette::Text));
        p->drawText(QRect(r.left(), at.y() + img.height(), r.width(), option.fontMetrics.height() + Pad),
                    Qt::AlignCenter, QString::number(number));
    }

private:
    ThumbnailPreview* owner_;
};

ThumbnailPreview::ThumbnailPreview(QWidget* parent) : QListWidget(parent)
{
    setItemDelegate(new ThumbnailDelegate(this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::TopToBottom);
    setWrapping(false);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(false);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setMouseTracking(true);
    setMinimumWidth(60);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (preview_ && row >= 0)
            preview_->setCurrentPageNumber(row + 1);
    });
}

void ThumbnailPreview::setPreview(PrintPreview* preview)
{
    if (preview_)
        disconnect(preview_, nullptr, this, nullptr);
    preview_ = preview;
    if (preview_) {
        connect(preview_, &PrintPreview::documentChanged, this, &ThumbnailPreview::rebuild);
        connect(preview_, &PrintPreview::pageCountChanged, this, [this] {
            if (!preview_)
                return;
            // Hidden, the list lets the pages drawn go by: it catches up
            // when shown, and the finished report rebuilds it anyway.
            if (!preview_->isBuilding())
                rebuild();
            else if (isVisible())
                grow();
        });
        connect(preview_, &PrintPreview::currentPageChanged, this, &ThumbnailPreview::followPreview);
        connect(preview_, &PrintPreview::grayscaleChanged, this, [this] {
            if (grayMode_ == GrayMode::AsPreview)
                invalidate();
        });
    }
    rebuild();
}

void ThumbnailPreview::setZoom(int percent)
{
    percent = std::clamp(percent, zoomMin(), zoomMax());
    if (percent == zoom_)
        return;
    zoom_ = percent;
    invalidate();
}

void ThumbnailPreview::setHotTrack(bool on)
{
    hotTrack_ = on;
    viewport()->update();
}

void ThumbnailPreview::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void ThumbnailPreview::setGrayMode(GrayMode mode)
{
    if (mode == grayMode_)
        return;
    grayMode_ = mode;
    invalidate();
}

bool ThumbnailPreview::grayOn() const
{
    switch (grayMode_) {
    case GrayMode::Never: return false;
    case GrayMode::Always: return true;
    case GrayMode::AsPreview: return preview_ && preview_->grayscale();
    }
    return false;
}

QSize ThumbnailPreview::thumbnailSize(int number) const
{
    if (!preview_ || number < 1 || number > preview_->pageCount())
        return {1, 1};
    const QSize s = preview_->pageSize(number - 1);
    const double k = logicalDpiX() / 2540.0 * zoom_ / 100.0;
    return {std::max(1, static_cast<int>(std::lround(s.width() * k))),
            std::max(1, static_cast<int>(std::lround(s.height() * k)))};
}

int ThumbnailPreview::preferredWidth() const
{
    const double k = logicalDpiX() / 2540.0 * zoom_ / 100.0;
    return static_cast<int>(std::lround(A4Landscape.width() * k)) + 2 * Pad + 4
        + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 2 * frameWidth();
}

QImage ThumbnailPreview::thumbnail(int number)
{
    auto it = cache_.find(number);
    if (it != cache_.end())
        return *it;
    if (!preview_ || number < 1 || number > shownPages())
        return {};
    PageRenderer::Options o = preview_->renderOptions();
    o.grayscale = grayOn();
    const double k = logicalDpiX() / 2540.0 * zoom_ / 100.0;
    QImage img = PageRenderer::toImage(preview_->page(number - 1), k, o);
    cache_.insert(number, img);
    return img;
}

void ThumbnailPreview::invalidate()
{
    cache_.clear();
    doItemsLayout();
    viewport()->update();
}

int ThumbnailPreview::shownPages() const
{
    // The page being drawn is not finished: its picture would be partial.
    if (!preview_)
        return 0;
    return preview_->isBuilding() ? preview_->finishedPageCount() : preview_->pageCount();
}

void ThumbnailPreview::rebuild()
{
    cache_.clear();
    const QSignalBlocker block(this);
    QListWidget::clear();
    const int n = shownPages();
    for (int i = 0; i < n; ++i)
        addItem(new QListWidgetItem(QString::number(i + 1)));
    const int current = preview_ ? preview_->currentPageNumber() : 0;
    if (current >= 1 && current <= n)
        setCurrentRow(current - 1);
    viewport()->update();
}

void ThumbnailPreview::showEvent(QShowEvent* event)
{
    QListWidget::showEvent(event);
    if (preview_ && preview_->isBuilding())
        grow();
}

void ThumbnailPreview::grow()
{
    // While the report is drawn each finished page joins the list; the
    // pictures already made stay.
    const int n = shownPages();
    if (n <= count())
        return;
    const QSignalBlocker block(this);
    for (int i = count(); i < n; ++i)
        addItem(new QListWidgetItem(QString::number(i + 1)));
    const int current = preview_->currentPageNumber();
    if (currentRow() < 0 && current >= 1 && current <= n)
        setCurrentRow(current - 1);
}

void ThumbnailPreview::followPreview(int number)
{
    if (number >= 1 && number <= count() && currentRow() != number - 1) {
        const QSignalBlocker block(this);
        setCurrentRow(number - 1);
        scrollToItem(item(number - 1));
    }
}
