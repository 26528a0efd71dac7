#pragma once
// The edit of codes, names and amounts typed as text on cards and entry
// forms: its own colour while it has the focus, optional Enter-as-Tab.
#include "platform/widgets/LineEdit.h"

#include <QColor>

class TNewEdit : public LineEdit {
    Q_OBJECT
public:
    explicit TNewEdit(QWidget* parent = nullptr);

    // Alignment: QLineEdit::setAlignment (left by default).
    QColor ColorOnEnter;         // default: the colour it had when created
    bool TabOnEnter = false;     // Enter moves to the next control (Shift: previous)

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    QColor anterior_;
    bool coloreado_ = false;
};
