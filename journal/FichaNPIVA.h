#pragma once
// The money that settles the VAT result: "NPINIVA" (kind "I"), the tax
// office pays the entity the balance of 4700, or "NPPAIVA" (kind "G"), the
// entity pays the tax office the balance of 4751.
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"

class QGroupBox;
class TEditCodigo;
class TGetDate;
class NumericEdit;

class TNPIVA : public TFormaAsiento {
    Q_OBJECT
public:
    explicit TNPIVA(QWidget* parent = nullptr);

    QGroupBox* GrpIngreso = nullptr;
    TGetDate* FechaLiquido = nullptr;
    NumericEdit* nLiquido = nullptr;
    TEditCodigo* nGetTesoreria = nullptr;

    bool Pago() const;   // kind "G"

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QList<TGetDate*> FechasActivacion() const override { return {FechaLiquido}; }
};

extern Precreado<TNPIVA> NPIVA;
