#pragma once
// Credit transfer: one expense line ("Disminuye:") gives credit to another
// ("Aumenta:"), entry "MCTRFCR" with the receiving line in PARTIDA2.
#include "budget/FormaModificacion.h"

class TTransfercredito : public TFormaModificacion {
    Q_OBJECT
public:
    explicit TTransfercredito(QWidget* parent = nullptr);
    TEditPartida* LineaD = nullptr;   // nGetGrupoD, nGetPartidaD, EdSubconceptoD, BtnDisminuye
    TEditPartida* LineaA = nullptr;   // nGetGrupoA, nGetPartidaA, EdSubconceptoA, BtnAumenta
    NumericEdit* PrevisionD = nullptr;
    NumericEdit* PrevisionA = nullptr;

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QWidget* ControlInicial() const override;
};

extern Precreado<TTransfercredito> Transfercredito;
