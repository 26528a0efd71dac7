#pragma once
// Asks one number. With a Minimo, "Aceptar" takes only a value that is not 0
// and not below it (Resultado := the text typed); otherwise the caller reads
// the modal result and Numero's value.
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class NumericEdit;

class TPideNumero : public QDialog {
    Q_OBJECT
public:
    explicit TPideNumero(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Etiqueta;
    NumericEdit* Numero;     // right-aligned, no decimals, 4 characters
    QPushButton* Button1;    // "Aceptar"
    QPushButton* Button2;    // "Cancelar"

    int Minimo = 0;          // 0: no check
    QString Resultado;       // the accepted text, "" otherwise

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void Button1Click();
};
