#pragma once
// Operations on an obligation of a closed budget: payment ("G"),
// rectification ("R"), write-off ("B").
#include "budget/FormaCerrados.h"
#include "core/services/Precreado.h"

class TGastoCerrados : public TFormaCerrados {
    Q_OBJECT
public:
    explicit TGastoCerrados(QWidget* parent = nullptr) : TFormaCerrados(true, parent) {}
};

extern Precreado<TGastoCerrados> GastoCerrados;
