#pragma once
// The layout of every table of the system: the 15 tables of a year folder,
// the classification tables and the shared tables of BASES. Each table file
// is built from its TableSchema (columns with type and width, primary key,
// secondary indexes); the BASES templates are generated from these at build
// time, and the start-up check declares their indexes from them.
//
// Widths the year tables do not fix elsewhere are chosen here from what the
// cards and reports show (names of third parties 100, addresses 60, towns
// 40, descriptions 105); amounts are text of 12; dates are date columns.
#include "platform/db/Schema.h"
#include <QList>
#include <QString>
#include <QStringList>

// Every table the system knows, year tables first.
const QList<db::TableSchema>& EsquemasTablas();

// The three work tables of the ledgers (MCTOSCO.DB, MCTOSCE.DB, MCTOSNP.DB),
// which the ledgers make and fill and the start-up check never creates.
const QList<db::TableSchema>& EsquemasTrabajo();

// The schema of a table by name (work tables included), with or without extension and in any case
// ("Lafectados.DB", "ASIENTOS", "multi.DB"); nullptr when unknown.
const db::TableSchema* BuscaEsquema(const QString& nombre);
// The same, raising db::NoSuchTableError for an unknown name.
const db::TableSchema& EsquemaTabla(const QString& nombre);

// The width of a text column of a table ("Multi.db", "NOMBRE"), so a form's
// edit takes no more than its column keeps. Raises db::NoSuchTableError or
// db::NoSuchColumnError for an unknown table or column, and
// db::NoSuchColumnError for a column that is not text.
int AnchoColumna(const QString& tabla, const QString& columna);
// Gives an edit (anything with setMaxLength) the width of its column as its
// maximum length.
template <class Edicion>
void AjustaAColumna(Edicion* edicion, const QString& tabla, const QString& columna)
{
    edicion->setMaxLength(AnchoColumna(tabla, columna));
}

// File names of the 15 year tables, in the order of the start-up check:
// PRESUPUESTOI.DB, PRESUPUESTOG.DB, TERCEROS.DB ... VALORES.DB.
const QStringList& TablasEjercicio();
// File names of the 9 classification tables, in the order their indexes are
// declared: the expense tables GRUPOG .. SUBCONG, then CAPITULOI .. SUBCONI.
const QStringList& TablasClasificacion();
// File names of the tables that live only in BASES: the classification,
// "Multi.db", EQUI_FUNCIONAL.DB, EQUI_ECONOMICA.DB, PENLOC2.DB, LENLOC2.DB.
const QStringList& TablasBases();

// Column widths the rest of the system relies on.
namespace Ancho {
inline constexpr int Importe = 12;       // ImporteTexto
inline constexpr int Codigo = 10;        // codes of third parties, accounts, projects ...
inline constexpr int Partida = 7;        // ClavePartida
inline constexpr int Subconcepto = 6;    // "CCC.SS"
inline constexpr int NombreLargo = 105;  // descriptions and line names
inline constexpr int NombreTercero = 100;
inline constexpr int Direccion = 60;
inline constexpr int NombreArea = 55;    // GRUPOG.NOMBRE
inline constexpr int NombreCapitulo = 40;
inline constexpr int NombreCuenta = 50;  // BANCOS.NOMBRE, SUBCONNP.NOMBRE
}
