// The ledgers' work tables: each filled in a fresh file beside the table and
// put in its place at the end, read back, and reused within a run while the
// data stay unchanged.

#include "engine/MayoresComun.h"

#include "engine/Esquema.h"
#include "engine/Globales.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/FreshTable.h"
#include "platform/db/Query.h"
#include "platform/db/ReadAhead.h"

#include <memory>
#include <utility>

namespace {

using mayores::kFilasPorLote;
using mayores::kLotesEnCamino;
using mayores::Lote;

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

int sinCambios = 0;
QHash<QString, QString> rellenos;   // work file -> what its last fill in the run holds
long long rellenosHechos = 0;

QString ClaveRelleno(const QString& tabla) { return RutaDatos + QLatin1Char('|') + tabla; }

} // namespace

namespace mayores {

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

} // namespace mayores

MayoresSinCambios::MayoresSinCambios() { ++sinCambios; }

MayoresSinCambios::~MayoresSinCambios()
{
    if (--sinCambios == 0)
        rellenos.clear();
}

long long RellenosMayorHechos() { return rellenosHechos; }

void BorraRellenosCortados(const QString& Carpeta)
{
    // A fill stopped while its fresh file was being made leaves it under a temporary name.
    db::removeAbandonedBuilds(Carpeta);
    for (const db::TableSchema& t : EsquemasTrabajo())
        db::FreshTable::removeAbandoned(Carpeta, t.fileName);
}

void CreaTablaMCTOSCO() { Crea("MCTOSCO.DB"); }
void CreaTablaMCTOSCE() { Crea("MCTOSCE.DB"); }
void CreaTablaMCTOSNP() { Crea("MCTOSNP.DB"); }

struct RellenoMayor::Impl {
    enum Columna { Ejercicio, Tipo, Partida, Grupo, Subconcepto, Fecha, Indicativo, Numoper, Importe, Descripcion, Tercero };
    QString carpeta, fichero;   // the table's
    // The fresh file beside the table, written on a thread of its own while
    // the rows are read and drawn; Termina puts it in the table's place.
    std::unique_ptr<db::WriteBehind<Lote>> escritor;
    std::vector<MovimientoMayor> pendientes;   // rows given one at a time, not yet handed over
    bool instalada = false;

    void entrega()
    {
        if (!pendientes.empty())
            escritor->put(std::make_shared<const std::vector<MovimientoMayor>>(std::exchange(pendientes, {})));
    }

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
    d->escritor = std::make_unique<db::WriteBehind<Lote>>(
        [carpeta = d->carpeta, esquema = *s, columnas, orden](const db::WriteBehind<Lote>::Next& siguiente) {
            // The rows come in the indexes' order: kept up as they come.
            db::FreshTable t(carpeta, esquema, columnas, /*IndexesWhileFilling=*/true);
            while (const Lote* l = siguiente())
                for (const MovimientoMayor& m : **l)
                    Impl::Escribe(t, orden, m);
            t.complete();
        },
        1, kLotesEnCamino);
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

void RellenoMayor::Agrega(const MovimientoMayor& m)
{
    d->pendientes.push_back(m);
    if (d->pendientes.size() >= kFilasPorLote)
        d->entrega();
}

void RellenoMayor::AgregaLote(const Lote& l)
{
    d->entrega();
    d->escritor->put(l);
}

void RellenoMayor::Cierra()
{
    if (d->escritor) {
        d->entrega();
        d->escritor->close();
    }
}

void RellenoMayor::Termina()
{
    // The writer waited for once only, failed or not: its thread has ended
    // either way.
    if (d->escritor)
        d->entrega();
    if (const std::unique_ptr<db::WriteBehind<Lote>> escritor = std::move(d->escritor))
        escritor->finish();
    db::FreshTable::install(d->carpeta, d->fichero);
    d->instalada = true;
    ++rellenosHechos;
}
