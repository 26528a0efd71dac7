#pragma once
// Unit FichaMultiEntidad: the card of one entity of the shared list
// "Multi.db" (BASES): add (Modo "A") or change (Modo "M") a row.
#include "core/Precreado.h"

#include <QDialog>
#include <memory>

class QPushButton;
class LineEdit;
namespace db { class Table; }

class TFichaEntidad : public QDialog {
    Q_OBJECT
public:
    explicit TFichaEntidad(QWidget* parent = nullptr);
    ~TFichaEntidad() override;

    QString Modo;     // "A" add, "M" modify
    QString Nombre;   // the entity to modify; after an accepted card, the name saved

    LineEdit *VarNombre = nullptr, *VarNif = nullptr, *VarProvincia = nullptr, *VarComunidad = nullptr;
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    void FormActivate();
    void BtnAceptarClick();

    void done(int r) override;   // closing the card closes its table

protected:
    void showEvent(QShowEvent* e) override;

private:
    std::unique_ptr<db::Table> tabla_;
};

extern Precreado<TFichaEntidad> FichaEntidad;
