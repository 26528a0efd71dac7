#pragma once
// The journal of an earmarked project, one side at a time: above, the
// entries of the project's lines that belong to no project; below, those
// assigned to it. Moving an entry across sets or clears its AFECTADO.
#include <QDialog>

class QPushButton;
class QTableView;
class TModeloConsulta;

class TMuestraDiarioAfectados : public QDialog {
    Q_OBJECT
public:
    explicit TMuestraDiarioAfectados(QWidget* parent = nullptr);

    bool Ingresos = true;   // income side, else expense
    QString Afectado;       // the project code

    QTableView* BrowseDiario = nullptr;
    QTableView* BrowseGasto = nullptr;
    QPushButton *BtnAniade = nullptr, *BtnQuita = nullptr, *BtnSalir = nullptr;
    // REGISTRO, FECHAA, DESCRIPCION, IMPORTEA; the date and amount as shown.
    TModeloConsulta* QryDiario = nullptr;
    TModeloConsulta* QryAfectado = nullptr;

    void BtnAniadeClick();
    void BtnQuitaClick();
    // Both grids read again, each standing on the row it stood on.
    void Reabre();

protected:
    void showEvent(QShowEvent* e) override;
};
