#pragma once
// The line dialogs of an earmarked project: an income line with the third
// party that finances it ("Ingreso Afectado") or an expense line ("Gasto
// Afectado"), each with its forecast and realised amounts for the current
// year and the four before. Created by the project card for each use.
#include "platform/values/Importe.h"

#include <QDialog>
#include <QPointer>
#include <array>

class QLabel;
class QPushButton;
class NumericEdit;
class TEditCodigo;
class TEditPartida;

class TLineaAfectado : public QDialog {
    Q_OBJECT
public:
    QString Afectado;     // the project code ("" for a new line)
    QString Partida;      // in: the line shown; out: the line accepted, "" when cancelled
    QString AnioInicio;   // the project's start year

    TEditPartida* Linea = nullptr;
    // Forecast (Pcorriente, pMenos1..pMenos4) and realised (rCorriente,
    // rMenos1..rMenos4) edits, the current year first.
    std::array<NumericEdit*, 5> Prevision{};
    std::array<NumericEdit*, 5> Realizado{};
    std::array<QLabel*, 5> Anios{};
    QPushButton* BtnAceptar = nullptr;
    QPushButton* BtnCancelar = nullptr;

    void BtnAceptarClick();
    // Where the last refusal put the focus (nullptr when none).
    QWidget* FocoRechazo() const { return foco_; }
    // Cancelar and the close box: no line accepted.
    void reject() override;

protected:
    TLineaAfectado(bool gastos, QWidget* parent);
    void showEvent(QShowEvent* e) override;
    // The dialog's own check (the line's name first); false after the focus moved.
    virtual bool Valida();
    virtual void Acepta() {}
    bool Falla(QWidget* w);
    class QGridLayout* Rejilla = nullptr;

private:
    void FormShow();
    bool gastos_;
    QPointer<QWidget> foco_;
};

class TIngAfectado : public TLineaAfectado {
    Q_OBJECT
public:
    explicit TIngAfectado(QWidget* parent = nullptr);
    QString Tercero;   // in: a third party to show; out: the one accepted
    TEditCodigo* nGetTercero = nullptr;   // with edTercero, BtnTerceros

protected:
    void showEvent(QShowEvent* e) override;
    bool Valida() override;
    void Acepta() override;
};

class TGastoAfectado : public TLineaAfectado {
    Q_OBJECT
public:
    explicit TGastoAfectado(QWidget* parent = nullptr);
};
