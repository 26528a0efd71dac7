#include "core/controls/NumEdit.h"
#include "core/services/Mensajes.h"
#include "platform/values/Errores.h"
#include "platform/values/Importe.h"
#include "platform/widgets/LineEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>

TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent)
{
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAcceptDrops(false);
    QLineEdit::setText(QStringLiteral("0"));
}

QString TNumEdit::Redondea(const QString& texto, int decimales)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return QString();
    static const QRegularExpression re(QStringLiteral("^([+-]?)([0-9]*)(?:[,.]([0-9]*))?$"));
    const QRegularExpressionMatch m = re.match(t);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        throw ErrorConversion(QStringLiteral("'%1' no es un valor numérico válido.").arg(texto));
    return RedondeaDecimal(m.captured(1) == QLatin1String("-"), m.captured(2), m.captured(3),
                           qBound(0, decimales, 18));
}

void TNumEdit::reformatea()
{
    if (!Round)
        return;
    try {
        QLineEdit::setText(Redondea(text(), RoundingDecimals));
    } catch (const Error& e) {
        // Shown after the focus change has completed.
        const QString m = e.mensaje();
        QTimer::singleShot(0, this, [m] { MuestraError(m); });
    }
}

void TNumEdit::setText(const QString& t)
{
    QLineEdit::setText(Round ? Redondea(t, RoundingDecimals) : t);
}

void TNumEdit::keyPressEvent(QKeyEvent* e)
{
    if (e->matches(QKeySequence::Paste)) {
        // Only a number may come in from the clipboard.
        QApplication::beep();
        return;
    }
    const std::optional<TypedKey> k = typedKey(*this, *e);
    if (!k || isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    const QChar c = k->ch;
    const QString resto = k->rest();
    if (c.isDigit()) {
        if (k->at == 0 && resto.startsWith(QLatin1Char('-'))) {
            QApplication::beep();
            return;
        }
    } else if (c == QLatin1Char(',')) {
        if (selectDecimalsInstead(*this, *k, QLatin1Char(',')))
            return;
    } else if (c == QLatin1Char('-')) {
        if (resto.contains(QLatin1Char('-')))
            return;
        if (k->at != 0) {
            QApplication::beep();
            return;
        }
    } else {
        QApplication::beep();
        return;
    }
    QLineEdit::keyPressEvent(e);
}

void TNumEdit::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    if (AutoRounding && e->reason() != Qt::PopupFocusReason)
        reformatea();
    entrada_.focusIn(*this, *e);
}

void TNumEdit::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    entrada_.mouseReleased(*this);
}

void TNumEdit::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
        reformatea();
}
