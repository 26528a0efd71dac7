#pragma once
// Unit ShwBancos: the opening balances (DEBE) of the bank and cash accounts.
#include "masterdata/FichaApertura.h"

class TMuestraBancos : public TListaApertura {
    Q_OBJECT
public:
    explicit TMuestraBancos(QWidget* parent = nullptr);

protected:
    QString ColumnaApertura() const override { return QStringLiteral("DEBE"); }
    bool SiempreApertura() const override { return true; }
    QString ExpresionSaldo() const override { return QStringLiteral("DEBE"); }
    QString ExpresionTipo() const override { return QStringLiteral("'D'"); }
};

extern Precreado<TMuestraBancos> MuestraBancos;
