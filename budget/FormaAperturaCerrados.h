#pragma once
// The opening entry of a closed budget (what an earlier year still owes or
// is owed), shared by the expense form ("PCDOGAP") and the income form
// ("PCDOIAP", "PCDOIDA" for a refund): line of the shipped classification
// (its name looked up there, or typed when the subconcept is missing),
// year of origin, project, third party and pending amount. Modes "A" and
// "M" only; no accounting date, VAT or treasury.
#include "core/forms/FormaAsiento.h"

class QLineEdit;
class QPushButton;
class TEditCodigo;
class TEditMascara;
class NumericEdit;

class TFormaAperturaCerrados : public TFormaAsiento {
    Q_OBJECT
public:
    TEditMascara* nGetGrupo = nullptr;   // expense only
    TEditMascara* nGetPartida = nullptr;
    QLineEdit* EdSubconcepto = nullptr;
    QPushButton* BtnBuscar = nullptr;
    QLineEdit* nEjercicio = nullptr;
    TEditCodigo* nGetProyecto = nullptr;
    NumericEdit* nReconocido = nullptr;
    TEditCodigo* nGetTercero = nullptr;

    // The line's name from the classification of RutaBases.
    void nGetPartidaExit();
    void BtnBuscarClick();
    // The key "G" + area + five digits, or "I " + five digits.
    QString Partida() const;
    QString Operacion() const;

protected:
    explicit TFormaAperturaCerrados(bool gastos, QWidget* parent = nullptr);
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    void TrasPasarALibros(int registro) override;
    QList<TGetDate*> FechasActivacion() const override { return {}; }
    bool eventFilter(QObject* o, QEvent* e) override;

private:
    QString clavePuesta() const;
    bool gastos_;
    QString alEntrar_;   // area and line when the line was entered
};
