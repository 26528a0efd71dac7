#pragma once
// Unit FichaDatosNPtario: the read-only card of one non-budgetary account of
// SUBCONNP.DB: its debit, credit and balance as the list left them (the list
// recomputes the balances each time it opens).
#include "core/services/Precreado.h"
#include <QDialog>

class QLineEdit;
class QPushButton;
class NumericEdit;

class TFichaDatosNP : public QDialog {
    Q_OBJECT
public:
    explicit TFichaDatosNP(QWidget* parent = nullptr);

    QLineEdit* EdCodigo;   // set by the caller
    QLineEdit* EdNombre;
    NumericEdit *EdDebe, *EdHaber, *EdSaldo;
    QPushButton* BtnAceptar;

    void FormShow();

protected:
    void showEvent(QShowEvent* e) override;
};

extern Precreado<TFichaDatosNP> FichaDatosNP;
