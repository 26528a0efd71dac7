#pragma once
// The numeric edit of the electronic general account form: digits, one "-"
// at the start, one "," decimal separator; optional rounding to a number of
// decimals when the edit is left, when code sets its text, and on entering
// with AutoRounding. Its whole text is selected when the focus arrives.
#include "platform/widgets/LineEdit.h"

#include <QLineEdit>

class TNumEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TNumEdit(QWidget* parent = nullptr);

    bool AutoRounding = false;
    bool Round = false;
    int RoundingDecimals = 0;

    // Sets the text (reformatted when Round); ErrorConversion when Round and
    // it is not a number.
    void setText(const QString& t);

    // "%0.<n>f" with "," as separator, halves away from zero, on the decimal
    // digits as written; "" stays "". ErrorConversion for a non-number.
    static QString Redondea(const QString& texto, int decimales);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    void reformatea();
    WholeTextOnEntry entrada_;
};
