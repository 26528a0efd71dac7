#pragma once
// The grid every data-aware list uses: a QTableView over any table model,
// whose title row shows the header under the mouse as hot and the one being
// pressed as pressed, whose indicator column (the vertical header) marks the
// current record with an arrow, and whose vertical scroll bar is always
// there. TDBGrid is the name the forms use.
#include <QHeaderView>
#include <QPoint>
#include <QTableView>

// The title row: hot and pressed sections, titles 2 pixels from the left.
class GridTitleHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridTitleHeader(QWidget* parent = nullptr);
    int hotSection() const { return hot_; }
    int pressedSection() const { return pressed_; }
    void clearHot();

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;

private:
    bool onBorder(int x) const;
    void setHot(int section);
    int hot_ = -1;
    int pressed_ = -1;
    bool resizing_ = false;
};

// The indicator column: no numbers, an arrow on the current record.
class GridIndicatorHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit GridIndicatorHeader(QWidget* parent = nullptr);
    QSize sizeHint() const override;
    // The row the arrow is on (-1 none).
    int indicatorRow() const;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
};

class TCustomThemeDBGrid : public QTableView {
    Q_OBJECT
public:
    explicit TCustomThemeDBGrid(QWidget* parent = nullptr);

    void setModel(QAbstractItemModel* model) override;

    int hotColumn() const;       // title under the mouse, -1 none
    int pressedColumn() const;   // title being pressed, -1 none
    QPoint lastCell() const { return ultima_; }   // (column, row) under the mouse; (-1, -1) none
    int currentRow() const { return currentIndex().row(); }

    GridTitleHeader* titleHeader() const { return titulos_; }
    GridIndicatorHeader* indicatorHeader() const { return indicador_; }

protected:
    void mouseMoveEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void repaintCell(const QPoint& celda);
    GridTitleHeader* titulos_;
    GridIndicatorHeader* indicador_;
    QPoint ultima_{-1, -1};
};

class TDBGrid : public TCustomThemeDBGrid {
    Q_OBJECT
public:
    using TCustomThemeDBGrid::TCustomThemeDBGrid;
};
