#pragma once
// Single-line edit with the character-case option of the original platform's
// edit: in upper-case mode every letter typed or set is turned to upper case,
// keeping the caret where it was.
#include <QLineEdit>
#include <optional>

class QFocusEvent;
class QKeyEvent;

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

// A printable character about to be typed into a line edit (one character,
// no Ctrl or Alt), seen against the text it goes into.
struct TypedKey {
    QChar ch;
    QString text;       // the text as it is
    int at = 0;         // where the character goes: the selection's start or the caret
    int replaced = 0;   // length of the selection it replaces
    QString rest() const { return text.left(at) + text.mid(at + replaced); }
    QString result() const { return text.left(at) + ch + text.mid(at + replaced); }
};
// The key as a typed character; nothing for other keys.
std::optional<TypedKey> typedKey(const QLineEdit& edit, const QKeyEvent& e);
// A second decimal separator is not typed: the decimals after the one already
// in the text are selected instead. True when there was one.
bool selectDecimalsInstead(QLineEdit& edit, const TypedKey& k, QChar separator);

// The whole text of an edit is selected whenever it receives the focus, so
// that what is typed replaces it: its window opening or coming back, Tab,
// Enter, a shortcut, and a click, which alone would leave the caret where it
// lands (a drag still selects what it covers). The focus given back by a
// pop-up (a context menu) leaves the text as it was. The edit calls both.
class WholeTextOnEntry {
public:
    // At the end of its focusInEvent, once it has set the text it shows.
    void focusIn(QLineEdit& edit, const QFocusEvent& e);
    // At the end of its mouseReleaseEvent.
    void mouseReleased(QLineEdit& edit);

private:
    bool byClick_ = false;
};

// A field the user cannot change: read-only, drawn on the window's colour as
// a disabled field is (its text stays legible), passed over by Tab and Enter.
// A click still gives it the focus, so that keys typed then go nowhere, not
// into the field that had them; its text can be selected and copied. A text
// set in it shows its start.
void makeReadOnly(QLineEdit* edit);
// A field typed on some records and only read on others (a budget line's
// name, typed only under some concepts): read-only and drawn so when it is
// not typed, yet always a stop of Tab and Enter, so that the same keys
// reach the same fields on every record.
void setReadOnlyStop(QLineEdit* edit, bool readOnly);
bool isReadOnlyStop(const QLineEdit* edit);
