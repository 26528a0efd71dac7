#pragma once
// Asks an area of expense (Tipo "G") or a chapter ("C"). Codigo is the digit
// chosen, "A" for "TODOS", "" when cancelled. Pre-created: Clasificacion.
#include "core/services/Precreado.h"

#include <QDialog>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

class TClasificacion : public QDialog {
    Q_OBJECT
public:
    explicit TClasificacion(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* Texto;
    QComboBox* Combo;
    QPushButton* BtnAceptar;   // "Aceptar"
    QPushButton* BtnCancelar;  // "Cancelar"

    QString Tipo;              // "G" or "C"
    QString Codigo;

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void BtnAceptarClick();
};

extern Precreado<TClasificacion> Clasificacion;
