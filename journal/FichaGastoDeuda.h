#pragma once
// Budget payment of a loan instalment ("P", PCTEGPD) and its refund ("R",
// PCTEGRD): one entry over two expense lines, the amortisation of the
// capital (PARTIDA / IMPORTEA) and the interest (PARTIDA2 / IMPORTEB),
// naming the loan of DEUDA.DB.
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"

class QGroupBox;
class TEditCodigo;
class TEditPartida;
class TGetDate;
class NumericEdit;

class TPagoDeuda : public TFormaAsiento {
    Q_OBJECT
public:
    explicit TPagoDeuda(QWidget* parent = nullptr);

    TEditCodigo* nGetProyecto = nullptr;
    TEditCodigo* nGetDeuda = nullptr;
    TEditPartida* LineaA = nullptr;   // amortisation
    TEditPartida* LineaI = nullptr;   // interest
    NumericEdit* nAmortizacion = nullptr;
    NumericEdit* nInteres = nullptr;
    TGetDate* Fecha = nullptr;
    NumericEdit* Total = nullptr;     // amortisation + interest, not editable
    TEditCodigo* nGetTercero = nullptr;
    TEditCodigo* nGetTesoreria = nullptr;

    void nAmortizacionExit();

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QStringList PartidasVinculacion() const override;
    QList<TGetDate*> FechasActivacion() const override { return {Fecha}; }
};

extern Precreado<TPagoDeuda> PagoDeuda;
