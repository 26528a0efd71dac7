#pragma once
// Operations on a right of a closed budget: collection ("I"),
// rectification ("R"), write-off ("B"); and on a pending refund: payment
// ("D"), rectification ("S"), write-off ("A").
#include "budget/FormaCerrados.h"
#include "core/services/Precreado.h"

class TIngresoCerrados : public TFormaCerrados {
    Q_OBJECT
public:
    explicit TIngresoCerrados(QWidget* parent = nullptr) : TFormaCerrados(false, parent) {}
};

extern Precreado<TIngresoCerrados> IngresoCerrados;
