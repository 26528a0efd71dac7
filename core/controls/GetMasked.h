#pragma once
// The masked edit of budget-line codes. The mask is written as the original
// platform wrote it, "mask;keep-literals;blank" ("000.00;0; ": five required
// digits shown as CCC.SS, the full stop not kept in Text()). With AutoFill the
// digits typed are filled on the right with CharTofill up to NumCharTofill
// when the edit is left (1 -> 100.00); then a changed text that does not fill
// the mask is refused with "El carácter introducido no es válido.".
#include <QLineEdit>
#include <QList>

class TGetMasked : public QLineEdit {
    Q_OBJECT
public:
    explicit TGetMasked(QWidget* parent = nullptr);

    void setEditMask(const QString& mascara);
    QString EditMask() const { return mascara_; }

    bool AutoFill = false;
    QChar CharTofill;            // null: no fill
    int NumCharTofill = 0;

    // The text without the mask's literals when the mask does not keep them,
    // blanks as " " ("1    " for a typed 1 under "000.00;0; ").
    QString Text() const;
    // The text as shown, literals included ("1  .  ").
    QString EditText() const;
    // Accepts the plain form ("12345") or the shown form ("123.45").
    void SetText(const QString& valor);
    void setText(const QString& valor) { SetText(valor); }

    // The checks made when the edit is left: fill, then the mask. False when
    // the text is refused (the message is shown and the focus kept).
    bool Valida();

protected:
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    struct Posicion {
        bool literal;
        bool requerida;
        QChar caracter;   // the literal
    };
    int primeraIncompleta() const;

    QString mascara_;
    QList<Posicion> posiciones_;
    bool guardaLiterales_ = true;
    QChar blanco_ = QLatin1Char(' ');
};
