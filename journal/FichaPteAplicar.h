#pragma once
// Funds pending application on the accounts "5550" (payments) and "5540"
// (receipts): an advance ("G"), its refund ("R"), a receipt ("I"), and a
// change of the balance of either account ("M", "N"), which moves no
// treasury. The final application to the budget is budget/FichaAplicaGasto.
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"

class QLabel;
class TEditCodigo;
class TGetDate;
class NumericEdit;

class TPteAplicar : public TFormaAsiento {
    Q_OBJECT
public:
    explicit TPteAplicar(QWidget* parent = nullptr);

    TGetDate* FechaLiquido = nullptr;
    NumericEdit* nLiquido = nullptr;
    TEditCodigo* nGetTercero = nullptr;
    TEditCodigo* nGetTesoreria = nullptr;
    QLabel* LBTesoreria = nullptr;

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QList<TGetDate*> FechasActivacion() const override { return {FechaLiquido}; }

private:
    bool ConTesoreria() const;
};

extern Precreado<TPteAplicar> PteAplicar;
