#pragma once
// Unit ShwSubNP: the non-budgetary accounts; in mode "AP" the list of their
// opening balances (DEBE of a debtor account, HABER of a creditor one),
// otherwise the picker of an account the entry forms open.
#include "masterdata/FichaApertura.h"

class TMuestraSubNP : public TListaApertura {
    Q_OBJECT
public:
    explicit TMuestraSubNP(QWidget* parent = nullptr);

protected:
    QString ColumnaApertura() const override;
    QString ExpresionSaldo() const override
    {
        return QStringLiteral("CASE WHEN TIPO = 'H' THEN HABER ELSE DEBE END");
    }
    QString ExpresionTipo() const override { return QStringLiteral("TIPO"); }
};

extern Precreado<TMuestraSubNP> MuestraSubNP;
