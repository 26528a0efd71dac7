#pragma once
// Final application to the current budget of a payment ("PCTEGAD", from the
// account "5550") or a receipt ("PCTEIAD", from "5540") recorded earlier as
// pending application: one line, one date, one amount, no treasury.
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"

class TEditCodigo;
class TEditPartida;
class TComboIVA;
class TGetDate;
class NumericEdit;

class TFormaAplica : public TFormaAsiento {
    Q_OBJECT
public:
    TEditPartida* Linea = nullptr;
    TEditCodigo* nGetProyecto = nullptr;
    TGetDate* FechaReconoc = nullptr;
    NumericEdit* nReconocido = nullptr;
    TEditCodigo* nGetTercero = nullptr;
    NumericEdit* nIva = nullptr;
    TComboIVA* CbIVA = nullptr;

protected:
    explicit TFormaAplica(bool gastos, QWidget* parent = nullptr);
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QStringList PartidasVinculacion() const override;
    QList<TGetDate*> FechasActivacion() const override { return {FechaReconoc}; }

private:
    bool gastos_;
};

class TAplicaGasto : public TFormaAplica {
    Q_OBJECT
public:
    explicit TAplicaGasto(QWidget* parent = nullptr) : TFormaAplica(true, parent) {}
};
class TAplicaIngreso : public TFormaAplica {
    Q_OBJECT
public:
    explicit TAplicaIngreso(QWidget* parent = nullptr) : TFormaAplica(false, parent) {}
};

extern Precreado<TAplicaGasto> AplicaGasto;
extern Precreado<TAplicaIngreso> AplicaIngreso;
