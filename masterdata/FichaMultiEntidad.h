#pragma once
// Unit FichaMultiEntidad: the card of one entity of the shared list
// "Multi.db" (BASES): add (Modo "A") or change (Modo "M") a row, on the
// card base with the folder of BASES. The row is keyed by its name, which
// a change may rename.
#include "core/forms/FichaMaestra.h"
#include "core/services/Precreado.h"

class LineEdit;

class TFichaEntidad : public TFichaMaestra {
    Q_OBJECT
public:
    explicit TFichaEntidad(QWidget* parent = nullptr);

    // The entity to modify; after an accepted card, the name saved (the
    // base's Clave under its own name).
    QString& Nombre = Clave;

    LineEdit *VarNombre = nullptr, *VarNif = nullptr, *VarProvincia = nullptr, *VarComunidad = nullptr;

protected:
    QString NuevoCodigo() override { return {}; }
    void Inicia(bool hallado) override;
    QWidget* PuedoGrabar() override;
    std::vector<db::Value> ClaveFila() const override;
    QString TextoDuplicado() const override;
    void AvisaDuplicado(const QString& texto) override;
    QWidget* CampoClave() const override;
    QString TextoNoExiste() const override;
};

extern Precreado<TFichaEntidad> FichaEntidad;
