/*
 * A line edit driven by masks of the form "mask;keep;blank", which setEditMask translates into a
 * Qt input mask. Alongside it builds posiciones_, one entry per visible cell, and reading, writing
 * and checking all use that list to tell input cells from literals. The mask therefore has to be
 * set before a value is written. When the user really leaves the edit, a queued check fills the
 * text if so configured and brings the focus back to the first required cell still blank.
 */
#include "core/controls/GetMasked.h"
#include "core/controls/Get.h"
#include "core/services/Mensajes.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace {

// Mask characters of the original platform and their Qt equivalents.
struct Traduccion {
    char original;
    char qt;
    // True when a blank in this cell makes the text incomplete for primeraIncompleta.
    bool requerida;
};
// The two digit codes cross over: "0" is the required digit here but the optional one in Qt, and
// "9" the reverse.
const Traduccion kTraducciones[] = {
    {'0', '9', true},  {'9', '0', false}, {'#', '#', false}, {'L', 'A', true}, {'l', 'a', false},
    {'A', 'N', true},  {'a', 'n', false}, {'C', 'X', true},  {'c', 'x', false},
};

// Null means the character is no mask code, so setEditMask takes it as a literal.
const Traduccion* traduce(QChar c)
{
    for (const Traduccion& t : kTraducciones)
        if (c == QLatin1Char(t.original))
            return &t;
    return nullptr;
}

} // namespace

TGetMasked::TGetMasked(QWidget* parent) : QLineEdit(parent) {}

void TGetMasked::setEditMask(const QString& mascara)
{
    mascara_ = mascara;
    posiciones_.clear();
    guardaLiterales_ = true;
    blanco_ = QLatin1Char(' ');
    // Split "mask;keep;blank" at the unescaped semicolons.
    QString cuerpo;
    QStringList campos;
    // An escaped pair keeps its backslash here, because the second pass needs it to recognise the
    // literal. "000.00;0; " splits into "000.00", "0" and a blank.
    for (int i = 0; i < mascara.size(); ++i) {
        const QChar c = mascara.at(i);
        if (c == QLatin1Char('\\') && i + 1 < mascara.size()) {
            cuerpo += c;
            cuerpo += mascara.at(++i);
        } else if (c == QLatin1Char(';')) {
            campos << cuerpo;
            cuerpo.clear();
        } else {
            cuerpo += c;
        }
    }
    campos << cuerpo;
    if (campos.size() > 1 && !campos.at(1).isEmpty())
        guardaLiterales_ = campos.at(1) != QLatin1String("0");
    if (campos.size() > 2 && !campos.at(2).isEmpty())
        blanco_ = campos.at(2).at(0);

    const QString original = campos.at(0);
    QString qt;
    for (int i = 0; i < original.size(); ++i) {
        const QChar c = original.at(i);
        // The case marks and "!" occupy no cell, so they add nothing to posiciones_; an entry for
        // them would shift every later index.
        if (c == QLatin1Char('!')) {
            continue;
        } else if (c == QLatin1Char('<') && i + 1 < original.size() && original.at(i + 1) == QLatin1Char('>')) {
            qt += QLatin1Char('!');
            ++i;
        } else if (c == QLatin1Char('<') || c == QLatin1Char('>')) {
            qt += c;
        } else if (c == QLatin1Char('\\') && i + 1 < original.size()) {
            const QChar l = original.at(++i);
            qt += QLatin1Char('\\');
            qt += l;
            posiciones_.append({true, false, l});
        } else if (const Traduccion* t = traduce(c)) {
            qt += QLatin1Char(t->qt);
            posiciones_.append({false, t->requerida, QChar()});
        } else {
            // A literal; escaped when Qt would read it as a mask character.
            if (QStringLiteral("AaNnXx90Dd#HhBb><![]{}\\").contains(c))
                qt += QLatin1Char('\\');
            qt += c;
            posiciones_.append({true, false, c});
        }
    }
    // With no mask posiciones_ is empty too, and the other methods then treat the edit as a plain
    // one.
    if (qt.isEmpty()) {
        setInputMask(QString());
        return;
    }
    // "000.00;0; " reaches Qt as "999.99; ", with six cells of which the third index is the
    // literal.
    setInputMask(qt + QLatin1Char(';') + blanco_);
}

// The result is padded to one character per cell, so that index i is always cell i; Text() relies
// on this when it indexes without a check.
QString TGetMasked::EditText() const
{
    if (posiciones_.isEmpty())
        return QLineEdit::text();
    QString s = displayText();
    if (blanco_ != QLatin1Char(' '))
        s.replace(blanco_, QLatin1Char(' '));
    return s.leftJustified(posiciones_.size(), QLatin1Char(' '));
}

// When literals are not kept, "123.45" reads as "12345". Blank input cells stay in the result as
// spaces.
QString TGetMasked::Text() const
{
    const QString shown = EditText();
    if (posiciones_.isEmpty() || guardaLiterales_)
        return shown;
    QString r;
    for (int i = 0; i < posiciones_.size(); ++i)
        if (!posiciones_.at(i).literal)
            r += shown.at(i);
    return r;
}

void TGetMasked::SetText(const QString& valor)
{
    if (posiciones_.isEmpty()) {
        QLineEdit::setText(valor);
        return;
    }
    int entradas = 0;
    for (const Posicion& p : posiciones_)
        entradas += p.literal ? 0 : 1;
    QString mostrado;
    // Length decides the form: under "000.00;0; ", "12345" fits the five input cells and shows as
    // "123.45", while "123.45" has six characters and is taken as already laid out.
    if (valor.size() <= entradas && !guardaLiterales_) {
        // The plain form: fill the input places in order.
        int j = 0;
        for (const Posicion& p : posiciones_) {
            if (p.literal)
                mostrado += p.caracter;
            else
                mostrado += j < valor.size() ? valor.at(j++) : QLatin1Char(' ');
        }
    } else {
        mostrado = valor;
    }
    // Qt keeps a blank as its blank character.
    QString conBlancos = mostrado;
    for (int i = 0; i < conBlancos.size() && i < posiciones_.size(); ++i)
        if (!posiciones_.at(i).literal && conBlancos.at(i) == QLatin1Char(' '))
            conBlancos[i] = blanco_;
    QLineEdit::setText(conBlancos);
}

void TGetMasked::keyPressEvent(QKeyEvent* e)
{
    // A click right of the last cell leaves the caret past the mask, where
    // a typed character goes nowhere: it fills the first blank instead.
    const QString t = e->text();
    if (t.size() == 1 && t.at(0).isPrint() && !(e->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
        !hasSelectedText() && cursorPosition() >= EditText().size()) {
        const int blanco = primeraIncompleta();
        if (blanco >= 0)
            setCursorPosition(blanco);
    }
    QLineEdit::keyPressEvent(e);
}

// The index returned is also the caret position of that cell. Optional cells left blank do not
// count; -1 means complete.
int TGetMasked::primeraIncompleta() const
{
    const QString shown = EditText();
    for (int i = 0; i < posiciones_.size(); ++i) {
        const Posicion& p = posiciones_.at(i);
        if (!p.literal && p.requerida && (i >= shown.size() || shown.at(i) == QLatin1Char(' ')))
            return i;
    }
    return -1;
}

bool TGetMasked::Valida()
{
    if (posiciones_.isEmpty())
        return true;
    // Read before the fill, since QLineEdit::setText resets the modified flag.
    const bool cambiado = isModified();
    // Blanks are removed and the fill goes on the right: with "0" up to five characters, "12"
    // becomes "12000", shown as "120.00" under "000.00;0; ".
    if (AutoFill && !CharTofill.isNull() && Text() != EditText()) {
        QString s = Text();
        s.remove(QLatin1Char(' '));
        while (s.size() < NumCharTofill)
            s += CharTofill;
        SetText(s);
    }
    const int mal = primeraIncompleta();
    // Text the user has not touched passes even when incomplete, so a blank field can be crossed.
    if (!cambiado || mal < 0) {
        setModified(false);
        return true;
    }
    // EsSalidaReal does not count this focus reason, so the edit losing the focus here does not
    // start its own check.
    setFocus(Qt::OtherFocusReason);
    setCursorPosition(mal);
    MuestraAvisoError(QStringLiteral("El carácter introducido no es válido."));
    return false;
}

void TGetMasked::focusOutEvent(QFocusEvent* e)
{
    QLineEdit::focusOutEvent(e);
    if (!EsSalidaReal(e->reason()))
        return;
    // Queued: the box must not open inside the focus change.
    QTimer::singleShot(0, this, [this] {
        if (isVisible() && window()->isVisible())
            Protege([this] { Valida(); });
    });
}
