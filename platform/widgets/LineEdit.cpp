#include "platform/widgets/LineEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>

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

std::optional<TypedKey> typedKey(const QLineEdit& edit, const QKeyEvent& e)
{
    const QString t = e.text();
    if (t.size() != 1 || !t.at(0).isPrint() || (e.modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return std::nullopt;
    TypedKey k;
    k.ch = t.at(0);
    k.text = edit.text();
    k.at = edit.hasSelectedText() ? edit.selectionStart() : edit.cursorPosition();
    k.replaced = edit.hasSelectedText() ? int(edit.selectedText().size()) : 0;
    return k;
}

bool selectDecimalsInstead(QLineEdit& edit, const TypedKey& k, QChar separator)
{
    const int there = k.rest().indexOf(separator);
    if (there < 0)
        return false;
    const int at = there < k.at ? there : there + k.replaced;
    edit.setSelection(at + 1, int(k.text.size()) - at - 1);
    return true;
}

void WholeTextOnEntry::focusIn(QLineEdit& edit, const QFocusEvent& e)
{
    byClick_ = e.reason() == Qt::MouseFocusReason;
    if (e.reason() != Qt::PopupFocusReason)
        edit.selectAll();
}

void WholeTextOnEntry::mouseReleased(QLineEdit& edit)
{
    // The press that gave the focus has put the caret under the mouse.
    if (byClick_ && !edit.hasSelectedText())
        edit.selectAll();
    byClick_ = false;
}

void makeReadOnly(QLineEdit* edit)
{
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::ClickFocus);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::Window));
    edit->setPalette(pal);
    // A text set longer than the field shows its start, not its end (a text
    // set again unchanged still moves the caret to its end).
    QObject::connect(edit, &QLineEdit::cursorPositionChanged, edit, [edit] {
        if (!edit->hasFocus())
            edit->setCursorPosition(0);
    });
}

void setReadOnlyStop(QLineEdit* edit, bool readOnly)
{
    edit->setProperty("readOnlyStop", true);
    edit->setReadOnly(readOnly);
    edit->setFocusPolicy(Qt::StrongFocus);
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, readOnly ? pal.color(QPalette::Window) : QApplication::palette(edit).color(QPalette::Base));
    edit->setPalette(pal);
}

bool isReadOnlyStop(const QLineEdit* edit)
{
    return edit->property("readOnlyStop").toBool();
}
