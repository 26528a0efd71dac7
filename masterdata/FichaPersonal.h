#pragma once
// Units FichaFuncionarios, FichaLaboral and FichaEventual: the cards of a
// post of the staff register (PERSONAL.DB), one per kind, on the card base.
#include "core/forms/FichaMaestra.h"
#include "core/services/Precreado.h"

class TFichaPersonal : public TFichaMaestra {
    Q_OBJECT
public:
    LineEdit *cNombre = nullptr, *cClasificacion = nullptr, *nGrupo = nullptr, *nNivel = nullptr,
             *nPlazas = nullptr;
    NumericEdit *nSueldo = nullptr, *ntrienios = nullptr, *nPagasExtra = nullptr, *nDestino = nullptr,
                *nEspecifico = nullptr;
    QString TipoPersonal() const { return tipo_; }

protected:
    TFichaPersonal(const QString& tipo, const QString& titulo);
    // A text edit of digits only.
    LineEdit* digitos(const QString& columna, const QString& etiqueta);
    QString NuevoCodigo() override;
    void Inicia(bool hallado) override;
    QWidget* PuedoGrabar() override;
    QString TextoNoExiste() const override { return QStringLiteral("La plaza de personal ya no existe."); }
    void Graba(db::Table& t) override;

private:
    QString tipo_;
};

class TFPersonalFuncionario : public TFichaPersonal {
    Q_OBJECT
public:
    TFPersonalFuncionario();
};
class TFPersonalLaboral : public TFichaPersonal {
    Q_OBJECT
public:
    TFPersonalLaboral();
};
class TFPersonalEventual : public TFichaPersonal {
    Q_OBJECT
public:
    TFPersonalEventual();
};

extern Precreado<TFPersonalFuncionario> FPersonalFuncionario;
extern Precreado<TFPersonalLaboral> FPersonalLaboral;
extern Precreado<TFPersonalEventual> FPersonalEventual;
// The card of a kind ("F", "L", "E"); nullptr for another letter.
TFichaPersonal* FichaPersonalDeTipo(const QString& tipo);
