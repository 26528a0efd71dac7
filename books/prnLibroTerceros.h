#pragma once
// Unit prnLibroTerceros: what moved through the treasury with one third
// party, and what was withheld from each one's payments, over a period of
// the year. Portrait listings of the menu "Listados de Terceros".
#include <QDate>
#include <QString>

// The book of one third party: its journal rows with a treasury account
// from Desde to Hasta as receipts and payments, with a running balance that
// starts from the rows before Desde; 32 rows a page, each page opening with
// the totals carried so far.
void ImprimeLibroTerceros(const QString& Tercero, const QString& Nombre, const QDate& Desde, const QDate& Hasta);
// Per third party, the base and the income-tax withholding (IRPF), or the
// social-security withholding, of its payments from Desde to Hasta
// ("dd/mm/yyyy"); only the rows that withheld something of that kind count.
// 33 third parties a page, the running totals at every page's foot.
void ImprimeRetencionesIRPF(const QString& Desde, const QString& Hasta);
void ImprimeRetencionesSS(const QString& Desde, const QString& Hasta);

// Page frames.
void CabeceraLibroTerceros();
void CabeceraRetencionesIRPF();
void CabeceraRetencionesSS();

// The entries of the menu: the date dialog (and, for the book, the picker
// of third parties), then the preview.
void ListadoLibroTerceros();
void ListadoRetencionesIRPF();
void ListadoRetencionesSeguridadSocial();
