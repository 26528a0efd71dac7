#pragma once
// Unit prnlibrobancos: the treasury books, drawn from the balances the
// engine computes.
#include "engine/Tesoreria.h"
#include <functional>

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
