#pragma once
// Collapsible side bars of the main window: a header with icon and caption
// that folds the bar, and rows with icon, caption, status tip and a command
// name. A row without caption is a disabled blank row (a gap between groups).
// A caption wider than its row wraps onto further lines.
// SideBarPane stacks several bars at the top of a fixed-width scroll area.
#include <QIcon>
#include <QScrollArea>
#include <QString>
#include <QWidget>
#include <vector>

class QAbstractButton;
class QVBoxLayout;

class SideBar : public QWidget {
    Q_OBJECT
public:
    explicit SideBar(const QString& caption, QWidget* parent = nullptr);

    QString caption() const { return caption_; }
    void setIcon(const QIcon& icon);
    // The tip shown while the mouse is over the header.
    void setHeaderStatusTip(const QString& tip);

    // Adds a row and returns its index. An empty caption adds a blank row,
    // always disabled.
    int addItem(const QString& caption, const QString& command = QString(),
                const QString& statusTip = QString(), const QIcon& icon = QIcon());
    int addBlank() { return addItem(QString()); }

    int count() const { return int(rows_.size()); }
    QString itemCaption(int i) const;
    QString itemCommand(int i) const;
    bool isBlank(int i) const;
    bool isItemEnabled(int i) const;
    void setItemEnabled(int i, bool enabled);   // blank rows stay disabled
    // The row of a caption, -1 when none.
    int indexOf(const QString& caption) const;

    bool isCollapsed() const { return collapsed_; }
    void setCollapsed(bool collapsed);
    void setExpanded(bool expanded) { setCollapsed(!expanded); }

    // Runs a row as a click would (does nothing on a disabled row).
    void trigger(int i);

    // Where a row's caption is drawn, in the bar's coordinates; whether it is
    // cut there (then its tooltip holds it whole).
    QRect itemTextRect(int i) const;
    bool isItemCut(int i) const;
    QString itemToolTip(int i) const;

signals:
    void itemTriggered(const QString& command, int index);
    void collapsedChanged(bool collapsed);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QString caption, command;
        QAbstractButton* button = nullptr;
    };
    void layoutRows();

    QString caption_;
    QAbstractButton* header_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
    std::vector<Row> rows_;
    bool collapsed_ = false;
};

// The pane holding the bars, top-aligned with the bars' margins.
class SideBarPane : public QScrollArea {
    Q_OBJECT
public:
    explicit SideBarPane(int width = 242, QWidget* parent = nullptr);
    SideBar* addBar(const QString& caption);
    const std::vector<SideBar*>& bars() const { return bars_; }

private:
    QWidget* inner_ = nullptr;
    QVBoxLayout* layout_ = nullptr;
    std::vector<SideBar*> bars_;
};
