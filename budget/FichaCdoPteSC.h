#pragma once
// Unit FichaCdoPteSC: converts one opening entry imported with the old
// budget structure ("cdogsc", "cdoisc") into an ordinary opening entry
// ("PCDOGAP", "PCDOIAP") on a line of the current structure, chosen through
// the two equivalence pickers.
#include "engine/aLibros.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class NumericEdit;

class TCdoPteSC : public QDialog {
    Q_OBJECT
public:
    explicit TCdoPteSC(QWidget* parent = nullptr);

    QString Tipo;       // "G" for "cdogsc", "I" for "cdoisc"
    int Registro = -1;  // the entry to convert

    QLineEdit *Grupo89 = nullptr, *Partida89 = nullptr, *EdSubcon89 = nullptr, *nEjercicio = nullptr,
              *edTercero = nullptr;
    NumericEdit* nImporte = nullptr;
    QLineEdit *GetArea = nullptr, *GetPartida = nullptr, *EdNomPartida = nullptr;
    QPushButton *BtnBuscar = nullptr, *BtnAceptar = nullptr, *BtnCancelar = nullptr;

    void FormActivate();
    void BtnBuscarClick();
    void BtnAceptarClick();

protected:
    void showEvent(QShowEvent* e) override;
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QLabel *lblGrupo89 = nullptr, *lblArea = nullptr;
    QString partida89_;
};
