#pragma once
// The two-phase entry of the current budget on one line, shared by the
// expense form (recognition / payment, with withholdings) and the income
// form (recognition / collection): phase boxes that keep one phase ticked,
// the net amount, the kinds and their operation codes, the ordered checks.
#include "core/forms/FormaAsiento.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class TEditCodigo;
class TEditPartida;
class TComboIVA;
class TGetDate;
class NumericEdit;
class Importe;

class TFormaPresupuesto : public TFormaAsiento {
    Q_OBJECT
public:
    TEditPartida* Linea = nullptr;
    TEditCodigo* nGetProyecto = nullptr;
    QGroupBox* GrpReconocimiento = nullptr;
    QGroupBox* GrpLiquido = nullptr;
    QGroupBox* GrpDescuentos = nullptr;
    QGroupBox* GrpTesorerias = nullptr;
    QCheckBox* CBReconoc = nullptr;
    QCheckBox* CBIngreso = nullptr;
    TGetDate* FechaReconoc = nullptr;
    TGetDate* FechaLiquido = nullptr;
    NumericEdit* nReconocido = nullptr;
    NumericEdit* nLiquido = nullptr;
    NumericEdit* nIva = nullptr;
    TComboIVA* CbIVA = nullptr;
    NumericEdit* nSegSocial = nullptr;   // expense only
    NumericEdit* nIrpf = nullptr;        // expense only
    TEditCodigo* nGetTercero = nullptr;
    TEditCodigo* nGetTesoreria = nullptr;

    void CBReconocClick();
    void CBIngresoClick();
    void CalculaLiquido();
    // The operation code the ticked boxes and the kind give.
    QString Operacion() const;

protected:
    explicit TFormaPresupuesto(bool gastos, QWidget* parent = nullptr);
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QStringList PartidasVinculacion() const override;
    QList<TGetDate*> FechasActivacion() const override;

private:
    Importe NetoCalculado() const;
    // The refusal of a recognition and payment together that differ.
    QString AmbasFases(const QString& detalle) const;
    void MuestraTesoreria(bool visible);
    void MuestraRetenciones(bool visible);
    void Atenua(TGetDate* f, NumericEdit* n, bool activo);
    bool Visible(QWidget* w) const;
    bool gastos_;
    QLabel* lblTesoreria = nullptr;
    QLabel* lblSegSocial = nullptr;
    QLabel* lblIrpf = nullptr;
    QLabel* lblTercero = nullptr;
};

// The VAT amount and rate and the withholdings (where the form has them)
// from a row, and back into it.
void PonDescuentos(const RegistroApunte& a, NumericEdit* iva, TComboIVA* tipo, NumericEdit* ss = nullptr,
                   NumericEdit* irpf = nullptr);
void LlenaDescuentos(RegistroApunte& a, const NumericEdit* iva, const TComboIVA* tipo, const NumericEdit* ss = nullptr,
                     const NumericEdit* irpf = nullptr);
