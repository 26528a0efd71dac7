#pragma once
// Money a loan brings in ("I", NPINDEU) or takes out ("G", NPPADEU) outside
// the budget: one non-budgetary account (PARTIDA2), one date, one amount,
// the loan of DEUDA.DB.
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"

class TEditCodigo;
class TGetDate;
class NumericEdit;

class TNPDeuda : public TFormaAsiento {
    Q_OBJECT
public:
    explicit TNPDeuda(QWidget* parent = nullptr);

    TEditCodigo* nGetConcepto = nullptr;
    TEditCodigo* nGetProyecto = nullptr;
    TEditCodigo* nGetDeuda = nullptr;
    TGetDate* FechaLiquido = nullptr;
    NumericEdit* nLiquido = nullptr;
    TEditCodigo* nGetTercero = nullptr;
    TEditCodigo* nGetTesoreria = nullptr;

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QList<TGetDate*> FechasActivacion() const override { return {FechaLiquido}; }
};

extern Precreado<TNPDeuda> NPDeuda;
