#pragma once

// What the units behind the ledgers' work tables share: the rows the journal
// readers give and their order, the thread pipeline, and the work tables'
// reading and reuse. Internal to the engine.

#include "engine/LibrosMayores.h"
#include "platform/db/Query.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QString>

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace mayores {

// n bound values' places in a list: "?,?,?".
QString Marcas(qsizetype n);

// Names of the third parties, read once per fill.
QHash<QString, QString> NombresTerceros();

// --- Operation tables: what a journal entry appends to a work table.

using Cantidad = Importe (*)(const db::Query&);

Importe A(const db::Query& q);
Importe B(const db::Query& q);
Importe Iva(const db::Query& q);
Importe Ss(const db::Query& q);
Importe Irpf(const db::Query& q);
Importe AMenosIva(const db::Query& q);
Importe AMasIva(const db::Query& q);

// An indicator as the rows carry it: a text the rows copy from thread to
// thread with no allocation and no count shared between them.
const QString& Indicativo(const char* codigo);

// One row of an entry: the journal column holding its line ("*" = each of
// PARTIDA2..PARTIDA9 with its IMPORTEn), the indicator and the amount.
struct Fila {
    const char* linea;
    const char* indicativo;
    Cantidad cantidad;
};

struct Operacion {
    const char* codigo;
    bool contiene;   // the code only has to contain `codigo`
    std::vector<Fila> filas;
};

const std::vector<Operacion>& OperacionesGastos();
const std::vector<Operacion>& OperacionesIngresos();

// The operation of a journal code, as the column's bytes give it.
const Operacion* Busca(const std::vector<Operacion>& tabla, QByteArrayView codigo);

// Where a row stands in its book: by line (as its bytes compare), date
// (an opening row has none and comes first), entry, then the place of its
// line column in the entry's rows, so the rows of one entry on one line keep
// the order in which the entry appends them.
struct Orden {
    QByteArray linea;
    qint64 dia = 0;
    long long numoper = 0;
    int rango = -1;   // -1: an opening row

    bool operator<(const Orden& o) const
    {
        if (const int c = linea.compare(o.linea); c != 0)
            return c < 0;
        if (dia != o.dia)
            return dia < o.dia;
        if (numoper != o.numoper)
            return numoper < o.numoper;
        return rango < o.rango;
    }
};

inline qint64 Dia(const QDate& d) { return d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min(); }

struct Pendiente {
    Orden orden;
    MovimientoMayor m;
};

// A reader of journal entries that gives, entry after entry, the rows each
// one appends to a work table, one row at a time in the reader's order; an
// entry that gives none is passed over. A reader prepares q_ and calls
// empieza(); its entrada() appends to filas_ the rows of the entry q_ is on.
class LectorEntradas {
public:
    LectorEntradas() = default;
    LectorEntradas(LectorEntradas&&) = default;
    LectorEntradas& operator=(LectorEntradas&&) = default;
    virtual ~LectorEntradas() = default;
    bool vacio() const { return i_ >= filas_.size(); }
    const Pendiente& cabeza() const { return filas_[i_]; }
    void avanza()
    {
        if (++i_ >= filas_.size())
            llena();
    }

protected:
    void empieza()
    {
        q_.open();
        llena();
    }
    virtual void entrada() = 0;

    db::Query q_;
    std::vector<Pendiente> filas_;

private:
    // The rows of the next entry that gives any.
    void llena()
    {
        filas_.clear();
        i_ = 0;
        for (; filas_.empty() && !q_.eof(); q_.next())
            entrada();
    }

    size_t i_ = 0;
};

// The rows one journal column gives, read in its own order (the column,
// FECHAA, REGISTRO): the entries whose line in that column is of the
// ledger's side, each giving the rows its operation appends on that column.
class Corriente : public LectorEntradas {
public:
    // Columna 1 is PARTIDA, 2..9 PARTIDAn; Repartidas: only the operations
    // spread over PARTIDA2..9 (no other one appends rows on PARTIDA3..9).
    // Codigos, when given, are the only operation codes read.
    Corriente(int columna, const QString& lado, const QString& patron, const std::vector<Operacion>& tabla,
              const QHash<QString, QString>& terceros, bool gastos, const std::vector<db::Value>& codigos = {});

private:
    void entrada() override;

    // The name of a third party by its code, the last one kept: the codes
    // of most rows are blank or repeat.
    const QString& tercero(QByteArrayView codigo);

    int columna_;
    const std::vector<Operacion>& tabla_;
    const QHash<QString, QString>& terceros_;
    bool gastos_;
    QString nombre_, importe_;
    QByteArray ladoUtf8_;
    QByteArray lineaUtf8_, terceroCodigo_;   // of the last row taken
    QString linea_, grupo_, subconcepto_, terceroNombre_;
    bool terceroLeido_ = false;
};

// The opening rows (in the budget's order) and the movements of every
// journal column, merged into the book's order.
void MovimientosCorrientes(std::vector<Pendiente> aperturas, const QString& patron, bool gastos,
                           const RecibeMovimiento& recibe);

// --- Closed budgets.

struct OperacionCerrada {
    const char* codigo;
    const char* indicativo;
    Cantidad cantidad;
};

extern const OperacionCerrada kCerradosGastos[4];
extern const OperacionCerrada kCerradosIngresos[4];

// What a reader of one of the journal's other parts does (tests; see
// FijaAlLeerOtraParte).
std::function<void(long long)>& AlLeerOtraParte();

// One row per entry of the operations given, in the book's order; with
// `ayuda` (a large journal read for most of its closed rows), in two parts
// on two threads (see the reader).
class AyudaCerrados;
void LeeCerrados(std::span<const OperacionCerrada> tabla, bool gastos, const RecibeMovimiento& recibe,
                 AyudaCerrados* ayuda = nullptr);

// The closed fill: read on a thread of its own, written and drawn as it comes.
void PreparaCerrados(std::span<const OperacionCerrada> tabla, bool gastos, const RecibeMovimiento& recibe,
                     const std::function<void()>& mientras);

// --- The thread pipeline.

using Lote = RellenoMayor::Lote;
constexpr size_t kFilasPorLote = 256;   // rows in a batch
constexpr size_t kLotesEnCamino = 8;    // batches on their way to a thread at most

// The rows a reader gives, gathered in batches handed on whole: the threads
// that write and draw a batch share it as it stands, each row copied once.
// The texts a row shares with the rows before it (its line, group and
// subconcept, its third party's name) are copied afresh for each batch: the
// reader and the threads done with an earlier batch then never count
// references on one text at the same moment, which would make each wait for
// the others.
class Loteador {
public:
    using Emite = std::function<void(const Lote&)>;
    explicit Loteador(Emite emite) : emite_(std::move(emite)) {}

    void operator()(const MovimientoMayor& m);
    // Hands on the batch begun, if any.
    void Suelta();
    // Each batch to T as well, first, on this thread.
    void Tambien(Emite t) { tambien_ = std::move(t); }

private:
    struct Texto {
        QString fuente;   // held: its storage cannot come back as another text's
        QString copia;
    };
    void propio(size_t k, QString& t);

    Emite emite_, tambien_;
    std::vector<MovimientoMayor> lote_;
    std::array<Texto, 6> textos_;
};

// The batches Lee gives, read on a thread of its own with its own
// connections, each handed to Usa on this one as it comes: what this thread
// does with them overlaps the reading of the rows after. Mientras, when
// given, runs here once the reader has started, before the first batch is
// waited for. Usa or Mientras throwing stops the reader.
void PorLotes(std::function<void(Loteador&)> lee, const std::function<void(const Lote&)>& usa,
              const std::function<void()>& mientras = {});

// The same, each row handed to Usa.
void PorHilo(std::function<void(const RecibeMovimiento&)> lee, const RecibeMovimiento& usa,
             const std::function<void()>& mientras = {});

// A fill: each row read written to the work table and handed on as it
// comes, so the journal is read while the rows before are written and
// drawn, and a book draws its first page while the table is still filling.
void Entrega(RellenoMayor& r, std::function<void(const RecibeMovimiento&)> lee, const RecibeMovimiento& recibe);

// --- The work tables.

// The rows of a work table as the query gives them, one at a time.
void Lee(const QString& sql, const QString& patron, const RecibeMovimiento& recibe);

std::vector<MovimientoMayor> Todas(const std::function<void(const RecibeMovimiento&)>& lee);

// Whether the run may read Tabla back for these parameters, reading it to
// Recibe when so.
bool Reutiliza(const QString& tabla, const QString& parametros, const RecibeMovimiento& recibe);

// The run's fill of Tabla holds these parameters, while the data stay unchanged.
void Rellenado(const QString& tabla, const QString& parametros);

} // namespace mayores
