#pragma once
// Single-line edit with the character-case option of the original platform's
// edit: in upper-case mode every letter typed or set is turned to upper case,
// keeping the caret where it was.
#include <QLineEdit>
#include <optional>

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
