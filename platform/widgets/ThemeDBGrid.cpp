#include "platform/widgets/ThemeDBGrid.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOptionHeader>

// ---- Title row -----------------------------------------------------------------

GridTitleHeader::GridTitleHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setMouseTracking(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

bool GridTitleHeader::onBorder(int x) const
{
    const int margen = style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, this);
    const int s = logicalIndexAt(x);
    if (s < 0)
        return false;
    const int izq = sectionViewportPosition(s);
    const int der = izq + sectionSize(s);
    return x - izq <= margen || der - x <= margen;
}

void GridTitleHeader::setHot(int section)
{
    if (section == hot_)
        return;
    const int antes = hot_;
    hot_ = section;
    if (antes >= 0)
        updateSection(antes);
    if (hot_ >= 0)
        updateSection(hot_);
}

void GridTitleHeader::clearHot()
{
    setHot(-1);
    if (pressed_ >= 0) {
        const int p = pressed_;
        pressed_ = -1;
        updateSection(p);
    }
}

void GridTitleHeader::mousePressEvent(QMouseEvent* e)
{
    const int x = e->position().toPoint().x();
    resizing_ = onBorder(x);
    if (e->button() == Qt::LeftButton && !resizing_) {
        pressed_ = logicalIndexAt(x);
        if (pressed_ >= 0)
            updateSection(pressed_);
    }
    QHeaderView::mousePressEvent(e);
}

void GridTitleHeader::mouseMoveEvent(QMouseEvent* e)
{
    if (!resizing_)
        setHot(logicalIndexAt(e->position().toPoint().x()));
    QHeaderView::mouseMoveEvent(e);
}

void GridTitleHeader::mouseReleaseEvent(QMouseEvent* e)
{
    pressed_ = -1;
    resizing_ = false;
    QHeaderView::mouseReleaseEvent(e);
    viewport()->update();
}

void GridTitleHeader::enterEvent(QEnterEvent* e)
{
    setHot(logicalIndexAt(e->position().toPoint().x()));
    QHeaderView::enterEvent(e);
}

void GridTitleHeader::leaveEvent(QEvent* e)
{
    clearHot();
    QHeaderView::leaveEvent(e);
}

void GridTitleHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    const bool pulsado = logicalIndex == pressed_;
    // A header that is not pressed reaches one pixel further, so neighbours join.
    opt.rect = pulsado ? rect : rect.adjusted(0, 0, 1, 1);
    opt.section = logicalIndex;
    opt.state |= QStyle::State_Enabled;
    if (pulsado)
        opt.state |= QStyle::State_Sunken;
    else
        opt.state |= QStyle::State_Raised;
    if (logicalIndex == hot_)
        opt.state |= QStyle::State_MouseOver;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    painter->restore();
    if (model()) {
        const QString titulo = model()->headerData(logicalIndex, orientation(), Qt::DisplayRole).toString();
        painter->save();
        painter->setFont(font());
        painter->setPen(palette().color(QPalette::ButtonText));
        painter->drawText(rect.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          titulo);
        painter->restore();
    }
}

// ---- Indicator column -----------------------------------------------------------

GridIndicatorHeader::GridIndicatorHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent)
{
    setSectionsClickable(false);
    setHighlightSections(false);
    setSectionResizeMode(QHeaderView::Fixed);
}

QSize GridIndicatorHeader::sizeHint() const
{
    return QSize(12, QHeaderView::sizeHint().height());
}

int GridIndicatorHeader::indicatorRow() const
{
    return selectionModel() ? selectionModel()->currentIndex().row() : -1;
}

void GridIndicatorHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect.adjusted(0, 0, 1, 1);
    opt.section = logicalIndex;
    opt.state |= QStyle::State_Enabled | QStyle::State_Raised;
    painter->save();
    style()->drawControl(QStyle::CE_HeaderSection, &opt, painter, this);
    if (logicalIndex == indicatorRow()) {
        // The record arrow, white then black one pixel left: a raised look.
        auto flecha = [&](int dx, int dy) {
            const int x = rect.left() + dx, y = rect.top() + (rect.height() - 10) / 2 + dy;
            return QPolygon({QPoint(x, y), QPoint(x + 5, y + 5), QPoint(x, y + 10)});
        };
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(Qt::NoPen);
        painter->setBrush(Qt::white);
        painter->drawPolygon(flecha(4, 0));
        painter->setBrush(Qt::black);
        painter->drawPolygon(flecha(3, 0));
    }
    painter->restore();
}

// ---- The grid ------------------------------------------------------------------

TCustomThemeDBGrid::TCustomThemeDBGrid(QWidget* parent) : QTableView(parent)
{
    titulos_ = new GridTitleHeader(this);
    indicador_ = new GridIndicatorHeader(this);
    setHorizontalHeader(titulos_);
    setVerticalHeader(indicador_);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setMouseTracking(true);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

void TCustomThemeDBGrid::setModel(QAbstractItemModel* model)
{
    QTableView::setModel(model);
    if (selectionModel())
        connect(selectionModel(), &QItemSelectionModel::currentChanged, indicador_->viewport(),
                [this] { indicador_->viewport()->update(); });
}

int TCustomThemeDBGrid::hotColumn() const { return titulos_->hotSection(); }
int TCustomThemeDBGrid::pressedColumn() const { return titulos_->pressedSection(); }

void TCustomThemeDBGrid::repaintCell(const QPoint& celda)
{
    if (celda.x() >= 0 && model())
        viewport()->update(visualRect(model()->index(celda.y(), celda.x())));
}

void TCustomThemeDBGrid::mouseMoveEvent(QMouseEvent* e)
{
    const QModelIndex i = indexAt(e->position().toPoint());
    const QPoint celda = i.isValid() ? QPoint(i.column(), i.row()) : QPoint(-1, -1);
    if (celda != ultima_) {
        repaintCell(ultima_);
        ultima_ = celda;
        repaintCell(ultima_);
    }
    QTableView::mouseMoveEvent(e);
}

void TCustomThemeDBGrid::leaveEvent(QEvent* e)
{
    titulos_->clearHot();
    repaintCell(ultima_);
    ultima_ = QPoint(-1, -1);
    QTableView::leaveEvent(e);
}
