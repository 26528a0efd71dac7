/*
 * Declares a card made of plain text edits and one account group.
 */
#pragma once
// Unit FichaTerceros: the card of a third party (TERCEROS.DB).
#include "core/forms/FichaMaestra.h"
#include "core/services/Precreado.h"

class TGrupoCCC;

class TFichaTercero : public TFichaMaestra {
    Q_OBJECT
public:
    explicit TFichaTercero(QWidget* parent = nullptr);
    // The constructor creates all of these; they have no value before it runs.
    LineEdit *nDocumento, *Nombre, *Dir1, *Dir2, *Municipio, *CPostal, *Provincia;
    // Four edits handled as a single CCC value, created as a child of the card.
    TGrupoCCC* Cuenta;

protected:
    QString NuevoCodigo() override;
    void Inicia(bool hallado) override;
    QWidget* PuedoGrabar() override;
    QString TextoNoExiste() const override { return QStringLiteral("El tercero ya no existe."); }
};

extern Precreado<TFichaTercero> FichaTercero;
