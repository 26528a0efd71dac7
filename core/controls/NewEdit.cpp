#include "core/controls/NewEdit.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>

TNewEdit::TNewEdit(QWidget* parent) : LineEdit(parent), ColorOnEnter(palette().color(QPalette::Base)) {}

void TNewEdit::focusInEvent(QFocusEvent* e)
{
    if (!coloreado_) {
        anterior_ = palette().color(QPalette::Base);
        QPalette p = palette();
        p.setColor(QPalette::Base, ColorOnEnter);
        setPalette(p);
        coloreado_ = true;
    }
    LineEdit::focusInEvent(e);
}

void TNewEdit::focusOutEvent(QFocusEvent* e)
{
    LineEdit::focusOutEvent(e);
    if (coloreado_ && e->reason() != Qt::PopupFocusReason) {
        QPalette p = palette();
        p.setColor(QPalette::Base, anterior_);
        setPalette(p);
        coloreado_ = false;
    }
}

void TNewEdit::keyPressEvent(QKeyEvent* e)
{
    if (TabOnEnter && (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)) {
        // Posted, as the original posts the dialog's next-control message.
        const bool atras = e->modifiers() & Qt::ShiftModifier;
        QCoreApplication::postEvent(this, new QKeyEvent(QEvent::KeyPress, atras ? Qt::Key_Backtab : Qt::Key_Tab,
                                                        atras ? Qt::ShiftModifier : Qt::NoModifier));
        e->accept();
        return;
    }
    LineEdit::keyPressEvent(e);
}
