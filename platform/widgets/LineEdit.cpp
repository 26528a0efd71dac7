#include "platform/widgets/LineEdit.h"

LineEdit::LineEdit(QWidget* parent) : QLineEdit(parent)
{
    connect(this, &QLineEdit::textEdited, this, &LineEdit::edited);
}

void LineEdit::setUpperCase(bool on)
{
    upper_ = on;
    if (on)
        setText(text());
}

void LineEdit::setText(const QString& text)
{
    QLineEdit::setText(upper_ ? text.toUpper() : text);
}

void LineEdit::edited(const QString& text)
{
    if (!upper_)
        return;
    const QString up = text.toUpper();
    if (up == text)
        return;
    const int pos = cursorPosition();
    QLineEdit::setText(up);
    setCursorPosition(pos);
    setModified(true);
}
