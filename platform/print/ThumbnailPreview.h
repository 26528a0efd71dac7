#pragma once
// Page thumbnails of a PrintPreview: one small picture per page, rendered
// when first seen; clicking one shows that page in the preview. While the
// report is drawn, each page joins the list as it is finished.
#include <QHash>
#include <QImage>
#include <QListWidget>

class PrintPreview;

class ThumbnailPreview : public QListWidget {
    Q_OBJECT
public:
    enum class GrayMode { Never, Always, AsPreview };

    explicit ThumbnailPreview(QWidget* parent = nullptr);

    void setPreview(PrintPreview* preview);
    PrintPreview* preview() const { return preview_; }

    int zoom() const { return zoom_; }   // percent of actual size
    void setZoom(int percent);
    int zoomMin() const { return 1; }
    int zoomMax() const { return 50; }
    void zoomIn() { setZoom(zoom_ + 1); }
    void zoomOut() { setZoom(zoom_ - 1); }

    bool hotTrack() const { return hotTrack_; }
    void setHotTrack(bool on);
    bool multiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    void setMultiSelect(bool on);
    GrayMode grayMode() const { return grayMode_; }
    void setGrayMode(GrayMode mode);

    // The rendered picture of page `number` (1-based), as the list shows it.
    QImage thumbnail(int number);
    QSize thumbnailSize(int number) const;
    // Width that shows a landscape thumbnail whole, with the scroll bar.
    int preferredWidth() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuild();
    void grow();
    int shownPages() const;
    void invalidate();
    bool grayOn() const;
    void followPreview(int number);

    PrintPreview* preview_ = nullptr;
    int zoom_ = 10;
    bool hotTrack_ = false;
    GrayMode grayMode_ = GrayMode::AsPreview;
    QHash<int, QImage> cache_;
    friend class ThumbnailDelegate;
};
