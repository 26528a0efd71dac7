#pragma once
// The bank-account edits shared by the bank and third-party cards: entity,
// branch, check digits and account number, digits only, zero-filled on exit,
// the check digits recomputed from the other three on every change.
#include <QString>
#include <QWidget>

class QLineEdit;

class TGrupoCCC : public QWidget {
    Q_OBJECT
public:
    explicit TGrupoCCC(QWidget* parent = nullptr);
    QLineEdit *Entidad = nullptr, *Sucursal = nullptr, *Digito = nullptr, *cta = nullptr;

    void Limpia();
    // Splits a stored 20-character CCC into the four edits.
    void PonCCC(const QString& ccc);
    // The four edits joined (4 + 4 + 2 + 10 characters).
    QString CCC() const;
    // The check digits of entity + branch and of the account; a blank for a
    // part that is all zeros or blank.
    static QString Digitos(const QString& entidadSucursal, const QString& cuenta);

private:
    void recalcula();
    bool cargando_ = false;
};
