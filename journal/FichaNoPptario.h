#pragma once
// A non-budgetary income ("NPINGRE", kind "I") or payment ("NPGASTO", kind
// "G"): money entering or leaving a bank or cash account against one
// non-budgetary account (deposits, guarantees, withholdings, other debtors
// and creditors), with its VAT when it carries any.
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"

class QGroupBox;
class TEditCodigo;
class TComboIVA;
class TGetDate;
class NumericEdit;

class TNoPresupuestario : public TFormaAsiento {
    Q_OBJECT
public:
    explicit TNoPresupuestario(QWidget* parent = nullptr);

    TEditCodigo* nGetConcepto = nullptr;
    TEditCodigo* nGetProyecto = nullptr;
    QGroupBox* GrpLiquido = nullptr;
    TGetDate* FechaLiquido = nullptr;
    NumericEdit* nLiquido = nullptr;   // the whole amount, VAT included
    NumericEdit* nIva = nullptr;
    TComboIVA* CbIVA = nullptr;
    TEditCodigo* nGetTercero = nullptr;
    TEditCodigo* nGetTesoreria = nullptr;

    bool Pago() const;   // kind "G"

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QList<TGetDate*> FechasActivacion() const override { return {FechaLiquido}; }
};

extern Precreado<TNoPresupuestario> NoPresupuestario;
