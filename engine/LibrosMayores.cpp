#include "engine/LibrosMayores.h"

#include "engine/Esquema.h"
#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/FreshTable.h"
#include "platform/db/OneShotScan.h"
#include "platform/db/Query.h"
#include "platform/db/ReadAhead.h"
#include "platform/sys/SpillSort.h"
#include "platform/values/Fecha.h"

#include <QFileInfo>
#include <QHash>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <cstring>
#include <array>
#include <limits>
#include <span>
#include <string_view>
#include <memory>
#include <map>
#include <future>
#include <mutex>
#include <string>
#include <chrono>
#include <condition_variable>
#include <thread>
#include <utility>

namespace {

const db::TableSchema& Esquema(const char* fichero)
{
    for (const db::TableSchema& t : EsquemasTrabajo())
        if (t.fileName == QLatin1String(fichero))
            return t;
    throw db::NoSuchTableError(QStringLiteral("No existe la tabla \"%1\".").arg(QLatin1String(fichero)),
                               QLatin1String(fichero));
}

void Crea(const char* fichero)
{
    const db::TableSchema& s = Esquema(fichero);
    if (!db::tableExists(RutaDatos, s.fileName))
        db::createTable(RutaDatos, s);
}

QString Subconcepto(const QString& linea) { return linea.mid(2, 3) + QLatin1Char('.') + linea.mid(5, 2); }

QString ClaveGasto(const QString& grupo, const QString& sub)
{
    return QLatin1Char('G') + grupo + sub.left(3) + sub.mid(4, 2);
}

QString ClaveIngreso(const QString& sub) { return QStringLiteral("I ") + sub.left(3) + sub.mid(4, 2); }

// The income chapters asked ("A" every one, else its digit) as a pattern of
// PRESUPUESTOI's CAPITULO, and of the income lines.
QString PatronCapitulo(const QString& capitulo)
{
    return capitulo == QLatin1String("A") ? QStringLiteral("%") : capitulo + QLatin1Char('%');
}
QString LineasIngresos(const QString& capitulo) { return QStringLiteral("I ") + PatronCapitulo(capitulo) + QLatin1Char('%'); }

// n bound values' places in a list: "?,?,?".
QString Marcas(qsizetype n) { return QStringList(n, QStringLiteral("?")).join(QLatin1Char(',')); }

// Names of the third parties, read once per fill.
QHash<QString, QString> NombresTerceros()
{
    QHash<QString, QString> h;
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE FROM TERCEROS"));
    for (q.open(); !q.eof(); q.next())
        h.insert(q.asString(0), q.asString(1));
    return h;
}

// --- Operation tables: what a journal entry appends to a work table.

using Cantidad = Importe (*)(const db::Query&);

Importe A(const db::Query& q) { return q.asImporte("IMPORTEA"); }
Importe MenosA(const db::Query& q) { return -q.asImporte("IMPORTEA"); }
Importe B(const db::Query& q) { return q.asImporte("IMPORTEB"); }
Importe Iva(const db::Query& q) { return q.asImporte("IMPORTEIVA"); }
Importe Ss(const db::Query& q) { return q.asImporte("IMPORTESS"); }
Importe Irpf(const db::Query& q) { return q.asImporte("IMPORTEIRPF"); }
Importe BMenosIva(const db::Query& q) { return B(q) - Iva(q); }
Importe AMenosIva(const db::Query& q) { return A(q) - Iva(q); }
Importe AMasIva(const db::Query& q) { return A(q) + Iva(q); }
Importe PagoGasto(const db::Query& q) { return B(q) + Ss(q) + Irpf(q) - Iva(q); }
Importe PagoCerrado(const db::Query& q) { return A(q) + Irpf(q) + Ss(q) - Iva(q); }

// An indicator as the rows carry it: the rows pass from thread to thread,
// and a text of storage never freed is copied with no allocation and no
// count shared between them (QString::fromRawData).
const QString& Indicativo(const char* codigo)
{
    thread_local QHash<const char*, QString> vistos;   // the codes are literals
    auto it = vistos.constFind(codigo);
    if (it != vistos.constEnd())
        return *it;
    // One storage per code for the whole run, whatever thread asks.
    static std::mutex m;
    static auto* textos = new std::map<std::string, std::u16string>;
    QString t;
    {
        std::lock_guard<std::mutex> l(m);
        auto [i, nuevo] = textos->try_emplace(codigo);
        if (nuevo)
            i->second = QString::fromLatin1(codigo).toStdU16String();
        t = QString::fromRawData(reinterpret_cast<const QChar*>(i->second.data()), qsizetype(i->second.size()));
    }
    return *vistos.insert(codigo, t);
}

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

const std::vector<Operacion>& OperacionesGastos()
{
    static const std::vector<Operacion> t = {
        {"PCTEGRO", false, {{"PARTIDA", "RO", A}}},
        {"PCTEGPO", false, {{"PARTIDA", "PO", PagoGasto}}},
        {"PCTEGRP", false, {{"PARTIDA", "RO", A}, {"PARTIDA", "PO", A}}},
        {"PCTEGAD", false, {{"PARTIDA", "RO", A}, {"PARTIDA", "PO", A}}},
        {"PCTEGPD", false, {{"PARTIDA2", "RO", B}, {"PARTIDA2", "PO", B}, {"PARTIDA", "RO", A}, {"PARTIDA", "PO", A}}},
        {"PCTEGAM", false, {{"*", "RO", nullptr}, {"*", "PO", nullptr}}},
        {"PCTEGRE", false, {{"PARTIDA", "AR", A}, {"PARTIDA", "AP", A}}},
        {"PCTEGRD", false, {{"PARTIDA2", "AR", B}, {"PARTIDA2", "AP", B}, {"PARTIDA", "AR", A}, {"PARTIDA", "AP", A}}},
        {"PCTEGAO", false, {{"PARTIDA", "AR", A}}},
        {"MCTRFCR", false, {{"PARTIDA2", "MC", A}, {"PARTIDA", "MC", MenosA}}},
        {"PCTEGCO", false, {{"PARTIDA", "CM", A}}},
        {"PCTEGAC", false, {{"PARTIDA", "AC", A}}},
        {"MCMC", true, {{"PARTIDA2", "MC", A}}},
        {"MCBAJAS", true, {{"PARTIDA", "MC", MenosA}}},
    };
    return t;
}

// Income rows count as the liquidation counts them: a recognised refund
// (PCTEIDR, PCTEIDV) cancels IMPORTEA, as RECODEV does, the cancellation
// undone (PCTEIDA) gives it back, and a recognition collected at once
// collects IMPORTEB net of VAT, as EJECUTADO does.
const std::vector<Operacion>& OperacionesIngresos()
{
    static const std::vector<Operacion> t = {
        {"PCTEIRD", false, {{"PARTIDA", "RD", A}}},
        {"PCTEICD", false, {{"PARTIDA", "C", BMenosIva}}},
        {"PCTEIRC", false, {{"PARTIDA", "RD", A}, {"PARTIDA", "C", BMenosIva}}},
        {"PCTEIAD", false, {{"PARTIDA", "RD", A}, {"PARTIDA", "C", A}}},
        {"PCTEIAM", false, {{"*", "RD", nullptr}, {"*", "C", nullptr}}},
        {"PCTEIBD", false, {{"PARTIDA", "AD", A}}},
        {"PCTEIDR", false, {{"PARTIDA", "AD", A}}},
        {"PCTEIDA", false, {{"PARTIDA", "AD", MenosA}}},
        {"PCTEIDP", false, {{"PARTIDA", "DI", BMenosIva}}},
        {"PCTEIDV", false, {{"PARTIDA", "AD", A}, {"PARTIDA", "DI", A}}},
        {"MCMC", true, {{"PARTIDA", "MC", A}}},
    };
    return t;
}

// The operation of a journal code, as the column's bytes give it.
const Operacion* Busca(const std::vector<Operacion>& tabla, QByteArrayView codigo)
{
    const std::string_view c(codigo.data(), size_t(codigo.size()));
    for (const Operacion& o : tabla)
        if (o.contiene ? c.find(o.codigo) != std::string_view::npos : c == o.codigo)
            return &o;
    return nullptr;
}

// The nine line columns compared with one bound pattern, and the year. The
// current-budget entry forms leave EJERCICIO blank: a blank year is the open
// one (closed-budget entries carry their origin year).
QString CondicionLineas()
{
    QStringList c;
    c << QStringLiteral("PARTIDA LIKE :p");
    for (int n = 2; n <= 9; ++n)
        c << QStringLiteral("PARTIDA%1 LIKE :p").arg(n);
    return QStringLiteral("(") + c.join(QStringLiteral(" OR ")) + QStringLiteral(") AND (EJERCICIO = :e OR EJERCICIO = '')");
}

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

qint64 Dia(const QDate& d) { return d.isValid() ? d.toJulianDay() : std::numeric_limits<qint64>::min(); }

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
              const QHash<QString, QString>& terceros, bool gastos, const std::vector<db::Value>& codigos = {})
        : columna_(columna), tabla_(tabla), terceros_(terceros), gastos_(gastos), ladoUtf8_(lado.toUtf8())
    {
        nombre_ = columna == 1 ? QStringLiteral("PARTIDA") : QStringLiteral("PARTIDA%1").arg(columna);
        importe_ = QStringLiteral("IMPORTE%1").arg(columna);
        QString sql = QStringLiteral("SELECT REGISTRO, OPERACION, FECHAA, DESCRIPCION, TERCERO, %1, IMPORTEA, "
                                     "IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF%2 FROM ASIENTOS WHERE %1 >= :d AND "
                                     "%1 < :h AND ")
                          .arg(nombre_, columna >= 2 ? QStringLiteral(", ") + importe_ : QString());
        QStringList repartidas;
        for (const Operacion& o : tabla)
            if (!o.filas.empty() && QLatin1String(o.filas.front().linea) == QLatin1String("*"))
                repartidas << QLatin1Char('\'') + QLatin1String(o.codigo) + QLatin1Char('\'');
        if (columna >= 3)
            sql += QStringLiteral("OPERACION IN (%1) AND ").arg(repartidas.join(QLatin1Char(',')));
        QStringList marcas;
        for (size_t k = 0; k < codigos.size(); ++k)
            marcas << QStringLiteral(":c%1").arg(k);
        if (!codigos.empty())
            sql += QStringLiteral("OPERACION IN (%1) AND ").arg(marcas.join(QLatin1Char(',')));
        sql += CondicionLineas() + QStringLiteral(" ORDER BY %1, FECHAA, REGISTRO").arg(nombre_);
        q_ = db::Query(RutaDatos, sql);
        for (size_t k = 0; k < codigos.size(); ++k)
            q_.bind(marcas[qsizetype(k)], codigos[k]);
        // The lines of the side begin with its text: those between it and
        // the text one code point past its last character.
        QString hasta = lado;
        hasta[hasta.size() - 1] = QChar(hasta.back().unicode() + 1);
        q_.bind(QStringLiteral(":d"), lado);
        q_.bind(QStringLiteral(":h"), hasta);
        q_.bind(QStringLiteral(":p"), patron);
        q_.bind(QStringLiteral(":e"), Ejercicio);
        q_.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
        empieza();
    }

private:
    void entrada() override
    {
        const Operacion* op = Busca(tabla_, q_.asUtf8(1));
        if (!op)
            return;
        const QByteArrayView linea = q_.asUtf8(5);
        if (linea.isEmpty() || !linea.startsWith(ladoUtf8_))
            return;
        // The rows come by line: the texts of one are made once for all.
        if (linea != QByteArrayView(lineaUtf8_)) {
            lineaUtf8_ = linea.toByteArray();
            linea_ = QString::fromUtf8(linea);
            grupo_ = gastos_ ? linea_.mid(1, 1) : QString();
            subconcepto_ = Subconcepto(linea_);
        }
        const bool repartida = !op->filas.empty() && QLatin1String(op->filas.front().linea) == QLatin1String("*");
        Pendiente p;
        p.m.fecha = q_.asDate(2);
        p.m.numoper = q_.asInteger(0);
        p.m.partida = linea_;
        p.m.grupo = grupo_;
        p.m.subconcepto = subconcepto_;
        p.orden.linea = lineaUtf8_;
        p.orden.dia = Dia(p.m.fecha);
        p.orden.numoper = p.m.numoper;
        bool descrita = false;
        auto agrega = [&](const char* indicativo, const Importe& importe) {
            if (!descrita) {
                p.m.descripcion = q_.asString(3);
                p.m.tercero = tercero(q_.asUtf8(4));
                descrita = true;
            }
            p.m.indicativo = Indicativo(indicativo);
            p.m.importe = importe;
            filas_.push_back(p);
        };
        if (repartida) {
            if (columna_ < 2)
                return;
            p.orden.rango = columna_;
            const Importe importe = q_.asImporte(11);
            for (const Fila& f : op->filas)
                agrega(f.indicativo, importe);
            return;
        }
        for (size_t k = 0; k < op->filas.size(); ++k) {
            const Fila& f = op->filas[k];
            if (QLatin1String(f.linea) != nombre_)
                continue;
            if (p.orden.rango < 0)
                p.orden.rango = int(k);
            agrega(f.indicativo, f.cantidad(q_));
        }
    }

    // The name of a third party by its code, the last one kept: the codes
    // of most rows are blank or repeat.
    const QString& tercero(QByteArrayView codigo)
    {
        if (!terceroLeido_ || codigo != QByteArrayView(terceroCodigo_)) {
            terceroLeido_ = true;
            terceroCodigo_ = codigo.toByteArray();
            terceroNombre_ = terceros_.value(QString::fromUtf8(codigo));
        }
        return terceroNombre_;
    }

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

constexpr size_t kLote = 256;   // rows handed from thread to thread at a time

// The texts a row shares with the rows before it (its line, group and
// subconcept, its third party's name) copied afresh for each batch of rows:
// the reader, the drawing and the writer then never count references on one
// text at the same moment, which would make each copy wait for the others.
class TextosPorLote {
public:
    const MovimientoMayor& operator()(const MovimientoMayor& m)
    {
        if (++n_ > kLote) {
            n_ = 1;
            textos_ = {};
        }
        c_ = m;
        propio(0, c_.partida);
        propio(1, c_.grupo);
        propio(2, c_.subconcepto);
        propio(3, c_.tercero);
        propio(4, c_.ejercicio);
        propio(5, c_.tipo);
        return c_;
    }

private:
    struct Texto {
        QString fuente;   // held: its storage cannot come back as another text's
        QString copia;
    };
    void propio(size_t k, QString& t)
    {
        if (t.isEmpty())
            return;
        Texto& p = textos_[k];
        if (t.constData() != p.fuente.constData() || t.size() != p.fuente.size()) {
            p.fuente = t;
            p.copia = QString(t.constData(), t.size());
        }
        t = p.copia;
    }

    std::array<Texto, 6> textos_;
    MovimientoMayor c_;
    size_t n_ = 0;
};

// The rows Lee gives, read on a thread of its own with its own connections,
// each handed to Usa on this one as it comes: what this thread does with a
// row overlaps the reading of those after it. Mientras, when given, runs here
// once the reader has started, before the first row is waited for. Usa or
// Mientras throwing stops the reader.
void PorHilo(std::function<void(const RecibeMovimiento&)> lee, const RecibeMovimiento& usa,
             const std::function<void()>& mientras = {})
{
    db::ReadAhead<MovimientoMayor> filas(
        [lee = std::move(lee)](const RecibeMovimiento& pon) {
            TextosPorLote propios;
            lee([&](const MovimientoMayor& m) { pon(propios(m)); });
        },
        kLote);
    if (mientras)
        mientras();
    while (const MovimientoMayor* m = filas.next())
        usa(*m);
}

// A fill: each row read written to the work table and handed on as it
// comes, so the journal is read while the rows before are written and
// drawn, and a book draws its first page while the table is still filling.
void Entrega(RellenoMayor& r, std::function<void(const RecibeMovimiento&)> lee, const RecibeMovimiento& recibe)
{
    PorHilo(std::move(lee), [&](const MovimientoMayor& m) {
        r.Agrega(m);
        if (recibe)
            recibe(m);
    });
}

// The opening rows (in the budget's order) and the movements of every
// journal column, merged into the book's order.
void MovimientosCorrientes(std::vector<Pendiente> aperturas, const QString& patron, bool gastos,
                           const RecibeMovimiento& recibe)
{
    std::stable_sort(aperturas.begin(), aperturas.end(),
                     [](const Pendiente& a, const Pendiente& b) { return a.orden < b.orden; });
    const QHash<QString, QString> terceros = NombresTerceros();
    const std::vector<Operacion>& tabla = gastos ? OperacionesGastos() : OperacionesIngresos();
    const QString lado = gastos ? QStringLiteral("G") : QStringLiteral("I ");
    db::OneShotScan lectura(RutaDatos, QStringLiteral("ASIENTOS.DB"), db::OneShotScan::Pages::Mapped);
    std::vector<std::unique_ptr<Corriente>> columnas;
    for (int n = 1; n <= 9; ++n)
        columnas.push_back(std::make_unique<Corriente>(n, lado, patron, tabla, terceros, gastos));
    size_t a = 0;
    for (;;) {
        const Pendiente* menor = a < aperturas.size() ? &aperturas[a] : nullptr;
        Corriente* de = nullptr;
        for (const auto& c : columnas)
            if (!c->vacio() && (!menor || c->cabeza().orden < menor->orden)) {
                menor = &c->cabeza();
                de = c.get();
            }
        if (!menor)
            break;
        recibe(menor->m);
        if (de)
            de->avanza();
        else
            ++a;
    }
}

// --- Closed budgets.

struct OperacionCerrada {
    const char* codigo;
    const char* indicativo;
    Cantidad cantidad;
};

const OperacionCerrada kCerradosGastos[] = {
    {"PCDOGAP", "", A}, {"PCDOGPO", "PO", PagoCerrado}, {"PCDOGRS", "RO", A}, {"PCDOGBO", "RO", MenosA}};
const OperacionCerrada kCerradosIngresos[] = {
    {"PCDOIAP", "", A}, {"PCDOIRD", "RD", AMenosIva}, {"PCDOIRS", "RS", A}, {"PCDOIBD", "BD", A}};

// What the closed fill's reader sorts in memory before it spills (KiB).
constexpr qint64 kCerradosOrdenKiB = 2000;

// One row per entry of the operations given, in the book's order.
void LeeCerrados(std::span<const OperacionCerrada> tabla, bool gastos, const RecibeMovimiento& recibe)
{
    db::OneShotScan lectura(RutaDatos, QStringLiteral("ASIENTOS.DB"), db::OneShotScan::Pages::Mapped);
    db::Query q(RutaDatos, QStringLiteral("SELECT EJERCICIO, PARTIDA, FECHAA, OPERACION, REGISTRO, IMPORTEA, "
                                          "IMPORTEIVA, IMPORTESS, IMPORTEIRPF, NOMBREPARTIDA, DESCRIPCION "
                                          "FROM ASIENTOS WHERE OPERACION IN (%1) "
                                          "ORDER BY EJERCICIO, PARTIDA, FECHAA, REGISTRO")
                               .arg(Marcas(qsizetype(tabla.size()))));
    for (const OperacionCerrada& o : tabla)
        q.addBind(QString::fromLatin1(o.codigo));
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    enum { Ejercicio, Partida, Fecha, Codigo, Registro, NombrePartida = 9, Descripcion };
    // The rows come by year and line: their texts are made once for each.
    MovimientoMayor m;
    QByteArray ejercicio, partida;
    bool primera = true;
    for (q.open(); !q.eof(); q.next()) {
        const QByteArrayView codigo = q.asUtf8(Codigo);
        const auto o = std::find_if(tabla.begin(), tabla.end(), [&](const OperacionCerrada& c) {
            return codigo == QByteArrayView(c.codigo);
        });
        if (o == tabla.end())
            continue;
        if (const QByteArrayView e = q.asUtf8(Ejercicio); primera || e != QByteArrayView(ejercicio)) {
            ejercicio = e.toByteArray();
            m.ejercicio = q.asString(Ejercicio);
        }
        if (const QByteArrayView p = q.asUtf8(Partida); primera || p != QByteArrayView(partida)) {
            partida = p.toByteArray();
            m.partida = q.asString(Partida);
            m.grupo = gastos ? m.partida.mid(1, 1) : QString();
            m.subconcepto = Subconcepto(m.partida);
        }
        primera = false;
        m.fecha = q.asDate(Fecha);
        m.indicativo = Indicativo(o->indicativo);
        m.numoper = q.asInteger(Registro);
        m.importe = o->cantidad(q);
        m.descripcion = q.asString(m.apertura() ? NombrePartida : Descripcion);
        recibe(m);
    }
}

// The reader hands each row to the writer as it hands it to this thread,
// which only draws it. The journal's sort gives no row before it ends and
// takes most of the fill: the reader starts first, and the fresh file is made
// and Mientras run here while it sorts; the reader waits for the file before
// its first row (or meets what making it threw).
void PreparaCerrados(std::span<const OperacionCerrada> tabla, bool gastos, const RecibeMovimiento& recibe,
                     const std::function<void()>& mientras)
{
    std::unique_ptr<RellenoMayor> r;   // outlives the reader, which writes to it
    std::promise<RellenoMayor*> hecho;
    std::shared_future<RellenoMayor*> escritor = hecho.get_future().share();
    PorHilo(
        [tabla, gastos, escritor](const RecibeMovimiento& pon) {
            // Its rows go on as they come out of the sort: one sorted in memory
            // whole pays fresh memory for all of them (SQLite's default, 2 MB,
            // spills the rest to temporary files and merges them).
            db::setThreadSortMemory(kCerradosOrdenKiB);
            RellenoMayor* relleno = nullptr;
            TextosPorLote propios;   // the writer's own copies
            LeeCerrados(tabla, gastos, [&](const MovimientoMayor& m) {
                if (!relleno)
                    relleno = escritor.get();
                relleno->Agrega(propios(m));
                pon(m);
            });
            // The writer syncs its file while the last rows are drawn.
            if (relleno)
                relleno->Cierra();
        },
        [&](const MovimientoMayor& m) {
            if (recibe)
                recibe(m);
        },
        [&] {
            try {
                r = std::make_unique<RellenoMayor>(QStringLiteral("MCTOSCE.DB"));
            } catch (...) {
                hecho.set_exception(std::current_exception());
                throw;
            }
            hecho.set_value(r.get());
            if (mientras)
                mientras();
        });
    r->Termina();
}

// --- Non-budgetary accounts.

struct EfectoNP {
    const char* cuenta;   // fixed account, or "PARTIDA2"
    const char* indicativo;
    Cantidad cantidad;
};

struct OperacionNP {
    const char* codigo;
    std::vector<EfectoNP> efectos;
};

// A VAT settlement's third row goes by the sign of IMPORTEA - IMPORTEB: a
// balance to pay to the debit of 4700, one to get back to the credit of
// 4751 (a zero balance gives neither, as a zero amount never does).
Importe Liquidacion(const db::Query& q) { return A(q) - B(q); }
Importe LiquidacionAPagar(const db::Query& q) { return std::max(Liquidacion(q), Importe()); }
Importe LiquidacionADevolver(const db::Query& q) { return -std::min(Liquidacion(q), Importe()); }

const std::vector<OperacionNP>& EfectosNP()
{
    static const std::vector<OperacionNP> t = {
        {"PCTEGRO", {{"4100", "A", Iva}, {"4720", "C", Iva}}},
        {"PCTEGPO", {{"4750", "A", Irpf}, {"4760", "A", Ss}, {"4100", "C", Iva}}},
        {"PCTEGRP", {{"4750", "A", Irpf}, {"4760", "A", Ss}, {"4720", "C", Iva}}},
        {"PCTEGAM", {{"4750", "A", Irpf}, {"4760", "A", Ss}, {"4720", "C", Iva}}},
        {"PCTEGAO", {{"4100", "C", Iva}, {"4720", "A", Iva}}},
        {"PCTEGRE", {{"4750", "C", Irpf}, {"4760", "C", Ss}, {"4720", "A", Iva}}},
        {"PCTEGAD", {{"4720", "C", Iva}, {"5550", "A", AMasIva}}},
        {"PCDOGPO", {{"4750", "A", Irpf}, {"4760", "A", Ss}, {"PARTIDA2", "C", Iva}}},
        {"PCTEIRD", {{"4400", "C", Iva}, {"4770", "A", Iva}}},
        {"PCTEICD", {{"4400", "A", Iva}}},
        {"PCTEIRC", {{"4770", "A", Iva}}},
        {"PCTEIAM", {{"4770", "A", Iva}}},
        {"PCTEIBD", {{"4400", "A", Iva}, {"4770", "C", Iva}}},
        {"PCTEIDR", {{"4400", "A", Iva}, {"4770", "C", Iva}}},
        {"PCTEIDP", {{"4400", "C", Iva}}},
        {"PCTEIDV", {{"4770", "C", Iva}}},
        {"PCTEIAD", {{"4770", "A", Iva}, {"5540", "C", AMasIva}}},
        {"PCDOIRD", {{"PARTIDA2", "A", Iva}}},
        {"PCDOIDE", {{"PARTIDA2", "C", Iva}}},
        {"NPINGRE", {{"4770", "A", Iva}, {"PARTIDA2", "A", AMenosIva}}},
        {"NPGASTO", {{"4720", "C", Iva}, {"PARTIDA2", "C", AMenosIva}}},
        {"NPMODIF", {{"PARTIDA2", "I", AMenosIva}}},
        {"NPINIVA", {{"4700", "A", A}}},
        {"NPPAIVA", {{"4751", "C", A}}},
        {"NPLQIVA", {{"4720", "A", A}, {"4770", "C", B}, {"4700", "C", LiquidacionAPagar},
                     {"4751", "A", LiquidacionADevolver}}},
        {"NPGPAAF", {{"5550", "C", A}}},
        {"NPGPAMS", {{"5550", "C", A}}},
        {"NPGPARF", {{"5550", "A", A}}},
        {"NPIPAIF", {{"5540", "A", A}}},
        {"NPIPAMS", {{"5540", "A", A}}},
        {"NPINDEU", {{"PARTIDA2", "A", A}}},
        {"NPPADEU", {{"PARTIDA2", "C", A}}},
        {"NPMVINT", {{"5780", "C", A}, {"5780", "A", A}}},
    };
    return t;
}

bool EnPartida2(const EfectoNP& e) { return qstrcmp(e.cuenta, "PARTIDA2") == 0; }

// The codes of the operations with an effect on the account in PARTIDA2.
QStringList CodigosPartida2()
{
    QStringList codigos;
    for (const OperacionNP& o : EfectosNP())
        if (std::any_of(o.efectos.begin(), o.efectos.end(), EnPartida2))
            codigos << QLatin1String(o.codigo);
    return codigos;
}

// The movement rows of one reader of the journal, in the book's order (by
// date, entry, then as the entry appends them), one entry's rows at a time:
// the entries of one operation on its code's index, which keeps them by
// date and entry, for their effects on one fixed account or on an empty
// PARTIDA2; or the entries that name one account in PARTIDA2 (its index;
// the engine sorts them, one account's), for their effects on it.
class LectorNP : public LectorEntradas {
public:
    // The effects of Operacion's entries on the fixed account Cuenta.
    static LectorNP Fija(const OperacionNP& operacion, const QString& cuenta)
    {
        return LectorNP(QStringLiteral("OPERACION = ? ORDER BY FECHAA, REGISTRO"), {operacion.codigo},
                        &operacion, cuenta, nullptr);
    }

    // The effects on PARTIDA2 of Operacion's entries that leave it empty:
    // the account "".
    static LectorNP SinCuenta(const OperacionNP& operacion)
    {
        return LectorNP(QStringLiteral("OPERACION = ? AND coalesce(PARTIDA2, '') = '' ORDER BY FECHAA, REGISTRO"),
                        {operacion.codigo}, &operacion, QString(), nullptr);
    }

    // The effects on PARTIDA2 of the entries that hold Cuenta there (as it
    // is stored). The unary + keeps the engine on PARTIDA2's index.
    static LectorNP Partida2(const db::Value& cuenta, const QHash<QString, const OperacionNP*>& operaciones)
    {
        std::vector<db::Value> valores{cuenta};
        const QStringList codigos = CodigosPartida2();
        valores.insert(valores.end(), codigos.begin(), codigos.end());
        return LectorNP(QStringLiteral("PARTIDA2 = ? AND +OPERACION IN (%1) ORDER BY FECHAA, REGISTRO")
                            .arg(Marcas(codigos.size())),
                        valores, nullptr, QString(), &operaciones);
    }

private:
    // Operacion: that of every row, else looked up in Operaciones; Cuenta
    // null: the account in PARTIDA2.
    LectorNP(const QString& donde, const std::vector<db::Value>& valores, const OperacionNP* operacion,
             const QString& cuenta, const QHash<QString, const OperacionNP*>* operaciones)
        : operacion_(operacion), operaciones_(operaciones), cuenta_(cuenta), linea_(cuenta.toUtf8())
    {
        q_ = db::Query(RutaDatos, QStringLiteral("SELECT REGISTRO, OPERACION, PARTIDA2, FECHAA, DESCRIPCION, "
                                                 "IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF "
                                                 "FROM ASIENTOS WHERE ")
                                      + donde);
        for (const db::Value& v : valores)
            q_.addBind(v);
        q_.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
        empieza();
    }

    void entrada() override
    {
        const OperacionNP* op = operacion_ ? operacion_ : operaciones_->value(q_.asString(1));
        if (!op)
            return;
        const bool fija = !cuenta_.isNull();
        Pendiente p;
        bool leida = false;
        for (size_t k = 0; k < op->efectos.size(); ++k) {
            const EfectoNP& e = op->efectos[k];
            if (fija ? cuenta_ != QLatin1String(e.cuenta) : !EnPartida2(e))
                continue;
            const Importe importe = e.cantidad(q_);
            if (importe == Importe())
                continue;
            if (!leida) {
                p.m.partida = fija ? cuenta_ : q_.asString(2);
                p.m.fecha = q_.asDate(3);
                p.m.numoper = q_.asInteger(0);
                p.m.descripcion = q_.asString(4);
                p.orden.linea = fija ? linea_ : p.m.partida.toUtf8();
                p.orden.dia = Dia(p.m.fecha);
                p.orden.numoper = p.m.numoper;
                leida = true;
            }
            p.m.indicativo = Indicativo(e.indicativo);
            p.m.importe = importe;
            p.orden.rango = int(k);
            filas_.push_back(p);
        }
    }

    const OperacionNP* operacion_;
    const QHash<QString, const OperacionNP*>* operaciones_;
    QString cuenta_;     // null: the account in PARTIDA2
    QByteArray linea_;   // cuenta_ as its bytes compare
};

// The accounts the journal names in PARTIDA2 on entries of an operation with
// an effect there, one after another in their bytes' order, each found on
// PARTIDA2's index past the one before as it is stored (whatever its type:
// one that is no text still moves the search on).
class CuentasPartida2 {
public:
    CuentasPartida2()
    {
        const QStringList codigos = CodigosPartida2();
        q_ = db::Query(RutaDatos, QStringLiteral("SELECT PARTIDA2 FROM ASIENTOS WHERE PARTIDA2 > ? AND "
                                                 "+OPERACION IN (%1) ORDER BY PARTIDA2 LIMIT 1")
                                      .arg(Marcas(codigos.size())));
        q_.addBind(QString(QLatin1String("")));
        for (const QString& c : codigos)
            q_.addBind(c);
        busca();
    }

    bool vacia() const { return q_.eof(); }
    // The account as its bytes compare, and as it is stored.
    const QByteArray& actual() const { return actual_; }
    db::Value cuenta() const { return q_.value(0); }
    void avanza()
    {
        q_.bind(1, cuenta());
        busca();
    }

private:
    void busca()
    {
        q_.open();
        actual_ = q_.eof() ? QByteArray() : q_.asString(0).toUtf8();
    }

    db::Query q_;
    QByteArray actual_;
};

// The rows of a work table as the query gives them, one at a time.
void Lee(const QString& sql, const QString& patron, const RecibeMovimiento& recibe)
{
    db::Query q(RutaDatos, sql);
    if (!patron.isEmpty())
        q.addBind(patron);
    q.open();
    auto columna = [&](const char* nombre) { return q.hasField(nombre) ? q.fieldIndex(nombre) : -1; };
    const int registro = columna("REGISTRO"), ejercicio = columna("EJERCICIO"), tipo = columna("TIPO"),
              partida = columna("PARTIDA"), grupo = columna("GRUPO"), subconcepto = columna("SUBCONCEPTO"),
              fecha = columna("FECHA"), indicativo = columna("INDICATIVO"), numoper = columna("NUMOPER"),
              importe = columna("IMPORTE"), descripcion = columna("DESCRIPCION"), tercero = columna("TERCERO");
    MovimientoMayor m;
    for (; !q.eof(); q.next()) {
        m.registro = q.asInteger(registro);
        if (ejercicio >= 0)
            m.ejercicio = q.asString(ejercicio);
        if (tipo >= 0)
            m.tipo = q.asString(tipo);
        m.partida = q.asString(partida);
        if (grupo >= 0)
            m.grupo = q.asString(grupo);
        if (subconcepto >= 0)
            m.subconcepto = q.asString(subconcepto);
        m.fecha = q.asDate(fecha);
        m.indicativo = q.asString(indicativo);
        m.numoper = q.isNull(numoper) ? 0 : q.asInteger(numoper);
        m.importe = q.asImporte(importe);
        m.descripcion = q.asString(descripcion);
        if (tercero >= 0)
            m.tercero = q.asString(tercero);
        recibe(m);
    }
}

std::vector<MovimientoMayor> Todas(const std::function<void(const RecibeMovimiento&)>& lee)
{
    std::vector<MovimientoMayor> v;
    lee([&](const MovimientoMayor& m) { v.push_back(m); });
    return v;
}

// The journal's size (bytes) from which the non-budgetary fill reads it
// once and sorts (about 60,000 entries): at 30,000 the two ways take the
// same, at 100,000 the account-by-account one takes a quarter more and its
// cost per entry grows as the journal's pages leave the cache.
qint64 lecturaUnicaDesde = 16LL * 1024 * 1024;

int sinCambios = 0;
QHash<QString, QString> rellenos;   // work file -> what its last fill in the run holds
long long rellenosHechos = 0;

QString ClaveRelleno(const QString& tabla) { return RutaDatos + QLatin1Char('|') + tabla; }

// Whether the run may read Tabla back for these parameters, reading it to
// Recibe when so.
bool Reutiliza(const QString& tabla, const QString& parametros, const RecibeMovimiento& recibe)
{
    const auto i = rellenos.constFind(ClaveRelleno(tabla));
    if (!sinCambios || i == rellenos.constEnd() || *i != parametros)
        return false;
    if (recibe)
        PorHilo([](const RecibeMovimiento& pon) { LeeMayorConceptos({}, pon); }, recibe);
    return true;
}

void Rellenado(const QString& tabla, const QString& parametros)
{
    if (sinCambios)
        rellenos.insert(ClaveRelleno(tabla), parametros);
}

} // namespace

// ---------------------------------------------------------------------------

MayoresSinCambios::MayoresSinCambios() { ++sinCambios; }

MayoresSinCambios::~MayoresSinCambios()
{
    if (--sinCambios == 0)
        rellenos.clear();
}

long long RellenosMayorHechos() { return rellenosHechos; }

void BorraRellenosCortados(const QString& Carpeta)
{
    for (const db::TableSchema& t : EsquemasTrabajo())
        db::FreshTable::removeAbandoned(Carpeta, t.fileName);
}

void CreaTablaMCTOSCO() { Crea("MCTOSCO.DB"); }
void CreaTablaMCTOSCE() { Crea("MCTOSCE.DB"); }
void CreaTablaMCTOSNP() { Crea("MCTOSNP.DB"); }

QString NombreArea(const QString& Area)
{
    db::Query q(RutaBases, QStringLiteral("SELECT NOMBRE FROM GRUPOG WHERE GRUPO = ?"));
    q.addBind(Area);
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

struct RellenoMayor::Impl {
    enum Columna { Ejercicio, Tipo, Partida, Grupo, Subconcepto, Fecha, Indicativo, Numoper, Importe, Descripcion, Tercero };
    QString carpeta, fichero;   // the table's
    // The fresh file beside the table, written on a thread of its own while
    // the rows are read and drawn; Termina puts it in the table's place.
    std::unique_ptr<db::WriteBehind<MovimientoMayor>> escritor;
    bool instalada = false;

    static void Escribe(db::FreshTable& t, const std::vector<Columna>& orden, const MovimientoMayor& m)
    {
        int n = 0;
        for (const Columna c : orden) {
            switch (c) {
            case Ejercicio: t.setText(n, m.ejercicio); break;
            case Tipo: t.setText(n, m.tipo); break;
            case Partida: t.setText(n, m.partida); break;
            case Grupo: t.setText(n, m.grupo); break;
            case Subconcepto: t.setText(n, m.subconcepto); break;
            case Fecha: t.setDate(n, m.fecha); break;
            case Indicativo: t.setText(n, m.indicativo); break;
            case Numoper:
                if (m.numoper)
                    t.setInteger(n, m.numoper);
                else
                    t.setNull(n);
                break;
            case Importe: t.setAmount(n, m.importe); break;
            case Descripcion: t.setText(n, m.descripcion); break;
            case Tercero: t.setText(n, m.tercero); break;
            }
            ++n;
        }
        t.insert();
    }
};

RellenoMayor::RellenoMayor(const QString& Tabla) : d(new Impl)
{
    std::unique_ptr<Impl> guarda(d);
    const db::TableSchema* s = BuscaEsquema(Tabla);
    if (!s)
        throw db::NoSuchTableError(QStringLiteral("No existe la tabla \"%1\".").arg(Tabla), Tabla);
    rellenos.remove(ClaveRelleno(s->fileName));
    static const char* const nombres[] = {"EJERCICIO", "TIPO", "PARTIDA", "GRUPO", "SUBCONCEPTO", "FECHA",
                                          "INDICATIVO", "NUMOPER", "IMPORTE", "DESCRIPCION", "TERCERO"};
    QStringList columnas;
    std::vector<Impl::Columna> orden;   // what each column written takes
    for (const db::FieldDef& f : s->fields) {
        if (f.name == QLatin1String("REGISTRO"))
            continue;
        int k = 0;
        while (k < int(std::size(nombres)) && f.name != QLatin1String(nombres[k]))
            ++k;
        if (k == int(std::size(nombres)))
            throw db::NoSuchColumnError(
                QStringLiteral("La tabla \"%1\" tiene un campo desconocido %2.").arg(Tabla, f.name), Tabla);
        columnas << f.name;
        orden.push_back(Impl::Columna(k));
    }
    d->carpeta = RutaDatos;
    d->fichero = s->fileName;
    // A fresh file, filled beside the previous table and put in its place
    // at the end: emptying the previous rows inside the fill's transaction
    // would read and journal every page of them before the first new row.
    d->escritor = std::make_unique<db::WriteBehind<MovimientoMayor>>(
        [carpeta = d->carpeta, esquema = *s, columnas,
         orden](const db::WriteBehind<MovimientoMayor>::Next& siguiente) {
            // The rows come in the indexes' order: kept up as they come.
            db::FreshTable t(carpeta, esquema, columnas, /*IndexesWhileFilling=*/true);
            while (const MovimientoMayor* m = siguiente())
                Impl::Escribe(t, orden, *m);
            t.complete();
        });
    guarda.release();
}

RellenoMayor::~RellenoMayor()
{
    // Unfinished, the writer drops its file; written (synced, even) but not
    // put in place, the file goes here. The previous table stays either way.
    d->escritor.reset();
    if (!d->instalada)
        db::FreshTable::discard(d->carpeta, d->fichero);
    delete d;
}

void RellenoMayor::Agrega(const MovimientoMayor& m) { d->escritor->put(m); }

void RellenoMayor::Cierra()
{
    if (d->escritor)
        d->escritor->close();
}

void RellenoMayor::Termina()
{
    // The writer waited for once only, failed or not: its thread has ended
    // either way.
    if (const std::unique_ptr<db::WriteBehind<MovimientoMayor>> escritor = std::move(d->escritor))
        escritor->finish();
    db::FreshTable::install(d->carpeta, d->fichero);
    d->instalada = true;
    ++rellenosHechos;
}

void PreparaMayorGastos(const RecibeMovimiento& Recibe)
{
    const QString tabla = QStringLiteral("MCTOSCO.DB"), lineas = QStringLiteral("G%");
    if (Reutiliza(tabla, lineas, Recibe))
        return;
    db::Query p(RutaDatos, QStringLiteral("SELECT * FROM PRESUPUESTOG ORDER BY GRUPO, CAPITULO, SUBCONCEPTO"));
    p.nameRowsBy("SUBCONCEPTO", QStringLiteral("partida %1"));
    RellenoMayor r(tabla);
    QHash<QString, QString> areas;
    std::vector<Pendiente> aperturas;
    for (p.open(); !p.eof(); p.next()) {
        Pendiente a;
        MovimientoMayor& m = a.m;
        m.grupo = p.asString("GRUPO");
        m.subconcepto = p.asString("SUBCONCEPTO");
        m.partida = ClaveGasto(m.grupo, m.subconcepto);
        m.importe = p.asImporte("PREVISION");
        m.descripcion = p.asString("NOMBRE");
        if (!areas.contains(m.grupo))
            areas.insert(m.grupo, NombreArea(m.grupo));
        m.tercero = areas.value(m.grupo);
        a.orden.linea = m.partida.toUtf8();
        a.orden.dia = Dia(QDate());
        aperturas.push_back(std::move(a));
    }
    p.close();
    Entrega(
        r,
        [aperturas = std::move(aperturas), lineas](const RecibeMovimiento& pon) {
            MovimientosCorrientes(aperturas, lineas, true, pon);
        },
        Recibe);
    r.Termina();
    Rellenado(tabla, lineas);
}

void PreparaMayorIngresos(const QString& Capitulo, const RecibeMovimiento& Recibe)
{
    const QString patron = PatronCapitulo(Capitulo);
    const QString tabla = QStringLiteral("MCTOSCO.DB"), lineas = LineasIngresos(Capitulo);
    if (Reutiliza(tabla, lineas, Recibe))
        return;
    db::Query p(RutaDatos,
                QStringLiteral("SELECT * FROM PRESUPUESTOI WHERE CAPITULO LIKE ? ORDER BY CAPITULO, SUBCONCEPTO"));
    p.addBind(patron);
    p.nameRowsBy("SUBCONCEPTO", QStringLiteral("partida %1"));
    RellenoMayor r(tabla);
    std::vector<Pendiente> aperturas;
    for (p.open(); !p.eof(); p.next()) {
        Pendiente a;
        MovimientoMayor& m = a.m;
        m.subconcepto = p.asString("SUBCONCEPTO");
        m.partida = ClaveIngreso(m.subconcepto);
        m.importe = p.asImporte("PREVISION");
        m.descripcion = p.asString("NOMBRE");
        a.orden.linea = m.partida.toUtf8();
        a.orden.dia = Dia(QDate());
        aperturas.push_back(std::move(a));
    }
    p.close();
    Entrega(
        r,
        [aperturas = std::move(aperturas), lineas](const RecibeMovimiento& pon) {
            MovimientosCorrientes(aperturas, lineas, false, pon);
        },
        Recibe);
    r.Termina();
    Rellenado(tabla, lineas);
}

QString PatronMayorGastos(const QString& Area, const QString& Capitulo)
{
    const bool todasAreas = Area == QLatin1String("A");
    const bool todosCapitulos = Capitulo == QLatin1String("A");
    if (todasAreas && todosCapitulos)
        return QStringLiteral("G%");
    if (todasAreas)
        return QStringLiteral("G_") + Capitulo + QLatin1Char('%');
    if (todosCapitulos)
        return QLatin1Char('G') + Area + QLatin1Char('%');
    return QLatin1Char('G') + Area + Capitulo + QLatin1Char('%');
}

bool PartidaDelPatron(const QString& Partida, const QString& Patron)
{
    // The classic walk with one point to come back to after a "%".
    qsizetype t = 0, p = 0, tVuelta = -1, pVuelta = -1;
    while (t < Partida.size()) {
        if (p < Patron.size() && Patron[p] == QLatin1Char('%')) {
            pVuelta = ++p;
            tVuelta = t;
        } else if (p < Patron.size() && (Patron[p] == QLatin1Char('_') || Patron[p] == Partida[t])) {
            ++p;
            ++t;
        } else if (pVuelta >= 0) {
            p = pVuelta;
            t = ++tVuelta;
        } else {
            return false;
        }
    }
    while (p < Patron.size() && Patron[p] == QLatin1Char('%'))
        ++p;
    return p == Patron.size();
}

void LeeMayorConceptos(const QString& Patron, const RecibeMovimiento& Recibe)
{
    Lee(QStringLiteral("SELECT * FROM MCTOSCO %1 ORDER BY PARTIDA, FECHA, NUMOPER, REGISTRO")
            .arg(Patron.isEmpty() ? QString() : QStringLiteral("WHERE PARTIDA LIKE ?")),
        Patron, Recibe);
}

std::vector<MovimientoMayor> LeeMayorConceptos(const QString& Patron)
{
    return Todas([&](const RecibeMovimiento& r) { LeeMayorConceptos(Patron, r); });
}

std::vector<MovimientoMayor> LeePrevisionesPartida(const QString& Partida)
{
    return Todas([&](const RecibeMovimiento& r) {
        Lee(QStringLiteral("SELECT * FROM MCTOSCO WHERE PARTIDA = ? AND INDICATIVO IN ('', 'MC') "
                           "ORDER BY FECHA, NUMOPER, REGISTRO"),
            Partida, r);
    });
}

QHash<QString, std::vector<MovimientoMayor>> ModificacionesIngresos(const QString& Capitulo)
{
    // The journal's codes, each found by one seek of the operation index:
    // those an income modification row comes from.
    const std::vector<Operacion>& tabla = OperacionesIngresos();
    std::vector<db::Value> codigos;   // as stored
    db::Query siguiente(RutaDatos, QStringLiteral("SELECT MIN(OPERACION) FROM ASIENTOS WHERE OPERACION > ?"));
    // The search goes on from the code as stored: one another program left
    // as no text (a blob) still moves it on.
    for (db::Value anterior{QString()};;) {
        siguiente.clearBindings();
        siguiente.addBind(anterior);
        siguiente.open();
        if (siguiente.eof() || siguiente.isNull(0))
            break;
        anterior = siguiente.value(0);
        const QByteArray codigo = siguiente.asUtf8(0).toByteArray();
        siguiente.close();
        const Operacion* op = Busca(tabla, codigo);
        if (op && std::any_of(op->filas.begin(), op->filas.end(), [](const Fila& f) {
                return QLatin1String(f.linea) == QLatin1String("PARTIDA") && QLatin1String(f.indicativo) == QLatin1String("MC");
            }))
            codigos.push_back(anterior);
    }
    QHash<QString, std::vector<MovimientoMayor>> porLinea;
    if (codigos.empty())
        return porLinea;
    const QHash<QString, QString> terceros = NombresTerceros();
    // The same reader the fill merges, on those entries alone: the same rows.
    Corriente c(1, QStringLiteral("I "), LineasIngresos(Capitulo), tabla, terceros, false, codigos);
    for (; !c.vacio(); c.avanza())
        if (c.cabeza().m.indicativo == QLatin1String("MC"))
            porLinea[c.cabeza().m.partida].push_back(c.cabeza().m);
    return porLinea;
}

QString ClaveMayorCerrado(const MovimientoMayor& m) { return m.ejercicio + QLatin1Char('|') + m.partida; }

QHash<QString, std::vector<MovimientoMayor>> AperturasCerrados(bool Gastos)
{
    std::vector<OperacionCerrada> aperturas;
    for (const OperacionCerrada& o : Gastos ? std::span<const OperacionCerrada>(kCerradosGastos)
                                            : std::span<const OperacionCerrada>(kCerradosIngresos))
        if (!*o.indicativo)
            aperturas.push_back(o);
    QHash<QString, std::vector<MovimientoMayor>> porGrupo;
    LeeCerrados(aperturas, Gastos, [&](const MovimientoMayor& m) { porGrupo[ClaveMayorCerrado(m)].push_back(m); });
    return porGrupo;
}

void PreparaMayorGastosCerrados(const RecibeMovimiento& Recibe, const std::function<void()>& MientrasLee)
{
    PreparaCerrados(kCerradosGastos, true, Recibe, MientrasLee);
}
void PreparaMayorIngresosCerrados(const RecibeMovimiento& Recibe, const std::function<void()>& MientrasLee)
{
    PreparaCerrados(kCerradosIngresos, false, Recibe, MientrasLee);
}

void LeeMayorCerrados(const RecibeMovimiento& Recibe)
{
    Lee(QStringLiteral("SELECT * FROM MCTOSCE ORDER BY EJERCICIO, PARTIDA, FECHA, NUMOPER, REGISTRO"), {}, Recibe);
}

std::vector<MovimientoMayor> LeeMayorCerrados()
{
    return Todas([](const RecibeMovimiento& r) { LeeMayorCerrados(r); });
}

namespace {

// The opening row of each account of SUBCONNP, by code as its bytes compare.
std::vector<Pendiente> AperturasNP()
{
    std::vector<Pendiente> aperturas;
    {
        db::Query c(RutaDatos, QStringLiteral("SELECT * FROM SUBCONNP ORDER BY CODIGO"));
        c.nameRowsBy("CODIGO", QStringLiteral("cuenta %1"));
        for (c.open(); !c.eof(); c.next()) {
            Pendiente a;
            MovimientoMayor& m = a.m;
            m.tipo = c.asString("TIPO");
            m.partida = c.asString("CODIGO");
            if (m.tipo == QLatin1String("H"))
                m.importe = c.asImporte("HABER");
            else if (m.tipo == QLatin1String("D"))
                m.importe = c.asImporte("DEBE");
            m.descripcion = c.asString("NOMBRE");
            m.tercero = QStringLiteral("ASIENTO DE APERTURA");
            a.orden.linea = m.partida.toUtf8();
            aperturas.push_back(std::move(a));
        }
    }
    std::stable_sort(aperturas.begin(), aperturas.end(),
                     [](const Pendiente& a, const Pendiente& b) { return a.orden.linea < b.orden.linea; });
    return aperturas;
}

// An opening row per account of SUBCONNP and the account effects of every
// entry, in the book's order, account by account.
void MovimientosPorCuenta(const RecibeMovimiento& entrega)
{
    const std::vector<Pendiente> aperturas = AperturasNP();
    // The accounts in the book's order: those of SUBCONNP, the fixed ones of
    // the effects, "" (entries that leave PARTIDA2 empty) and those named in
    // PARTIDA2; each its opening row, then its movements merged from the
    // readers of its effects.
    std::vector<QByteArray> cuentas{QByteArray("")};
    for (const Pendiente& a : aperturas)
        cuentas.push_back(a.orden.linea);
    QHash<QString, const OperacionNP*> porCodigo;
    for (const OperacionNP& o : EfectosNP()) {
        porCodigo.insert(QLatin1String(o.codigo), &o);
        for (const EfectoNP& e : o.efectos)
            if (!EnPartida2(e))
                cuentas.push_back(e.cuenta);
    }
    std::sort(cuentas.begin(), cuentas.end());
    cuentas.erase(std::unique(cuentas.begin(), cuentas.end()), cuentas.end());
    CuentasPartida2 nombradas;
    size_t c = 0, a = 0;
    while (c < cuentas.size() || !nombradas.vacia()) {
        const bool nombrada = !nombradas.vacia() && (c == cuentas.size() || nombradas.actual() <= cuentas[c]);
        const QByteArray cuenta = nombrada ? nombradas.actual() : cuentas[c];
        if (c < cuentas.size() && cuentas[c] == cuenta)
            ++c;
        for (; a < aperturas.size() && aperturas[a].orden.linea == cuenta; ++a)
            entrega(aperturas[a].m);
        std::vector<LectorNP> lectores;
        for (const OperacionNP& o : EfectosNP()) {
            if (std::any_of(o.efectos.begin(), o.efectos.end(), [&](const EfectoNP& e) { return cuenta == e.cuenta; }))
                lectores.push_back(LectorNP::Fija(o, QString::fromUtf8(cuenta)));
            if (cuenta.isEmpty() && std::any_of(o.efectos.begin(), o.efectos.end(), EnPartida2))
                lectores.push_back(LectorNP::SinCuenta(o));
        }
        if (nombrada) {
            lectores.push_back(LectorNP::Partida2(nombradas.cuenta(), porCodigo));
            nombradas.avanza();
        }
        for (;;) {
            LectorNP* de = nullptr;
            for (LectorNP& l : lectores)
                if (!l.vacio() && (!de || l.cabeza().orden < de->cabeza().orden))
                    de = &l;
            if (!de)
                break;
            entrega(de->cabeza().m);
            de->avanza();
        }
    }
}

// Where a row of the journal's order stands among the rows of its account
// and date: the opening rows first (in the order of their codes), then by
// entry and the effect's place in its operation's table.
struct LugarNP {
    bool apertura;
    qint64 numero;   // the opening's place, or the entry
    int efecto;
};
using RecibeEnOrden = std::function<void(const MovimientoMayor&, const LugarNP&)>;

// The same rows in the journal's order, for the entries from Desde to Hasta
// (by REGISTRO), the opening rows first when asked.
void MovimientosEnOrdenDelDiario(qint64 desde, qint64 hasta, bool aperturas, const RecibeEnOrden& entrega)
{
    if (aperturas) {
        const std::vector<Pendiente> filas = AperturasNP();
        for (size_t k = 0; k < filas.size(); ++k)
            entrega(filas[k].m, {true, qint64(k), 0});
    }
    // Then every effect of every entry, in the journal's order (its file read
    // front to back, once): an entry's effects in the order of its table.
    QHash<QByteArray, const OperacionNP*> porCodigo;
    QStringList codigos;
    for (const OperacionNP& o : EfectosNP()) {
        porCodigo.insert(QByteArray(o.codigo), &o);
        codigos << QLatin1String(o.codigo);
    }
    db::OneShotScan lectura(RutaDatos, QStringLiteral("ASIENTOS.DB"), db::OneShotScan::Pages::Mapped);
    db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO, OPERACION, PARTIDA2, FECHAA, DESCRIPCION, IMPORTEA, "
                                          "IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF FROM ASIENTOS "
                                          "WHERE REGISTRO BETWEEN ? AND ? AND +OPERACION IN (%1) ORDER BY REGISTRO")
                               .arg(Marcas(codigos.size())));
    q.addBind(desde);
    q.addBind(hasta);
    for (const QString& c : codigos)
        q.addBind(c);
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    enum { Registro, Codigo, Partida2, Fecha, Descripcion };
    // Accounts repeat from entry to entry: their texts are made once.
    QHash<QByteArray, QString> fijas;
    QByteArray partida2;
    QString cuenta2;
    bool leida2 = false;
    MovimientoMayor m;
    for (q.open(); !q.eof(); q.next()) {
        const QByteArrayView codigo = q.asUtf8(Codigo);
        const OperacionNP* op = porCodigo.value(QByteArray::fromRawData(codigo.data(), codigo.size()));
        if (!op)
            continue;
        bool leida = false;
        for (size_t k = 0; k < op->efectos.size(); ++k) {
            const EfectoNP& e = op->efectos[k];
            const Importe importe = e.cantidad(q);
            if (importe == Importe())
                continue;
            if (EnPartida2(e)) {
                // The account as the engine's text of what is stored (one
                // stored as no text reads as its bytes).
                const QByteArrayView p = q.asUtf8(Partida2);
                if (!leida2 || p != QByteArrayView(partida2)) {
                    leida2 = true;
                    partida2 = p.toByteArray();
                    cuenta2 = q.asString(Partida2);
                }
                m.partida = cuenta2;
            } else {
                auto it = fijas.constFind(QByteArray::fromRawData(e.cuenta, qsizetype(qstrlen(e.cuenta))));
                if (it == fijas.constEnd())
                    it = fijas.insert(QByteArray(e.cuenta), QString::fromLatin1(e.cuenta));
                m.partida = *it;
            }
            if (!leida) {
                m.fecha = q.asDate(Fecha);
                m.numoper = q.asInteger(Registro);
                m.descripcion = q.asString(Descripcion);
                leida = true;
            }
            m.indicativo = Indicativo(e.indicativo);
            m.importe = importe;
            entrega(m, {false, m.numoper, int(k)});
        }
    }
}

// The rows a reader of part of the journal gives, sorted in the book's order
// (PARTIDA as its bytes, FECHA as the work table stores it with none first,
// then the row's place: LugarNP) in bounded memory, spilling to a temporary
// file; the parts are merged by OrdenDelLibroNP.
class ParteNP {
public:
    explicit ParteNP(size_t memoria) : orden_(memoria) {}

    void agrega(const MovimientoMayor& m, const LugarNP& lugar)
    {
        clave_.clear();
        if (m.partida != partida_ || !hayPartida_) {
            partida_ = m.partida;
            hayPartida_ = true;
            claveCuenta_.clear();
            // Order-keeping: a zero byte as 00 FF, the end as 00 00.
            for (const char c : m.partida.toUtf8()) {
                claveCuenta_ += c;
                if (c == '\0')
                    claveCuenta_ += '\xff';
            }
            claveCuenta_.append(2, '\0');
        }
        clave_ += claveCuenta_;
        if (m.fecha.isValid()) {
            // FECHA's text as the writer stores it (no zero byte in it).
            clave_ += '\1';
            char iso[10];
            if (const int n = Fecha::isoEn(m.fecha, iso))
                clave_.append(iso, size_t(n));
            else
                clave_ += m.fecha.toString(Qt::ISODate).toStdString();
        }
        clave_ += '\0';
        clave_ += lugar.apertura ? '\0' : '\1';
        Ordenado(clave_, lugar.numero);
        Ordenado(clave_, lugar.efecto);

        fila_.clear();
        Entero(fila_, m.fecha.isValid() ? m.fecha.toJulianDay() : std::numeric_limits<qint64>::min());
        Entero(fila_, m.numoper);
        Entero(fila_, m.importe.bruto());
        for (const QString* t : {&m.tipo, &m.partida, &m.indicativo, &m.descripcion, &m.tercero}) {
            Entero(fila_, t->size());
            fila_.append(reinterpret_cast<const char*>(t->constData()), size_t(t->size()) * sizeof(QChar));
        }
        orden_.add(clave_, fila_);
    }

    sys::SpillSort& orden() { return orden_; }

private:
    static void Entero(std::string& b, qint64 v) { b.append(reinterpret_cast<const char*>(&v), sizeof v); }
    // Big-endian with the sign bit flipped: the bytes compare as the numbers.
    static void Ordenado(std::string& b, qint64 v)
    {
        char e[sizeof v];
        qToBigEndian(quint64(v) ^ (quint64(1) << 63), e);
        b.append(e, sizeof e);
    }

    sys::SpillSort orden_;
    std::string clave_, fila_, claveCuenta_;
    QString partida_;
    bool hayPartida_ = false;
};

// The parts merged into the book's order, each row as it was given.
class OrdenDelLibroNP {
public:
    explicit OrdenDelLibroNP(std::vector<std::unique_ptr<ParteNP>>& partes) : partes_(partes) {}

    void entrega(const RecibeMovimiento& recibe)
    {
        std::vector<sys::SpillSort*> vivas;
        for (const std::unique_ptr<ParteNP>& p : partes_) {
            p->orden().finish();
            if (p->orden().next())
                vivas.push_back(&p->orden());
        }
        MovimientoMayor m;
        while (!vivas.empty()) {
            // No two rows share a key (an entry's number is its own).
            size_t menor = 0;
            for (size_t k = 1; k < vivas.size(); ++k)
                if (vivas[k]->key() < vivas[menor]->key())
                    menor = k;
            sys::SpillSort& o = *vivas[menor];
            lee(o.record(), m);
            ++m.registro;   // as the table numbers the rows written in this order
            recibe(m);
            if (!o.next())
                vivas.erase(vivas.begin() + qsizetype(menor));
        }
    }

private:
    void lee(std::string_view fila, MovimientoMayor& m)
    {
        size_t at = 0;
        const auto entero = [&] {
            qint64 v;
            std::memcpy(&v, fila.data() + at, sizeof v);
            at += sizeof v;
            return v;
        };
        const qint64 dia = entero();
        m.fecha = dia == std::numeric_limits<qint64>::min() ? QDate() : QDate::fromJulianDay(dia);
        m.numoper = entero();
        m.importe = Importe::desdeBruto(entero());
        for (Repetido* r : {&tipo_, &cuenta_, &indicativo_, &descripcion_, &tercero_}) {
            const qsizetype n = entero();
            r->toma(QStringView(reinterpret_cast<const QChar*>(fila.data() + at), n));
            at += size_t(n) * sizeof(QChar);
        }
        m.tipo = tipo_.texto;
        m.partida = cuenta_.texto;
        m.indicativo = indicativo_.texto;
        m.descripcion = descripcion_.texto;
        m.tercero = tercero_.texto;
    }

    // A text of the rows that often repeats the row before's, kept.
    struct Repetido {
        QString texto;
        void toma(QStringView t)
        {
            if (t != texto)
                texto = t.toString();
        }
    };

    std::vector<std::unique_ptr<ParteNP>>& partes_;
    Repetido tipo_, cuenta_, indicativo_, descripcion_, tercero_;
};

// The journal read in as many parts as threads can read it side by side,
// each sorting its rows; then merged.
void MovimientosDelDiarioOrdenados(const RecibeMovimiento& recibe)
{
    qint64 primero = 0, ultimo = -1;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT MIN(REGISTRO), MAX(REGISTRO) FROM ASIENTOS"));
        q.open();
        if (!q.eof() && !q.isNull(0)) {
            primero = q.asInteger(0);
            ultimo = q.asInteger(1);
        }
    }
    // Two parts at least (read side by side even on two cores), four at most.
    const quint64 anchura = quint64(ultimo) - quint64(primero);
    const int hilos = int(std::min<quint64>(std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 4),
                                            std::max<quint64>(anchura, 1)));
    // The memory of one sort, shared out.
    std::vector<std::unique_ptr<ParteNP>> partes;
    for (int k = 0; k < hilos; ++k)
        partes.push_back(std::make_unique<ParteNP>(sys::SpillSort::defaultMemory() / size_t(hilos)));
    std::vector<std::exception_ptr> errores(partes.size());
    {
        std::mutex m;
        std::condition_variable hecho;
        int acabados = 0;
        std::vector<std::thread> lectores;
        const auto juntaTodos = [&] {
            for (std::thread& t : lectores)
                if (t.joinable())
                    t.join();
        };
        // A thread that cannot be started leaves those started to end first.
        const auto espera = qScopeGuard(juntaTodos);
        for (int k = 0; k < hilos; ++k)
            lectores.emplace_back([&, k] {
                // Ranges of REGISTRO of about equal width, the first from the
                // least number, the last to the greatest; the opening rows
                // with the first. No cut passes the last entry.
                const auto corte = [&](int n) { return qint64(quint64(primero) + anchura / quint64(hilos) * quint64(n)); };
                const qint64 desde = k == 0 ? std::numeric_limits<qint64>::min() : corte(k);
                const qint64 hasta = k == hilos - 1 ? std::numeric_limits<qint64>::max() : corte(k + 1) - 1;
                struct Ninguno {};
                errores[size_t(k)] = db::detail::runWorker<Ninguno>([&] {
                    MovimientosEnOrdenDelDiario(desde, hasta, k == 0, [&](const MovimientoMayor& f, const LugarNP& l) {
                        partes[size_t(k)]->agrega(f, l);
                    });
                });
                std::lock_guard<std::mutex> l(m);
                ++acabados;
                hecho.notify_one();
            });
        // The windows kept painted meanwhile: nothing is drawn until every
        // part has been read.
        std::exception_ptr fallo;   // rethrown once the readers are done with the parts
        std::unique_lock<std::mutex> l(m);
        while (!hecho.wait_for(l, std::chrono::milliseconds(50), [&] { return acabados == hilos; })) {
            l.unlock();
            try {
                if (!fallo)
                    Ui().procesaEventos();
            } catch (...) {
                fallo = std::current_exception();
            }
            l.lock();
        }
        l.unlock();
        juntaTodos();   // every part read before the parts are touched here
        if (fallo)
            std::rethrow_exception(fallo);
    }
    for (const std::exception_ptr& e : errores)
        if (e)
            std::rethrow_exception(e);
    OrdenDelLibroNP(partes).entrega(recibe);
}

} // namespace

qint64 FijaLecturaUnicaNoPresupuestaria(qint64 Bytes) { return std::exchange(lecturaUnicaDesde, Bytes); }

void PreparaMayorNoPresupuestario(const RecibeMovimiento& Recibe)
{
    // Account by account, the entries of each come through the operation
    // index, most of them once for each of their accounts: cheap while the
    // journal's pages stay in the engine's cache, one page read per entry
    // when they do not. A larger journal is read once, front to back, in
    // parts side by side, each part's effects sorted in bounded memory, then
    // merged in the book's order, written and drawn: the first page waits
    // for the reading alone.
    const QString diario = db::resolveTableFile(RutaDatos, QStringLiteral("ASIENTOS.DB"));
    RellenoMayor r(QStringLiteral("MCTOSNP.DB"));
    if (QFileInfo(diario).size() < lecturaUnicaDesde)
        Entrega(r, MovimientosPorCuenta, Recibe);
    else
        MovimientosDelDiarioOrdenados([&](const MovimientoMayor& m) {
            r.Agrega(m);
            if (Recibe)
                Recibe(m);
        });
    r.Termina();
}

void LeeMayorNoPresupuestario(const RecibeMovimiento& Recibe)
{
    // By account as its bytes compare, date (an opening row and an undated
    // entry have none and come first), then as they were written.
    Lee(QStringLiteral("SELECT * FROM MCTOSNP ORDER BY PARTIDA COLLATE BINARY, FECHA, REGISTRO"), {}, Recibe);
}

std::vector<MovimientoMayor> LeeMayorNoPresupuestario()
{
    return Todas([](const RecibeMovimiento& r) { LeeMayorNoPresupuestario(r); });
}
