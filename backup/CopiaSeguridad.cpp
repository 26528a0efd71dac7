#include "backup/CopiaSeguridad.h"

#include "core/services/Pregunta.h"
#include "core/services/Comandos.h"
#include "engine/Configuracion.h"
#include "engine/Esquema.h"
#include "core/services/Formas.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/services/Reloj.h"
#include "engine/TblUtils.h"
#include "engine/Ui.h"
#include "platform/db/Database.h"
#include "platform/db/Paradox.h"
#include "platform/db/Query.h"
#include "platform/db/Snapshot.h"
#include "platform/db/Transaction.h"
#include "platform/sys/FileMask.h"
#include "platform/sys/Files.h"
#include "platform/values/Errores.h"
#include "platform/values/Fecha.h"
#include "platform/values/Importe.h"
#include "platform/values/Win1252.h"
#include "platform/zip/ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QPushButton>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QTime>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::function<void(const QString&)> PruebaRestauracion;

namespace {

const QString kExtension = QStringLiteral(".kx2bkp");
const QString kExtensionAnterior = QStringLiteral(".bkp");
const QString kVersion = QStringLiteral("2.0.0.1");
const QString kApartada = QStringLiteral(".restore-old");     // the old year while the new one is checked
const QString kTerminada = QStringLiteral(".restore-done");   // the old year of a finished restore, being removed
const QString kFallida = QStringLiteral(".restore-failed");   // a new year that failed its check, being removed

// What a backup holds and what it leaves out (the indexes are rebuilt).
const QStringList kTipos = {QStringLiteral("*.DB"), QStringLiteral("*.DAT"), QStringLiteral("*.INI")};
const QStringList kExcluidos = {QStringLiteral("*.PX"), QStringLiteral("*.XG?"), QStringLiteral("*.YG?"),
                                QStringLiteral("DBDWORK.*"),
                                // a ledger's fill cut short leaves its fresh work file
                                QStringLiteral("MCTOS??_N*.DB")};
// A version-1.xx archive also carries the Paradox engine's own files.
const QStringList kTiposAnterior = {QStringLiteral("*.DB"),  QStringLiteral("*.DAT"), QStringLiteral("*.INI"),
                                    QStringLiteral("*.PX"),  QStringLiteral("*.MB"),  QStringLiteral("*.VAL"),
                                    QStringLiteral("*.TV"),  QStringLiteral("*.FAM"), QStringLiteral("*.X??"),
                                    QStringLiteral("*.Y??")};
// The tables a version-1.xx import takes as they are.
const QStringList kTablasAnterior = {QStringLiteral("BANCOS"),   QStringLiteral("DEUDA"),
                                     QStringLiteral("CONCILIACION"), QStringLiteral("PERSONAL"),
                                     QStringLiteral("PROYECTO"), QStringLiteral("SUBCONNP"),
                                     QStringLiteral("TERCEROS"), QStringLiteral("VALORES")};

QString sinBarra(const QString& carpeta)
{
    QString c = carpeta;
    while (c.size() > 1 && c.endsWith(QLatin1Char('/')))
        c.chop(1);
    return c;
}

bool existeCarpeta(const QString& c) { return QFileInfo(sinBarra(c)).isDir(); }

// The year's earlier archive in `carpeta`, kept beside it under the date it
// was made ("2026_20261217-183005.kx2bkp") before a new one takes its name:
// a backup never destroys the only earlier copy, and the restore still finds
// the newest under the year's own name. A hard link costs no room; where the
// folder takes none, a copy. "" when there was none to keep; `fallo` says
// why it could not be kept.
QString conservaAnterior(const QString& carpeta, const QString& nombre, QString& fallo)
{
    fallo.clear();
    if (!Files::exists(carpeta, nombre))
        return QString();
    const QString viejo = Files::resolve(carpeta, nombre);
    const QFileInfo info(viejo);
    if (!info.isFile())
        return QString();
    const QString base = Files::withSlash(carpeta) + QFileInfo(nombre).completeBaseName() + u'_'
                         + info.lastModified().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString fechado = base + kExtension;
    for (int n = 2; QFileInfo::exists(fechado); ++n)
        fechado = base + u'-' + QString::number(n) + kExtension;
    if (::link(QFile::encodeName(viejo).constData(), QFile::encodeName(fechado).constData()) == 0)
        return fechado;
    if (Files::copyFile(viejo, fechado, &fallo))
        return fechado;
    fallo = QStringLiteral("No se puede conservar la copia anterior %1 como %2: %3")
                .arg(QDir::toNativeSeparators(viejo), QFileInfo(fechado).fileName(), fallo);
    return QString();
}

// A rename that reaches the disk: the folder holding it is synced too.
bool renombra(const QString& de, const QString& a)
{
    if (::rename(QFile::encodeName(sinBarra(de)).constData(), QFile::encodeName(sinBarra(a)).constData()) != 0)
        return false;
    const int fd = ::open(QFile::encodeName(QFileInfo(sinBarra(a)).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

void borraCarpeta(const QString& c)
{
    if (existeCarpeta(c))
        QDir(sinBarra(c)).removeRecursively();
}

QString megas(qint64 bytes) { return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1).replace(u'.', u',') + QStringLiteral(" MB"); }

// When the folder has not the room `falta` asks (0: any file at all), the
// message says so in place of what the failure said.
void faltaSitio(const QString& carpeta, qint64 falta, QString& detalle)
{
    const QStorageInfo d(carpeta);
    if (!d.isValid())
        return;
    const qint64 libre = d.bytesAvailable();
    if (libre >= 0 && (libre < falta || libre < 64 * 1024 || detalle.contains(QLatin1String("espacio"))))
        detalle = falta > 0 ? QStringLiteral("No queda espacio en la carpeta de copias %1: la copia ocupa %2 y "
                                             "quedan libres %3. Libere espacio o elija otra carpeta en la "
                                             "Configuración.").arg(QDir::toNativeSeparators(carpeta), megas(falta), megas(libre))
                            : QStringLiteral("No queda espacio en la carpeta de copias %1 (quedan libres %2). Libere "
                                             "espacio o elija otra carpeta en la Configuración.")
                                  .arg(QDir::toNativeSeparators(carpeta), megas(libre));
}

// The restore's own staging folder (in the program folder) without room:
// the message names the disk, what the restore needs there and what to free;
// another copies folder would not help.
// `propio`: what the restore wrote there already and removes (room it has).
void faltaSitioRestauracion(const QString& carpeta, qint64 falta, QString& detalle, qint64 propio = 0)
{
    const QStorageInfo d(carpeta);
    if (!d.isValid())
        return;
    qint64 libre = d.bytesAvailable();
    if (libre < 0)
        return;
    libre += propio;
    if (libre >= falta + 64 * 1024 && !detalle.contains(QLatin1String("espacio")))
        return;
    detalle = QStringLiteral("No queda espacio en el disco %1 para preparar la restauración en %2: hacen falta %3 y "
                             "quedan libres %4. Libere al menos %5 en ese disco y vuelva a restaurar.")
                  .arg(QDir::toNativeSeparators(d.rootPath()), QDir::toNativeSeparators(carpeta), megas(falta),
                       megas(libre), megas(std::max<qint64>(falta - libre, 64 * 1024)));
}

void paso(const char* nombre)
{
    if (PruebaRestauracion)
        PruebaRestauracion(QString::fromLatin1(nombre));
}

// What an entry of a year's archive may be, by name: a table (any, the
// unknown ones are checked as tables), the year's settings, the general
// account's data of the year (Ejercicio), a document of the budget dossier. The most bytes it may
// hold; -1: none of them.
qint64 TopeFicheroEjercicio(const QString& nombre)
{
    constexpr qint64 kMiB = 1024 * 1024;
    // The general account's data of this year only: another year's would
    // stand in the folder as if it were this one's.
    const QString cuenta = QStringLiteral("CTA_") + Ejercicio + QStringLiteral(".DAT");
    if (nombre.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
        return 4096 * kMiB;
    if (nombre.compare(QLatin1String("DATOS.INI"), Qt::CaseInsensitive) == 0 ||
        nombre.compare(cuenta, Qt::CaseInsensitive) == 0)
        return kMiB;
    for (const QString& d : DocumentosBase())
        if (nombre.compare(d, Qt::CaseInsensitive) == 0)
            return 16 * kMiB;   // the editor opens no larger document
    return -1;
}

// The year tables an extracted archive lacks, by name, joined; "" when none.
// An archive of the Paradox-based version needs only its journal: the
// tables that version had not yet are made from their templates.
QString TablasQueFaltan(const QString& carpeta)
{
    const QString diario = QStringLiteral("ASIENTOS.DB");
    const bool paradox = Files::exists(carpeta, diario) && !db::isSqliteDatabase(Files::resolve(carpeta, diario));
    QStringList faltan;
    for (const QString& t : TablasEjercicio())
        if (!Files::exists(carpeta, t) && (!paradox || t == diario))
            faltan << db::tableBaseName(t);
    return faltan.join(QStringLiteral(", "));
}

// --- Reading and writing rows of a table file, Paradox or ours -------------

// A table of the archive that fails its check; the restore stops on it.
class TablaDanada : public Error {
public:
    explicit TablaDanada(const QString& tabla)
        : Error(QStringLiteral("La tabla %1 del archivo está dañada.").arg(tabla)) {}
};

struct FuenteFilas {
    QStringList campos;
    QList<bool> numericos;   // the source keeps a number (not a text) there
    int primarios = 0;       // Paradox key fields (the first ones)
    QList<db::ParadoxTable::Field> paradox;
};

// Walks the rows of a table file; `fila` gets one value per source column.
// `tabla` names it in the message of a damaged one (default: the file's).
void recorreTabla(const QString& fichero, FuenteFilas& o, const std::function<void(const std::vector<db::Value>&)>& fila,
                  const std::function<void()>& trasCabecera = {}, const QString& tabla = {})
{
    const QString nombre = tabla.isEmpty() ? db::tableBaseName(QFileInfo(fichero).fileName()) : tabla;
    if (!QFileInfo::exists(fichero))
        throw Error(QStringLiteral("No existe la tabla ") + fichero);
    if (db::ParadoxTable::isSqliteFile(fichero)) {
        const QFileInfo fi(fichero);
        db::Query q(fi.absolutePath(), QStringLiteral("SELECT * FROM ") + db::tableBaseName(fi.fileName()));
        q.open();
        for (int i = 0; i < q.fieldCount(); ++i) {
            o.campos << q.fieldName(i);
            o.numericos << false;
        }
        if (trasCabecera)
            trasCabecera();
        std::vector<db::Value> v;
        for (; !q.eof(); q.next()) {
            v.clear();
            for (int i = 0; i < q.fieldCount(); ++i)
                v.push_back(q.value(i));
            fila(v);
        }
        return;
    }
    db::ParadoxTable px;
    if (!px.open(fichero)) {
        if (px.damaged())
            throw TablaDanada(nombre);
        throw Error(px.error());
    }
    o.paradox = px.fields();
    for (const auto& f : px.fields()) {
        o.campos << f.name;
        o.numericos << f.numeric();
    }
    if (trasCabecera)
        trasCabecera();
    std::vector<db::Value> v;
    for (int i = 0; i < px.rowCount(); ++i) {
        if (!px.readRow(i, v)) {
            if (px.damaged())
                throw TablaDanada(nombre);
            throw Error(px.error());
        }
        fila(v);
    }
}

QString cortaTexto(QString t, int ancho)
{
    if (ancho > 0 && t.size() > ancho)
        t.truncate(ancho);
    while (!t.isEmpty() && t.endsWith(QLatin1Char(' ')))
        t.chop(1);
    return t;
}

// One value of the source in the type and storage rules of our column.
db::Value convierte(const db::Value& v, bool numerico, const db::FieldDef& destino)
{
    using K = db::Value::Kind;
    using T = db::FieldType;
    switch (destino.type) {
    case T::Text:
    case T::Memo: {
        QString t;
        switch (v.kind()) {
        case K::Null: break;
        case K::Text:
            t = v.text();
            // An exact decimal of a Paradox BCD field is an amount.
            if (numerico)
                t = Importe::desdeTexto(t).aTexto();
            break;
        case K::Integer: t = QString::number(v.integer()); break;
        case K::Real: t = Importe::desdeReal(v.real()).aTexto(); break;
        case K::Amount: t = v.amount().aTexto(); break;
        case K::Date: t = Fecha::aTexto(v.date()); break;
        case K::Blob: break;
        }
        return cortaTexto(t, destino.type == T::Text ? destino.width : 0);
    }
    case T::Date:
        if (v.kind() == K::Date)
            return v;
        if (v.kind() == K::Text && !v.text().trimmed().isEmpty()) {
            QDate d = Fecha::desdeTexto(v.text());
            if (!d.isValid())
                d = QDate::fromString(v.text().trimmed(), Qt::ISODate);
            return d;
        }
        return db::null;
    case T::Float:
        if (v.kind() == K::Real)
            return v;
        if (v.kind() == K::Integer)
            return double(v.integer());
        if (v.kind() == K::Text && !v.text().trimmed().isEmpty())
            return double(Importe::desdeTexto(v.text()).aReal());
        return db::null;
    default:   // the integer kinds
        if (v.kind() == K::Integer)
            return v;
        if (v.kind() == K::Real)
            return (long long)std::llround(v.real());
        if (v.kind() == K::Text && !v.text().trimmed().isEmpty()) {
            bool ok = false;
            const long long n = v.text().trimmed().toLongLong(&ok);
            if (!ok)
                throw ErrorConversion(QStringLiteral("'") + v.text() + QStringLiteral("' no es un número entero válido"));
            return n;
        }
        return db::null;
    }
}

// Appends rows to a table of ours through one prepared statement, in one
// transaction; nothing is kept when a row fails.
class Escritor {
public:
    Escritor(const QString& carpeta, const db::TableSchema& esquema)
        : carpeta_(carpeta), esquema_(esquema), tx_(carpeta)
    {
        QStringList cols, marcas;
        for (const auto& f : esquema.fields) {
            cols << f.name;
            marcas << QStringLiteral("?");
        }
        ins_.setFolder(carpeta);
        ins_.setSql(QStringLiteral("INSERT INTO ") + db::tableBaseName(esquema.fileName) + QStringLiteral(" (")
                    + cols.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") + marcas.join(QStringLiteral(", "))
                    + QStringLiteral(")"));
    }
    void fila(const std::vector<db::Value>& valores)
    {
        ins_.clearBindings();
        for (size_t i = 0; i < valores.size(); ++i)
            ins_.bind(int(i) + 1, valores[i]);
        ins_.exec();
        if ((++n_ & 1023) == 0)
            Ui().procesaEventos();
    }
    void termina() { tx_.commit(); }

private:
    QString carpeta_;
    db::TableSchema esquema_;
    db::Transaction tx_;
    db::Query ins_;
    int n_ = 0;
};

// Our layout for a Paradox table the registry does not know.
db::TableSchema esquemaPropio(const QString& fichero, const FuenteFilas& o)
{
    db::TableSchema s;
    s.fileName = db::tableFileName(QFileInfo(fichero).fileName());
    for (const auto& f : o.paradox) {
        db::FieldDef d;
        d.name = f.name;
        switch (f.type) {
        case 0x01: d.type = db::FieldType::Text; d.width = f.length; break;            // alpha
        case 0x02: case 0x15: d.type = db::FieldType::Date; break;                     // date, timestamp
        case 0x03: case 0x04: case 0x16: d.type = db::FieldType::Integer; break;       // short, long, autoinc
        case 0x09: d.type = db::FieldType::Integer; break;                             // logical
        case 0x14: d.type = db::FieldType::Text; d.width = 8; break;                   // time
        case 0x0C: case 0x0E: d.type = db::FieldType::Memo; break;
        default:
            if (f.numeric()) {   // number, currency, BCD: amounts, kept as exact text
                d.type = db::FieldType::Text;
                d.width = 24;
            } else {
                d.type = db::FieldType::Text;   // binary: nothing readable is kept
                d.width = 1;
            }
        }
        s.fields << d;
    }
    return s;
}

// Replaces one Paradox table of `carpeta` by ours; columns by name.
void convierteTablaParadox(const QString& carpeta, const QString& nombre)
{
    const QString fichero = Files::withSlash(carpeta) + nombre;
    const QString aparte = Files::withSlash(carpeta) + QStringLiteral(".paradox-") + nombre;
    if (!renombra(fichero, aparte))
        throw Error(QStringLiteral("No se puede convertir ") + nombre);
    const db::TableSchema* registrado = BuscaEsquema(nombre);
    FuenteFilas o;
    std::unique_ptr<Escritor> esc;
    db::TableSchema esquema;
    std::vector<int> desde;
    std::vector<db::Value> nueva;
    recorreTabla(aparte, o, [&](const std::vector<db::Value>& v) {
        for (int j = 0; j < esquema.fields.size(); ++j) {
            const int i = desde[size_t(j)];
            nueva[size_t(j)] = convierte(i >= 0 ? v[size_t(i)] : db::Value(), i >= 0 && o.numericos[i], esquema.fields[j]);
        }
        esc->fila(nueva);
    }, [&] {
        esquema = registrado ? *registrado : esquemaPropio(nombre, o);
        esquema.fileName = nombre;
        for (const auto& f : esquema.fields) {
            int i = -1;
            for (int k = 0; k < o.campos.size(); ++k)
                if (o.campos[k].compare(f.name, Qt::CaseInsensitive) == 0)
                    i = k;
            desde.push_back(i);
        }
        nueva.resize(size_t(esquema.fields.size()));
        db::createTable(carpeta, esquema);
        esc = std::make_unique<Escritor>(carpeta, esquema);
    }, db::tableBaseName(nombre));
    esc->termina();
    esc.reset();
    db::closeFolder(carpeta);
    Files::removeFile(aparte);
}

// Rows of Origen/tabla appended by position to Destino/tabla (created or
// emptied first); `ajusta` changes each new row before it is written.
void copiaPorPosicion(const QString& origen, const QString& destino, const QString& tabla,
                      const std::function<void(std::vector<db::Value>&, const db::TableSchema&)>& ajusta)
{
    const db::TableSchema& esquema = EsquemaTabla(tabla);
    const QString fichero = Files::resolve(origen, tabla);
    if (db::tableExists(destino, tabla))
        db::emptyTable(destino, tabla);
    else
        db::createTable(destino, esquema);
    DefineIndices(destino, tabla);
    FuenteFilas o;
    std::unique_ptr<Escritor> esc;
    std::vector<db::Value> nueva(size_t(esquema.fields.size()));
    recorreTabla(fichero, o, [&](const std::vector<db::Value>& v) {
        for (int j = 0; j < esquema.fields.size(); ++j)
            nueva[size_t(j)] = convierte(j < int(v.size()) ? v[size_t(j)] : db::Value(),
                                         j < o.numericos.size() && o.numericos[j], esquema.fields[j]);
        ajusta(nueva, esquema);
        esc->fila(nueva);
    }, [&] { esc = std::make_unique<Escritor>(destino, esquema); });
    esc->termina();
}

int columna(const db::TableSchema& s, const char* nombre)
{
    for (int i = 0; i < s.fields.size(); ++i)
        if (s.fields[i].name == QLatin1String(nombre))
            return i;
    return -1;
}

// Copies a folder's files and sub-folders into a new folder.
bool copiaCarpeta(const QString& de, const QString& a)
{
    if (!QDir().mkpath(a))
        return false;
    QDirIterator it(de, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QString base = Files::withSlash(QDir(de).absolutePath());
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        const QString rel = fi.absoluteFilePath().mid(base.size());
        if (fi.isSymLink())
            continue;
        if (fi.isDir()) {
            if (!QDir().mkpath(Files::withSlash(a) + rel))
                return false;
        } else if (!Files::copyFile(fi.absoluteFilePath(), Files::withSlash(a) + rel)) {
            return false;
        }
    }
    return true;
}

bool QuitaApartada(const QString& aparte, const QString& anio);

// Puts the prepared folder in place of the year folder: the old one aside,
// the new one in, the tables checked; the old one removed only when that
// succeeded, and put back otherwise.
int sustituyeEjercicio(const QString& preparada, QString* motivo = nullptr)
{
    if (Ejercicio.isEmpty() || sinBarra(RutaDatos) == sinBarra(RutaPrograma))
        return CopiaImposible;
    const QString anio = sinBarra(RutaDatos);
    const QString aparte = anio + kApartada;
    if (existeCarpeta(aparte) && !QuitaApartada(aparte, anio))
        return CopiaImposible;   // an earlier restore still waits to be undone
    db::closeAll();
    const bool habia = existeCarpeta(anio);
    if (habia && !renombra(anio, aparte))
        return CopiaImposible;
    auto deshaz = [&] {
        db::closeAll();
        if (existeCarpeta(anio)) {
            borraCarpeta(anio + kFallida);
            if (renombra(anio, anio + kFallida))
                borraCarpeta(anio + kFallida);
        }
        if (habia)
            renombra(aparte, anio);
        return CopiaImposible;
    };
    try {
        paso("apartada");
        if (!renombra(preparada, anio))
            return deshaz();
        paso("colocada");
        CompruebaTablas();
    } catch (const Error& e) {
        if (motivo)
            *motivo = e.mensaje();
        return deshaz();
    } catch (...) {
        return deshaz();
    }
    db::closeAll();
    // Renamed first, so a stop while it is being removed never brings it back.
    if (habia && renombra(aparte, anio + kTerminada))
        borraCarpeta(anio + kTerminada);
    return CopiaCorrecta;
}

void convierteCerradosPendientes()
{
    if (ServicioConvierteCerradosPendientes())
        ServicioConvierteCerradosPendientes()();
    AperturasPendientes = HayAperturasPendientes();
}

} // namespace

// The engine's quick check of table files, each on its own connection in a
// worker thread, so the checks of an archive's tables run while the rest of
// it is extracted and flushed, and beside one another. A result answers only
// for the bytes it checked: the file's inode, size and times are taken
// before and after, and a file found otherwise is checked again.
class ChequeosTablas {
public:
    ChequeosTablas() { pool_.setMaxThreadCount(std::clamp(QThread::idealThreadCount(), 1, 4)); }
    ~ChequeosTablas() { pool_.waitForDone(); }

    // Starts the check of `fichero` when it is a SQLite file.
    void lanza(const QString& fichero)
    {
        if (!db::isSqliteDatabase(fichero))
            return;
        pool_.start([this, fichero] {
            const Identidad antes = identidad(fichero);
            const QString fallo = db::quickCheck(fichero);
            if (!antes.valida || !(identidad(fichero) == antes))
                return;
            QMutexLocker l(&m_);
            hechos_.insert(fichero, {antes, fallo});
        });
    }

    // The first problem of each file in `ficheros` ("" when sound), in
    // their order: the checks still missing run now, beside one another.
    QStringList resultados(const QStringList& ficheros)
    {
        pool_.waitForDone();
        for (const QString& f : ficheros)
            if (!vigente(f))
                lanza(f);
        pool_.waitForDone();
        QStringList r;
        for (const QString& f : ficheros) {
            QString fallo;
            if (!vigente(f, &fallo))
                fallo = db::quickCheck(f);
            r << fallo;
        }
        return r;
    }

private:
    struct Identidad {
        bool valida = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t tam = 0;
        timespec mod{}, cam{};
        bool operator==(const Identidad& o) const
        {
            return valida == o.valida && dev == o.dev && ino == o.ino && tam == o.tam && mod.tv_sec == o.mod.tv_sec
                   && mod.tv_nsec == o.mod.tv_nsec && cam.tv_sec == o.cam.tv_sec && cam.tv_nsec == o.cam.tv_nsec;
        }
    };
    static Identidad identidad(const QString& f)
    {
        Identidad i;
        struct stat st;
        if (::stat(QFile::encodeName(f).constData(), &st) != 0)
            return i;
        i.valida = true;
        i.dev = st.st_dev;
        i.ino = st.st_ino;
        i.tam = st.st_size;
        i.mod = st.st_mtim;
        i.cam = st.st_ctim;
        return i;
    }
    bool vigente(const QString& f, QString* fallo = nullptr)
    {
        const Identidad ahora = identidad(f);
        QMutexLocker l(&m_);
        const auto it = hechos_.constFind(f);
        if (it == hechos_.cend() || !ahora.valida || !(it->id == ahora))
            return false;
        if (fallo)
            *fallo = it->fallo;
        return true;
    }
    struct Hecho {
        Identidad id;
        QString fallo;
    };
    QThreadPool pool_;
    QMutex m_;
    QHash<QString, Hecho> hechos_;
};

// ---------------------------------------------------------------------------

QString CarpetaTemporalCopias() { return RutaPrograma + QStringLiteral("_BACKUP_/"); }

QString ComentarioCopia()
{
    const QString entidad = Corta(Entidad, 60).leftJustified(60, QLatin1Char(' '));
    const QString anio = Corta(Ejercicio, 4).leftJustified(4, QLatin1Char(' '));
    const QString cuando = Fecha::aTexto(Hoy()) + QLatin1Char('-') + QTime::currentTime().toString(QStringLiteral("hh:mm"));
    return entidad + anio + cuando + QStringLiteral("Brisel 2010. Ver: ") + kVersion;
}

bool CopiaArchivos(const QString& Origen, const QString& Destino)
{
    const QFileInfo fi(Origen);
    const QString nombre = fi.fileName();
    QStringList fuentes;
    if (nombre.contains(QLatin1Char('*')) || nombre.contains(QLatin1Char('?'))) {
        for (const QString& n : Files::list(fi.absolutePath(), nombre))
            if (QFileInfo(Files::withSlash(fi.absolutePath()) + n).isFile())
                fuentes << Files::withSlash(fi.absolutePath()) + n;
    } else if (fi.isFile()) {
        fuentes << Origen;
    }
    if (fuentes.isEmpty())
        return false;
    const bool aCarpeta = QFileInfo(sinBarra(Destino)).isDir() || Destino.endsWith(QLatin1Char('/')) || fuentes.size() > 1;
    for (const QString& f : fuentes) {
        const QString a = aCarpeta ? Files::withSlash(Destino) + QFileInfo(f).fileName() : Destino;
        if (!Files::copyFile(f, a))
            return false;
    }
    return true;
}

void ConviertePredefinidos(const QString& Origen, const QString& Destino)
{
    const QString tabla = QStringLiteral("PREDEF.DB");
    if (!db::tableExists(Destino, tabla))
        db::createTable(Destino, EsquemaTabla(tabla));
    // Appended: the table is the empty template copied just before.
    const db::TableSchema& esquema = EsquemaTabla(tabla);
    const int iva = columna(esquema, "TIPOIVA"), partida = columna(esquema, "PARTIDA");
    FuenteFilas o;
    std::unique_ptr<Escritor> esc;
    std::vector<db::Value> nueva(size_t(esquema.fields.size()));
    recorreTabla(Files::resolve(Origen, tabla), o, [&](const std::vector<db::Value>& v) {
        for (int j = 0; j < esquema.fields.size(); ++j)
            nueva[size_t(j)] = convierte(j < int(v.size()) ? v[size_t(j)] : db::Value(),
                                         j < o.numericos.size() && o.numericos[j], esquema.fields[j]);
        nueva[size_t(iva)] = QString();
        nueva[size_t(partida)] = QString();
        esc->fila(nueva);
    }, [&] { esc = std::make_unique<Escritor>(Destino, esquema); });
    esc->termina();
    esc.reset();
    QStringList sets;
    for (int i = 2; i <= 9; ++i)
        sets << QStringLiteral("PARTIDA%1 = ''").arg(i);
    db::Query(Destino, QStringLiteral("UPDATE PREDEF SET ") + sets.join(QStringLiteral(", "))).exec();
}

void ConvierteAsientos(const QString& Origen, const QString& Destino)
{
    copiaPorPosicion(Origen, Destino, QStringLiteral("ASIENTOS.DB"), [](std::vector<db::Value>& fila, const db::TableSchema& s) {
        static const int iva = columna(EsquemaTabla(QStringLiteral("ASIENTOS.DB")), "TIPOIVA");
        static const int op = columna(EsquemaTabla(QStringLiteral("ASIENTOS.DB")), "OPERACION");
        (void)s;
        const QString t = fila[size_t(iva)].text();
        if (t == QLatin1String("1"))
            fila[size_t(iva)] = QStringLiteral("4");
        else if (t == QLatin1String("2"))
            fila[size_t(iva)] = QStringLiteral("7");
        else if (t == QLatin1String("3"))
            fila[size_t(iva)] = QStringLiteral("16");
        const QString o = fila[size_t(op)].text();
        if (o == QLatin1String("PCDOGAP"))
            fila[size_t(op)] = QStringLiteral("cdogsc");
        else if (o == QLatin1String("PCDOIAP"))
            fila[size_t(op)] = QStringLiteral("cdoisc");
    });
}

void ConvierteTablasParadox(const QString& Carpeta)
{
    for (const QString& n : Files::list(Carpeta, QStringLiteral("*.DB"))) {
        const QString f = Files::withSlash(Carpeta) + n;
        if (!QFileInfo(f).isFile() || db::ParadoxTable::isSqliteFile(f))
            continue;
        convierteTablaParadox(Carpeta, n);
    }
}

namespace {

// Whether `carpeta` holds a whole year: every table a year has, each of them
// sound. Such a year beside an old one set aside is the restored one.
bool EjercicioEntero(const QString& carpeta)
{
    if (!existeCarpeta(carpeta) || !TablasQueFaltan(carpeta).isEmpty())
        return false;
    for (const QString& t : TablasEjercicio()) {
        const QString f = Files::resolve(carpeta, t);
        if (!db::isSqliteDatabase(f) || !db::quickCheck(f).isEmpty())
            return false;
    }
    return true;
}

// An old year set aside beside a whole new one: what a restore stopped just
// before removing it left. It goes; renamed first, so a stop while it is
// being removed never brings it back.
bool QuitaApartada(const QString& aparte, const QString& anio)
{
    if (!EjercicioEntero(anio))
        return false;
    db::closeAll();
    borraCarpeta(anio + kTerminada);
    if (renombra(aparte, anio + kTerminada))
        borraCarpeta(anio + kTerminada);
    return !existeCarpeta(aparte);
}

} // namespace

void RecuperaRestauracionInterrumpida(const QString& CarpetaPrograma)
{
    const QString base = Files::withSlash(CarpetaPrograma);
    for (const QString& n : Files::subfolders(base)) {
        if (n.endsWith(kTerminada) || n.endsWith(kFallida)) {
            borraCarpeta(base + n);
        } else if (n.endsWith(kApartada)) {
            const QString anio = base + n.left(n.size() - kApartada.size());
            if (QuitaApartada(base + n, anio))
                continue;
            // A year folder beside it that is not whole is the new one, never confirmed.
            if (existeCarpeta(anio)) {
                db::closeAll();
                borraCarpeta(anio + kFallida);
                if (!renombra(anio, anio + kFallida))
                    continue;
                borraCarpeta(anio + kFallida);
            }
            renombra(base + n, anio);
        }
    }
}

// ---------------------------------------------------------------------------
// The dialog

TBackup::TBackup(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Backup"));
    setWindowTitle(QStringLiteral("Copia de Seguridad"));
    Msg1 = new QLabel(QStringLiteral("Realizando:"), this);
    Msg1->setObjectName(QStringLiteral("Msg1"));
    Msg2 = new QLabel(QStringLiteral("Archivo:"), this);
    Msg2->setObjectName(QStringLiteral("Msg2"));
    Msg2->setMinimumWidth(340);
    Barra = new QProgressBar(this);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setRange(0, 100);
    BtnAceptar = new QPushButton(QStringLiteral("Comenzar"), this);
    BtnAceptar->setObjectName(QStringLiteral("BtnAceptar"));
    BtnCancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    for (QPushButton* b : {BtnAceptar, BtnCancelar})
        b->setAutoDefault(false);

    auto* col = new QVBoxLayout(this);
    col->addWidget(Msg1);
    col->addWidget(Msg2);
    col->addWidget(Barra);
    auto* fila = new QHBoxLayout;
    fila->addStretch(1);
    fila->addWidget(BtnAceptar);
    fila->addWidget(BtnCancelar);
    col->addLayout(fila);

    connect(BtnAceptar, &QPushButton::clicked, this, [this] { Protege([this] { BtnAceptarClick(); }); });
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);   // Esc presses it too
}

TBackup::~TBackup() { limpiaTemporal(); }

bool TBackup::Prepara()
{
    Msg1->setText(QStringLiteral("Tarea: "));
    Msg2->setText(QStringLiteral("Archivo: "));
    Barra->setValue(0);
    TPreferenciasDatos p;
    LeeConfiguracion(p);
    // A Windows drive ("A:\", the old default) is no folder here.
    if (!PathCopiasUtilizable(p.PathCopias)) {
        MuestraAviso(QStringLiteral("No hay definida ruta para Copias de Seguridad en la Configuración del programa."));
        return false;
    }
    PathCopias = Files::withSlash(p.PathCopias);
    if (Modo == 1) {
        setWindowTitle(QStringLiteral("Crear copia de Seguridad"));
        BtnAceptar->setText(QStringLiteral("Copiar"));
    } else {
        setWindowTitle(QStringLiteral("Restaurar copia de Seguridad"));
        BtnAceptar->setText(QStringLiteral("Restaurar"));
    }
    return true;
}

QString TBackup::MensajeResultado(int modo, int codigo, const QString& motivo)
{
    const QString titulo = modo == 1 ? QStringLiteral("Creación de Copia") : QStringLiteral("Restauración de Copia");
    if (codigo != CopiaCorrecta && !motivo.isEmpty())
        return titulo + QStringLiteral(". ") + motivo;
    switch (codigo) {
    case CopiaCorrecta: return titulo + QStringLiteral(" finalizada correctamente.");
    case CopiaCancelada: return titulo + QStringLiteral(" cancelada por el usuario.");
    case CopiaSinAcceso: return titulo + QStringLiteral(". No se puede acceder al fichero de copia.");
    case CopiaCorrupta: return titulo + QStringLiteral(". Corrupción en el fichero.");
    case CopiaOtraEntidad: return titulo + QStringLiteral(". La copia pertenece a otra entidad.");
    case CopiaOtroEjercicio: return titulo + QStringLiteral(". La copia no es del ejercicio esperado.");
    default: return titulo + QStringLiteral(". Imposible realizar la tarea.");
    }
}

void TBackup::BtnAceptarClick()
{
    BtnAceptar->setEnabled(false);
    BtnCancelar->setEnabled(false);
    const QString temporal = CarpetaTemporalCopias();
    if (existeCarpeta(temporal)) {
        VaciaCarpeta(temporal);
        temporalUsable_ = true;
    } else {
        temporalUsable_ = QDir().mkpath(temporal);
        if (!temporalUsable_)
            MuestraAviso(QStringLiteral("No puedo crear archivos temporales"));
    }
    Motivo.clear();
    try {
        Resultado = Modo == 1 ? Copiar() : Restaurar();
    } catch (...) {
        Resultado = CopiaImposible;
    }
    QString texto = MensajeResultado(Modo, Resultado, Motivo);
    if (!Detalle.isEmpty())
        texto += QStringLiteral("\r\n\r\n") + Detalle;
    // A refused restore swaps nothing in: say so, and what is left to try.
    if (Modo != 1 && Resultado != CopiaCorrecta && Resultado != CopiaCancelada)
        texto += QStringLiteral("\r\n\r\nEl ejercicio %1 no se ha modificado: puede restaurar otra copia.")
                     .arg(Ejercicio);
    // The window behind the result says the same, not the step it stopped at
    // ("Aún no se ha cambiado nada." under a finished restore).
    Msg1->setText(MensajeResultado(Modo, Resultado, QString()));
    if (Modo != 1)
        Msg2->setText(Resultado == CopiaCorrecta ? QStringLiteral("Ejercicio %1 restaurado.").arg(Ejercicio)
                                                 : QStringLiteral("El ejercicio %1 no se ha modificado.").arg(Ejercicio));
    else
        Msg2->clear();
    MuestraMensaje(texto, Resultado == CopiaCorrecta ? TipoInformacion : TipoError, BotonAceptar);
    accept();
}

void TBackup::progreso(int porcentaje, const QString& entrada)
{
    Barra->setValue(porcentaje);
    if (!entrada.isEmpty())
        Msg2->setText(entrada);
    Ui().procesaEventos();
}

void TBackup::limpiaTemporal()
{
    chequeos_.reset();   // its checks end before their files go
    const QString temporal = CarpetaTemporalCopias();
    if (!RutaPrograma.isEmpty() && existeCarpeta(temporal)) {
        db::closeAll();
        VaciaCarpeta(temporal);
        QDir().rmdir(sinBarra(temporal));
    }
}

void TBackup::done(int r)
{
    limpiaTemporal();
    QDialog::done(r);
}

int TBackup::Copiar()
{
    Msg1->setText(QStringLiteral("Comprimiendo Archivos..."));
    Msg2->setText(QStringLiteral("Archivo..."));
    const QString nombre = Ejercicio + kExtension;
    const QString archivo = (temporalUsable_ ? CarpetaTemporalCopias() : PathCopias) + nombre;
    db::closeAll();
    // The archive is made from a copy of the tables read at one moment: a
    // program writing meanwhile is wholly in the copy or wholly out of it.
    const QString instantanea = temporalUsable_ ? CarpetaTemporalCopias() + QStringLiteral("instantanea/")
                                                : PathCopias + QStringLiteral(".instantanea-") + Ejercicio + u'/';
    struct Borra {
        QString c;
        ~Borra() { borraCarpeta(c); }
    } borra{instantanea};
    borraCarpeta(instantanea);
    if (!QDir().mkpath(instantanea))
        return CopiaImposible;
    QStringList ficheros;
    for (const QString& n : Files::list(RutaDatos, QStringLiteral("*"))) {
        const auto cumple = [&](const QStringList& m) {
            return std::any_of(m.cbegin(), m.cend(), [&](const QString& x) { return matchesMask(x, n); });
        };
        if (QFileInfo(RutaDatos + n).isFile() && cumple(kTipos) && !cumple(kExcluidos))
            ficheros << RutaDatos + n;
    }
    try {
        db::snapshotFiles(ficheros, instantanea);
    } catch (const Error& e) {
        Detalle = e.mensaje();
        return CopiaImposible;
    }
    // The earlier archive stays, under its date, until the new one stands.
    QString fallo;
    const QString anterior = conservaAnterior(PathCopias, nombre, fallo);
    if (!fallo.isEmpty()) {
        Detalle = fallo;
        return CopiaSinAcceso;
    }
    // A new archive that failed leaves the earlier one under the year's name:
    // its dated twin goes again.
    const auto sinDuplicado = [&anterior] {
        if (!anterior.isEmpty())
            Files::removeFile(anterior);
    };
    ZipArchive z;
    z.setProgress([this](int p, const QString& e) { progreso(p, e); });
    if (!z.create(archivo) || !z.setComment(Win1252::codifica(ComentarioCopia()))
        || z.addFiles(instantanea, kTipos, kExcluidos) < 0 || !z.commit()) {
        Detalle = z.errorString();
        if (!temporalUsable_)
            faltaSitio(PathCopias, 0, Detalle);
        sinDuplicado();
        return CopiaImposible;
    }
    if (temporalUsable_) {
        Msg1->setText(QStringLiteral("Copiando archivos a ") + PathCopias);
        Msg2->setText(QString());
        const int r = copiaACarpeta(archivo, PathCopias + nombre);
        Files::removeFile(archivo);
        if (r != CopiaCorrecta) {
            sinDuplicado();
            return r;
        }
    }
    if (!anterior.isEmpty())
        Detalle = QStringLiteral("La copia anterior se conserva como %1.").arg(QFileInfo(anterior).fileName());
    return CopiaCorrecta;
}

// The archive into the backup folder; a failure says why (the room left).
int TBackup::copiaACarpeta(const QString& archivo, const QString& destino)
{
    QString error;
    if (Files::copyFile(archivo, destino, &error))
        return CopiaCorrecta;
    Detalle = error;
    faltaSitio(QFileInfo(destino).absolutePath(), QFileInfo(archivo).size(), Detalle);
    return CopiaSinAcceso;
}

// Copies the archive into the temporary folder, tests it and extracts it
// into `destino`; then the comment is read.
int TBackup::abreCopia(const QString& archivo, const QString& destino, const QStringList& tipos, QString& comentario,
                       const std::function<qint64(const QString&)>& tope)
{
    Msg1->setText(QStringLiteral("Copiando Archivo..."));
    Msg2->setText(QStringLiteral("."));
    if (!temporalUsable_)
        return CopiaImposible;
    const QString copia = CarpetaTemporalCopias() + QFileInfo(archivo).fileName();
    if (!CopiaArchivos(archivo, copia)) {
        faltaSitioRestauracion(CarpetaTemporalCopias(), QFileInfo(archivo).size(), Detalle);
        return CopiaSinAcceso;
    }
    // A name held twice or holding a NUL is named: libzip refuses the first
    // and reads the second as another name.
    if (const QString mal = ZipArchive::nameProblem(copia); !mal.isEmpty()) {
        Detalle = QStringLiteral("El fichero de copia está dañado: %1.").arg(mal);
        return CopiaCorrupta;
    }
    ZipArchive z;
    z.setProgress([this](int p, const QString& e) { progreso(p, e); });
    if (!z.open(copia)) {
        Detalle = z.errorString();
        return CopiaCorrupta;
    }
    // Whose it is goes first: an archive of another entity or year is not
    // extracted at all.
    comentario = Win1252::decodifica(z.comment());
    if (QuitaEspacios(SubCadena(comentario, 1, 60)) != QuitaEspacios(Entidad))
        return CopiaOtraEntidad;
    if (QuitaEspacios(SubCadena(comentario, 61, 4)) != QuitaEspacios(Ejercicio))
        return CopiaOtroEjercicio;
    // Only what a year's files can be, and no larger: refused as a whole
    // before a byte is written.
    if (tope) {
        QStringList ajenos;
        for (const ZipArchive::Entry& e : z.entries()) {
            const qint64 t = tope(e.name);
            if (t < 0)
                ajenos << e.name;
            else if (t > 0 && e.size > t)
                ajenos << QStringLiteral("%1 (%2)").arg(e.name, megas(e.size));
        }
        if (!ajenos.isEmpty()) {
            Detalle = QStringLiteral("La copia contiene ficheros que no son de un ejercicio o lo exceden: %1.")
                          .arg(ajenos.join(QStringLiteral(", ")));
            return CopiaCorrupta;
        }
    }
    // Extracting reads every entry through with its checks: it is the test.
    // Each table's own check starts as soon as it is in place.
    chequeos_ = std::make_unique<ChequeosTablas>();
    borraCarpeta(destino);
    if (!QDir().mkpath(destino))
        return CopiaImposible;
    z.setExtracted([this](const QString& f) {
        if (f.endsWith(QLatin1String(".DB"), Qt::CaseInsensitive))
            chequeos_->lanza(f);
    });
    if (!z.extractAll(destino, tipos, tope)) {
        Detalle = z.errorString();
        if (z.outputFailed()) {
            qint64 falta = 0, escrito = 0;
            for (const ZipArchive::Entry& e : z.entries())
                falta += e.size;
            for (const QFileInfo& f : QDir(destino).entryInfoList(QDir::Files))
                escrito += f.size();
            faltaSitioRestauracion(destino, falta, Detalle, escrito);
            z.close();
            borraCarpeta(destino);
            return CopiaImposible;
        }
        return CopiaCorrupta;
    }
    z.close();
    Files::removeFile(copia);
    return CopiaCorrecta;
}

// Every table of the folder sound and nothing in it that is not ours, before
// any of it is used; the notice of what was dropped waits in Detalle.
int TBackup::revisaTablas(const QString& carpeta)
{
    Detalle.clear();
    db::closeAll();
    QStringList nombres, ficheros;
    for (const QString& n : Files::list(carpeta, QStringLiteral("*.DB"))) {
        const QString f = Files::withSlash(carpeta) + n;
        if (!QFileInfo(f).isFile() || !db::isSqliteDatabase(f))
            continue;
        nombres << n;
        ficheros << f;
    }
    if (!chequeos_)
        chequeos_ = std::make_unique<ChequeosTablas>();
    const QStringList fallos = chequeos_->resultados(ficheros);
    for (int i = 0; i < fallos.size(); ++i)
        if (!fallos[i].isEmpty()) {
            Detalle = QStringLiteral("La tabla %1 del archivo está dañada (%2).").arg(db::tableBaseName(nombres[i]), fallos[i]);
            return CopiaCorrupta;
        }
    try {
        const QString quitado = QuitaLoAjeno(carpeta);
        if (!quitado.isEmpty())
            Detalle = AvisoLoAjeno(QStringLiteral("Las tablas de la copia"), quitado);
    } catch (const Error& e) {
        Detalle = e.mensaje();
        return CopiaCorrupta;
    }
    return CopiaCorrecta;
}

int TBackup::Restaurar()
{
    if (Ejercicio == QLatin1String("2010") && Files::exists(PathCopias, Ejercicio + kExtensionAnterior)) {
        if (MuestraMensaje(QStringLiteral("¿ Desea restaurar una copia de seguridad de una versión anterior?"),
                           TipoInformacion, BotonSi | BotonNo) != mrYes)
            return CopiaCancelada;
        return RestauraDeVersionAnterior();
    }
    if (!Files::exists(PathCopias, Ejercicio + kExtension)) {
        Detalle = QStringLiteral("No se encuentra el fichero %1 en la carpeta de copias %2.")
                      .arg(Ejercicio + kExtension, QDir::toNativeSeparators(PathCopias));
        // This year's earlier copies keep the year's name and a date after it.
        QStringList otras, anteriores;
        for (const QString& n : Files::list(PathCopias, QStringLiteral("*") + kExtension))
            (n.startsWith(Ejercicio + QLatin1Char('_'), Qt::CaseInsensitive) ? anteriores : otras) << n;
        if (!otras.isEmpty())
            Detalle += QStringLiteral(" Hay copias de otros ejercicios (%1): para restaurar una de ellas, "
                                      "seleccione antes su ejercicio.").arg(otras.join(QStringLiteral(", ")));
        if (!anteriores.isEmpty())
            Detalle += QStringLiteral(" Hay copias anteriores de este ejercicio (%1): para restaurar una de ellas, "
                                      "cámbiele el nombre a %2.").arg(anteriores.join(QStringLiteral(", ")), Ejercicio + kExtension);
        return CopiaSinAcceso;
    }
    const QString archivo = Files::resolve(PathCopias, Ejercicio + kExtension);
    const QString preparada = CarpetaTemporalCopias() + Ejercicio + QLatin1Char('/');
    QString c;
    const int r = abreCopia(archivo, preparada, kTipos, c, TopeFicheroEjercicio);
    if (r != CopiaCorrecta)
        return r;
    if (const QString faltan = TablasQueFaltan(preparada); !faltan.isEmpty()) {
        Detalle = QStringLiteral("A la copia le faltan tablas que todo ejercicio tiene: %1. No se ha restaurado nada.")
                      .arg(faltan);
        return CopiaCorrupta;
    }
    // Behind the question the window tells where the restore stands: the
    // archive read and tested, the year's data not yet touched.
    Msg1->setText(QStringLiteral("Copia leída y comprobada."));
    Msg2->setText(QStringLiteral("Aún no se ha cambiado nada."));
    Barra->setValue(0);
    const QString pregunta = QStringLiteral("Copia creada el ") + SubCadena(c, 65, 10) + QStringLiteral(" a las ")
                             + SubCadena(c, 76, 5) + QStringLiteral("\r\npor Mersano ") + SubCadena(c, 81, 25)
                             + QStringLiteral("\r\nLa copia se ha leído y comprobado; aún no se ha cambiado nada.")
                             + QStringLiteral("\r\n¿Desea continuar con la restauración?");
    if (MuestraMensaje(pregunta, TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto) != mrOk)
        return CopiaCancelada;
    Msg1->setText(QStringLiteral("Restaurando Archivos..."));
    Msg2->clear();
    try {
        ConvierteTablasParadox(preparada);
    } catch (const TablaDanada& e) {
        db::closeAll();
        Motivo = e.mensaje();
        return CopiaCorrupta;
    } catch (...) {
        db::closeAll();
        return CopiaCorrupta;
    }
    const int revision = revisaTablas(preparada);
    if (revision != CopiaCorrecta)
        return revision;
    const QString aviso = Detalle;
    Detalle.clear();
    const int hecho = sustituyeEjercicio(preparada, &Detalle);
    if (hecho == CopiaCorrecta)
        Detalle = aviso;
    return hecho;
}

int TBackup::RestauraDeVersionAnterior()
{
    if (!Files::exists(PathCopias, Ejercicio + kExtensionAnterior))
        return CopiaCorrecta;
    const QString archivo = Files::resolve(PathCopias, Ejercicio + kExtensionAnterior);
    const QString extraida = CarpetaTemporalCopias() + QStringLiteral("anterior/");
    QString c;
    const int r = abreCopia(archivo, extraida, kTiposAnterior, c);
    if (r != CopiaCorrecta)
        return r;
    const QString pregunta = QStringLiteral("Copia creada el ") + SubCadena(c, 65, 10) + QStringLiteral(" a las ")
                             + SubCadena(c, 76, 5) + QStringLiteral(" por la Versión 1.xx de Ribelta \r\n")
                             + QStringLiteral("¿Desea continuar con la conversión del Asiento de Apertura?");
    if (MuestraMensaje(pregunta, TipoConfirmacion, BotonAceptar | BotonCancelar | BotonNoPorDefecto) != mrOk)
        return CopiaCancelada;
    // Its tables are read below: each checked first.
    if (const int revision = revisaTablas(extraida); revision != CopiaCorrecta)
        return revision;
    const QString quitado = Detalle;

    // The new year is built beside the old one from a copy of it.
    Msg1->setText(QStringLiteral("Convirtiendo Archivos..."));
    const QString preparada = CarpetaTemporalCopias() + Ejercicio + QLatin1Char('/');
    db::closeAll();
    borraCarpeta(preparada);
    if (!copiaCarpeta(RutaDatos, preparada))
        return CopiaImposible;
    try {
        for (const char* m : {"*.PX", "*.XG?", "*.YG?", "*.XBRL", "DATOS.*"})
            BorraFicheros(preparada, QLatin1String(m));
        for (const QString& t : kTablasAnterior) {
            BorraFicheros(preparada, t + QStringLiteral(".*"));
            if (Files::exists(extraida, t + QStringLiteral(".DB")))
                CopiaArchivos(Files::resolve(extraida, t + QStringLiteral(".DB")), preparada);
        }
        if (!Files::list(extraida, QStringLiteral("DATOS.*")).isEmpty())
            CopiaArchivos(extraida + QStringLiteral("DATOS.*"), preparada);
        ConvierteTablasParadox(preparada);
        BorraFicheros(preparada, QStringLiteral("PREDEF.*"));
        if (!CopiaArchivos(RutaBases + QStringLiteral("PREDEF.*"), preparada))
            db::createTable(preparada, EsquemaTabla(QStringLiteral("PREDEF.DB")));
        ConviertePredefinidos(extraida, preparada);
        ConvierteAsientos(extraida, preparada);
    } catch (const TablaDanada& e) {
        db::closeAll();
        Motivo = e.mensaje();
        return CopiaCorrupta;
    } catch (...) {
        db::closeAll();
        return CopiaImposible;
    }
    db::closeAll();
    if (const int revision = revisaTablas(preparada); revision != CopiaCorrecta)
        return revision;
    if (!quitado.isEmpty())
        Detalle = Detalle.isEmpty() ? quitado : quitado + QStringLiteral("\r\n") + Detalle;
    const QString aviso = Detalle;
    Detalle.clear();
    const int s = sustituyeEjercicio(preparada, &Detalle);
    if (s == CopiaCorrecta) {
        Detalle = aviso;
        convierteCerradosPendientes();
    }
    return s;
}

// ---------------------------------------------------------------------------
// The menu commands

namespace {

void muestraCopia(int modo)
{
    TBackup f(VentanaPrincipal());
    f.Modo = modo;
    if (!f.Prepara())
        return;
    MuestraModal(&f);
}

const bool registrado = [] {
    RegistraComando(QStringLiteral("MnCrearCopiaClick"), [] { muestraCopia(1); });
    RegistraComando(QStringLiteral("MnRestaurarCopiaClick"), [] { muestraCopia(2); });
    RegistraServicio(ServicioRecuperaRestauracion(), RecuperaRestauracionInterrumpida);
    return true;
}();

} // namespace
