#include "core/controls/Get.h"
#include "platform/values/Errores.h"
#include "platform/values/Fecha.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

namespace {

bool esEntrada(QWidget* w, bool botones)
{
    if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w)
        || qobject_cast<QTextEdit*>(w) || qobject_cast<QPlainTextEdit*>(w))
        return true;
    return botones && qobject_cast<QPushButton*>(w);
}

// A blank-free slice of digits: its value, 0 when empty, -1 with any other character.
int numero(const QString& t, int desde, int cuantos)
{
    int v = 0;
    bool alguno = false;
    for (int i = desde; i < desde + cuantos && i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c == QLatin1Char(' '))
            continue;
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
        alguno = true;
    }
    return alguno ? v : 0;
}

} // namespace

bool EsSalidaReal(Qt::FocusReason r)
{
    return r == Qt::TabFocusReason || r == Qt::BacktabFocusReason || r == Qt::MouseFocusReason
        || r == Qt::ShortcutFocusReason;
}

void MueveFocoEntrada(QWidget* desde, bool adelante, bool botones)
{
    if (!desde)
        return;
    QWidget* w = desde;
    for (;;) {
        w = adelante ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == desde)
            return;
        if (w->window() != desde->window() || !w->isVisible() || !w->isEnabled()
            || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        if (esEntrada(w, botones)) {
            w->setFocus(adelante ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

TGetDate::TGetDate(QWidget* parent) : QLineEdit(parent)
{
    setContextMenuPolicy(Qt::NoContextMenu);
    setAcceptDrops(false);
    setMaxLength(largo());
    QLineEdit::setText(Mascara());
    // A squeezed layout must never cut the day off the date shown.
    setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("00/00/00000")) + 12);
}

void TGetDate::setPicture(TFormatDate p)
{
    picture_ = p;
    setMaxLength(largo());
    QLineEdit::setText(construye());
}

QString TGetDate::Mascara() const
{
    return picture_ == ddmmyyyy ? QStringLiteral("  /  /    ") : QStringLiteral("  /  /  ");
}

QString TGetDate::construye() const
{
    auto dos = [](int v) { return v ? QString::number(v).rightJustified(2, QLatin1Char('0')) : QStringLiteral("  "); };
    QString anio;
    if (picture_ == ddmmyyyy)
        anio = anio_ ? QString::number(anio_).rightJustified(4, QLatin1Char('0')) : QStringLiteral("    ");
    else
        anio = dos(anio_);
    return dos(dia_) + QLatin1Char('/') + dos(mes_) + QLatin1Char('/') + anio;
}

int AnioDeDosCifras(int yy, int actual)
{
    // The century window of fifty years back: in 2026, 76 is 1976 and 75 is 2075.
    const int base = actual - 50;
    int a = base / 100 * 100 + yy;
    if (a < base)
        a += 100;
    return a;
}

bool TGetDate::leeNumeros(const QString& t, bool* ok)
{
    const int d = numero(t, 0, 2), m = numero(t, 3, 2);
    int a = numero(t, 6, picture_ == ddmmyyyy ? 4 : 2);
    const bool bien = d >= 0 && m >= 0 && a >= 0;
    if (ok)
        *ok = bien;
    if (!bien)
        return false;
    // "31/12/26" typed into a four-digit edit: two digits and two blanks.
    if (picture_ == ddmmyyyy && t.size() >= 10 && t.at(6).isDigit() && t.at(7).isDigit()
        && t.at(8) == QLatin1Char(' ') && t.at(9) == QLatin1Char(' '))
        a = AnioDeDosCifras(a, QDate::currentDate().year());
    dia_ = qMin(d, 255);
    mes_ = qMin(m, 255);
    anio_ = a;
    return true;
}

void TGetDate::leeControl() { leeNumeros(QLineEdit::text()); }

QString TGetDate::Text()
{
    // What is typed counts even while the control still has the focus
    // (a default button pressed with Ctrl+Enter reads it from here).
    leeControl();
    const QString t = construye();
    if (QLineEdit::text() != t) {
        const int c = cursorPosition();
        QLineEdit::setText(t);
        setCursorPosition(c);
    }
    return t;
}

void TGetDate::SetText(const QString& valor)
{
    const QString v = valor.isEmpty() ? Mascara() : valor;
    bool ok = false;
    int d = dia_, m = mes_, a = anio_;
    leeNumeros(v, &ok);
    if (!ok) {
        dia_ = d, mes_ = m, anio_ = a;
        throw ErrorConversion(QStringLiteral("'%1' no es una fecha válida.").arg(valor));
    }
    QLineEdit::setText(v);
}

bool TGetDate::EsVacia()
{
    leeControl();
    return dia_ == 0 && mes_ == 0 && anio_ == 0;
}

bool TGetDate::EsValida()
{
    leeControl();
    if (dia_ == 0 && mes_ == 0 && anio_ == 0)
        return true;
    if (dia_ == 0 || mes_ == 0 || anio_ == 0 || mes_ > 12)
        return false;
    // The day exists when the first of the month plus day - 1 days is still in it.
    const QDate primero(anio_, mes_, 1);
    return primero.isValid() && primero.addDays(dia_ - 1).month() == mes_;
}

QDate TGetDate::Fecha()
{
    if (EsVacia())
        return QDate();
    if (!EsValida())
        throw ErrorConversion(QStringLiteral("'%1' no es una fecha válida.").arg(Text()));
    return QDate(anio_, mes_, dia_);
}

void TGetDate::setFecha(const QDate& f)
{
    if (!f.isValid()) {
        dia_ = mes_ = anio_ = 0;
    } else {
        dia_ = f.day();
        mes_ = f.month();
        anio_ = picture_ == ddmmyyyy ? f.year() : f.year() % 100;
    }
    QLineEdit::setText(construye());
}

QString TGetDate::textoFijo()
{
    QString t = QLineEdit::text();
    if (t.size() != largo() || t.at(2) != QLatin1Char('/') || t.at(5) != QLatin1Char('/')) {
        leeControl();
        t = construye();
    }
    return t;
}

void TGetDate::ponControl(const QString& t, int caret)
{
    QLineEdit::setText(t);
    setCursorPosition(qBound(0, caret, int(t.size())));
    setModified(true);
}

void TGetDate::mueve(bool adelante, bool botones)
{
    MueveFocoEntrada(this, adelante, botones);
}

void TGetDate::keyPressEvent(QKeyEvent* e)
{
    const int k = e->key();
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (k == Qt::Key_Up) {
        if (!FirstControl)
            mueve(false, false);
        return;
    }
    if (k == Qt::Key_Down) {
        if (!LastControl)
            mueve(true, false);
        return;
    }
    if (k == Qt::Key_Return || k == Qt::Key_Enter) {
        if (ExitOnReturn)
            mueve(true, true);
        else
            e->ignore();
        return;
    }
    // Editing shortcuts would break the fixed places.
    if (e->matches(QKeySequence::Paste) || e->matches(QKeySequence::Cut) || e->matches(QKeySequence::Undo)
        || e->matches(QKeySequence::Redo) || e->matches(QKeySequence::DeleteStartOfWord)
        || e->matches(QKeySequence::DeleteEndOfWord) || e->matches(QKeySequence::DeleteEndOfLine)
        || e->matches(QKeySequence::DeleteCompleteLine) || k == Qt::Key_Insert) {
        return;
    }
    if (isReadOnly()) {
        QLineEdit::keyPressEvent(e);
        return;
    }
    int pos = hasSelectedText() ? selectionStart() : cursorPosition();
    const QString texto = e->text();
    const bool caracter = texto.size() == 1 && texto.at(0).isPrint()
        && !(mods & (Qt::ControlModifier | Qt::AltModifier));
    const bool digito = caracter && texto.at(0) >= QLatin1Char('0') && texto.at(0) <= QLatin1Char('9');
    // A digit, Backspace or Delete over a selection first blanks all of it,
    // as any masked edit does; otherwise the rest of a selected part would
    // stay beside the digit typed.
    if (hasSelectedText() && (digito || k == Qt::Key_Backspace || (k == Qt::Key_Delete && !(mods & Qt::AltModifier)))) {
        QString t = textoFijo();
        const int fin = qMin(selectionStart() + int(selectedText().size()), largo());
        for (int i = pos; i < fin; ++i)
            if (i != 2 && i != 5)
                t[i] = QLatin1Char(' ');
        if (!digito) {
            ponControl(t, pos);
            return;
        }
        // A selection starting on a "/" takes the digit in the place after it.
        if (pos == 2 || pos == 5)
            ++pos;
        if (pos >= largo()) {
            ponControl(t, largo());
            return;
        }
        t[pos] = texto.at(0);
        ponControl(t, pos + 1 == 2 || pos + 1 == 5 ? pos + 2 : pos + 1);
        return;
    }
    if (k == Qt::Key_Backspace) {
        QString t = textoFijo();
        if (pos > 0) {
            if (t.at(pos - 1) != QLatin1Char('/'))
                t[pos - 1] = QLatin1Char(' ');
            ponControl(t, pos - 1);
        } else {
            ponControl(t, 0);
        }
        return;
    }
    if (k == Qt::Key_Delete && !(mods & Qt::AltModifier)) {
        QString t = textoFijo();
        if (pos < largo() && pos != 2 && pos != 5)
            t[pos] = QLatin1Char(' ');
        ponControl(t, pos);
        return;
    }
    if (!caracter) {
        // Alt+letter belongs to the buttons' mnemonics: never typed here.
        if ((mods & Qt::AltModifier) && texto.size() == 1 && texto.at(0).isPrint()) {
            e->ignore();
            return;
        }
        QLineEdit::keyPressEvent(e);
        return;
    }
    QString t = textoFijo();
    const QChar c = texto.at(0);
    if (c == QLatin1Char('/') || c == QLatin1Char('-') || c == QLatin1Char('.')) {
        ponControl(t, separador(t, pos));
        return;
    }
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
        if (pos == 2 || pos == 5 || pos >= largo()) {
            ponControl(t, pos);   // just before a "/" a digit is not taken
            return;
        }
        t[pos] = c;
        int nueva = pos + 1;
        if (nueva == 2 || nueva == 5)
            ++nueva;
        ponControl(t, nueva);
        return;
    }
    // Any other character is not taken and moves the caret back one place.
    ponControl(t, pos > 0 ? pos - 1 : 0);
}

int TGetDate::separador(QString& t, int pos) const
{
    // The separator the user types where the mask has one: the part being
    // typed is complete. One digit typed is that number ("1/" is "01/"); the
    // caret goes past the part's "/". Typed right after the "/" the caret
    // jumped over, or in the year, it is taken as said already.
    const int inicio = pos < 3 ? 0 : pos < 6 ? 3 : -1;
    if (inicio < 0 || pos == inicio)
        return pos;
    const QChar a = t.at(inicio), b = t.at(inicio + 1);
    const bool hayA = a != QLatin1Char(' '), hayB = b != QLatin1Char(' ');
    if (!hayA && !hayB)
        return pos;
    if (hayA != hayB) {
        t[inicio] = QLatin1Char('0');
        t[inicio + 1] = hayA ? a : b;
    }
    return inicio + 3;
}

void TGetDate::focusInEvent(QFocusEvent* e)
{
    QLineEdit::focusInEvent(e);
    leeControl();
    if (e->reason() != Qt::PopupFocusReason)
        QLineEdit::setText(construye());
    entrada_.focusIn(*this, *e);
}

void TGetDate::mouseReleaseEvent(QMouseEvent* e)
{
    QLineEdit::mouseReleaseEvent(e);
    entrada_.mouseReleased(*this);
}

void TGetDate::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    leeControl();
    if (!EsSalidaReal(e->reason()))
        return;
    if (EsValida()) {
        // Shown as it will be read: "31/12/26" becomes "31/12/2026".
        if (QLineEdit::text() != construye())
            QLineEdit::setText(construye());
        return;
    }
    // An invalid date cannot be left; queued, so the click or key that moved
    // the focus completes first (Esc and "Cancelar" still close the form).
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !isEnabled() || !window()->isVisible() || EsValida())
            return;
        setFocus(Qt::OtherFocusReason);
        setCursorPosition(0);
    });
}

void PonFechaEdit(TGetDate* f, const QString& texto)
{
    f->SetText(Fecha::esVacia(texto) ? QString() : texto);
}

QString TextoFechaEdit(TGetDate* f)
{
    return f->EsVacia() ? QStringLiteral("/  /") : f->Text();
}
