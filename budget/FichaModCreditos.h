#pragma once
// Credit modification of an expense line financed by an income line, of
// one of four kinds; only the kind charged to the treasury remainder takes
// an income line of concept 870.
#include "budget/FormaModificacion.h"

class TModicredito : public TFormaModificacion {
    Q_OBJECT
public:
    explicit TModicredito(QWidget* parent = nullptr);
    QComboBox* ComboTipo = nullptr;
    TEditPartida* LineaI = nullptr;   // nGetPartidaI, EdSubconceptoI, BtnIngresos
    TEditPartida* LineaG = nullptr;   // nGetGrupo, nGetPartidaG, EdSubconceptoG, BtnGastos
    NumericEdit* nPrevisionI = nullptr;
    NumericEdit* nPrevisionG = nullptr;

    // The user's choice of a kind: item 0 takes concept 870, the others leave it.
    void ComboTipoChange();

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QWidget* ControlInicial() const override;

private:
    bool Remanente() const;   // the income concept's digits begin with 870
};

extern Precreado<TModicredito> Modicredito;
