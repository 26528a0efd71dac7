#pragma once
// Unit FichaApertura: the one-amount dialog in which an opening balance is
// typed (treasury and non-budgetary accounts), and the list base both
// opening-balance lists share.
#include "core/services/Precreado.h"
#include <QDialog>
#include <QString>
#include <QStringList>

class QLineEdit;
class QPushButton;
class QTableView;
class NumericEdit;
class TModeloTabla;

class TFApertura : public QDialog {
    Q_OBJECT
public:
    explicit TFApertura(QWidget* parent = nullptr);
    QLineEdit* EdNombre = nullptr;   // read-only
    NumericEdit* nImporte = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

extern Precreado<TFApertura> FApertura;

// A list of accounts by name (optionally only the codes of Cuentas) whose
// button edits the opening balance of the current account in FApertura.
class TListaApertura : public QDialog {
    Q_OBJECT
public:
    QString Modo;          // "AP": opening balances
    QStringList Cuentas;   // the codes to list; empty: every account
    QString Codigo, Nombre;   // after a picker use

    QTableView* Browse = nullptr;
    QPushButton *BtnAceptar = nullptr, *BtnCancelar = nullptr;
    TModeloTabla* Modelo() const { return modelo_; }
    QString NombreActual() const;

    void BtnAceptarClick();

protected:
    TListaApertura(const QString& tabla, const QString& cabecera, const QString& tituloApertura,
                   QWidget* parent);
    // The column that holds the opening balance of the chosen account; ""
    // when it cannot be edited.
    virtual QString ColumnaApertura() const = 0;
    virtual bool SiempreApertura() const { return false; }
    // The opening balance and the balance side of a row, as SQL over the table's columns.
    virtual QString ExpresionSaldo() const = 0;
    virtual QString ExpresionTipo() const = 0;
    void showEvent(QShowEvent* e) override;
    void done(int r) override;
    void abre(const QString& nombre);
    TModeloTabla* modelo_ = nullptr;
    QString tabla_, tituloApertura_;
};
