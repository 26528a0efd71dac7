#pragma once
// Unit ShwPresupuesto: the browser of the budget lines of one side, with the
// total initial budget; it adds, modifies and deletes lines through their
// cards and hands the chosen line back to the entry forms.
#include "core/services/Precreado.h"
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;
class QTableView;
class TModeloTabla;

class TMuestraPresupuesto : public QDialog {
    Q_OBJECT
public:
    explicit TMuestraPresupuesto(QWidget* parent = nullptr);

    QString Tipo = QStringLiteral("G");   // "G" expense, "I" income
    QString Partida;   // in: the line to start on; out: "A.CCC.SS" or ".CCC.SS"
    QString Nombre;    // out: the line's name, cut to 50

    QTableView* Browse = nullptr;
    QLabel* TotalPpto = nullptr;
    QPushButton *BtnAniadir = nullptr, *BtnModificar = nullptr, *BtnBorrar = nullptr,
                *BtnAceptar = nullptr, *BtnCancelar = nullptr;
    TModeloTabla* Modelo() const { return modelo_; }

    void BtnAniadirClick();
    void BtnModificarClick();
    void BtnBorrarClick();
    void BtnAceptarClick();
    // Area and subconcept of the current line ("" when there is none).
    QString GrupoActual() const;
    QString SubconceptoActual() const;

protected:
    void showEvent(QShowEvent* e) override;
    void done(int r) override;

private:
    void FormShow();
    void recarga(const QString& grupo, const QString& subconcepto);
    bool cerrado();
    bool gastos() const { return Tipo != QLatin1String("I"); }
    TModeloTabla* modelo_ = nullptr;
    bool partidaAlEntrar_ = false;
};

extern Precreado<TMuestraPresupuesto> MuestraPresupuesto;
