#pragma once
// The date edit of every date field: fixed places "dd/mm/yyyy" typed over the
// blank mask "  /  /    ", a date that is neither blank nor a real day cannot
// be left, Up/Down (and Enter with ExitOnReturn) move between input controls.
// A "/" (or "-", ".") typed ends the day or month: "1/1/2026", "31/12/2026"
// and "31122026" give the same date. Two digits of year in a four-digit edit
// ("31/12/26") are read by AnioDeDosCifras.
#include "platform/widgets/LineEdit.h"

#include <QDate>
#include <QLineEdit>

enum TFormatDate { ddmmyy, ddmmyyyy };

class TGetDate : public QLineEdit {
    Q_OBJECT
public:
    explicit TGetDate(QWidget* parent = nullptr);

    TFormatDate Picture() const { return picture_; }
    void setPicture(TFormatDate p);

    bool ExitOnReturn = false;   // Enter moves to the next input control or push button
    bool FirstControl = false;   // Up does not leave this control
    bool LastControl = false;    // Down does not leave this control

    // The text rebuilt from the day, month and year (also what it shows):
    // "05/03/2010", or the blank mask for a blank date.
    QString Text();
    // "" stands for the blank mask; characters 1-2, 4-5 and 7-10 without
    // blanks are day, month and year (blank = 0). A non-digit there raises
    // ErrorConversion and changes nothing.
    void SetText(const QString& valor);
    // Hides QLineEdit::setText, so code always writes through SetText.
    void setText(const QString& valor) { SetText(valor); }

    int Dia() const { return dia_; }
    int Mes() const { return mes_; }
    int Anio() const { return anio_; }

    // The blank mask of the picture.
    QString Mascara() const;
    // Blank (all three 0) or a real day.
    bool EsValida();
    bool EsVacia();
    // The date shown; a null QDate when blank; ErrorConversion when invalid.
    QDate Fecha();
    // Shows the date; a null date shows the blank mask.
    void setFecha(const QDate& f);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    int largo() const { return picture_ == ddmmyyyy ? 10 : 8; }
    QString construye() const;
    // Reads the control's text into the numbers; false (numbers unchanged)
    // when it does not hold digits and blanks in the fixed places.
    bool leeNumeros(const QString& t, bool* ok = nullptr);
    void leeControl();
    QString textoFijo();
    void ponControl(const QString& t, int caret);
    void mueve(bool adelante, bool botones);
    // A "/" typed at `pos`: completes the part and gives the caret's place.
    int separador(QString& t, int pos) const;

    TFormatDate picture_ = ddmmyyyy;
    int dia_ = 0, mes_ = 0, anio_ = 0;
    WholeTextOnEntry entrada_;
};

// The year of a two-digit year `yy` typed in the year `actual`: the one of
// the fifty years back and the forty-nine ahead (in 2026: 76 -> 1976, 75 -> 2075).
int AnioDeDosCifras(int yy, int actual);

// A focus change made by the user (Tab, Backtab, mouse, shortcut), not one
// made by a pop-up or a message box taking the focus: the edits check their
// text only when they are really left.
bool EsSalidaReal(Qt::FocusReason r);

// Moves the focus from `desde` forward or back to the next input control of
// its window (line edits, spin boxes, combos, memos), or push button when
// `botones`; passes over every other kind.
void MueveFocoEntrada(QWidget* desde, bool adelante, bool botones);

// Puts a stored date ("dd/mm/yyyy" or the blank mask) into a date edit.
void PonFechaEdit(TGetDate* f, const QString& texto);
// The text of a date edit for the record: the blank mask when blank.
QString TextoFechaEdit(TGetDate* f);
