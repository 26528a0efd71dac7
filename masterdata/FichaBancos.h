#pragma once
// Unit FichaBancos: the card of a bank or cash account (BANCOS.DB). The cash
// and formalisation accounts are only shown, with their balances.
#include "core/forms/FichaMaestra.h"
#include "core/services/Precreado.h"

class QGroupBox;
class TGrupoCCC;

class TFichaBanco : public TFichaMaestra {
    Q_OBJECT
public:
    explicit TFichaBanco(QWidget* parent = nullptr);
    LineEdit* Nombre;
    QCheckBox* CBRestringida;
    TGrupoCCC* Cuenta;
    NumericEdit *Debe, *Haber, *Saldo;

protected:
    QString NuevoCodigo() override;
    void Inicia(bool hallado) override;
    void Carga(const db::Table& t) override;
    QString TextoNoExiste() const override { return QStringLiteral("La cuenta de tesorería ya no existe."); }
};

extern Precreado<TFichaBanco> FichaBanco;
