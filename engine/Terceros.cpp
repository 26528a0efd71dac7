/*
 * Works out from the journal what is still pending per third party and budget line, for creditors
 * and debtors. For the current budget, Suma turns each row into a signed amount and Termina,
 * called after the last row, sorts and merges them. For closed budgets, ConstruyeCerrados first
 * fixes the entries and their order from the opening rows, then reads the journal again to add and
 * subtract on them. Creditors and debtors share each path and differ only in a constant table of
 * operation codes. Both paths fill a local list and move it out last, so an exception leaves the
 * caller's list untouched.
 */
#include "engine/Terceros.h"

#include "engine/Globales.h"
#include "engine/Operaciones.h"
#include "engine/RecorridoDiario.h"
#include "engine/Ui.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QHash>
#include <algorithm>
#include <string>
#include <unordered_map>

namespace {

struct LadoTerceros {
    const char* reconocimiento;   // adds IMPORTEA
    const char* realizacion;      // payment or collection
    const char* anulacion;        // subtracts IMPORTEA
    bool pagoConRetenciones;      // payments count SS and IRPF, collections do not
    const char* tipoPartida;      // "G" / "I" for BuscaNombrePartida
};

// Suma drops at once a code that is not seven characters long with T and E in third and fourth
// place, so a code put here must keep that shape.
const LadoTerceros kAcreedores{"PCTEGRO", "PCTEGPO", "PCTEGAO", true, "G"};
const LadoTerceros kDeudores{"PCTEIRD", "PCTEICD", "PCTEIBD", false, "I"};

const LadoTerceros& Lado(bool acreedores) { return acreedores ? kAcreedores : kDeudores; }

// One row's part, keyed by the stored texts' bytes, as the journal sorts
// them (codes and lines fit the strings' own buffers).
struct Fila {
    std::string tercero, partida;
    Importe importe;
};

} // namespace

// One element per journal row accepted, unmerged: Termina needs the number of rows as well as the
// sums.
struct SumaPendientesTerceros::Filas {
    QStringList codigos;
    std::vector<Fila> filas;
};

SumaPendientesTerceros::SumaPendientesTerceros(bool Acreedores) : acreedores_(Acreedores), p_(new Filas)
{
    const LadoTerceros& l = Lado(acreedores_);
    for (const char* c : {l.reconocimiento, l.realizacion, l.anulacion})
        p_->codigos << QString::fromLatin1(c);
}

// Defined here because Filas is complete only in this file, and the unique_ptr needs the complete
// type to delete it.
SumaPendientesTerceros::~SumaPendientesTerceros() = default;

const QStringList& SumaPendientesTerceros::Codigos() const { return p_->codigos; }

void SumaPendientesTerceros::Suma(const ApunteDiario& a)
{
    const LadoTerceros& lado = Lado(acreedores_);
    const QString& op = a.Operacion();
    // Every code of both sides starts "PCTE".
    if (op.size() != 7 || op.at(2) != QLatin1Char('T') || op.at(3) != QLatin1Char('E'))
        return;
    // Signed so that a plain sum gives what is pending. A payment with IMPORTEB 100, IVA 21, SS 5
    // and IRPF 15 counts as -(100 - 21 + 5 + 15) = -99; a collection with the same B and IVA
    // counts as -79.
    Importe importe;
    if (op == QLatin1String(lado.reconocimiento))
        importe = a.A();
    else if (op == QLatin1String(lado.anulacion))
        importe = -a.A();
    else if (op != QLatin1String(lado.realizacion))
        return;
    else if (lado.pagoConRetenciones)
        importe = -(a.B() - a.IVA() + a.SS() + a.IRPF());
    else
        importe = -(a.B() - a.IVA());
    // Rounded row by row, before any adding, so the merged entries are sums of whole cents.
    p_->filas.push_back({a.Tercero().toStdString(), a.Partida().toStdString(), importe.redondeado(2)});
}

// Leaves the stored rows as they are and works through pointers into them, so no row may be added
// while it runs.
void SumaPendientesTerceros::Termina(TRtercero& Lista)
{
    const LadoTerceros& lado = Lado(acreedores_);
    std::vector<Fila>& filas = p_->filas;
    // The names of the third parties the rows name, read in one pass; one
    // that TERCEROS.DB does not hold has none and sorts first, as the
    // join's NULL did.
    struct Nombre {
        QString texto;
        bool hay = false;
        int puesto = 0;
    };
    std::unordered_map<std::string, Nombre> nombres;
    for (const Fila& f : filas)
        nombres.try_emplace(f.tercero);
    {
        db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE FROM TERCEROS"));
        for (q.open(); !q.eof(); q.next()) {
            const QByteArrayView codigo = q.asUtf8(0);
            // Codes match byte for byte: one that differs only in case finds no name.
            const auto it = nombres.find(std::string(codigo.data(), size_t(codigo.size())));
            if (it != nombres.end()) {
                it->second.texto = q.asString(1);
                it->second.hay = true;
            }
        }
    }
    // Names ranked once in the Spanish collation (names it holds equal share
    // a rank), so that the rows sort by integers: name, then line, then code.
    std::vector<Nombre*> orden;
    orden.reserve(nombres.size());
    for (auto& [codigo, n] : nombres)
        orden.push_back(&n);
    // Three-way order: a third party that is not in the table comes before one that is, even one
    // whose name is empty.
    const auto compara = [](const Nombre* x, const Nombre* y) {
        if (x->hay != y->hay)
            return x->hay ? 1 : -1;
        return x->hay ? db::compareEsCi(x->texto, y->texto) : 0;
    };
    std::sort(orden.begin(), orden.end(), [&](const Nombre* x, const Nombre* y) { return compara(x, y) < 0; });
    // The rank rises only where the name differs from the previous one: two missing names, two
    // equal names and a later one get 0, 0, 1, 1, 2.
    for (size_t i = 0; i < orden.size(); ++i)
        orden[i]->puesto = i == 0 ? 0 : orden[i - 1]->puesto + (compara(orden[i - 1], orden[i]) != 0);
    std::vector<std::pair<int, const Fila*>> claves;
    claves.reserve(filas.size());
    for (const Fila& f : filas)
        claves.emplace_back(nombres.at(f.tercero).puesto, &f);
    std::sort(claves.begin(), claves.end(), [](const auto& x, const auto& y) {
        if (x.first != y.first)
            return x.first < y.first;
        if (const int c = x.second->partida.compare(y.second->partida))
            return c < 0;
        // Third parties may share a rank, so the code must break the tie. Without it their rows on
        // one line could interleave, and the merge below, which joins only neighbours, would split
        // a pair into several entries.
        return x.second->tercero < y.second->tercero;
    });

    // One entry per pair, in that order, then blank ones up to one per row.
    RegistroTercero blanco;
    blanco.Anio = Ejercicio;
    TRtercero lista;
    lista.reserve(filas.size());
    QHash<QString, QString> nombresPartida;
    // The inner loop does the advancing. It takes at least the row f came from, so each turn makes
    // progress and yields one entry.
    for (size_t i = 0; i < claves.size();) {
        const Fila& f = *claves[i].second;
        Importe importe;
        for (; i < claves.size() && claves[i].second->tercero == f.tercero && claves[i].second->partida == f.partida; ++i)
            importe += claves[i].second->importe;
        const QString partida = QString::fromStdString(f.partida);
        RegistroTercero& r = lista.emplace_back(blanco);
        r.Tercero = QString::fromStdString(f.tercero);
        r.Nombre = nombres.at(f.tercero).texto;
        r.Partida = partida;
        r.Importe = importe;
        // The name of each line is looked up once and reused for the other third parties on it.
        auto nombre = nombresPartida.constFind(partida);
        if (nombre == nombresPartida.cend())
            nombre = nombresPartida.insert(
                partida, BuscaNombrePartida(QString::fromLatin1(lado.tipoPartida), FormatoPartida(partida)));
        r.NombrePartida = *nombre;
    }
    // Only ever lengthens, as there are no more pairs than rows: five rows forming two pairs give
    // two entries and three blanks.
    lista.resize(filas.size(), blanco);
    Lista = std::move(lista);
}

namespace {

void Construye(bool acreedores, TRtercero& Lista)
{
    SumaPendientesTerceros s(acreedores);
    RecorreDiario(RutaDatos, s.Codigos(), [&](const ApunteDiario& a) { s.Suma(a); });
    s.Termina(Lista);
}

} // namespace

void CalculaAcreedoresTerceros(TRtercero& Lista) { Construye(true, Lista); }
void CalculaDeudoresTerceros(TRtercero& Lista) { Construye(false, Lista); }

// ---------------------------------------------------------------------------
// Closed budgets

namespace {

struct LadoCerradosTerceros {
    const char* apertura;       // adds IMPORTEA and gives the names
    const char* realizacion;    // payment or collection
    const char* rectificacion;  // adds IMPORTEA
    const char* baja;           // subtracts IMPORTEA
    bool pagoConRetenciones;    // payments count A + SS + IRPF - IVA; collections A - IVA
};

const LadoCerradosTerceros kAcreedoresCerrados{"PCDOGAP", "PCDOGPO", "PCDOGRS", "PCDOGBO", true};
const LadoCerradosTerceros kDeudoresCerrados{"PCDOIAP", "PCDOIRD", "PCDOIRS", "PCDOIBD", false};

// The separator keeps the parts from running together: "1" with "23" and "12" with "3" give
// different keys.
QString ClaveCerrado(const QString& tercero, const QString& partida, const QString& anio)
{
    return tercero + QChar(0x1f) + partida + QChar(0x1f) + anio;
}

// An entry stays even when it comes to zero: 500 opened, 50 rectified, 30 written off and 520 paid
// leaves 0 in the list.
void ConstruyeCerrados(const LadoCerradosTerceros& lado, TRtercero& Lista)
{
    TRtercero lista;
    QHash<QString, qsizetype> posicion;
    {
        // This query alone decides which entries exist and their order; the later one comes sorted
        // by name and only changes amounts and names.
        db::Query claves(RutaDatos, QStringLiteral("SELECT DISTINCT TERCERO, PARTIDA, EJERCICIO FROM ASIENTOS "
                                                   "WHERE OPERACION = ? ORDER BY TERCERO, PARTIDA, EJERCICIO"));
        claves.addBind(QString::fromLatin1(lado.apertura));
        for (claves.open(); !claves.eof(); claves.next()) {
            RegistroTercero r;
            r.Tercero = claves.asString(0);
            r.Partida = claves.asString(1);
            r.Anio = claves.asString(2);
            // Keyed by the fields as kept, so a movement matches what the entry holds.
            const QString clave = ClaveCerrado(r.Tercero, r.Partida, r.Anio);
            // DISTINCT compares the stored values, and two of them may become equal once held in
            // the entry's fields; the first keeps the place.
            if (posicion.contains(clave))
                continue;
            // Taken before the push, so the size is the index the entry will have. An index stays
            // good when the vector grows, a pointer would not.
            posicion.insert(clave, lista.size());
            lista.push_back(std::move(r));
        }
    }

    // The LEFT JOIN keeps rows whose third party is not in TERCEROS, so their amounts still count.
    // Among rows with the same third party, year and line, REGISTRO decides, so the names kept are
    // those of the highest-numbered opening.
    db::Query q(RutaDatos,
                QStringLiteral("SELECT A.REGISTRO, A.TERCERO, T.NOMBRE, A.PARTIDA, A.OPERACION, A.IMPORTEA, "
                               "A.IMPORTEIVA, A.IMPORTESS, A.IMPORTEIRPF, A.EJERCICIO, A.NOMBREPARTIDA "
                               "FROM ASIENTOS A LEFT JOIN TERCEROS T ON A.TERCERO = T.CODIGO "
                               "WHERE A.OPERACION IN (?, ?, ?, ?) "
                               "ORDER BY T.NOMBRE COLLATE ES_CI, A.EJERCICIO, A.PARTIDA, A.REGISTRO"));
    for (const char* c : {lado.apertura, lado.realizacion, lado.rectificacion, lado.baja})
        q.addBind(QString::fromLatin1(c));
    q.nameRowsBy("REGISTRO", QStringLiteral("asiento número %1"));
    int n = 0;
    for (q.open(); !q.eof(); q.next()) {
        if (++n % 256 == 0)
            Ui().procesaEventos();
        // Passes the values through the same field types as the entries, so both keys are made
        // alike. The braces follow the declaration order of RegistroTercero and must change with
        // it.
        const RegistroTercero fila{q.asString(1), {}, {}, q.asString(3), {}, q.asString(9)};
        auto hallada = posicion.constFind(ClaveCerrado(fila.Tercero, fila.Partida, fila.Anio));
        if (hallada == posicion.cend())
            continue;
        RegistroTercero& r = lista[*hallada];
        const QString op = q.asString(4);
        const Importe a = q.asImporte(5);
        if (op == QLatin1String(lado.apertura)) {
            // Added, not assigned: several openings may share one key.
            r.Importe += a;
            r.Nombre = q.asString(2);
            r.NombrePartida = q.asString(10);
        } else if (op == QLatin1String(lado.rectificacion)) {
            r.Importe += a;
        } else if (op == QLatin1String(lado.baja)) {
            r.Importe -= a;
        } else if (lado.pagoConRetenciones) {
            // The query admits four codes and three were tested above, so what is left is the
            // payment or collection. With A 100, SS 5, IRPF 15 and IVA 21, a payment takes off 99.
            r.Importe -= a + q.asImporte(7) + q.asImporte(8) - q.asImporte(6);
        } else {
            r.Importe -= a - q.asImporte(6);
        }
    }
    Lista = std::move(lista);
}

} // namespace

void CalculaAcreedoresCerradosTerceros(TRtercero& Lista) { ConstruyeCerrados(kAcreedoresCerrados, Lista); }
void CalculaDeudoresCerradosTerceros(TRtercero& Lista) { ConstruyeCerrados(kDeudoresCerrados, Lista); }
