/*
 * Declares a card with a name, a type and the four amounts that make up the balance of a deposit.
 */
#pragma once
// Unit FichaValores: the card of a value received in deposit (VALORES.DB).
#include "core/forms/FichaMaestra.h"
#include "core/services/Precreado.h"

class TFichaValor : public TFichaMaestra {
    Q_OBJECT
public:
    explicit TFichaValor(QWidget* parent = nullptr);
    // No initial values here: the constructor creates each field and binds it to its column.
    LineEdit* Nombre;
    QComboBox* ComboTipo;
    NumericEdit *Inicial, *Recibido, *Modificado, *Cancelado;

protected:
    QString NuevoCodigo() override;
    void Inicia(bool hallado) override;
    QWidget* PuedoGrabar() override;
    QString TextoNoExiste() const override { return QStringLiteral("El valor en depósito ya no existe."); }
};

extern Precreado<TFichaValor> FichaValor;
