#pragma once
// "NPLQIVA", the VAT settlement: proposes the balances of the input-VAT
// account 4720 and the output-VAT account 4770 and, posted, empties both
// into the tax office's accounts (4700 when the input VAT is larger, 4751
// otherwise).
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"

class TGetDate;
class NumericEdit;

class TLiquidacionIva : public TFormaAsiento {
    Q_OBJECT
public:
    explicit TLiquidacionIva(QWidget* parent = nullptr);

    TGetDate* Fecha = nullptr;
    NumericEdit* nSoportado = nullptr;
    NumericEdit* nRepercutido = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QList<TGetDate*> FechasActivacion() const override { return {Fecha}; }
};

extern Precreado<TLiquidacionIva> LiquidacionIva;
