#pragma once
// Opening entry of a right of a closed budget ("PCDOIAP"), or of an income
// refund still to pay ("PCDOIDA", Subtipo "D").
#include "budget/FormaAperturaCerrados.h"
#include "core/services/Precreado.h"

class TAPIngresoCerrados : public TFormaAperturaCerrados {
    Q_OBJECT
public:
    explicit TAPIngresoCerrados(QWidget* parent = nullptr) : TFormaAperturaCerrados(false, parent)
    {
        setWindowTitle(QStringLiteral("Asiento de Apertura de Ingresos de Presupuestos Cerrados"));
    }
};

extern Precreado<TAPIngresoCerrados> APIngresoCerrados;
