// The reader of the non-budgetary accounts' effects: account by account on
// the journal's indexes, or, for a large journal, read once in parts side by
// side, each part sorted in bounded memory, then merged in the book's order.

#include "engine/MayoresComun.h"

#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/LockWait.h"
#include "platform/db/OneShotScan.h"
#include "platform/db/Query.h"
#include "platform/db/ReadAhead.h"
#include "platform/db/Snapshot.h"
#include "platform/db/Transaction.h"
#include "platform/sys/SpillSort.h"
#include "platform/values/Fecha.h"

#include <QFileInfo>
#include <QScopeGuard>
#include <QtEndian>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

using namespace mayores;

namespace {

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

// The journal's size (bytes) from which the non-budgetary fill reads it
// once and sorts (about 60,000 entries): at 30,000 the two ways take the
// same, at 100,000 the account-by-account one takes a quarter more and its
// cost per entry grows as the journal's pages leave the cache.
qint64 lecturaUnicaDesde = 16LL * 1024 * 1024;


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

// The opening rows of the accounts, in the book's order.
void AperturasEnOrden(const RecibeEnOrden& entrega)
{
    const std::vector<Pendiente> filas = AperturasNP();
    for (size_t k = 0; k < filas.size(); ++k)
        entrega(filas[k].m, {true, qint64(k), 0});
}

// The same rows in the journal's order, for the entries from Desde to Hasta
// (by REGISTRO): every effect of every entry (its file read front to back,
// once), an entry's effects in the order of its table.
void MovimientosEnOrdenDelDiario(qint64 desde, qint64 hasta, const RecibeEnOrden& entrega)
{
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
// each sorting its rows; then merged. Every part must read one state of the
// journal: the first reader takes the journal's read lock in a transaction
// before the others begin and keeps it until they are done, so no writer
// can commit meanwhile. The others do not wait for a lock (a writer waiting
// for the first would keep them out): a part kept out is read by the first
// reader, in the same state, once the others are done. A journal in
// write-ahead-log mode, whose readers keep no writer out, is one part.
void MovimientosDelDiarioOrdenados(const QString& diario, const RecibeMovimiento& recibe)
{
    qint64 primero = 0, ultimo = -1;
    {
        // Each end on its own: the two together in one query read every row.
        db::Query q(RutaDatos, QStringLiteral("SELECT (SELECT MIN(REGISTRO) FROM ASIENTOS), "
                                              "(SELECT MAX(REGISTRO) FROM ASIENTOS)"));
        q.open();
        if (!q.eof() && !q.isNull(0)) {
            primero = q.asInteger(0);
            ultimo = q.asInteger(1);
        }
    }
    // Two parts at least (read side by side even on two cores), four at most.
    const quint64 anchura = quint64(ultimo) - quint64(primero);
    const int hilos = db::usesWriteAheadLog(diario)
                          ? 1
                          : int(std::min<quint64>(std::clamp(int(std::thread::hardware_concurrency()) / 2, 2, 4),
                                                  std::max<quint64>(anchura, 1)));
    // Ranges of REGISTRO of about equal width, the first from the least
    // number, the last to the greatest; the opening rows with the first. No
    // cut passes the last entry. The range of an entry written meanwhile
    // does not matter: no part reads it.
    const auto rango = [&](int k) {
        const auto corte = [&](int n) { return qint64(quint64(primero) + anchura / quint64(hilos) * quint64(n)); };
        return std::pair<qint64, qint64>(k == 0 ? std::numeric_limits<qint64>::min() : corte(k),
                                         k == hilos - 1 ? std::numeric_limits<qint64>::max() : corte(k + 1) - 1);
    };
    // The memory of one sort, shared out.
    const size_t memoria = sys::SpillSort::defaultMemory() / size_t(hilos);
    std::vector<std::unique_ptr<ParteNP>> partes;
    for (int k = 0; k < hilos; ++k)
        partes.push_back(std::make_unique<ParteNP>(memoria));
    std::vector<std::exception_ptr> errores(partes.size());
    {
        std::mutex m;
        std::condition_variable hecho;
        int acabados = 0;
        // The first reader's lock: taken (1), or never to be (-1).
        int cerrojo = 0;
        // The readers started, once all are (-1 until then), and of them
        // those done with their part, the first apart.
        int lanzados = -1, otrosAcabados = 0;
        std::vector<char> fuera(partes.size(), 0);   // parts kept out by a lock
        // A part's rows (the first's opening rows apart: they come from
        // another table, read before the journal's lock is taken).
        const auto lee = [&](int k) {
            const auto [desde, hasta] = rango(k);
            MovimientosEnOrdenDelDiario(desde, hasta, [&](const MovimientoMayor& f, const LugarNP& l) {
                partes[size_t(k)]->agrega(f, l);
            });
        };
        std::vector<std::thread> lectores;
        const auto juntaTodos = [&] {
            for (std::thread& t : lectores)
                if (t.joinable())
                    t.join();
        };
        // A thread that cannot be started leaves those started to end first.
        const auto espera = qScopeGuard([&] {
            {
                std::lock_guard<std::mutex> l(m);
                if (lanzados < 0)
                    lanzados = int(lectores.size());
            }
            hecho.notify_all();
            juntaTodos();
        });
        for (int k = 0; k < hilos; ++k)
            lectores.emplace_back([&, k, alLeer = AlLeerOtraParte()] {
                struct Ninguno {};
                errores[size_t(k)] = db::detail::runWorker<Ninguno>([&] {
                    if (k == 0) {
                        // The others begin once the lock is held, or never.
                        bool avisado = false;
                        const auto avisa = [&](int estado) {
                            if (std::exchange(avisado, true))
                                return;
                            {
                                std::lock_guard<std::mutex> l(m);
                                cerrojo = estado;
                            }
                            hecho.notify_all();
                        };
                        const auto siFalla = qScopeGuard([&] { avisa(-1); });
                        AperturasEnOrden([&](const MovimientoMayor& f, const LugarNP& l) { partes[0]->agrega(f, l); });
                        db::Transaction unEstado(RutaDatos);
                        {
                            db::Query q(RutaDatos, QStringLiteral("SELECT (SELECT MAX(REGISTRO) FROM ASIENTOS)"));
                            q.open();
                        }
                        avisa(1);
                        lee(0);
                        std::unique_lock<std::mutex> l(m);
                        hecho.wait(l, [&] { return lanzados >= 0 && otrosAcabados == lanzados - 1; });
                        l.unlock();
                        for (int j = 1; j < hilos; ++j)
                            if (fuera[size_t(j)]) {
                                partes[size_t(j)] = std::make_unique<ParteNP>(memoria);
                                lee(j);
                            }
                        unEstado.commit();
                        return;
                    }
                    const auto cuenta = qScopeGuard([&] {
                        {
                            std::lock_guard<std::mutex> l(m);
                            ++otrosAcabados;
                        }
                        hecho.notify_all();
                    });
                    {
                        std::unique_lock<std::mutex> l(m);
                        hecho.wait(l, [&] { return cerrojo != 0; });
                        if (cerrojo < 0)
                            return;   // the first reader failed: its error is the one told
                    }
                    if (alLeer)
                        alLeer(0);
                    db::NoLockWait sinEspera;
                    try {
                        lee(k);
                    } catch (const db::LockedError&) {
                        fuera[size_t(k)] = 1;
                    }
                });
                std::lock_guard<std::mutex> l(m);
                ++acabados;
                hecho.notify_all();
            });
        {
            std::lock_guard<std::mutex> l(m);
            lanzados = hilos;
        }
        hecho.notify_all();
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
        MovimientosDelDiarioOrdenados(diario, [&](const MovimientoMayor& m) {
            r.Agrega(m);
            if (Recibe)
                Recibe(m);
        });
    r.Termina();
}

