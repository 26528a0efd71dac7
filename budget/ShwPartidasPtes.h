#pragma once
// Unit ShwPartidasPtes: the lines of the current economic structure that
// took over an old concept (EQUI_ECONOMICA.DB of RutaBases).
#include <QDialog>

class QPushButton;
class QTableView;
class TModeloConsulta;

class TShowPartidasPtes : public QDialog {
    Q_OBJECT
public:
    explicit TShowPartidasPtes(QWidget* parent = nullptr);

    QString Tipo;         // "G" expense, "I" income
    QString Area;         // the new area ("" for incomes)
    QString Concepto89;   // the old concept, 3 digits
    QString Subconcepto;  // out: "CCC.SS", "" after Cancelar
    QString Nombre;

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
