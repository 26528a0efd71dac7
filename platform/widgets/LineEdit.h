#pragma once
// Single-line edit with the character-case option of the original platform's
// edit: in upper-case mode every letter typed or set is turned to upper case,
// keeping the caret where it was.
#include <QLineEdit>

class LineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit LineEdit(QWidget* parent = nullptr);

    bool upperCase() const { return upper_; }
    void setUpperCase(bool on);

    // Hides QLineEdit::setText so a text set in code obeys the case too.
    void setText(const QString& text);

private:
    void edited(const QString& text);
    bool upper_ = false;
};
