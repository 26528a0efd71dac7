#pragma once
// Unit PreCarga: the splash form shown while the program starts and while
// the tables of a year are checked. It has no behaviour of its own: the
// start-up and the table check set its label and move its bar.
#include <QDialog>

class QLabel;
class QProgressBar;

class TCargando : public QDialog {
    Q_OBJECT
public:
    explicit TCargando(QWidget* parent = nullptr);

    QLabel* Imagen = nullptr;    // the product picture, when IMG/ has one
    QLabel* Label4 = nullptr;    // date line
    QProgressBar* Barra = nullptr;

    // Paints the form now (the caller is busy and runs no event loop).
    void Pinta();
};
