#include "engine/TblUtils.h"

#include "engine/Esquema.h"
#include "engine/Globales.h"
#include "engine/LibrosMayores.h"
#include "engine/TotalesDiario.h"
#include "engine/Ui.h"
#include "platform/db/Database.h"
#include "platform/db/EngineTicks.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Snapshot.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QSet>
#include <QRegularExpression>
#include <algorithm>
#include <climits>
#include <memory>
#include <vector>

std::function<void(int)> PruebaRenumeracion;

namespace {

const QString kTituloError = QStringLiteral("Error");

QString Base(const QString& fichero) { return db::tableBaseName(fichero); }

// The check's progress: the splash's bar when a window runs, nothing
// without one; the windows stay painted at every step.
class ProgresoComprobacion {
public:
    ProgresoComprobacion() : p_(Ui().progreso(FormaProgreso::Carga, QStringLiteral("Febrero 2011.(28/02/2011)"), kPasos)) {}
    void paso(int posicion)
    {
        p_->ponPaso(posicion);
        Ui().procesaEventos();
    }
    void lleno() { paso(kPasos); }
private:
    static constexpr int kPasos = 36;
    std::unique_ptr<Progreso> p_;
};

// "A", "A y B", "A, B y C".
QString Enumera(const QStringList& l)
{
    if (l.size() <= 1)
        return l.value(0);
    return QStringList(l.mid(0, l.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" y ") + l.last();
}

// Copies a year table's template from RutaBases: the table file alone, since
// a journal beside the template is no part of it and SQLite would play it
// onto the copy as the copy's own. A journal left beside the missing file
// goes first for the same reason. Each failure adds its message to `fallos`.
void CopiaPlantilla(const QString& tabla, QStringList& fallos)
{
    const QString origen = db::resolveTableFile(RutaBases, tabla);
    if (origen.isEmpty()) {
        fallos << QStringLiteral("No se puede crear la tabla %1: falta su plantilla en %2.")
                      .arg(tabla, QDir::toNativeSeparators(RutaBases));
        return;
    }
    const QString destino = RutaDatos + QFileInfo(origen).fileName();
    const QString diario = destino + QStringLiteral("-journal");
    if (QFileInfo::exists(diario) && !Files::removeFile(diario)) {
        fallos << QStringLiteral("No se puede crear la tabla %1: no se puede borrar el fichero %2.")
                      .arg(tabla, QDir::toNativeSeparators(diario));
        return;
    }
    QString error;
    if (!Files::copyFile(origen, destino, &error))
        fallos << error;
}

// A layout of ours in the form the check compares a file with, made once per
// layout: the objects its companion statements create, by name, with the
// statement the engine keeps for each, and the names of its indexes.
struct Forma {
    QHash<QString, QString> companeros;
    QSet<QString> indices;
};

const Forma& FormaDe(const db::TableSchema& e)
{
    static QMutex m;
    static QHash<const db::TableSchema*, Forma> hechas;
    QMutexLocker l(&m);
    const auto it = hechas.constFind(&e);
    if (it != hechas.cend())
        return *it;
    static const QRegularExpression re(QStringLiteral("^CREATE\\s+(?:TABLE|TRIGGER|VIEW|INDEX|UNIQUE\\s+INDEX)\\s+\"?(\\w+)\"?"),
                                       QRegularExpression::CaseInsensitiveOption);
    Forma f;
    for (const QString& c : e.companions) {
        const auto x = re.match(c);
        if (x.hasMatch())
            f.companeros.insert(x.captured(1).toUpper(), c);
    }
    f.indices.insert(QStringLiteral("PRIMARY_KEY"));
    for (const auto& i : e.indexes)
        f.indices.insert(i.name.toUpper());
    return *hechas.insert(&e, f);
}

// The words of a CREATE TABLE outside quotes and brackets, in upper case.
QStringList Palabras(const QString& sql)
{
    QStringList r;
    QString w;
    QChar cierre;
    for (const QChar ch : sql) {
        if (!cierre.isNull()) {
            if (ch == cierre)
                cierre = QChar();
            continue;
        }
        if (ch == u'"' || ch == u'\'' || ch == u'`') {
            cierre = ch;
        } else if (ch == u'[') {
            cierre = u']';
        } else if (ch.isLetterOrNumber() || ch == u'_') {
            w += ch.toUpper();
            continue;
        }
        if (!w.isEmpty())
            r << w;
        w.clear();
    }
    if (!w.isEmpty())
        r << w;
    return r;
}

QString Nombra(const db::StoredObject& o)
{
    const QString t = o.type == QLatin1String("trigger") ? QStringLiteral("el disparador")
                      : o.type == QLatin1String("view")  ? QStringLiteral("la vista")
                      : o.type == QLatin1String("index") ? QStringLiteral("el índice")
                                                         : QStringLiteral("la tabla");
    return t + QLatin1Char(' ') + o.name;
}

} // namespace

namespace {

// QuitaLoAjeno, also telling which files hold at least one table (by base
// name), read in the same pass: the start-up check needs no other look.
QString QuitaLoAjenoDe(const QString& Carpeta, QSet<QString>* conTabla)
{
    QStringList avisos;
    const QString carpeta = Files::withSlash(Carpeta);
    static const Forma sinForma;
    for (const QString& base : db::tableFiles(carpeta)) {
        const QString ruta = db::resolveTableFile(carpeta, base);
        if (ruta.isEmpty())
            continue;
        const qint64 tamano = QFileInfo(ruta).size();
        if (tamano == 0)
            continue;
        if (!db::isSqliteDatabase(ruta)) {
            if (conTabla)
                conTabla->insert(base);   // not ours to read here (a Paradox table, say)
            continue;
        }
        db::StoredSchema esquema(ruta);
        const QList<db::StoredObject>& objetos = esquema.objects();
        const db::TableSchema* e = BuscaEsquema(base);
        const QString fichero = QFileInfo(ruta).fileName();
        const auto rechaza = [&](const QString& motivo) {
            throw Error(QStringLiteral("La tabla %1 (%2) no tiene la estructura de este programa: %3. "
                                       "No se ha modificado nada.")
                            .arg(base, QDir::toNativeSeparators(ruta), motivo));
        };
        const Forma& forma = e ? FormaDe(*e) : sinForma;
        const auto delMotor = [](const db::StoredObject& o) {
            return o.name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
        };
        // The table of the file: the one of its name, or its only table.
        QString propia;
        int tablas = 0, companeras = 0;
        bool alguna = false;
        for (const auto& o : objetos) {
            if (o.type != QLatin1String("table"))
                continue;
            alguna = true;
            if (delMotor(o))
                continue;
            ++tablas;
            if (forma.companeros.contains(o.name.toUpper()))
                ++companeras;
            if (o.name.compare(base, Qt::CaseInsensitive) == 0)
                propia = o.name;
        }
        if (alguna && conTabla)
            conTabla->insert(base);
        if (propia.isEmpty() && tablas - companeras == 1)
            for (const auto& o : objetos)
                if (o.type == QLatin1String("table") && !delMotor(o) && !forma.companeros.contains(o.name.toUpper()))
                    propia = o.name;
        for (const auto& o : objetos)
            if (o.type == QLatin1String("view") && o.name.compare(base, Qt::CaseInsensitive) == 0)
                rechaza(QStringLiteral("es una vista, no una tabla"));
        // A file with no table at all is taken as missing: the check makes it again.
        if (tablas == 0)
            continue;
        if (e && propia.isEmpty())
            rechaza(QStringLiteral("no contiene la tabla %1").arg(base));

        QList<db::StoredObject> ajenos;
        for (const auto& o : objetos) {
            if (delMotor(o))
                continue;   // the engine's own (autoindexes, sequences, statistics)
            if (o.type == QLatin1String("table") && o.name == propia) {
                // Our table as this build creates it: columns, a primary key,
                // nothing that runs code or refuses our rows.
                const QStringList palabras = Palabras(o.sql);
                for (const char* w : {"CHECK", "REFERENCES", "GENERATED", "AS", "COLLATE", "AUTOINCREMENT"})
                    if (palabras.contains(QLatin1String(w)))
                        rechaza(QStringLiteral("su definición lleva %1").arg(QLatin1String(w)));
                for (const QString& c : esquema.columns(propia))
                    if (c.section(u'|', 2).toInt() != 0)
                        rechaza(QStringLiteral("el campo %1 se calcula").arg(c.section(u'|', 0, 0)));
                continue;
            }
            const auto companero = forma.companeros.constFind(o.name.toUpper());
            if (companero != forma.companeros.cend() && *companero == o.sql)
                continue;
            if (o.type == QLatin1String("index") && o.table.compare(propia, Qt::CaseInsensitive) == 0 &&
                forma.indices.contains(o.name.toUpper()))
                continue;   // ours; a definition that differs is declared again
            // Without a layout of ours, a work table keeps its tables and indexes.
            if (!e && (o.type == QLatin1String("table") || o.type == QLatin1String("index")))
                continue;
            ajenos << o;
        }
        if (ajenos.isEmpty())
            continue;
        db::closeFolder(carpeta);
        db::dropStoredObjects(ruta, ajenos);
        QStringList nombres;
        for (const auto& o : ajenos)
            nombres << Nombra(o);
        avisos << QStringLiteral("%1: %2").arg(fichero, Enumera(nombres));
    }
    return avisos.join(QLatin1Char('\n'));
}

} // namespace

QString QuitaLoAjeno(const QString& Carpeta) { return QuitaLoAjenoDe(Carpeta, nullptr); }

QString AvisoLoAjeno(const QString& DeDonde, const QString& Quitado)
{
    return QStringLiteral("%1 tenían elementos que no son de este programa; se han quitado sin ejecutarlos (los datos "
                          "de las tablas no se han tocado):\n").arg(DeDonde) + Quitado;
}

void PreparaTablas(const QString& Carpeta, const QStringList& Tablas)
{
    for (const QString& t : Tablas) {
        db::Query q(Carpeta, QStringLiteral("SELECT 1 FROM ") + db::tableBaseName(t) +
                                 QStringLiteral(" LIMIT 0"));
        q.open();
    }
}

void DefineIndices(const QString& Carpeta, const QString& Tabla)
{
    db::declareIndexes(Carpeta, EsquemaTabla(Tabla));
}

bool ExisteCampo(const QString& Base, const QString& Tabla, const QString& Campo)
{
    return db::hasColumn(Base, Tabla, Campo);
}

void AniadeCampo(const QString& Base, const QString& Tabla, db::FieldType Tipo,
                 const QString& Nombre, int Tamano, int Precision)
{
    if (!db::hasColumn(Base, Tabla, Nombre))
        db::addColumn(Base, Tabla, Tipo, Nombre, Tamano, Precision);
}

void ActualizaAsientosAfectado()
{
    const QString tabla = QStringLiteral("ASIENTOS.DB");
    if (ExisteCampo(RutaDatos, tabla, QStringLiteral("AFECTADO")))
        return;
    try {
        AniadeCampo(RutaDatos, tabla, db::FieldType::Text, QStringLiteral("AFECTADO"), 10);
    } catch (const db::DbError&) {
        Ui().aviso(QStringLiteral("Error al intentar añadir campo AFECTADO a la tabla de Asientos."),
                   kTituloError, true);
        return;
    }
    try {
        db::Query(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET AFECTADO = ''")).exec();
    } catch (const db::DbError&) {
        Ui().aviso(QStringLiteral("Error al intentar actualizar campo AFECTADO a la tabla de Asientos."),
                   kTituloError, true);
    }
}

void ActualizaAsientosTotales()
{
    PreparaTablas(RutaDatos, {QStringLiteral("ASIENTOS.DB")});
    TotalesDiario::Comprueba(RutaDatos, [] { Ui().procesaEventos(); });
}

void ActualizaLineasAfectados()
{
    static const char* const columnas[] = {"RCORRIENTE", "PCORRIENTE", "RMENOSUNO", "PMENOSUNO",
                                           "RMENOSDOS", "PMENOSDOS", "RMENOSTRES", "PMENOSTRES",
                                           "RMENOSCUATRO", "PMENOSCUATRO"};
    const QString tabla = QStringLiteral("LAFECTADOS.DB");
    try {
        bool anadida = false;
        for (const char* c : columnas) {
            const QString nombre = QString::fromLatin1(c);
            if (!ExisteCampo(RutaDatos, tabla, nombre)) {
                AniadeCampo(RutaDatos, tabla, db::FieldType::Text, nombre, 12);
                anadida = true;
            }
        }
        // Lines of the old layout lack the amounts of earlier years: they
        // are entered again.
        if (anadida)
            db::Query(RutaDatos, QStringLiteral("DELETE FROM LAFECTADOS")).exec();
    } catch (const db::DbError&) {
        Ui().aviso(QStringLiteral("Error al intentar añadir campos nuevos a la tabla de LAfectados."),
                   kTituloError, true);
    }
}

void ActualizaDeuda()
{
    const QString tabla = QStringLiteral("DEUDA.DB");
    try {
        bool nueva = false;
        if (!ExisteCampo(RutaDatos, tabla, QStringLiteral("INTERESINICIO"))) {
            AniadeCampo(RutaDatos, tabla, db::FieldType::Text, QStringLiteral("INTERESINICIO"), 12);
            nueva = true;
        }
        PreparaTablas(RutaDatos, {tabla});
        db::Transaction tx(RutaDatos);
        static const char* const importes[] = {"CAPITALTOTAL", "INTERESTOTAL", "SALDOINICIO",
                                               "INTERESINICIO", "ALTAS", "CANCELACIONES",
                                               "INTERESES"};
        for (const char* c : importes) {
            const QString col = QString::fromLatin1(c);
            db::Query(RutaDatos, QStringLiteral("UPDATE DEUDA SET %1 = '0' WHERE TRIM(%1) = ''").arg(col))
                .exec();
        }
        // The interest at the start of the year was kept in INTERESES
        // before it had a column of its own.
        if (nueva)
            db::Query(RutaDatos, QStringLiteral("UPDATE DEUDA SET INTERESINICIO = INTERESES")).exec();
        tx.commit();
    } catch (const db::DbError&) {
        // The loans stay as they are; the check goes on.
    }
    DefineIndices(RutaDatos, tabla);
}

const QStringList& DocumentosBase()
{
    static const QStringList d{
        QStringLiteral("Portada.dat"), QStringLiteral("CopiaCertificada.dat"),
        QStringLiteral("MemoriaExplicativa.dat"), QStringLiteral("SituacionDeLaDeuda.dat"),
        QStringLiteral("PlanDeInversiones.dat"), QStringLiteral("InformeEconomico.dat"),
        QStringLiteral("BasesDeEjecucion.dat"), QStringLiteral("ExpedienteDeTramitacion.dat"),
        QStringLiteral("RemisionyAnuncio.dat"), QStringLiteral("EstabilidadPresupuesto.dat"),
        QStringLiteral("EstabilidadLiquidacion.dat")};
    return d;
}

bool CopiaDocumentosBase()
{
    for (const QString& doc : DocumentosBase()) {
        if (!Files::exists(RutaBases, doc)) {
            Ui().aviso(RutaBases + doc);
            return false;
        }
        if (!Files::exists(RutaDatos, doc))
            Files::copyFile(Files::resolve(RutaBases, doc), RutaDatos + doc);
    }
    return true;
}

bool CompruebaTablas()
{
    ProgresoComprobacion p;

    // Before any of our statements touches a table, what is not ours goes.
    QString ajeno;
    QSet<QString> conTabla;
    try {
        BorraRellenosCortados(RutaDatos);
        ajeno = QuitaLoAjenoDe(RutaDatos, &conTabla);
    } catch (const db::UnrecoveredError&) {
        throw;   // nothing damaged: a copy would lose what was posted since
    } catch (const Error& e) {
        throw Error(e.mensaje() + QStringLiteral(" Restaure una copia de seguridad del ejercicio."));
    }
    if (!ajeno.isEmpty())
        Ui().aviso(AvisoLoAjeno(QStringLiteral("Las tablas del ejercicio %1").arg(Ejercicio), ajeno));

    // Missing year tables come from their empty templates.
    // A file holding no table (0 bytes, left by a copy or a start cut short)
    // has no rows to keep: it counts as missing.
    // What the pass above saw answers for the files as they were; a file
    // made since (from its template) is looked at again.
    auto presente = [](const QString& t) {
        return db::tableExists(RutaDatos, t) && !db::holdsNoTable(RutaDatos, t);
    };
    const QStringList& tablas = TablasEjercicio();
    QStringList halladas, creadas, fallos;
    for (const QString& t : tablas)
        if (conTabla.contains(Base(t)))
            halladas << t;
    for (int i = 0; i < tablas.size(); ++i) {
        if (!conTabla.contains(Base(tablas[i]))) {
            if (db::tableExists(RutaDatos, tablas[i]))
                db::deleteTable(RutaDatos, tablas[i]);
            CopiaPlantilla(tablas[i], fallos);
            if (presente(tablas[i]))
                creadas << tablas[i];
            else if (db::tableExists(RutaDatos, tablas[i])) {
                db::deleteTable(RutaDatos, tablas[i]);
                fallos << QStringLiteral("No se puede crear la tabla %1: su plantilla en %2 no contiene ninguna tabla.")
                              .arg(tablas[i], QDir::toNativeSeparators(RutaBases));
            }
        }
        p.paso(std::min(i + 1, 13));
    }
    // A failed copy is told now, with its cause, not later as a missing table.
    if (!fallos.isEmpty())
        throw Error(fallos.join(QLatin1Char('\n')));
    // A new year brings at most the budget of the year before; a folder that
    // held other tables has lost these, and the user must know they start empty.
    const bool enUso = std::any_of(halladas.cbegin(), halladas.cend(), [](const QString& t) {
        return Base(t) != QLatin1String("PRESUPUESTOG") && Base(t) != QLatin1String("PRESUPUESTOI");
    });
    if (enUso && !creadas.isEmpty())
        Ui().aviso(creadas.size() == 1
                       ? QStringLiteral("En la carpeta del ejercicio %1 faltaba la tabla %2: se ha creado vacía "
                                        "a partir de BASES.").arg(Ejercicio, creadas.first())
                       : QStringLiteral("En la carpeta del ejercicio %1 faltaban las tablas %2: se han creado "
                                        "vacías a partir de BASES.").arg(Ejercicio, Enumera(creadas)));

    int posicion = 13;
    for (const QString& t : TablasClasificacion()) {
        DefineIndices(RutaBases, t);
        p.paso(++posicion);
    }
    // Then the year tables, each followed by its upgrade where it has one
    // (the loans' upgrade declares their indexes itself).
    ActualizaDeuda();
    p.paso(++posicion);
    // The journal's upgrade goes before its indexes, which name the column
    // it adds.
    struct Paso { const char* tabla; void (*mejora)(); bool mejoraPrimero = false; };
    static const Paso pasos[] = {
        {"PRESUPUESTOI.DB", nullptr}, {"PRESUPUESTOG.DB", nullptr}, {"TERCEROS.DB", nullptr},
        {"BANCOS.DB", nullptr}, {"SUBCONNP.DB", nullptr}, {"PROYECTO.DB", nullptr},
        {"ASIENTOS.DB", [] { ActualizaAsientosAfectado(); ActualizaAsientosTotales(); }, true},
        {"AFECTADOS.DB", nullptr},
        {"LAFECTADOS.DB", &ActualizaLineasAfectados}, {"COMPROMISOS.DB", nullptr},
        {"PERSONAL.DB", nullptr}, {"PREDEF.DB", nullptr}, {"CONCILIACION.DB", nullptr}};
    for (const Paso& s : pasos) {
        if (s.mejora && s.mejoraPrimero)
            s.mejora();
        DefineIndices(RutaDatos, QString::fromLatin1(s.tabla));
        if (s.mejora && !s.mejoraPrimero)
            s.mejora();
        p.paso(++posicion);
    }
    DefineIndices(RutaDatos, QStringLiteral("VALORES.DB"));
    CopiaDocumentosBase();
    p.lleno();
    return true;
}

void ReconstruyeIndices(const QString& Carpeta)
{
    BorraRellenosCortados(Carpeta);
    const QStringList tablas = db::tableFiles(Carpeta);
    const auto progreso = Ui().progreso(FormaProgreso::Ventana, QStringLiteral("Reindexando"), int(tablas.size()));
    progreso->ponTexto(QStringLiteral("Reconstruyendo Índices..."));
    // One REINDEX of the journal takes seconds: the engine's ticks keep the
    // window painted meanwhile.
    const db::EngineTicks pinta(Carpeta, [] { Ui().procesaEventos(); });
    int hechas = 0;
    for (const QString& t : tablas) {
        progreso->ponTexto(QStringLiteral("Reconstruyendo Índices..."),
                           QStringLiteral("%1 (%2 de %3)").arg(t).arg(hechas + 1).arg(tablas.size()));
        db::reindex(Carpeta, t);
        progreso->ponPaso(++hechas);
        Ui().procesaEventos();
    }
}

namespace {

// Rows the renumbering moves per statement: each statement's undo stays
// small and the bar moves between them.
constexpr long long kTramoRenumeracion = 8192;

void EjecutaConValores(const QString& sql, std::initializer_list<long long> valores)
{
    db::Query q(RutaDatos, sql);
    for (long long v : valores)
        q.addBind(v);
    q.exec();
}

} // namespace

int RenumeraAsientos()
{
    auto progreso = Ui().progreso(FormaProgreso::Ventana, QStringLiteral("Renumerando"), 0);
    progreso->ponTexto(QStringLiteral("Renumerando Asientos..."));
    int huerfanos = 0;
    long long asientos = 0;
    {
        PreparaTablas(RutaDatos, {QStringLiteral("ASIENTOS.DB")});
        db::Transaction tx(RutaDatos, db::Transaction::Exclusive);

        // The old numbers in the new order, and the pairs (old, new) sorted
        // by old number for the links.
        std::vector<long long> antiguos;
        long long mayor = 0;
        {
            db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO FROM ASIENTOS ORDER BY FECHAA, REGISTRO"));
            for (q.open(); !q.eof(); q.next()) {
                const long long r = q.asInteger(0);
                antiguos.push_back(r);
                mayor = std::max(mayor, r < 0 ? -r : r);
            }
        }
        const long long n = static_cast<long long>(antiguos.size());
        asientos = n;
        std::vector<std::pair<long long, long long>> nuevo(static_cast<size_t>(n));
        for (long long i = 0; i < n; ++i)
            nuevo[size_t(i)] = {antiguos[size_t(i)], i + 1};
        std::sort(nuevo.begin(), nuevo.end());
        const auto nuevoDe = [&](long long viejo) -> long long {
            const auto it = std::lower_bound(nuevo.begin(), nuevo.end(), std::pair<long long, long long>{viejo, 0});
            return it != nuevo.end() && it->first == viejo ? it->second : 0;
        };

        // The links of closed-budget entries follow the entries they cite. A
        // link to an entry that does not exist is emptied: left as it was it
        // would now cite whichever entry took that number. Keyed by the new
        // number of the entry that holds it.
        std::vector<std::pair<long long, QString>> enlaces;
        {
            db::Query q(RutaDatos, QStringLiteral("SELECT REGISTRO, CERRADO FROM ASIENTOS "
                                                  "WHERE CERRADO <> ''"));
            for (q.open(); !q.eof(); q.next()) {
                const QString cerrado = q.asString(1);
                bool ok = false;
                const long long citado = cerrado.trimmed().toLongLong(&ok);
                if (!ok)
                    continue;
                const long long destino = nuevoDe(citado);
                const QString texto = destino == 0 ? QString() : QString::number(destino);
                if (texto.isEmpty())
                    ++huerfanos;
                if (texto != cerrado)
                    enlaces.emplace_back(nuevoDe(q.asInteger(0)), texto);
            }
        }

        // One table of the moves (new number -> old), then every moved row
        // goes above all the old numbers, and down to its place, a stretch
        // of new numbers per statement: no two rows ever share a number.
        db::Query(RutaDatos, QStringLiteral("DROP TABLE IF EXISTS temp.RENUMERA")).exec();
        db::Query(RutaDatos, QStringLiteral("CREATE TEMP TABLE RENUMERA (NUEVO INTEGER PRIMARY KEY, "
                                            "VIEJO INTEGER NOT NULL)")).exec();
        std::vector<long long> movidas;
        {
            db::Query alta(RutaDatos, QStringLiteral("INSERT INTO temp.RENUMERA (NUEVO, VIEJO) VALUES (?, ?)"));
            for (long long i = 0; i < n; ++i) {
                if (antiguos[size_t(i)] == i + 1)
                    continue;
                alta.clearBindings();
                alta.addBind(i + 1);
                alta.addBind(antiguos[size_t(i)]);
                alta.exec();
                movidas.push_back(i + 1);
            }
        }
        const long long m = static_cast<long long>(movidas.size());
        const long long desplazamiento = mayor + n + 1;
        progreso->ponPasos(int(std::min<long long>(2 * m, INT_MAX)));
        long long hechos = 0;
        const auto avanza = [&](long long filas, const QString& que) {
            hechos += filas;
            progreso->ponPaso(int(std::min<long long>(hechos, INT_MAX)));
            progreso->ponTexto(QStringLiteral("Renumerando Asientos..."),
                               QStringLiteral("%1 %2 de %3").arg(que).arg(hechos > m ? hechos - m : hechos).arg(m));
            Ui().procesaEventos();
        };
        for (long long k = 0; k < m; k += kTramoRenumeracion) {
            const long long fin = std::min(m, k + kTramoRenumeracion);
            EjecutaConValores(QStringLiteral("UPDATE ASIENTOS SET REGISTRO = r.NUEVO + ? FROM temp.RENUMERA r "
                                             "WHERE ASIENTOS.REGISTRO = r.VIEJO AND r.NUEVO BETWEEN ? AND ?"),
                              {desplazamiento, movidas[size_t(k)], movidas[size_t(fin - 1)]});
            if (PruebaRenumeracion)
                for (long long j = k; j < fin; ++j)
                    PruebaRenumeracion(int(movidas[size_t(j)] - 1));
            avanza(fin - k, QStringLiteral("Moviendo"));
        }
        for (long long k = 0; k < m; k += kTramoRenumeracion) {
            const long long fin = std::min(m, k + kTramoRenumeracion);
            EjecutaConValores(QStringLiteral("UPDATE ASIENTOS SET REGISTRO = REGISTRO - ? WHERE REGISTRO BETWEEN ? AND ?"),
                              {desplazamiento, movidas[size_t(k)] + desplazamiento,
                               movidas[size_t(fin - 1)] + desplazamiento});
            avanza(fin - k, QStringLiteral("Numerando"));
        }
        db::Query(RutaDatos, QStringLiteral("DROP TABLE temp.RENUMERA")).exec();

        if (!enlaces.empty()) {
            db::Query(RutaDatos, QStringLiteral("DROP TABLE IF EXISTS temp.ENLAZA")).exec();
            db::Query(RutaDatos, QStringLiteral("CREATE TEMP TABLE ENLAZA (REGISTRO INTEGER PRIMARY KEY, "
                                                "TEXTO TEXT NOT NULL)")).exec();
            {
                db::Query alta(RutaDatos, QStringLiteral("INSERT INTO temp.ENLAZA (REGISTRO, TEXTO) VALUES (?, ?)"));
                for (const auto& [registro, texto] : enlaces) {
                    alta.clearBindings();
                    alta.addBind(registro);
                    alta.addBind(texto);
                    alta.exec();
                }
            }
            db::Query(RutaDatos, QStringLiteral("UPDATE ASIENTOS SET CERRADO = e.TEXTO FROM temp.ENLAZA e "
                                                "WHERE ASIENTOS.REGISTRO = e.REGISTRO")).exec();
            db::Query(RutaDatos, QStringLiteral("DROP TABLE temp.ENLAZA")).exec();
        }
        tx.commit();
    }
    DefineIndices(RutaDatos, QStringLiteral("ASIENTOS.DB"));
    progreso.reset();
    // One notice says it is done, with the emptied links if there were any.
    QString texto = asientos == 0 ? QStringLiteral("Renumeración terminada: no hay asientos que numerar.")
                    : asientos == 1
                        ? QStringLiteral("Renumeración terminada: 1 asiento, con el número 1.")
                        : QStringLiteral("Renumeración terminada: %L1 asientos, numerados del 1 al %L1.").arg(asientos);
    if (huerfanos > 0)
        texto += QStringLiteral("\n\n") +
                 (huerfanos == 1
                      ? QStringLiteral("Un asiento citaba en CERRADO un asiento que no existe: se ha vaciado ese enlace.")
                      : QStringLiteral("%1 asientos citaban en CERRADO asientos que no existen: se han vaciado esos enlaces.")
                            .arg(huerfanos));
    Ui().aviso(texto, QStringLiteral("Renumerar Asientos"));
    return huerfanos;
}
