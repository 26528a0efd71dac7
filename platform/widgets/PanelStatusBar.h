#pragma once
// A status bar of fixed-width panels (the last one takes the rest), each
// with its text and alignment, drawn sunken. Mouse moves and presses are
// reported with the x position, so the owner can hit-test the panels.
#include <QStatusBar>
#include <QString>
#include <vector>

class PanelStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit PanelStatusBar(QWidget* parent = nullptr);

    int addPanel(int width, const QString& text = QString(), Qt::Alignment align = Qt::AlignLeft);
    int panelCount() const { return int(panels_.size()); }
    QString panelText(int i) const;
    void setPanelText(int i, const QString& text);
    int panelWidth(int i) const;
    // The panel under x (the last one reaches the right edge), -1 outside.
    int panelAt(int x) const;

signals:
    void mouseMoved(int x);
    void mousePressed(int x, Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    struct Panel {
        int width;
        QString text;
        Qt::Alignment align;
    };
    std::vector<Panel> panels_;
};
