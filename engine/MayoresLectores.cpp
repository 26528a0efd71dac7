// The readers of the current and closed budgets' journal entries: the rows
// each entry appends to a ledger's work table, in the book's order.

#include "engine/MayoresComun.h"

#include "engine/Globales.h"
#include "platform/db/Database.h"
#include "platform/db/LockWait.h"
#include "platform/db/OneShotScan.h"
#include "platform/db/Query.h"
#include "platform/db/ReadAhead.h"
#include "platform/db/Snapshot.h"
#include "platform/db/Transaction.h"

#include <QFileInfo>

#include <algorithm>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>

namespace {

QString Subconcepto(const QString& linea) { return linea.mid(2, 3) + QLatin1Char('.') + linea.mid(5, 2); }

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

// What the closed fill's reader sorts in memory before it spills (KiB).
constexpr qint64 kCerradosOrdenKiB = 2000;

} // namespace

namespace mayores {

std::function<void(long long)>& AlLeerOtraParte()
{
    static std::function<void(long long)> hacer;
    return hacer;
}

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

// The rows one journal column gives, read in its own order (the column,
// FECHAA, REGISTRO): the entries whose line in that column is of the
// ledger's side, each giving the rows its operation appends on that column.
Corriente::Corriente(int columna, const QString& lado, const QString& patron, const std::vector<Operacion>& tabla,
                     const QHash<QString, QString>& terceros, bool gastos, const std::vector<db::Value>& codigos)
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

void Corriente::entrada()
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

const QString& Corriente::tercero(QByteArrayView codigo)
{
    if (!terceroLeido_ || codigo != QByteArrayView(terceroCodigo_)) {
        terceroLeido_ = true;
        terceroCodigo_ = codigo.toByteArray();
        terceroNombre_ = terceros_.value(QString::fromUtf8(codigo));
    }
    return terceroNombre_;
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

const OperacionCerrada kCerradosGastos[] = {
    {"PCDOGAP", "", A}, {"PCDOGPO", "PO", PagoCerrado}, {"PCDOGRS", "RO", A}, {"PCDOGBO", "RO", MenosA}};
const OperacionCerrada kCerradosIngresos[] = {
    {"PCDOIAP", "", A}, {"PCDOIRD", "RD", AMenosIva}, {"PCDOIRS", "RS", A}, {"PCDOIBD", "BD", A}};


namespace {

enum ColumnaCerrada { Ejercicio, Partida, Fecha, Codigo, Registro, NombrePartida = 9, Descripcion };

using Limite = std::optional<long long>;

// The rows of the operations given among the entries numbered from `desde`
// up to `hasta` (excluded; none: no bound), in the book's order, each made a
// ledger row, with the key that orders it when `conClave`. A row that cannot
// be read throws when its ledger row is asked for: a merge meets the error
// where a reading on one thread meets it.
class LecturaCerrados {
public:
    LecturaCerrados(const QString& carpeta, std::span<const OperacionCerrada> tabla, bool gastos, Limite desde,
                    Limite hasta, bool conClave)
        : tabla_(tabla), gastos_(gastos), conClave_(conClave)
    {
        QString sql = QStringLiteral("SELECT EJERCICIO, PARTIDA, FECHAA, OPERACION, REGISTRO, IMPORTEA, IMPORTEIVA, "
                                     "IMPORTESS, IMPORTEIRPF, NOMBREPARTIDA, DESCRIPCION FROM ASIENTOS "
                                     "WHERE OPERACION IN (%1)")
                          .arg(Marcas(qsizetype(tabla.size())));
        if (desde)
            sql += QStringLiteral(" AND REGISTRO >= ?");
        if (hasta)
            sql += QStringLiteral(" AND REGISTRO < ?");
        q_.setFolder(carpeta);
        q_.setSql(sql + QStringLiteral(" ORDER BY EJERCICIO, PARTIDA, FECHAA, REGISTRO"));
        for (const OperacionCerrada& o : tabla)
            q_.addBind(QString::fromLatin1(o.codigo));
        if (desde)
            q_.addBind(*desde);
        if (hasta)
            q_.addBind(*hasta);
        q_.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
        q_.open();
        Busca();
    }
    bool Fin() const { return q_.eof(); }
    const MovimientoMayor& Movimiento() const
    {
        if (error_) [[unlikely]]
            std::rethrow_exception(error_);
        return m_;
    }
    const db::SortKey& Clave() const { return clave_; }
    void Avanza()
    {
        q_.next();
        Busca();
    }

private:
    // Up to the next row of one of the operations; its ledger row made.
    void Busca()
    {
        for (; !q_.eof(); q_.next()) {
            const QByteArrayView codigo = q_.asUtf8(Codigo);
            const auto o = std::find_if(tabla_.begin(), tabla_.end(), [&](const OperacionCerrada& c) {
                return codigo == QByteArrayView(c.codigo);
            });
            if (o == tabla_.end())
                continue;
            if (conClave_)
                clave_ = q_.sortKey({Ejercicio, Partida, Fecha, Registro});
            error_ = nullptr;
            try {
                Convierte(*o);
            } catch (...) {
                error_ = std::current_exception();
            }
            return;
        }
    }

    // The ledger row of the row found.
    void Convierte(const OperacionCerrada& o)
    {
        // The rows come by year and line: their texts are made once for each.
        if (const QByteArrayView e = q_.asUtf8(Ejercicio); primera_ || e != QByteArrayView(ejercicio_)) {
            ejercicio_ = e.toByteArray();
            m_.ejercicio = q_.asString(Ejercicio);
        }
        if (const QByteArrayView p = q_.asUtf8(Partida); primera_ || p != QByteArrayView(partida_)) {
            partida_ = p.toByteArray();
            m_.partida = q_.asString(Partida);
            m_.grupo = gastos_ ? m_.partida.mid(1, 1) : QString();
            m_.subconcepto = Subconcepto(m_.partida);
        }
        primera_ = false;
        m_.fecha = q_.asDate(Fecha);
        m_.indicativo = Indicativo(o.indicativo);
        m_.numoper = q_.asInteger(Registro);
        m_.importe = o.cantidad(q_);
        m_.descripcion = q_.asString(m_.apertura() ? NombrePartida : Descripcion);
    }

    std::span<const OperacionCerrada> tabla_;
    bool gastos_, conClave_;
    db::Query q_;
    MovimientoMayor m_;
    db::SortKey clave_;
    std::exception_ptr error_;
    QByteArray ejercicio_, partida_;
    bool primera_ = true;
};

// A row of the part the second reader reads, with the key that orders it.
struct FilaCerrada {
    db::SortKey clave;
    MovimientoMayor m;
};

// Two parts sorted alike, handed on in one order.
template <typename A, typename B> void Mezcla(A& a, B& b, const RecibeMovimiento& recibe)
{
    while (!a.Fin() || !b.Fin()) {
        if (b.Fin() || (!a.Fin() && a.Clave() < b.Clave())) {
            recibe(a.Movimiento());
            a.Avanza();
        } else {
            recibe(b.Movimiento());
            b.Avanza();
        }
    }
}

// From this size of the journal file the closed rows are read in two parts
// side by side: fetching each row takes most of the read, and a part reads
// only its own. Below it a second connection costs more than it saves.
qint64 cerradosEnDosDesde = 8 * 1024 * 1024;

} // namespace

// The second reader of a large journal's closed rows: its thread is started
// and its connection opened before the read begins (each takes a few
// milliseconds), then it waits to be told where its part begins and hands
// its rows over in batches as the merge takes them.
class AyudaCerrados {
public:
    AyudaCerrados(std::span<const OperacionCerrada> tabla, bool gastos) : filas_(kFilasPorLote, kLotesEnCamino)
    {
        const QString fichero = db::resolveTableFile(RutaDatos, QStringLiteral("ASIENTOS"));
        // Two parts read one state only where a reader keeps writers out.
        if (fichero.isEmpty() || QFileInfo(fichero).size() < cerradosEnDosDesde || db::usesWriteAheadLog(fichero))
            return;
        std::shared_future<Limite> corte = corte_.get_future().share();
        try {
            hilo_ = std::thread([this, corte, carpeta = QString(RutaDatos), tabla, gastos,
                                 alLeer = AlLeerOtraParte()] {
                filas_.finish(db::detail::runWorker<db::Channel<FilaCerrada>::Stopped>([&] {
                    // Not to queue behind a writer that waits for the first reader.
                    db::NoLockWait sinEspera;
                    db::setThreadSortMemory(kCerradosOrdenKiB);
                    db::OneShotScan suya(carpeta, QStringLiteral("ASIENTOS.DB"), db::OneShotScan::Pages::Mapped);
                    if (const Limite desde = corte.get()) {
                        if (alLeer)
                            alLeer(0);
                        long long dadas = 0;
                        for (LecturaCerrados l(carpeta, tabla, gastos, desde, {}, true); !l.Fin(); l.Avanza()) {
                            filas_.put({l.Clave(), l.Movimiento()});
                            if (alLeer)
                                alLeer(++dadas);
                        }
                    }
                }));
            });
        } catch (const std::system_error&) {
            // No thread to be had: one reader reads it all.
        }
    }
    // The thread told to stop (or not to begin) and waited for.
    ~AyudaCerrados()
    {
        Empieza({});
        filas_.stop();
        if (hilo_.joinable())
            hilo_.join();
    }
    AyudaCerrados(const AyudaCerrados&) = delete;
    AyudaCerrados& operator=(const AyudaCerrados&) = delete;

    bool Activa() const { return hilo_.joinable(); }
    // Its part begins at entry `corte` (none: it is not wanted); the
    // journal's read lock is held by now.
    void Empieza(Limite corte)
    {
        if (!empezada_) {
            empezada_ = true;
            corte_.set_value(corte);
        }
    }
    // Its next row, null after the last; throws what stopped it.
    const FilaCerrada* Siguiente() { return filas_.next(); }

private:
    db::Channel<FilaCerrada> filas_;
    std::promise<Limite> corte_;
    bool empezada_ = false;
    std::thread hilo_;
};

namespace {

// The second reader's part as this thread merges it. Should that reader
// fail (its file held by a writer, a row it could not read), this thread
// reads the part itself from where it stopped: in the same state the rows
// come the same, and an error comes where a reading on one thread meets it.
class OtraParte {
public:
    OtraParte(AyudaCerrados& ayuda, std::function<std::unique_ptr<LecturaCerrados>()> abre)
        : ayuda_(ayuda), abre_(std::move(abre))
    {
    }
    bool Fin()
    {
        Pide();
        return propia_ ? propia_->Fin() : actual_ == nullptr;
    }
    const MovimientoMayor& Movimiento() { return propia_ ? propia_->Movimiento() : actual_->m; }
    const db::SortKey& Clave() { return propia_ ? propia_->Clave() : actual_->clave; }
    void Avanza()
    {
        if (propia_) {
            propia_->Avanza();
            return;
        }
        ++tomadas_;
        pedida_ = false;
    }

private:
    void Pide()
    {
        if (propia_ || pedida_)
            return;
        pedida_ = true;
        try {
            actual_ = ayuda_.Siguiente();
        } catch (...) {
            actual_ = nullptr;
            propia_ = abre_();
            for (size_t i = 0; i < tomadas_ && !propia_->Fin(); ++i)
                propia_->Avanza();
        }
    }

    AyudaCerrados& ayuda_;
    std::function<std::unique_ptr<LecturaCerrados>()> abre_;
    const FilaCerrada* actual_ = nullptr;
    bool pedida_ = false;
    size_t tomadas_ = 0;
    std::unique_ptr<LecturaCerrados> propia_;
};

} // namespace

// One row per entry of the operations given, in the book's order. Given a
// second reader, the entries numbered below the middle are read here and
// the rest by it, each through a connection of its own, and merged by the
// book's order. Both must read one state of the journal: this thread's
// transaction takes the file's read lock first and holds it until both
// parts are read, so no writer can commit in between. The second reader
// does not wait for a lock (a writer waiting for this one's would keep it
// out): whatever keeps it from reading its part, this thread reads that
// part itself, in the same state.
void LeeCerrados(std::span<const OperacionCerrada> tabla, bool gastos, const RecibeMovimiento& recibe,
                 AyudaCerrados* ayuda)
{
    db::OneShotScan lectura(RutaDatos, QStringLiteral("ASIENTOS.DB"), db::OneShotScan::Pages::Mapped);
    if (!ayuda || !ayuda->Activa()) {
        for (LecturaCerrados l(RutaDatos, tabla, gastos, {}, {}, false); !l.Fin(); l.Avanza())
            recibe(l.Movimiento());
        return;
    }
    db::Transaction unEstado(RutaDatos);
    Limite corte;
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT (SELECT min(REGISTRO) FROM ASIENTOS), "
                                              "(SELECT max(REGISTRO) FROM ASIENTOS)"));
        q.open();
        if (!q.isNull(0)) {
            // The middle number and one, of any two (no overflow).
            const quint64 primero = quint64(q.asInteger(0)), ultimo = quint64(q.asInteger(1));
            corte = qint64(primero + (ultimo - primero) / 2 + 1);
        }
    }
    if (!corte) {
        ayuda->Empieza({});
        unEstado.commit();
        return;   // no entries
    }
    ayuda->Empieza(corte);
    {
        LecturaCerrados primera(RutaDatos, tabla, gastos, {}, corte, true);
        OtraParte segunda(*ayuda, [&] {
            return std::make_unique<LecturaCerrados>(RutaDatos, tabla, gastos, corte, Limite(), true);
        });
        Mezcla(primera, segunda, recibe);
    }
    unEstado.commit();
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
    AyudaCerrados ayuda(tabla, gastos);
    std::promise<RellenoMayor*> hecho;
    std::shared_future<RellenoMayor*> escritor = hecho.get_future().share();
    PorLotes(
        [tabla, gastos, escritor, &ayuda](Loteador& l) {
            // Its rows go on as they come out of the sort: one sorted in memory
            // whole pays fresh memory for all of them (SQLite's default, 2 MB,
            // spills the rest to temporary files and merges them).
            db::setThreadSortMemory(kCerradosOrdenKiB);
            RellenoMayor* relleno = nullptr;
            // Each batch to the writer as it is made, then to the drawing.
            l.Tambien([&](const Lote& lote) {
                if (!relleno)
                    relleno = escritor.get();
                relleno->AgregaLote(lote);
            });
            LeeCerrados(tabla, gastos, [&](const MovimientoMayor& m) { l(m); }, &ayuda);
            l.Suelta();
            // The writer syncs its file while the last rows are drawn.
            if (relleno)
                relleno->Cierra();
        },
        [&](const Lote& lote) {
            if (recibe)
                for (const MovimientoMayor& m : *lote)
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

} // namespace mayores

qint64 FijaLecturaEnDosCerrados(qint64 Bytes) { return std::exchange(mayores::cerradosEnDosDesde, Bytes); }
std::function<void(long long)> FijaAlLeerOtraParte(std::function<void(long long)> Hacer)
{
    return std::exchange(mayores::AlLeerOtraParte(), std::move(Hacer));
}
