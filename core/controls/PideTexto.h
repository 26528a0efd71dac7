#pragma once
// Asks one text (upper case); cancelling empties it. Pre-created: GetTexto.
#include "core/services/Precreado.h"

#include <QDialog>

class QGroupBox;
class QLabel;
class QPushButton;
class LineEdit;

class TGetTexto : public QDialog {
    Q_OBJECT
public:
    explicit TGetTexto(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QLabel* LblTexto;          // "Denominación:"
    LineEdit* Texto;           // upper case
    QPushButton* BtnAceptar;   // "&Aceptar"
    QPushButton* BtnCancelar;  // "Cancelar"

    void done(int r) override;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Precreado<TGetTexto> GetTexto;
