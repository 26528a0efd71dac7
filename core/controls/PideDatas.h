#pragma once
// Asks a range of two dates. A date that cannot be read (blank, 31/02) is
// refused in every use. With ValidaEjercicio both must lie in the year
// Ejercicio and the second not before the first; a failed check says so and
// puts the focus on the date to correct. The answer is Aceptado.
#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class TGetDate;

class TPideFechas : public QDialog {
    Q_OBJECT
public:
    explicit TPideFechas(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Label1;
    QLabel* Label2;
    TGetDate* Fecha1;
    TGetDate* Fecha2;
    QPushButton* BtnAceptar;   // "Aceptar"
    QPushButton* Button2;      // "Cancelar"

    bool ValidaEjercicio = false;
    QString Ejercicio;
    bool Aceptado = false;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BtnAceptarClick();
};
