#include "platform/widgets/NumericEdit.h"
#include "platform/values/Errores.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>

NumericEdit::NumericEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAcceptDrops(false);
    QLineEdit::setText(displayText(value_));
}

void NumericEdit::setDecimals(int decimals)
{
    decimals_ = qBound(0, decimals, 4);
    setValue(value_);
}

void NumericEdit::setThousands(bool on)
{
    thousands_ = on;
    setValue(value_);
}

void NumericEdit::setMinimum(Importe v) { setRange(v, max_); }
void NumericEdit::setMaximum(Importe v) { setRange(min_, v); }

void NumericEdit::setRange(Importe min, Importe max)
{
    min_ = min;
    max_ = max < min ? min : max;
    setValue(value_);
}

Importe NumericEdit::fit(Importe v) const
{
    v = v.redondeado(decimals_);
    if (hasLimits()) {
        if (v < min_)
            v = min_;
        if (v > max_)
            v = max_;
    }
    return v;
}

QString NumericEdit::plainText(Importe v) const { return v.formato(decimals_, false); }

QString NumericEdit::displayText(Importe v) const { return v.formato(decimals_, thousands_); }

bool NumericEdit::parse(const QString& text, Importe* out) const
{
    QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(",") || t == QLatin1String("-,")) {
        *out = Importe();
        return true;
    }
    // "." is the thousands separator of the shown form.
    if (t.contains(QLatin1Char(',')) || t.count(QLatin1Char('.')) > 1
        || (t.contains(QLatin1Char('.')) && t.size() - t.indexOf(QLatin1Char('.')) == 4))
        t.remove(QLatin1Char('.'));
    if (t.endsWith(QLatin1Char(',')))
        t.chop(1);
    return Importe::analiza(t, out);
}

Importe NumericEdit::value() const
{
    Importe v;
    if (!parse(text(), &v))
        return value_;
    return v.redondeado(decimals_);
}

void NumericEdit::setValue(Importe v)
{
    const Importe nuevo = fit(v);
    const bool changed = nuevo != value_;
    value_ = nuevo;
    QLineEdit::setText(hasFocus() ? plainText(value_) : displayText(value_));
    if (changed)
        emit valueChanged(value_);
}

void NumericEdit::setValueText(const QString& text)
{
    Importe v;
    if (!parse(text, &v))
        throw ErrorConversion(QStringLiteral("'%1' no es un valor numérico válido.").arg(text));
    setValue(v);
}

void NumericEdit::commit()
{
    Importe v;
    if (!parse(text(), &v))
        v = value_;
    setValue(v);
}

void NumericEdit::refuse() { QApplication::beep(); }

void NumericEdit::pasteNumber()
{
    if (isReadOnly())
        return;
    Importe v;
    const QString t = QGuiApplication::clipboard()->text();
    if (!parse(t, &v)) {
        refuse();
        return;
    }
    setValue(v);
    if (hasFocus())
        selectAll();
}

void NumericEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste)) {
        pasteNumber();
        return;
    }
    if (e->matches(QKeySequence::Undo) || e->matches(QKeySequence::Redo)) {
        e->accept();
        return;
    }
    const std::optional<TypedKey> k = typedKey(*this, *e);
    if (!k || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = k->ch;
    const int selStart = k->at;
    const QString rest = k->rest();
    const QString result = k->result();

    if (c.isDigit()) {
        const int comma = result.indexOf(QLatin1Char(','));
        if (comma >= 0 && result.size() - comma - 1 > decimals_) {
            refuse();
            return;
        }
        if (result.startsWith(QLatin1Char('-')) == false && selStart == 0 && rest.startsWith(QLatin1Char('-'))) {
            refuse();
            return;
        }
    } else if (c == QLatin1Char(',')) {
        if (decimals_ == 0) {
            refuse();
            return;
        }
        if (selectDecimalsInstead(*this, *k, QLatin1Char(',')))
            return;
    } else if (c == QLatin1Char('-')) {
        if (!negativesAllowed() || selStart != 0 || rest.contains(QLatin1Char('-'))) {
            refuse();
            return;
        }
    } else if (c == QLatin1Char('.')) {
        return;   // the thousands separator is never typed
    } else {
        refuse();
        return;
    }
    if (maxChars_ > 0 && result.size() > maxChars_) {
        refuse();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void NumericEdit::focusInEvent(QFocusEvent* e)
{
    // A figure that cannot be changed keeps the form it is shown in.
    if (e->reason() != Qt::PopupFocusReason && !isReadOnly())
        QLineEdit::setText(plainText(value_));
    QLineEdit::focusInEvent(e);
    entry_.focusIn(*this, *e);
}

void NumericEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    entry_.mouseReleased(*this);
}

void NumericEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (e->reason() == Qt::PopupFocusReason)
        return;
    commit();
    QLineEdit::setText(displayText(value_));
}

void NumericEdit::contextMenuEvent(QContextMenuEvent* e)
{
    QMenu* menu = createStandardContextMenu();
    for (QAction* a : menu->actions()) {
        const QString name = a->objectName();
        if (name == QLatin1String("edit-paste")) {
            a->disconnect();
            connect(a, &QAction::triggered, this, &NumericEdit::pasteNumber);
        } else if (name == QLatin1String("edit-undo") || name == QLatin1String("edit-redo")) {
            a->setEnabled(false);
        }
    }
    menu->exec(e->globalPos());
    delete menu;
}
