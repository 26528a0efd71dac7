#pragma once
// Current-budget income entry on one line: recognition and collection ("I"),
// write-off ("B"), refund of collected rights ("D"), cancellation of a
// pending refund ("A").
#include "budget/FormaPresupuesto.h"
#include "core/services/Precreado.h"

class TIngresoPpto : public TFormaPresupuesto {
    Q_OBJECT
public:
    explicit TIngresoPpto(QWidget* parent = nullptr) : TFormaPresupuesto(false, parent) {}
};

extern Precreado<TIngresoPpto> IngresoPpto;
