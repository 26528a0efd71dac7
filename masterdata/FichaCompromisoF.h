#pragma once
// Unit FichaCompromisoF: the card of a commitment of expense for later years
// (COMPROMISOS.DB), tied to an expense line of the year's budget.
#include "core/forms/FichaMaestra.h"
#include "core/services/Precreado.h"

class TEditPartida;
class TGetMasked;

class TFichaCompromiso : public TFichaMaestra {
    Q_OBJECT
public:
    explicit TFichaCompromiso(QWidget* parent = nullptr);
    LineEdit* Nombre;
    // The expense line; the edits below are its own.
    TEditPartida* Linea;
    TGetMasked *nGetGrupo, *nGetPartida;
    QPushButton* BtnBuscar;
    QLineEdit* EdSubconcepto;
    NumericEdit *nMasUno, *nMasdos, *nMastres, *nMasCuatro, *nOtros;

    // Looks the line typed up in the expense budget.
    void nGetPartidaExit();
    void BtnBuscarClick();

protected:
    QString NuevoCodigo() override;
    void Inicia(bool hallado) override;
    QWidget* PuedoGrabar() override;
    QString TextoNoExiste() const override { return QStringLiteral("El compromiso de gasto ya no existe."); }
};

extern Precreado<TFichaCompromiso> FichaCompromiso;
