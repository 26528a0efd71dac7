#pragma once
// Opening entry of an obligation of a closed budget ("PCDOGAP").
#include "budget/FormaAperturaCerrados.h"
#include "core/services/Precreado.h"

class TApGastoCerrados : public TFormaAperturaCerrados {
    Q_OBJECT
public:
    explicit TApGastoCerrados(QWidget* parent = nullptr) : TFormaAperturaCerrados(true, parent)
    {
        setWindowTitle(QStringLiteral("Asiento de Apertura de Gastos de Presupuestos Cerrados"));
    }
};

extern Precreado<TApGastoCerrados> ApGastoCerrados;
