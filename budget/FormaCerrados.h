#pragma once
// What the open year does to a balance a closed budget left pending, on
// one base for both sides: the expense form (payment, rectification,
// write-off of an obligation) and the income form (collection,
// rectification, write-off of a right; payment, rectification, write-off
// of a pending refund). Each operation cites its opening entry by REGISTRO
// in CERRADO; the form shows that entry and what is still pending on it. An
// operation that would take more than is pending is asked about first.
#include "core/forms/FormaAsiento.h"
#include "platform/values/Importe.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TEditCodigo;
class TComboIVA;
class TGetDate;
class NumericEdit;

class TFormaCerrados : public TFormaAsiento {
    Q_OBJECT
public:
    int Cerrado = 0;   // REGISTRO of the opening entry cited

    QLineEdit* nGetGrupo = nullptr;   // expense only
    QLineEdit* nGetPartida = nullptr;
    QLineEdit* EdSubconcepto = nullptr;
    QLineEdit* nEjercicio = nullptr;
    NumericEdit* nReconocido = nullptr;   // pending, shown only
    QPushButton* BtnBuscar = nullptr;
    TEditCodigo* nGetProyecto = nullptr;
    QGroupBox* GrpPendiente = nullptr;
    QGroupBox* GrpPago = nullptr;
    TGetDate* FechaLiquido = nullptr;
    NumericEdit* nLiquido = nullptr;
    QGroupBox* GrpDescuentos = nullptr;
    NumericEdit* nIva = nullptr;
    TComboIVA* CbIVA = nullptr;
    NumericEdit* nSegSocial = nullptr;   // expense only
    NumericEdit* nIrpf = nullptr;        // expense only
    TEditCodigo* nGetTercero = nullptr;
    TEditCodigo* nGetTesoreria = nullptr;
    TEditCodigo* nConceptoNP = nullptr;  // the VAT account

    // What is still pending on opening `apertura`, leaving entry `excluido`
    // out; shows the opening entry. 0 and nothing changed when it is absent.
    Importe CuantoQueda(int apertura, int excluido);
    // `registro` when it is a journal row (modes "A", "M"), else -1.
    int filaDelDiario(int registro) const;
    void BtnBuscarClick();
    QString Operacion() const;
    bool Gastos() const { return gastos_; }
    // One kind of operation: its letter, code, caption and rules.
    struct Clase;

protected:
    explicit TFormaCerrados(bool gastos, QWidget* parent = nullptr);
    void IniciaControles() override;
    void RellenaDatos(const RegistroApunte& a) override;
    bool PuedoGrabar() override;
    void LlenaApunte(RegistroApunte& a) override;
    QList<TGetDate*> FechasActivacion() const override;

private:
    const Clase& clase() const;
    bool conTesoreria() const;
    void activaCuentaIva(bool activa);
    bool gastos_;
    QString partidaCitada_;
    QLabel* lblTesoreria = nullptr;
    QLabel* lblCuentaIva = nullptr;
};

// The opener of the browser's closed-budget families: a new entry cites the
// opening picked first.
void AbreFormaCerrados(TFormaCerrados* forma, PeticionFamilia& p);
