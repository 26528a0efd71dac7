#pragma once
// The balances of the non-budgetary accounts (SUBCONNP.DB). Their movement
// columns are never posted one by one: they are rebuilt from the whole
// journal by a fixed table of operation codes.
#include "platform/values/Importe.h"
#include <QString>
#include <memory>

class ApunteDiario;

// Empties RECTIFICACIONES, CARGOS and ABONOS of every account (blank DEBE and
// HABER become "0") and rebuilds them from the whole journal, in one
// transaction: on an error nothing is rewritten.
void RecalculaSaldosNP();
// Adds the three amounts to RECTIFICACIONES, CARGOS and ABONOS of one account
// in one edit; an unknown (or empty) code changes nothing.
void AjustaSaldoNP(const QString& Codigo, Importe Rectificaciones, Importe Cargos, Importe Abonos);

struct TotalesNoPresupuestarios {
    Importe abonos;   // sum of ABONOS over every account
    Importe cargos;   // sum of CARGOS
};
// Runs RecalculaSaldosNP first.
TotalesNoPresupuestarios TotalesNP();
// The sums of the columns as they stand, without the rebuild.
TotalesNoPresupuestarios LeeTotalesNP();

// The rebuild of RecalculaSaldosNP in its steps, for a pass over the journal
// that feeds other totals too: the accounts of SUBCONNP.DB, the rows summed
// one by one, then the columns written (in the caller's transaction, which
// holds the journal read).
class SumaSaldosNP {
public:
    SumaSaldosNP();
    ~SumaSaldosNP();
    void Suma(const ApunteDiario& Apunte);
    // The same in a pass that routes each row by its code (RepartoPorCodigo):
    // what a code's first seven characters are to the rules (0 nothing), and
    // a row of a class not 0.
    static quint8 Clase(quint64 Codigo7);
    void Suma(const ApunteDiario& Apunte, quint8 Clase);
    void Escribe() const;
    class Cuentas;

private:
    std::unique_ptr<Cuentas> k_;
};

struct SaldosIVA {
    Importe soportado;     // 4720 as a debtor account, with its sign
    Importe repercutido;   // 4770 as a creditor account, with its sign
    Importe deudora;       // 4700 as a debtor account, made positive
    Importe acreedora;     // 4751 as a creditor account, made positive
};
// Runs RecalculaSaldosNP first; an account missing from the table gives 0.
SaldosIVA SaldosCuentasIVA();
