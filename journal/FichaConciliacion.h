#pragma once
// Unit FichaConciliacion: the card of one bank-reconciliation item of
// CONCILIACION.DB, a receipt or payment the bank made that the entity has not
// booked yet. The reconciliation listing sums these items per account.
#include "core/forms/FichaMaestra.h"
#include "core/services/Precreado.h"

class QRadioButton;

class TConciliacion : public TFichaMaestra {
    Q_OBJECT
public:
    explicit TConciliacion(QWidget* parent = nullptr);

    LineEdit* edDescripcion;
    TGetDate* Fecha;
    NumericEdit* nImporte;
    QRadioButton *RbCobro, *RbPago;
    QLineEdit* nCodBanco;     // the chosen account's code, shown only
    QComboBox* CbBancos;      // one item per account; its code is the item's data

    void CbBancosChange();

protected:
    QString NuevoCodigo() override;
    void Inicia(bool hallado) override;
    void Carga(const db::Table& t) override;
    QWidget* PuedoGrabar() override;
    QString TextoNoExiste() const override { return QStringLiteral("El apunte de conciliación ya no existe."); }
    void Graba(db::Table& t) override;

private:
    void llenaBancos();
};

extern Precreado<TConciliacion> Conciliacion;
