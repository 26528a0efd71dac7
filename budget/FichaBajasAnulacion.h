#pragma once
// Write-off of credit of one expense line ("MCBAJAS"), shown beside the
// line's final forecast.
#include "budget/FormaModificacion.h"

class TBajasaNulacion : public TFormaModificacion {
    Q_OBJECT
public:
    explicit TBajasaNulacion(QWidget* parent = nullptr);
    TEditPartida* Linea = nullptr;   // nGetGrupo, nGetPartida, EdSubconceptoD, BtnDisminuye
    NumericEdit* PrevisionD = nullptr;

protected:
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QWidget* ControlInicial() const override;
};

extern Precreado<TBajasaNulacion> BajasaNulacion;
