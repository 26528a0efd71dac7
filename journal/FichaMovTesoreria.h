#pragma once
// "NPMVINT": money moved between two bank or cash accounts of the entity.
// The paying account goes into TERCERO and the receiving one into
// TESORERIA, which is how the treasury balances and books read the row.
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"

class TEditCodigo;
class TGetDate;
class NumericEdit;

class TMovTesoreria : public TFormaAsiento {
    Q_OBJECT
public:
    explicit TMovTesoreria(QWidget* parent = nullptr);

    TGetDate* FechaLiquido = nullptr;
    NumericEdit* nLiquido = nullptr;
    TEditCodigo* nGetSalida = nullptr;      // paying account
    TEditCodigo* nGetTesoreria = nullptr;   // receiving account

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QList<TGetDate*> FechasActivacion() const override { return {FechaLiquido}; }
};

extern Precreado<TMovTesoreria> MovTesoreria;
