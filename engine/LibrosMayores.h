#pragma once
// The figures of the ledgers of concepts: the work tables MCTOSCO.DB,
// MCTOSCE.DB and MCTOSNP.DB of the year folder, how each ledger fills its
// table from the budget and the journal (one row per movement of a budget
// line or non-budgetary account, with its two-letter indicator), and the
// rows read back in the order the books print them. No drawing here: the
// books (books/prnLibrosMayores) print what these routines leave.
//
// A fill is one transaction on its work table: a failed run leaves the rows
// of the previous one. A work table of another structure, or one the engine
// cannot read, is made again before the fill; when it cannot be (the folder
// is read-only, another program holds the file) the error names the table
// and the cause. Every value is bound, the line patterns included.
#include "platform/values/Importe.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

// Create the work table in RutaDatos with its fields and indexes when it does
// not exist; leave it alone when it does.
void CreaTablaMCTOSCO();
void CreaTablaMCTOSCE();
void CreaTablaMCTOSNP();

// The name of an expense area in BASES' GRUPOG.DB; "" when it has none.
QString NombreArea(const QString& Area);

// One row of a work table as the books read it. The columns a table lacks
// stay empty (EJERCICIO outside MCTOSCE, TIPO outside MCTOSNP).
struct MovimientoMayor {
    long long registro = 0;
    QString ejercicio;
    QString tipo;
    QString partida;
    QString grupo;
    QString subconcepto;
    QDate fecha;             // null on an opening row
    QString indicativo;      // "" on an opening row
    long long numoper = 0;   // 0 on an opening row
    Importe importe;
    QString descripcion;
    QString tercero;

    bool apertura() const { return indicativo.isEmpty(); }
};

// A row handed over as it is read or written, in the order the books print
// them: a book draws each one as it comes, keeping no more than it must.
using RecibeMovimiento = std::function<void(const MovimientoMayor&)>;

// --- Current budget, MCTOSCO.DB.

// Every expense line (its initial credit) and every expense movement of the
// year, whatever the area and chapter chosen for printing. The rows are
// written in the book's order (by PARTIDA, FECHA, NUMOPER, then as the entry
// appends them) and each goes to Recibe as it is: a book prints its first
// page while the table fills. Recibe throwing undoes the fill.
void PreparaMayorGastos(const RecibeMovimiento& Recibe = {});
// The income lines of a chapter ("A" every chapter, else its digit) and the
// movements of the year's entries that carry one of them in any line column
// (an entry spread over several lines gives rows for all its lines).
// Written and handed on as PreparaMayorGastos does.
void PreparaMayorIngresos(const QString& Capitulo, const RecibeMovimiento& Recibe = {});

// The pattern of the expense ledger's rows for an area and a chapter ("A" =
// all): "G%", "G_c%", "Ga%", "Gac%".
QString PatronMayorGastos(const QString& Area, const QString& Capitulo);
// Whether a line matches such a pattern as the journal's LIKE matches it
// ("_" one character, "%" any run, letters as they are).
bool PartidaDelPatron(const QString& Partida, const QString& Patron);
// The rows of MCTOSCO.DB whose PARTIDA matches the pattern ("" = every row),
// by PARTIDA, FECHA, NUMOPER, REGISTRO: a line's opening row first, the rows
// of one entry in the order they were appended.
std::vector<MovimientoMayor> LeeMayorConceptos(const QString& Patron = {});
void LeeMayorConceptos(const QString& Patron, const RecibeMovimiento& Recibe);

// The estimates of one line in MCTOSCO.DB: its opening row and its credit
// modification rows ("MC"), by date.
std::vector<MovimientoMayor> LeePrevisionesPartida(const QString& Partida);
// The credit modification rows ("MC") that PreparaMayorIngresos gives each
// line of the chapter, by line, in the book's order: read from the journal's
// modification entries alone, so that a book heads each line with its
// estimates without holding the line's rows.
QHash<QString, std::vector<MovimientoMayor>> ModificacionesIngresos(const QString& Capitulo);

// --- Closed budgets, MCTOSCE.DB: one row per closed-budget entry, written
// in the book's order and handed to Recibe as it is. No row comes before the
// journal's rows are read and sorted: MientrasLee runs on this thread
// meanwhile (a book reads its groups' openings), before the first row.
void PreparaMayorGastosCerrados(const RecibeMovimiento& Recibe = {}, const std::function<void()>& MientrasLee = {});
void PreparaMayorIngresosCerrados(const RecibeMovimiento& Recibe = {}, const std::function<void()>& MientrasLee = {});
// The group of a closed-budget row in its book: its year and line.
QString ClaveMayorCerrado(const MovimientoMayor& m);
// The opening rows (indicator "") those fills give each group, by group, in
// the book's order: read from the opening entries alone, so that a book
// heads each group with its balance without holding the group's rows.
QHash<QString, std::vector<MovimientoMayor>> AperturasCerrados(bool Gastos);
// By EJERCICIO, PARTIDA, FECHA, NUMOPER, REGISTRO.
std::vector<MovimientoMayor> LeeMayorCerrados();
void LeeMayorCerrados(const RecibeMovimiento& Recibe);
// The journal size in bytes from which the closed-budget fills read their
// rows in two parts side by side, merged (8 MB; tests set it to take either
// way); the size it replaces.
qint64 FijaLecturaEnDosCerrados(qint64 Bytes);
// What a reader of one of the journal's other parts does, the first
// reader's read lock held (the closed-budget and non-budgetary fills read in
// parts; tests put a writer or a failure there): given 0 as it begins, and
// (the closed-budget fill's second reader) how many rows it has handed on
// after each. The one it replaces.
std::function<void(long long)> FijaAlLeerOtraParte(std::function<void(long long)> Hacer);

// --- Non-budgetary accounts, MCTOSNP.DB.

// An opening row per account of SUBCONNP.DB and the account effects of every
// entry of the journal (none of amount 0), handed to Recibe in the book's
// order (by PARTIDA as its bytes compare, FECHA with the opening rows and
// undated entries first, the entry, then as the entry appends them); Recibe
// throwing leaves the previous table. They are written in that order and
// handed on as each is written, as PreparaMayorGastos does: up to a journal
// of FijaLecturaUnicaNoPresupuestaria's size as they are read account by
// account; from it once the journal has been read whole (in parts side by
// side) and its effects sorted.
void PreparaMayorNoPresupuestario(const RecibeMovimiento& Recibe = {});
// The journal size in bytes from which that fill reads the journal once (16
// MB; tests set it to take either way); the size it replaces.
qint64 FijaLecturaUnicaNoPresupuestaria(qint64 Bytes);
// In the book's order, as PreparaMayorNoPresupuestario hands them on.
std::vector<MovimientoMayor> LeeMayorNoPresupuestario();
void LeeMayorNoPresupuestario(const RecibeMovimiento& Recibe);

// A fill cut short (killed, a power cut) leaves its fresh work file beside
// the table. Outside a fill nothing reads it, and unsynced it may be damaged:
// the start-up check and the index rebuild remove it from Carpeta first.
void BorraRellenosCortados(const QString& Carpeta);

// While one lives, a ledger asked again for the rows its work table holds
// from a fill made in its life, with the same parameters, reads them back
// in the book's order instead of filling again: for a run over which the
// journal cannot change (the print-all wizard, modal and posting nothing).
// A fill stopped or failed leaves nothing to reuse.
class MayoresSinCambios {
public:
    MayoresSinCambios();
    ~MayoresSinCambios();
    MayoresSinCambios(const MayoresSinCambios&) = delete;
    MayoresSinCambios& operator=(const MayoresSinCambios&) = delete;
};
// How many work-table fills this process has finished (tests count them).
long long RellenosMayorHechos();

// The work table being filled: the new rows go to a fresh file that Termina
// puts in the place of the previous table; when the object goes away
// without it, the fresh file goes and the previous rows stay.
// The rows are written on a thread of their own, in the indexes' order: the
// indexes are kept up as they come.
class RellenoMayor {
public:
    // A batch of rows, made once and shared as it stands by the threads that
    // write and draw it.
    using Lote = std::shared_ptr<const std::vector<MovimientoMayor>>;

    explicit RellenoMayor(const QString& Tabla);
    ~RellenoMayor();
    RellenoMayor(const RellenoMayor&) = delete;
    RellenoMayor& operator=(const RellenoMayor&) = delete;

    void Agrega(const MovimientoMayor& m);
    // Its rows after those given before, with no copy.
    void AgregaLote(const Lote& l);
    // No more rows (from the thread that gave them): the writer indexes and
    // syncs the fresh file while this thread goes on; Termina waits for it.
    void Cierra();
    // Every row written, the fresh file indexed and synced, and put in the
    // table's place.
    void Termina();

    struct Impl;
private:
    Impl* d;
};
