#pragma once
// The credit-modification entries of the expense budget: a transfer between
// two expense lines ("MCTRFCR"), an increase financed by an income line
// ("MCMC*") and a write-off ("MCBAJAS"). Each is one journal entry with a
// fixed description, an agreement number, a date and an amount, recorded in
// modes "A" and "M" only. The base holds the number, date and amount, their
// checks and the final forecast shown beside a line.
#include "core/forms/FormaAsiento.h"
#include "core/services/Precreado.h"
#include "platform/values/Importe.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class TEditPartida;
class TGetDate;
class NumericEdit;

// Forecast of a line plus its net credit modifications (PREVISION + the
// first figure of its budget totals); 0 for a line not in the budget.
Importe PrevisionDefinitiva(const TEditPartida* linea);

class TFormaModificacion : public TFormaAsiento {
    Q_OBJECT
public:
    QLineEdit* nNumero = nullptr;
    TGetDate* Fecha = nullptr;
    NumericEdit* nImporte = nullptr;

protected:
    explicit TFormaModificacion(QWidget* parent = nullptr);
    // A line with its search and its disabled "Previsión Definitiva:",
    // recomputed after every lookup of the line when `prevision` is given.
    TEditPartida* NuevaLinea(QGridLayout* g, int fila, const QString& etiqueta, bool gastos,
                             NumericEdit** prevision);
    // Number, date and amount from row `fila` on.
    void ColocaComunes(QGridLayout* g, int fila);
    void LimpiaComunes();
    void RellenaComunes(const RegistroApunte& a);
    // Date blank, lock date, number empty or "0", year; then the amount:
    // above 0 with `soloPositivo`, else only not 0.
    bool CompruebaComunes(bool soloPositivo);
    void LlenaComunes(RegistroApunte& a);
    QList<TGetDate*> FechasActivacion() const override { return {Fecha}; }
    QStringList PartidasVinculacion() const override { return {}; }
};

// Opens a credit-modification form from the journal browser: modes "A" and
// "M" only; any other mode writes nothing.
struct PeticionFamilia;
void AbreFormaModificacion(TFormaModificacion* forma, PeticionFamilia& p);
