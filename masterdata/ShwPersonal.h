#pragma once
// Unit ShwPersonal: the posts of the staff register of one kind, by name,
// with the card of that kind to add or change a post.
#include "core/services/Precreado.h"
#include <QDialog>
#include <QString>

class QPushButton;
class QTableView;
class TModeloTabla;

class TMuestraPersonal : public QDialog {
    Q_OBJECT
public:
    explicit TMuestraPersonal(QWidget* parent = nullptr);
    QString Tipo;   // "F", "L" or "E"

    QTableView* Browse = nullptr;
    QPushButton *BtnAniadir = nullptr, *BtnModificar = nullptr, *BtnBorrar = nullptr, *BtnCancelar = nullptr;
    TModeloTabla* Modelo() const { return modelo_; }
    QString CodigoActual() const;
    QString NombreActual() const;

    void BtnAniadirClick();
    void BtnModificarClick();
    void BtnBorrarClick();

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void abre(const QString& codigo);
    TModeloTabla* modelo_ = nullptr;
};

extern Precreado<TMuestraPersonal> MuestraPersonal;
