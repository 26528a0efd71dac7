#pragma once
// The amount edit of every amount field: Spanish separators ("." thousands,
// "," decimals), a fixed number of decimals (0..4), optional limits and a
// maximum length. Shown formatted ("1.234,50"); while it has the focus it
// holds the plain number ("1234,50") for typing, all of it selected when the
// focus arrives. Its value is an Importe.
#include "platform/values/Importe.h"
#include "platform/widgets/LineEdit.h"

#include <QLineEdit>

class NumericEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit NumericEdit(QWidget* parent = nullptr);

    int decimals() const { return decimals_; }
    void setDecimals(int decimals);              // 0..4, default 2
    bool thousands() const { return thousands_; }
    void setThousands(bool on);                  // grouping in the shown text, default on
    // Limits; both zero (the default) means none. A value outside them is
    // brought to the nearer limit when the edit is left or set.
    Importe minimum() const { return min_; }
    Importe maximum() const { return max_; }
    void setMinimum(Importe v);
    void setMaximum(Importe v);
    void setRange(Importe min, Importe max);
    // Characters of the plain number (sign and comma included); 0 = no limit.
    int maxChars() const { return maxChars_; }
    void setMaxChars(int n) { maxChars_ = n < 0 ? 0 : n; }

    // The value of the text as it stands (also while it is being typed),
    // rounded to the decimals.
    Importe value() const;
    void setValue(Importe v);
    // Sets the value from a number text ("1234,5", "1.234,50", "-3"); raises
    // ErrorConversion for anything else.
    void setValueText(const QString& text);

    // Text of a value in the shown form and in the plain (typing) form.
    QString displayText(Importe v) const;
    QString plainText(Importe v) const;

signals:
    void valueChanged(Importe value);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;

private:
    bool hasLimits() const { return !(min_.esCero() && max_.esCero()); }
    bool negativesAllowed() const { return !hasLimits() || min_.esNegativo(); }
    Importe fit(Importe v) const;
    bool parse(const QString& text, Importe* out) const;
    void commit();
    void pasteNumber();
    void refuse();

    int decimals_ = 2;
    bool thousands_ = true;
    Importe min_, max_;
    int maxChars_ = 0;
    Importe value_;
    WholeTextOnEntry entry_;
};
