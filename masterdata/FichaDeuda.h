#pragma once
// Unit FichaDeuda: the card of a loan or other debt (DEUDA.DB). The balances
// at the start of the year are typed only for a debt started in an earlier year.
#include "core/forms/FichaMaestra.h"
#include "core/services/Precreado.h"

class TDeuda : public TFichaMaestra {
    Q_OBJECT
public:
    explicit TDeuda(QWidget* parent = nullptr);
    LineEdit* Nombre;
    QComboBox* ComboTipo;
    TGetDate* FechaIni;
    NumericEdit *nCapitaltotal, *nInteresTotal, *nSaldoPte, *nInteres;

    // Enables the opening balances when the start date lies in an earlier year.
    void FechaIniExit();

protected:
    QString NuevoCodigo() override;
    void Inicia(bool hallado) override;
    QWidget* PuedoGrabar() override;
    QString TextoNoExiste() const override { return QStringLiteral("La deuda ya no existe."); }
    void Graba(db::Table& t) override;
    bool eventFilter(QObject* o, QEvent* e) override;
};

extern Precreado<TDeuda> Deuda;
