#pragma once
// Unit PrnDocumentos: the official documents of one journal entry (payment
// and income orders, letters of payment, accounting summaries, the
// credit-modification document, the bank transfer order) and the runs that
// print the documents of every entry of a date range.
//
// Each document is one A4 portrait page drawn in whole millimetres on
// VistaPreliminar->Visor. The Dibuja* routines draw on the current page (the
// caller owns the document); the Imprime* entry points bracket one document
// and show the preview modally.
#include <QDate>
#include <QString>
#include <QStringList>

// --- Page building blocks ------------------------------------------------

// The entity box every document opens with.
void CabeceraDocumento();
// The order frame: "CARTA DE PAGO" / "MANDAMIENTO DE INGRESO",
// "MANDAMIENTO DE PAGO", "RESUMEN CONTABLE".
void MarcoIngreso(bool CartaDePago);
void MarcoPago();
void MarcoResumenContable();
// The two-row frame: "MODIFICACION DE CREDITOS", or Titulo with the labels
// of its two rows.
void MarcoModificacionCredito();
void MarcoResumenOperacion(const QString& Titulo, const QString& Fila1, const QString& Fila2);

// The closing sentence that certifies the entry: REGISTRO with at least
// four digits, its date text and the amount in "#,###,##0.00".
QString TextoCertificado(int Registro, const QString& Fecha, const QString& Importe);

// --- Drawing routines, one per family, on the current page ---------------

void DibujaIngresoCorriente(int Registro, bool CartaDePago);
void DibujaPagoCorriente(int Registro);
void DibujaIngresoCerrados(int Registro, bool CartaDePago);
void DibujaPagoCerrados(int Registro);
void DibujaIngresoNP(int Registro, bool CartaDePago);
void DibujaPagoNP(int Registro);
void DibujaModificacionCredito(int Registro);
void DibujaLiquidacionIVA(int Registro);
void DibujaMovimientoInterno(int Registro);
void DibujaOrdenTransferencia(int Registro);

// --- Print entry points of one entry (the journal browser's "Documento") -

void ImprimeIngresoCorriente(int Registro, bool CartaDePago);
void ImprimePagoCorriente(int Registro);
void ImprimeIngresoCerrados(int Registro, bool CartaDePago);
void ImprimePagoCerrados(int Registro);
void ImprimePagoNP(int Registro);
void ImprimeIngresoNP(int Registro, bool CartaDePago);
void ImprimeModificacionCredito(int Registro);
void ImprimeLiquidacionIVA(int Registro);
void ImprimeMovimientoInterno(int Registro);
// Prints only when CCC is not empty, TipoPago is "2" and Tesoreria is not
// the cash account, and only for an entry that pays out of the treasury.
void ImprimeOrdenTransferencia(int Registro, const QString& CCC, const QString& Tesoreria,
                               const QString& TipoPago);

// --- Runs by date range --------------------------------------------------

// Which entries a run selects and how its preview is captioned.
enum class RunDocumentos { Pagos, Ingresos, ModificacionesCredito, Resumenes, Todos };

// The entry's document by the first rule its code meets; false when no rule
// applies (nothing drawn).
bool DibujaDocumento(int Registro, const QString& Operacion, bool CartaDePago);

// REGISTRO of the entries a run prints between two dates (both included), in
// date order; the closed-budget openings are never among them.
QList<int> AsientosDeRun(RunDocumentos Run, const QDate& Desde, const QDate& Hasta);

// The run over a range already chosen: one page per entry, then the preview
// (not shown when Interactivo is false: the pages stay on Visor). Desde and
// Hasta are the date texts as typed ("dd/mm/yyyy").
void DocumentosEntreFechas(RunDocumentos Run, bool CartaDePago, const QString& Desde,
                           const QString& Hasta, bool Interactivo = true);

// The five commands: the date range first, then the run.
void ImprimeMandamientosPago();
void ImprimeMandamientosIngreso(bool CartaDePago);
void ImprimeModificacionesCredito();
void ImprimeResumenesOperaciones();
void ImprimeTodosDocumentos();
