#pragma once
// Unit ShwPasaApertura: the opening entries imported with the old budget
// structure that wait for their conversion ("cdogsc" obligations, "cdoisc"
// rights), with their total; each is converted through TCdoPteSC.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableView;
class TModeloConsulta;

class TShwCerradosSinPasar : public QDialog {
    Q_OBJECT
public:
    explicit TShwCerradosSinPasar(QWidget* parent = nullptr);

    QString Operacion;   // "cdogsc" or "cdoisc"; "" every row

    QTableView* DBGrid1 = nullptr;
    QLabel* LTotal = nullptr;
    QPushButton *BtnConvertir = nullptr, *BtnSalir = nullptr;
    TModeloConsulta* Consulta() const { return modelo_; }

    void AbreConsulta();
    void BtnConvertirClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    TModeloConsulta* modelo_ = nullptr;
};

// Shows the pending obligations, then the pending rights (each list only
// when it has rows), and sets AperturasPendientes to whether any is left.
void ConvierteCerradosPendientes();
