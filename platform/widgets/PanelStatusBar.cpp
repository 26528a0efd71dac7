#include "platform/widgets/PanelStatusBar.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

PanelStatusBar::PanelStatusBar(QWidget* parent) : QStatusBar(parent)
{
    setSizeGripEnabled(false);
    setMouseTracking(true);
    setMinimumHeight(fontMetrics().height() + 8);
}

int PanelStatusBar::addPanel(int width, const QString& text, Qt::Alignment align)
{
    panels_.push_back({width, text, align});
    update();
    return int(panels_.size()) - 1;
}

QString PanelStatusBar::panelText(int i) const
{
    return i >= 0 && i < panelCount() ? panels_[i].text : QString();
}

void PanelStatusBar::setPanelText(int i, const QString& text)
{
    if (i < 0 || i >= panelCount() || panels_[i].text == text)
        return;
    panels_[i].text = text;
    update();
}

int PanelStatusBar::panelWidth(int i) const { return i >= 0 && i < panelCount() ? panels_[i].width : 0; }

int PanelStatusBar::panelAt(int x) const
{
    if (x < 0 || x >= width())
        return -1;
    int left = 0;
    for (int i = 0; i < panelCount(); ++i) {
        if (x < left + panels_[i].width || i == panelCount() - 1)
            return i;
        left += panels_[i].width;
    }
    return -1;
}

void PanelStatusBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    int left = 0;
    for (int i = 0; i < panelCount(); ++i) {
        const int w = i == panelCount() - 1 ? qMax(panels_[i].width, width() - left) : panels_[i].width;
        const QRect r(left, 1, w - 2, height() - 2);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(palette().color(QPalette::WindowText));
        const QRect t = r.adjusted(3, 0, -3, 0);
        p.drawText(t, int(panels_[i].align | Qt::AlignVCenter) | Qt::TextSingleLine,
                   fontMetrics().elidedText(panels_[i].text, Qt::ElideRight, t.width()));
        left += w;
    }
}

void PanelStatusBar::mouseMoveEvent(QMouseEvent* event)
{
    emit mouseMoved(event->position().toPoint().x());
    QStatusBar::mouseMoveEvent(event);
}

void PanelStatusBar::mousePressEvent(QMouseEvent* event)
{
    emit mousePressed(event->position().toPoint().x(), event->button());
    QStatusBar::mousePressEvent(event);
}

void PanelStatusBar::leaveEvent(QEvent* event)
{
    emit mouseMoved(-1);
    QStatusBar::leaveEvent(event);
}
