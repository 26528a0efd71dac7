#pragma once
// "NPMODIF": a correction or write-off of the opening balance of one
// non-budgetary account, with no treasury movement; the amount may be
// negative, never zero.
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"

class TEditCodigo;
class TGetDate;
class NumericEdit;

class TNoPresupuestarioMS : public TFormaAsiento {
    Q_OBJECT
public:
    explicit TNoPresupuestarioMS(QWidget* parent = nullptr);

    TEditCodigo* nGetConcepto = nullptr;
    TGetDate* FechaLiquido = nullptr;
    NumericEdit* nLiquido = nullptr;
    TEditCodigo* nGetTercero = nullptr;

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QList<TGetDate*> FechasActivacion() const override { return {FechaLiquido}; }
};

extern Precreado<TNoPresupuestarioMS> NoPresupuestarioMS;
