#pragma once
// Unit prnListados: the listings of the credit modifications of the year and
// of the money of one project. Both only read the year's tables (the first
// recomputes the execution columns of the expense budget before it reads).
#include "platform/values/Importe.h"

#include <QDate>
#include <QString>
#include <vector>

namespace db { class Query; }

// --- Credit modifications (landscape, 26 lines a page, no totals row).

// One expense line whose credit the year modified, with what each kind of
// modification added or took away. Extraordinarios and Suplementos are the
// increases of a line without or with initial credit, whatever their kind;
// they stay out of the net modification.
struct RegistroModificacion {
    QString Partida;   // ClavePartida
    QString Nombre;    // NOMBRE, at most 60 characters
    bool ConCredito = false;
    Importe Extraordinarios, Suplementos, Ampliaciones, Positivas, Negativas, Remanentes, Generados, Bajas;

    Importe Total() const { return Ampliaciones + Positivas - Negativas + Remanentes + Generados - Bajas; }
};

// The records of the lines whose MODIFICADO is not "0", in (GRUPO,
// SUBCONCEPTO) order, with every "MC" entry of the journal added to the
// lines it names. One empty record when no line was modified.
std::vector<RegistroModificacion> ModificacionesPartidas();

// Recomputes the expense budget and shows the listing on the preview.
void ListadoModificacionesCredito();
// Gathers and draws every page (between the preview's begin and end of document).
void ImprimeModificacionesPartidas();
void CabeceraModificaciones();

// --- Project control (portrait, 32 rows a page).

// The date range of the year and the project picker, then the listing of
// the chosen project; a cancelled dialog or picker prints nothing.
void ListadoControlProyectos();
// The journal rows of the project that went through a treasury account,
// between the dates, after a line with the sums before Desde.
void ImprimeControlProyecto(const QString& Proyecto, const QString& Nombre, const QDate& Desde,
                            const QDate& Hasta);
void CabeceraControlProyectos();

// The period walk of the listings that follow one holder's treasury rows
// (a project, a third party) under the frame of the treasury books: rows
// read from `Filas`, whose columns are OPERACION, FECHAA, DESCRIPCION,
// IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF, IMPORTE2 in date
// order, opened by the caller. What ClasificaCobroPago calls a receipt or a
// payment counts; the rows before Desde only in the "SALDOS ANTERIORES..."
// line, the rows after Hasta not at all. Each page holds the rows from y 70
// to `UltimaFila` and carries the running sums (the earlier ones included)
// at its foot and on the next page's first line.
void ImprimeMovimientosPeriodo(db::Query& Filas, const QString& Titulo, const QString& Nombre,
                               const QDate& Desde, const QDate& Hasta, int UltimaFila);
