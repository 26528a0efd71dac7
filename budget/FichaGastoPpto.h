#pragma once
// Current-budget expense entry on one line: commitment ("C") and its
// cancellation ("D"), recognition and payment ("G"), cancellation of an
// obligation ("A"), refund ("R").
#include "budget/FormaPresupuesto.h"
#include "core/services/Precreado.h"

class TGastoPpto : public TFormaPresupuesto {
    Q_OBJECT
public:
    explicit TGastoPpto(QWidget* parent = nullptr) : TFormaPresupuesto(true, parent) {}
};

extern Precreado<TGastoPpto> GastoPpto;
