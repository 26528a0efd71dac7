#pragma once
// Unit prnLibrosIVA: the two VAT books, invoices issued (VAT charged on the
// entity's incomes) and invoices received (VAT borne on its expenses). They
// read the journal and write nothing.
#include "platform/values/Importe.h"

#include <QString>

// The taxable base worked back from the VAT amount: Cuota * 100 / Tipo,
// unrounded. A rate that is not a positive number gives a base of 0 (the
// entry forms never save one; such a row still prints its VAT amount).
long double BaseImponible(int Tipo, const Importe& Cuota);
// The rate column read as a whole number of percent; 0 when it is not one.
int TipoIVA(const QString& Texto);

// The page frame of a book: Tipo 1 issued, 2 received.
void CabeceraLibroIVA(int Tipo);

// The bodies, drawn on the open document of the preview: every entry with a
// VAT amount of the book's operations in date order, 16 a page, the running
// totals at every page's foot.
void ImprimeFacturasEmitidas();
void ImprimeFacturasRecibidas();

// The two landscape books on the preview (menu "Libros de I.V.A.").
void ListadoLibroFacturasEmitidas();
void ListadoLibroFacturasRecibidas();
