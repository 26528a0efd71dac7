#pragma once
// Unit fichadocupagos: the annex data an entry's documents print: the form
// of payment, a free text and the endorsee. Created per use by the journal
// browser.
#include <QDialog>

class QComboBox;
class QPushButton;
class LineEdit;

class TDocupagos : public QDialog {
    Q_OBJECT
public:
    explicit TDocupagos(QWidget* parent = nullptr);

    int Registro = -1;

    QComboBox* CbTipoPago = nullptr;
    LineEdit* TxtLibre = nullptr;
    LineEdit* Endosatario = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancel = nullptr;

    void FormActivate();
    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
};

// The item of a form-of-payment digit: 0 for anything but "0".."4".
int IndiceTipoPago(const QString& digito);
