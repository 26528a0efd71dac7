#pragma once
// The treasury balances. No table keeps them; they are computed from the
// journal each time, by the one rule that says whether a journal row is a
// receipt or a payment of a treasury account.
#include "engine/RecorridoDiario.h"
#include "platform/db/OneShotScan.h"
#include "platform/db/Query.h"
#include "platform/values/Importe.h"
#include <QDate>
#include <QHash>
#include <QString>
#include <vector>


// Kind "C" (receipt), "P" (payment) or "" (no treasury movement) of an
// operation code, and its amount from the row's amounts (IMPORTEA, IMPORTEB,
// IMPORTEIVA, IMPORTESS, IMPORTEIRPF, IMPORTE2; only the first two count).
// The amount is 0 when the kind is empty.
struct CobroPago {
    QString tipo;
    Importe importe;
};
CobroPago ClasificaCobroPago(const QString& Operacion, Importe A, Importe B, Importe IVA = {},
                             Importe SS = {}, Importe IRPF = {}, Importe Importe2 = {});

// The treasury side of one journal row for account Cuenta: an internal
// movement ("NPMVINT") pays IMPORTEA out of the account in TERCERO; every
// other row counts only for the account in its TESORERIA.
CobroPago LadoTesoreria(const QString& Cuenta, const QString& Operacion, const QString& Tesoreria,
                        const QString& Tercero, Importe A, Importe B);

struct SaldosTesoreria {
    Importe anterior;   // balance before Desde, opening included
    Importe cobros;     // receipts from Desde to Hasta
    Importe pagos;      // payments from Desde to Hasta
    Importe final() const { return anterior + cobros - pagos; }
};

// One account between two dates. Apertura is its opening DEBE text (blank = 0).
// Rows without a date count as earlier than every date; rows after Hasta are
// not read.
SaldosTesoreria SaldoTesoreria(const QString& Codigo, const QString& Nombre, const QString& Apertura,
                               const QDate& Desde, const QDate& Hasta);
// Every account of BANCOS.DB but the formalisation account, over the year.
SaldosTesoreria TotalesTesoreria();
// The formalisation account "5890000000" over the year; zeros when absent.
SaldosTesoreria TotalesFormalizacion();

// The year's totals of each account of BANCOS.DB (every one but the
// formalisation account, and that one too when asked) summed over one pass
// of the journal: each row counts for the account in its TESORERIA and, an
// internal movement, for the one in its TERCERO, by the same rule as
// SaldoTesoreria's, so each account's figures are SaldoTesoreria's over the
// year.
class SumaTesoreria {
public:
    explicit SumaTesoreria(bool ConFormalizacion);
    void Suma(const ApunteDiario& Apunte);
    // The same in a pass that routes each row by its code (RepartoPorCodigo):
    // what a code is to the treasury (0 nothing), and a row of a class not 0.
    static quint8 Clase(quint64 Codigo);
    void Suma(const ApunteDiario& Apunte, quint8 Clase);
    // Every account but formalisation, summed.
    SaldosTesoreria Cuentas() const { return total(false); }
    SaldosTesoreria Formalizacion() const { return total(true); }
    // One account; zeros for a code the pass did not count.
    SaldosTesoreria Cuenta(const QString& Codigo) const;

private:
    struct Saldo {
        bool formalizacion;
        SaldosTesoreria s;
    };
    void Anota(char tipo, Importe importe, Saldo& cuenta, bool antes);
    Saldo* busca(QByteArrayView codigo);
    SaldosTesoreria total(bool formalizacion) const;
    // code (as the journal stores it) -> its place in cuentas_
    PorClaveUtf8<qsizetype> indice_;
    std::vector<Saldo> cuentas_;
    QDate desde_, hasta_;
};

inline const QString CuentaCaja = QStringLiteral("5700000000");
inline const QString CuentaFormalizacion = QStringLiteral("5890000000");

// The journal rows of one treasury account in date order, positioned past
// those dated before Desde, whose sides are summed (over the opening
// balance) into cobros and pagos.
class MovimientosCuenta {
public:
    MovimientosCuenta(const QString& Codigo, const QString& Apertura, const QDate& Desde);
    // A current row dated on or before Hasta, its date read into fecha.
    bool Antes(const QDate& Hasta, QDate& fecha) const
    {
        if (q_.eof())
            return false;
        fecha = q_.asDate(5);
        return fecha <= Hasta;
    }
    void Siguiente() { q_.next(); }
    // LadoTesoreria of the current row.
    CobroPago Lado() const;
    QString Descripcion() const { return q_.asString(6); }

    Importe cobros, pagos;

private:
    QByteArray codigoUtf8_;   // the account's code as the journal stores it
    // The account's rows lie all over the journal: its pages are read once
    // per account, through a small cache that stays hot (before q_ opens).
    db::OneShotScan lectura_;
    db::Query q_;
};
