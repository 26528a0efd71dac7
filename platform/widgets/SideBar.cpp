#include "platform/widgets/SideBar.h"

#include <QAbstractButton>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QColor kHeaderLeft(255, 255, 255);
const QColor kHeaderRight(198, 211, 247);
const QColor kHeaderText(33, 93, 198);
const QColor kBody(214, 223, 247);
const QColor kRowText(33, 93, 198);
const QColor kRowHot(66, 142, 255);

class HeaderButton final : public QAbstractButton {
public:
    HeaderButton(SideBar* bar) : QAbstractButton(bar), bar_(bar)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
    }
    QSize sizeHint() const override { return {200, 25}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, 0);
        QPainterPath path;
        path.addRoundedRect(r.adjusted(0, 0, 0, 6), 5, 5);
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, kHeaderLeft);
        g.setColorAt(1, kHeaderRight);
        p.setClipRect(rect());
        p.fillPath(path, g);
        int x = 8;
        if (!icon().isNull()) {
            icon().paint(&p, QRect(x, (height() - 16) / 2, 16, 16));
            x += 22;
        }
        QFont f = font();
        f.setBold(true);
        p.setFont(f);
        p.setPen(underMouse() ? kRowHot : kHeaderText);
        p.drawText(QRect(x, 0, width() - x - 26, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
        // The fold mark: a chevron pointing up when the bar is open.
        const QPointF c(width() - 14, height() / 2.0);
        p.setPen(QPen(kHeaderText, 1.6));
        p.setBrush(Qt::white);
        p.drawEllipse(c, 7, 7);
        const double d = bar_->isCollapsed() ? 1.5 : -1.5;
        QPainterPath mark;
        mark.moveTo(c.x() - 3.5, c.y() - d);
        mark.lineTo(c.x(), c.y() + d);
        mark.lineTo(c.x() + 3.5, c.y() - d);
        p.setBrush(Qt::NoBrush);
        p.drawPath(mark);
    }

private:
    SideBar* bar_;
};

// A row's caption wraps onto as many lines as it needs, so it always shows
// whole in the pane's width; one that still cannot (a single word wider
// than the row) is cut with "..." and carries the whole caption as its tip.
class RowButton final : public QAbstractButton {
public:
    explicit RowButton(QWidget* parent) : QAbstractButton(parent)
    {
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_Hover);
        QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Preferred);
        p.setHeightForWidth(true);
        setSizePolicy(p);
    }
    QSize sizeHint() const override { return {200, heightForWidth(200)}; }
    QSize minimumSizeHint() const override { return {60, text().isEmpty() ? kBlankHeight : kLineHeight}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int w) const override
    {
        if (text().isEmpty())
            return kBlankHeight;
        const QRect r = wrapped(w - kTextLeft - kTextRight);
        return std::max(kLineHeight, r.height() + 2 * kTextMargin);
    }
    // Where the caption is drawn.
    QRect textRect() const
    {
        return QRect(kTextLeft, kTextMargin, std::max(0, width() - kTextLeft - kTextRight),
                     std::max(0, height() - 2 * kTextMargin));
    }
    // Whether the caption does not fit its place whole.
    bool isCut() const
    {
        if (text().isEmpty())
            return false;
        const QRect t = textRect();
        const QRect r = wrapped(t.width());
        return r.width() > t.width() || r.height() > t.height();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (text().isEmpty())
            return;
        QPainter p(this);
        if (!icon().isNull()) {
            icon().paint(&p, QRect(10, (std::min(height(), kLineHeight) - 16) / 2, 16, 16), Qt::AlignCenter,
                         isEnabled() ? QIcon::Normal : QIcon::Disabled);
        }
        QFont f = font();
        const bool hot = isEnabled() && underMouse();
        f.setUnderline(hot);
        p.setFont(f);
        p.setPen(!isEnabled() ? palette().color(QPalette::Disabled, QPalette::Text) : hot ? kRowHot : kRowText);
        const QRect t = textRect();
        if (isCut())
            p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                       fontMetrics().elidedText(text(), Qt::ElideRight, t.width()));
        else
            p.drawText(t, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap, text());
    }
    void resizeEvent(QResizeEvent* e) override
    {
        QAbstractButton::resizeEvent(e);
        setToolTip(isCut() ? text() : QString());
    }
    void enterEvent(QEnterEvent* e) override
    {
        setCursor(isEnabled() && !text().isEmpty() ? Qt::PointingHandCursor : Qt::ArrowCursor);
        QAbstractButton::enterEvent(e);
    }

private:
    static constexpr int kTextLeft = 32, kTextRight = 4, kTextMargin = 2, kLineHeight = 20, kBlankHeight = 8;
    QRect wrapped(int w) const
    {
        return fontMetrics().boundingRect(QRect(0, 0, std::max(1, w), 100000), Qt::AlignLeft | Qt::TextWordWrap, text());
    }
};

} // namespace

SideBar::SideBar(const QString& caption, QWidget* parent) : QWidget(parent), caption_(caption)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    header_ = new HeaderButton(this);
    header_->setText(caption);
    outer->addWidget(header_);
    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 6, 0, 8);
    bodyLayout_->setSpacing(2);
    outer->addWidget(body_);
    connect(header_, &QAbstractButton::clicked, this, [this] { setCollapsed(!collapsed_); });
    // Its height follows its width: captions wrap.
    QSizePolicy p(QSizePolicy::Preferred, QSizePolicy::Fixed);
    p.setHeightForWidth(true);
    setSizePolicy(p);
}

void SideBar::setIcon(const QIcon& icon) { header_->setIcon(icon); }

void SideBar::setHeaderStatusTip(const QString& tip) { header_->setStatusTip(tip); }

int SideBar::addItem(const QString& caption, const QString& command, const QString& statusTip, const QIcon& icon)
{
    auto* b = new RowButton(body_);
    b->setText(caption);
    b->setIcon(icon);
    if (caption.isEmpty())
        b->setEnabled(false);
    else
        b->setStatusTip(statusTip);
    const int index = int(rows_.size());
    rows_.push_back({caption, caption.isEmpty() ? QString() : command, b});
    bodyLayout_->addWidget(b);
    connect(b, &QAbstractButton::clicked, this, [this, index] { trigger(index); });
    updateGeometry();
    return index;
}

QString SideBar::itemCaption(int i) const { return i >= 0 && i < count() ? rows_[i].caption : QString(); }
QString SideBar::itemCommand(int i) const { return i >= 0 && i < count() ? rows_[i].command : QString(); }
bool SideBar::isBlank(int i) const { return i >= 0 && i < count() && rows_[i].caption.isEmpty(); }
bool SideBar::isItemEnabled(int i) const { return i >= 0 && i < count() && rows_[i].button->isEnabled(); }

void SideBar::setItemEnabled(int i, bool enabled)
{
    if (i < 0 || i >= count() || isBlank(i))
        return;
    rows_[i].button->setEnabled(enabled);
}

int SideBar::indexOf(const QString& caption) const
{
    for (int i = 0; i < count(); ++i)
        if (!caption.isEmpty() && rows_[i].caption == caption)
            return i;
    return -1;
}

void SideBar::setCollapsed(bool collapsed)
{
    if (collapsed == collapsed_)
        return;
    collapsed_ = collapsed;
    body_->setVisible(!collapsed);
    header_->update();
    updateGeometry();
    emit collapsedChanged(collapsed);
}

void SideBar::trigger(int i)
{
    if (!isItemEnabled(i) || !isEnabled())
        return;
    emit itemTriggered(rows_[i].command, i);
}

QRect SideBar::itemTextRect(int i) const
{
    if (i < 0 || i >= count())
        return {};
    auto* b = static_cast<RowButton*>(rows_[i].button);
    const QRect t = b->textRect();
    return t.translated(b->mapTo(this, QPoint(0, 0)));
}

bool SideBar::isItemCut(int i) const
{
    return i >= 0 && i < count() && static_cast<RowButton*>(rows_[i].button)->isCut();
}

QString SideBar::itemToolTip(int i) const
{
    return i >= 0 && i < count() ? rows_[i].button->toolTip() : QString();
}

void SideBar::paintEvent(QPaintEvent*)
{
    if (collapsed_)
        return;
    QPainter p(this);
    const QRect r(0, header_->height(), width(), height() - header_->height());
    p.fillRect(r, kBody);
    p.setPen(Qt::white);
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

SideBarPane::SideBarPane(int width, QWidget* parent) : QScrollArea(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFixedWidth(width);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWidgetResizable(true);
    inner_ = new QWidget;
    inner_->setObjectName(QStringLiteral("NavBarXP"));
    inner_->setAutoFillBackground(true);
    QPalette pal = inner_->palette();
    pal.setColor(QPalette::Window, QColor(123, 162, 231));
    inner_->setPalette(pal);
    layout_ = new QVBoxLayout(inner_);
    // Margins of every bar: left 10, top 5, right 14, bottom 5.
    layout_->setContentsMargins(10, 5, 14, 5);
    layout_->setSpacing(10);
    layout_->addStretch(1);
    setWidget(inner_);
}

SideBar* SideBarPane::addBar(const QString& caption)
{
    auto* bar = new SideBar(caption, inner_);
    layout_->insertWidget(layout_->count() - 1, bar);
    bars_.push_back(bar);
    return bar;
}
