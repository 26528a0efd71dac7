/*
 * Declares a card that supplies its fields, code, first focus and checks, and leaves the rest of
 * the work to TFichaMaestra.
 */
#pragma once
// Unit FichaProyectos: the card of a project (PROYECTO.DB).
#include "core/forms/FichaMaestra.h"
#include "core/services/Precreado.h"

class TFichaProyecto : public TFichaMaestra {
    Q_OBJECT
public:
    explicit TFichaProyecto(QWidget* parent = nullptr);
    // These pointers have no initial value here; the constructor sets them all.
    LineEdit* Nombre;
    TGetDate *FechaInicio, *FechaFin;
    NumericEdit *Ingresos, *Gastos;

protected:
    QString NuevoCodigo() override;
    void Inicia(bool hallado) override;
    QWidget* PuedoGrabar() override;
    QString TextoNoExiste() const override { return QStringLiteral("El proyecto ya no existe."); }
};

extern Precreado<TFichaProyecto> FichaProyecto;
