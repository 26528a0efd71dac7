#pragma once
// Unit prnlibrobancos: the treasury balances. No table keeps them; they are
// computed from the journal each time, by the one rule that says whether a
// journal row is a receipt or a payment of a treasury account.
#include "platform/values/Importe.h"
#include <QDate>
#include <QString>
#include <functional>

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
// Rows without a date count as earlier than every date.
SaldosTesoreria SaldoTesoreria(const QString& Codigo, const QString& Nombre, const QString& Apertura,
                               const QDate& Desde, const QDate& Hasta);
// Every account of BANCOS.DB but the formalisation account, over the year.
SaldosTesoreria TotalesTesoreria();
// The formalisation account "5890000000" over the year; zeros when absent.
SaldosTesoreria TotalesFormalizacion();

inline const QString CuentaCaja = QStringLiteral("5700000000");
inline const QString CuentaFormalizacion = QStringLiteral("5890000000");

// ---------------------------------------------------------------------------
// Treasury books, drawn on the preview window (portrait) and shown modally.

// The bank book: the date dialog, then one section per account of BANCOS.DB
// but the formalisation account, each on its own pages.
void ListadoLibroBancos();
// The formalisation account over the whole year.
void ListadoFormalizacion();
// The cash-count certificate: one line per account with its opening balance,
// receipts, payments and final balance. SinPedirFechas takes the whole year
// without the dialog. Past 33 accounts the lines go on over further pages;
// the totals and the certificate are on the last.
void ListadoActaArqueo(bool SinPedirFechas, bool Interactivo);
// The bank reconciliation: one section per account that has items in
// CONCILIACION.DB; nothing at all when there are none.
void ListadoConciliacion(bool Interactivo);

// One account's section of the bank or formalisation book into the open
// document: the movements between the dates, 49 a page, each page carrying
// the totals of the one before as its previous balances. The caller begins
// and ends the document and the pages between sections.
void ImprimeMovimientosTesoreria(const QString& Codigo, const QString& Nombre, const QString& Apertura,
                                 const QDate& Desde, const QDate& Hasta, const QString& Titulo);

// One row of a period listing: its date, its description and its side.
struct FilaTesoreria {
    QDate fecha;
    QString descripcion;
    CobroPago lado;
};
// The period walk of the listings that follow treasury rows under the frame
// of the bank book (an account, a project, a third party): the sums before
// Desde in the first line of every page ("SALDOS ANTERIORES..."), then each
// row Siguiente gives until it answers false, a row without a side passed
// over; the rows from y 70 to UltimaFila on each page, and the running sums
// at its foot and after the last row. The caller begins and ends the document.
void ImprimePeriodoTesoreria(const QString& Titulo, const QString& Nombre, const QDate& Desde, const QDate& Hasta,
                             Importe Cobros, Importe Pagos, int UltimaFila,
                             const std::function<bool(FilaTesoreria&)>& Siguiente);

// Page frames.
void CabeceraLibroBancos(const QString& Titulo);
// ConCertificado false: a page whose accounts go on over the next one (no
// totals label and no certificate text).
void CabeceraActaArqueo(bool ConCertificado = true);
void CabeceraConciliacion();
