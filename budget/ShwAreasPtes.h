#pragma once
// Unit ShwAreasPtes: the expense areas of the current structure that took
// over an old functional group (EQUI_FUNCIONAL.DB of RutaBases).
#include <QDialog>

class QPushButton;
class QTableView;
class TModeloConsulta;

class TShowAreasPtes : public QDialog {
    Q_OBJECT
public:
    explicit TShowAreasPtes(QWidget* parent = nullptr);

    QString Area;   // in: the old group; out: the new area, "" after Cancelar

    QTableView* DBGrid1 = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;
    TModeloConsulta* Consulta() const { return modelo_; }

    void FormActivate();
    void BtnAceptarClick();
    void reject() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    TModeloConsulta* modelo_ = nullptr;
};
