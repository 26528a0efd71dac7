#pragma once
// Unit prnRelacionesCobrosPagos: every receipt or payment that went through a
// bank or cash account between two dates, closed by the certificate that
// states its total. They read the journal and write nothing.
#include "platform/values/Importe.h"

#include <QString>

// The page frame: entity header, title in capitals, page number, print date,
// the grid and its headings.
void CabeceraRelacion(const QString& Titulo, const QString& Pagina, const QString& Fecha);

// The certificate on the current page: Tipo "I" for receipts, anything else
// for payments; Desde and Hasta "dd/mm/yyyy".
void ImprimeDiligencia(const QString& Tipo, const QString& Desde, const QString& Hasta, const Importe& Total);

// The listings between two dates ("dd/mm/yyyy"), drawn on the open document
// of the preview, 36 rows a page with the running total at every foot, then
// the certificate on a page of its own.
void ImprimeIngresosRealizados(const QString& Desde, const QString& Hasta);
void ImprimePagosRealizados(const QString& Desde, const QString& Hasta);

// The date dialog, then the landscape listing on the preview (menu
// "Listados": "Relación de Ingresos", "Relación de Pagos").
void ListadoRelacionIngresos();
void ListadoRelacionPagos();
