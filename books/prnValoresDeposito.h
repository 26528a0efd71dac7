#pragma once
// Unit prnValoresDeposito: "VALORES RECIBIDOS EN DEPOSITO.", the deposits
// register VALORES.DB by code, one line per deposit with its movement of the
// year and what is pending at 31 December, running totals at the foot of
// every page. Landscape, no dialog, no wait window.
#include <QString>

void ListadoValoresDeposito(bool Interactivo = true);
// The listing, on the document being built.
void ImprimeValoresDeposito();
// The entity header and grid of a page, then its titles and headings.
void CabeceraValoresDeposito();
void TitulosValoresDeposito();
// The label of a kind of deposit as the listing prints it; "" for none.
QString TipoValorDeposito(const QString& Tipo);
