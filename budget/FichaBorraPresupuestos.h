#pragma once
// Units FichaBorraPresupuestos and fichaborrarConta: the two dialogs that
// wipe the budget or the journal of the year (the wipes are in engine/Borrados).
#include "engine/Borrados.h"

#include <QDialog>

class QRadioButton;
class QTextEdit;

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
