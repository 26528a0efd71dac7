#pragma once
// Units FichaBorraPresupuestos and fichaborrarConta: the two dialogs that
// wipe the budget or the journal of the year, and the four wipes they run.
// Each wipe is one transaction: all of it or nothing.
#include <QDialog>

class QRadioButton;
class QTextEdit;

// Zeroes the seven amount columns of every line of both budgets; the lines stay.
void BorraCreditos();
// Deletes every line of both budgets.
void BorraPartidas();
// Deletes every journal row but the closed-budget openings "PCDOIAP"/"PCDOGAP".
void BorraApuntes();
// Empties the journal and zeroes the balances of banks, non-budgetary
// accounts and third parties; the master records stay.
void BorraApuntesYSaldos();

// A warning, two options and Aceptar/Cancelar.
class TDialogoBorrado : public QDialog {
    Q_OBJECT
public:
    QTextEdit* Advertencia = nullptr;
    QRadioButton *Opcion1 = nullptr, *Opcion2 = nullptr;
    void BtnAceptarClick();

protected:
    TDialogoBorrado(const QString& titulo, const QStringList& aviso, const QString& primera,
                    const QString& segunda, QWidget* parent);
    virtual void Borra() = 0;
    void showEvent(QShowEvent* e) override;
};

class TBorraPpto : public TDialogoBorrado {
    Q_OBJECT
public:
    explicit TBorraPpto(QWidget* parent = nullptr);
    QRadioButton*& RBCreditos = Opcion1;
    QRadioButton*& RBTodo = Opcion2;

protected:
    void Borra() override;
};

class TBorraConta : public TDialogoBorrado {
    Q_OBJECT
public:
    explicit TBorraConta(QWidget* parent = nullptr);
    QRadioButton*& RBAsientos = Opcion1;
    QRadioButton*& RBTodo = Opcion2;

protected:
    void Borra() override;
};
