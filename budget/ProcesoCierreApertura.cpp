// The opening of the next year: the folder of N, its copies, the carry of
// every master table and the opening entries of N's journal.
#include "budget/ProcesoCierre.h"

#include "core/services/Pregunta.h"
#include "engine/Terceros.h"
#include "engine/RealizadoAfectado.h"
#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "engine/TblUtils.h"
#include "engine/TotalesDiario.h"
#include "engine/Ui.h"
#include "engine/SaldosNP.h"
#include "engine/Tesoreria.h"
#include "platform/db/Database.h"
#include "platform/db/DbError.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/db/Transaction.h"
#include "platform/sys/Files.h"
#include "platform/values/Errores.h"
#include "engine/RecorridoDiario.h"
#include "engine/Cerrados.h"
#include "engine/Endeudamiento.h"
#include "engine/Desviaciones.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <array>
#include <fcntl.h>
#include <unistd.h>

std::function<void(const QString&)> PruebaApertura;

namespace {

const QString kEnObra = QStringLiteral(".apertura");           // N being built
const QString kAnterior = QStringLiteral(".apertura-old");     // the N replaced, until the new one is in place
const QString kPendiente = QStringLiteral(".apertura-pendiente");   // a file: Y is being closed, N not begun

void Paso(const char* nombre)
{
    if (PruebaApertura)
        PruebaApertura(QString::fromLatin1(nombre));
}

// A file step of the opening that failed; its message names the file.
class FalloFichero : public Error {
public:
    using Error::Error;
};

QString Nativa(const QString& ruta) { return QDir::toNativeSeparators(ruta); }

// The table masks "NAME.*" of the year tables: the table must be there.
bool EsMascaraTabla(const QString& mascara)
{
    return mascara.endsWith(QLatin1String(".*")) && !mascara.contains(u'?') && !mascara.startsWith(u'*');
}

// Copies every file of Origen matching Mascara into Destino, but those for
// which `salvo` is true; with `requerido`, a table whose file is missing is
// a failure too, since the new year would be built without it.
void CopiaComprobada(const QString& Origen, const QString& Destino, const QString& Mascara, bool requerido,
                     const std::function<bool(const QString&)>& salvo = {})
{
    const QString o = ConBarra(Origen), d = ConBarra(Destino);
    const QStringList nombres = Files::list(o, Mascara);
    const bool falta = EsMascaraTabla(Mascara) ? !db::tableExists(o, Mascara.chopped(2)) : nombres.isEmpty();
    if (requerido && falta)
        throw FalloFichero(QStringLiteral("No se encuentra el fichero %1.")
                               .arg(Nativa(o + (EsMascaraTabla(Mascara) ? db::tableFileName(Mascara.chopped(2)) : Mascara))));
    for (const QString& nombre : nombres) {
        if (QFileInfo(o + nombre).isDir() || (salvo && salvo(nombre)))
            continue;
        QString error;
        if (!Files::copyFile(o + nombre, d + nombre, &error))
            throw FalloFichero(error.isEmpty() ? QStringLiteral("No se pudo copiar el fichero %1.").arg(Nativa(o + nombre))
                                               : error);
    }
}

void BorraComprobado(const QString& Carpeta, const QString& Mascara)
{
    const QString c = ConBarra(Carpeta);
    for (const QString& nombre : Files::list(c, Mascara))
        if (!Files::removeFile(c + nombre))
            throw FalloFichero(QStringLiteral("No se pudo borrar el fichero %1.").arg(Nativa(c + nombre)));
}

// The budget, settings, documents and staff of the year, in their order.
const QStringList& MascarasPresupuesto()
{
    static const QStringList m{QStringLiteral("DATOS.INI"), QStringLiteral("*.DAT"), QStringLiteral("PERSONAL.*"),
                               QStringLiteral("PRESUPUESTOI.*"), QStringLiteral("PRESUPUESTOG.*")};
    return m;
}

const QString kMascaraDiario = QStringLiteral("ASIENTOS.*");

// The carried tables, deleted in N and copied from the open year (the
// journal is made new and empty).
const QStringList& TablasArrastradas()
{
    static const QStringList t{QStringLiteral("PROYECTO.*"), QStringLiteral("VALORES.*"), QStringLiteral("SUBCONNP.*"),
                               QStringLiteral("BANCOS.*"), QStringLiteral("COMPROMISOS.*"), QStringLiteral("DEUDA.*"),
                               QStringLiteral("AFECTADOS.*"), QStringLiteral("LAFECTADOS.*"), kMascaraDiario};
    return t;
}

// One rewrite of tables of the new year: all of it or nothing.
template <class F>
void EnTransaccion(const QString& Carpeta, const QStringList& tablas, F&& cuerpo)
{
    PreparaTablas(Carpeta, tablas);
    db::Transaction tx(Carpeta, tablas);
    cuerpo();
    tx.commit();
}

// Walks a table of the new year in key order; `fila` returns false when it
// deleted the current row (the walk is then already on the next one).
template <class F>
void Recorre(const QString& Carpeta, const QString& tabla, F&& fila)
{
    EnTransaccion(Carpeta, {tabla}, [&] {
        db::Table t(Carpeta, tabla);
        for (t.first(); !t.eof();) {
            if (fila(t))
                t.next();
        }
    });
}

Importe Centimos(Importe v) { return v.redondeado(2); }

int EjercicioEntero() { return Ejercicio.trimmed().toInt(); }

QString TextoAnio(int anio) { return QString::number(anio).rightJustified(4, u'0'); }

QString MarcaPendiente(int nuevo) { return ConBarra(RutaPrograma) + TextoAnio(nuevo) + kPendiente; }

// The opening entry of a pending amount, as the next year's journal takes it.
RegistroApunte Apertura(const QString& Operacion, const QString& Partida, const QString& Descripcion,
                        const QString& Anio, Importe Cantidad, const QString& Tercero, const QString& NombrePartida)
{
    RegistroApunte a;
    LimpiaApunte(a);
    a.OPERACION = Operacion;
    a.PARTIDA = Partida;
    a.DESCRIPCION = Descripcion;
    a.FECHAA = QStringLiteral("31/12/") + Anio;
    a.IMPORTEA = Cantidad.aTexto();
    a.EJERCICIO = Anio;
    a.TERCERO = Tercero;
    a.NOMBREPARTIDA = NombrePartida;
    return a;
}

// The user-facing text of a failure that stopped the opening: its own
// message, with the table when the message does not name it.
QString Motivo(const std::exception& e)
{
    if (const auto* d = dynamic_cast<const db::DbError*>(&e)) {
        QString m = d->mensaje();
        if (!d->table().isEmpty() && !m.contains(d->table(), Qt::CaseInsensitive))
            m += QStringLiteral(" (tabla %1)").arg(db::tableFileName(d->table()));
        return m;
    }
    if (const auto* err = dynamic_cast<const Error*>(&e))
        return err->mensaje();
    return QString::fromLocal8Bit(e.what());
}

// The files of an existing N that the opening replaces from the closed
// year `anio` (or drops): N's own are never kept.
QStringList Reemplazados(int anio)
{
    // A ledger's fresh work file left by a fill cut short goes with the work tables.
    QStringList m{QStringLiteral("CTA_") + TextoAnio(anio) + QStringLiteral(".DAT"), QStringLiteral("MCTOS??.*"),
                  QStringLiteral("MCTOS??_N*"), QStringLiteral("PREDEF.*"), QStringLiteral("TERCEROS.*"),
                  QStringLiteral("CONCILIACION.*")};
    return m << TablasArrastradas();
}

// Steps 5 to 11: everything after the questions, under the wait window.
void ConstruyeEjercicio(const QString& carpeta, int anio, int nuevo)
{
    const QString Y = TextoAnio(anio), N = TextoAnio(nuevo);

    // The open year's derived figures, so the copies carry them true, and
    // what its journal leaves pending.
    const PendientesApertura pendientes = RecorreEjercicioAbierto();
    RecalculaDeuda();
    Paso("recalculados");

    // Nothing of ours may hold N's files while they are replaced.
    db::closeFolder(carpeta);
    const QString ctaAnterior = QStringLiteral("CTA_") + Y + QStringLiteral(".DAT");
    const QString ctaNuevo = QStringLiteral("CTA_") + N + QStringLiteral(".DAT");
    for (const QString& m : Reemplazados(anio))
        BorraComprobado(carpeta, m);

    // The general-account file goes over under N's name; one already there
    // stays, and the copy then keeps the open year's name.
    if (Files::exists(RutaDatos, ctaAnterior)) {
        const QString origen = Files::resolve(RutaDatos, ctaAnterior);
        CopiaComprobada(RutaDatos, carpeta, QFileInfo(origen).fileName(), true);
        if (!Files::exists(carpeta, ctaNuevo)) {
            const QString copia = Files::resolve(carpeta, QFileInfo(origen).fileName());
            if (!QFile::rename(copia, carpeta + ctaNuevo))
                throw FalloFichero(QStringLiteral("No se pudo cambiar el nombre del fichero %1 a %2.")
                                       .arg(Nativa(copia), ctaNuevo));
        }
    }

    CopiaComprobada(RutaDatos, carpeta, QStringLiteral("PREDEF.*"), true);
    CopiaComprobada(RutaDatos, carpeta, QStringLiteral("TERCEROS.*"), true);
    // Reconciliation items do not pass to the next year: the empty template.
    CopiaComprobada(RutaBases, carpeta, QStringLiteral("CONCILIACION.*"), true);
    for (const QString& m : TablasArrastradas())
        if (m != kMascaraDiario)
            CopiaComprobada(RutaDatos, carpeta, m, true);
    // N's journal starts empty: made new, as this build lays it out, rather
    // than the closed year's copied and emptied (the engine overwrites every
    // page it frees). What else goes by its name is carried as before; the
    // table's own rollback journal never is.
    const QString diario = QFileInfo(db::resolveTableFile(RutaDatos, kMascaraDiario.chopped(2))).fileName();
    CopiaComprobada(RutaDatos, carpeta, kMascaraDiario, true, [&](const QString& nombre) {
        return nombre.compare(diario, Qt::CaseInsensitive) == 0 ||
               nombre.startsWith(diario + u'-', Qt::CaseInsensitive);
    });
    CreaDiarioVacio(carpeta);

    Paso("copiados");

    AperturaProyectos(carpeta, nuevo);
    AperturaValores(carpeta);
    AperturaSubconNP(carpeta);
    AperturaBancos(carpeta);
    AperturaCompromisos(carpeta);
    AperturaDeuda(carpeta);
    AperturaAfectados(carpeta);
    Paso("arrastrados");

    AperturaAsientos(carpeta, pendientes);
    Paso("asientos");
}

// A rename that reaches the disk: the folder holding it is synced too.
bool Renombra(const QString& de, const QString& a)
{
    if (::rename(QFile::encodeName(de).constData(), QFile::encodeName(a).constData()) != 0)
        return false;
    const int fd = ::open(QFile::encodeName(QFileInfo(a).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

void BorraCarpeta(const QString& c)
{
    if (QFileInfo(c).isDir())
        QDir(c).removeRecursively();
}

// The files and sub-folders of an existing N into the building folder, but
// the files of its top level named in `salvo`.
void CopiaCarpeta(const QString& de, const QString& a, const QStringList& salvo)
{
    QSet<QString> fuera;
    for (const QString& m : salvo)
        for (const QString& n : Files::list(de, m))
            fuera.insert(n);
    QDirIterator it(de, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    const QString base = ConBarra(QDir(de).absolutePath());
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (fi.isSymLink())
            continue;
        const QString relativa = fi.absoluteFilePath().mid(base.size());
        const QString destino = ConBarra(a) + relativa;
        if (!fi.isDir() && fuera.contains(relativa))
            continue;
        if (fi.isDir()) {
            if (!QDir().mkpath(destino))
                throw FalloFichero(QStringLiteral("No se pudo crear la carpeta %1.").arg(Nativa(destino)));
            continue;
        }
        QString error;
        if (!Files::copyFile(fi.absoluteFilePath(), destino, &error))
            throw FalloFichero(error.isEmpty() ? QStringLiteral("No se pudo copiar el fichero %1.")
                                                     .arg(Nativa(fi.absoluteFilePath()))
                                               : error);
    }
}

// The complete N into its place: the old one aside, the new one in, the old
// one removed. A stop between the renames is finished at the next start.
void Coloca(const QString& obra, const QString& destino)
{
    db::closeFolder(ConBarra(obra));
    db::closeFolder(ConBarra(destino));
    const QString aparte = destino + kAnterior;
    const bool habia = QFileInfo::exists(destino);
    BorraCarpeta(aparte);
    if (habia && !Renombra(destino, aparte))
        throw FalloFichero(QStringLiteral("No se pudo apartar la carpeta %1 para poner la nueva.").arg(Nativa(destino)));
    Paso("apartada");
    if (!Renombra(obra, destino)) {
        if (habia)
            Renombra(aparte, destino);
        throw FalloFichero(QStringLiteral("No se pudo poner la carpeta nueva en %1.").arg(Nativa(destino)));
    }
    Paso("colocada");
    BorraCarpeta(aparte);
}

bool Apertura(bool preguntar);


const bool registrado = RegistraServicio(ServicioAperturaEjercicio(), AperturaEjercicio) &&
                        RegistraServicio(ServicioAperturaInterrumpida(), RevisaAperturaInterrumpida);

bool Apertura(bool preguntar)
{
    const int anio = EjercicioEntero();
    const int nuevo = anio + 1;
    const QString N = TextoAnio(nuevo);
    if (preguntar && MuestraMensaje(QStringLiteral("¿Desea realizar la apertura del ejercicio ") + N + u'?',
                                    TipoConfirmacion, BotonSi | BotonNo) != mrYes)
        return false;

    const QString sinBarra = RutaPrograma + N;
    const bool existe = QFileInfo::exists(sinBarra);
    if (existe) {
        // Only an explicit Yes replaces a year that may already be in use.
        if (MuestraMensaje(QStringLiteral("El ejercicio ") + N + QStringLiteral(", ya existe. Desea sobreescribirlo?."),
                           TipoConfirmacion, BotonSi | BotonNo | BotonNoPorDefecto) != mrYes) {
            MuestraMensaje(QStringLiteral("Proceso cancelado por el usuario"), TipoInformacion, BotonAceptar);
            return false;
        }
    }
    // N is built beside its place; what a stopped run left there goes first.
    const QString obra = sinBarra + kEnObra;
    const QString carpeta = ConBarra(obra);
    db::closeFolder(carpeta);
    BorraCarpeta(obra);
    if (!QDir().mkdir(obra)) {
        MuestraMensaje(QStringLiteral("No se pudo crear el ejercicio ") + N, TipoError, BotonAceptar);
        return false;
    }
    // From here the building folder tells a stop apart.
    QFile::remove(MarcaPendiente(nuevo));

    const auto falla = [&](const QString& motivo) {
        db::closeFolder(carpeta);
        BorraCarpeta(obra);
        MuestraMensaje(QStringLiteral("No se pudo completar la Apertura del ejercicio ") + N + QStringLiteral(".\r\n\r\n") +
                           motivo + QStringLiteral("\r\n\r\n") +
                           (existe ? QStringLiteral("El ejercicio %1 sigue como estaba.").arg(N)
                                   : QStringLiteral("El ejercicio %1 no se ha creado.").arg(N)),
                       TipoError, BotonAceptar);
        return false;
    };

    try {
        if (existe)
            CopiaCarpeta(sinBarra, obra, Reemplazados(anio));   // what N loses anyway is not copied
        Paso("obra");
        const bool hayPresupuesto = db::tableExists(carpeta, QStringLiteral("PRESUPUESTOG.DB")) ||
                                    db::tableExists(carpeta, QStringLiteral("PRESUPUESTOI.DB"));
        bool copiar = !hayPresupuesto;
        if (hayPresupuesto &&
            MuestraMensaje(QStringLiteral("Desea sobreescribir los datos del Presupuesto?."), TipoConfirmacion,
                           BotonSi | BotonNo | BotonNoPorDefecto) == mrYes) {
            for (const QString& m : MascarasPresupuesto())
                BorraComprobado(carpeta, m);
            copiar = true;
        }
        if (copiar)
            for (const QString& m : MascarasPresupuesto())
                CopiaComprobada(RutaDatos, carpeta, m, EsMascaraTabla(m));
    } catch (const std::exception& e) {
        return falla(Motivo(e));
    }

    auto espera = MuestraEspera(QStringLiteral("Generando Apertura"),
                                QStringLiteral("Realizando asientos de Apertura... por favor espere"));
    try {
        ConstruyeEjercicio(carpeta, anio, nuevo);
        Coloca(obra, sinBarra);
    } catch (const std::exception& e) {
        espera.reset();
        return falla(Motivo(e));
    }
    espera.reset();
    return true;
}

} // namespace

bool AperturaEjercicio() { return Apertura(true); }

void MarcaAperturaPendiente(bool pendiente)
{
    const int anio = EjercicioEntero();
    const QString marca = MarcaPendiente(anio + 1);
    if (!pendiente) {
        QFile::remove(marca);
        return;
    }
    // On the disk before the close is: the close may be the last thing done.
    const int fd = ::open(QFile::encodeName(marca).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const QByteArray y = TextoAnio(anio).toLatin1();
    const bool escrito = ::write(fd, y.constData(), size_t(y.size())) == y.size() && ::fsync(fd) == 0;
    ::close(fd);
    const int dir = ::open(QFile::encodeName(RutaPrograma).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    if (!escrito)
        QFile::remove(marca);
}

namespace {

// The opening run from the start-up check, and how it went told.
void AperturaDeNuevo()
{
    if (Apertura(false))
        MuestraMensaje(QStringLiteral("La Apertura del nuevo ejercicio ha concluido correctamente."), TipoInformacion,
                       BotonAceptar);
    else
        MuestraMensaje(QStringLiteral("El proceso de Apertura ha sido cancelado."), TipoError, BotonAceptar);
}

// Whether the journal of the year folder holds the closing entry.
bool CerradoEnCarpeta(const QString& carpeta)
{
    try {
        if (!db::tableExists(carpeta, QStringLiteral("ASIENTOS.DB")))
            return false;
        db::Query q(carpeta, QStringLiteral("SELECT COUNT(*) FROM ASIENTOS WHERE OPERACION = 'CIERRE'"));
        q.open();
        return !q.eof() && q.asInteger(0) > 0;
    } catch (const std::exception&) {
        return false;
    }
}

// A close written whose opening never began (the program stopped between
// them): said, and the opening offered, until it is done. A mark whose
// close was never written is dropped silently.
void RevisaCierreSinApertura(const QString& base)
{
    static const QRegularExpression marca(QStringLiteral("^(\\d{4})") + QRegularExpression::escape(kPendiente) +
                                          QStringLiteral("$"));
    for (const QString& n : QDir(base).entryList(QDir::Files | QDir::Hidden)) {
        const auto m = marca.match(n);
        if (!m.hasMatch())
            continue;
        const QString N = m.captured(1);
        const QString Y = TextoAnio(N.toInt() - 1);
        const bool abierto = Ejercicio.trimmed() == Y;
        // A building folder of N: the opening had begun, and is told apart below.
        if (QFileInfo::exists(base + N + kEnObra) ||
            !(abierto ? EjercicioCerrado : CerradoEnCarpeta(base + Y + QLatin1Char('/')))) {
            QFile::remove(base + n);
            continue;
        }
        QString texto = QStringLiteral("El ejercicio %1 se cerró, pero la apertura del ejercicio %2 no llegó a hacerse: "
                                       "el programa se detuvo entre el cierre y la apertura. ").arg(Y, N) +
                        (QFileInfo::exists(base + N) ? QStringLiteral("El ejercicio %1 sigue como estaba antes.").arg(N)
                                                     : QStringLiteral("El ejercicio %1 no se ha creado.").arg(N));
        if (!abierto) {
            texto += QStringLiteral("\r\n\r\nPara hacerla, seleccione el ejercicio %1 (cerrado): se le ofrecerá al "
                                    "abrirlo.").arg(Y);
            MuestraMensaje(texto, TipoPeligro, BotonAceptar);
            continue;
        }
        texto += QStringLiteral("\r\n\r\n¿Desea realizar ahora la apertura del ejercicio %1 a partir del ejercicio "
                                "cerrado %2? (Si responde No, se le volverá a preguntar la próxima vez.)").arg(N, Y);
        if (MuestraMensaje(texto, TipoConfirmacion, BotonSi | BotonNo) == mrYes)
            AperturaDeNuevo();   // the opening drops the mark once it begins
    }
}

} // namespace

void RevisaAperturaInterrumpida()
{
    static const QRegularExpression anio(QStringLiteral("^\\d{4}$"));
    const QString base = ConBarra(RutaPrograma);
    // Stopped between the renames: the new N was complete.
    for (const QString& n : Files::subfolders(base)) {
        if (!n.endsWith(kAnterior) || !anio.match(n.chopped(kAnterior.size())).hasMatch())
            continue;
        const QString destino = base + n.chopped(kAnterior.size());
        db::closeAll();
        if (!QFileInfo::exists(destino) && QFileInfo::exists(destino + kEnObra))
            Renombra(destino + kEnObra, destino);
        if (QFileInfo::exists(destino))
            BorraCarpeta(base + n);
        else
            Renombra(base + n, destino);
    }
    RevisaCierreSinApertura(base);
    for (const QString& n : Files::subfolders(base)) {
        if (!n.endsWith(kEnObra))
            continue;
        const QString N = n.chopped(kEnObra.size());
        if (!anio.match(N).hasMatch())
            continue;
        const QString Y = TextoAnio(N.toInt() - 1);
        QString texto = QStringLiteral("La apertura del ejercicio %1 no llegó a terminar: se interrumpió mientras "
                                       "se generaba. ").arg(N) +
                        (QFileInfo::exists(base + N) ? QStringLiteral("El ejercicio %1 sigue como estaba antes.").arg(N)
                                                     : QStringLiteral("El ejercicio %1 no se ha creado.").arg(N));
        if (Ejercicio.trimmed() == Y && EjercicioCerrado) {
            texto += QStringLiteral("\r\n\r\n¿Desea generar de nuevo la apertura del ejercicio %1 a partir del "
                                    "ejercicio cerrado %2? (Si responde No, se le volverá a preguntar la próxima vez.)")
                         .arg(N, Y);
            if (MuestraMensaje(texto, TipoConfirmacion, BotonSi | BotonNo) == mrYes)
                AperturaDeNuevo();
        } else {
            texto += QStringLiteral("\r\n\r\nPara generarla de nuevo, seleccione el ejercicio %1 (cerrado): "
                                    "se le ofrecerá al abrirlo.").arg(Y);
            MuestraMensaje(texto, TipoPeligro, BotonAceptar);
        }
    }
}

int GrabaApunteEjercicio(const QString& Carpeta, const RegistroApunte& Apunte)
{
    return GrabaApunteEnCarpeta(Carpeta, Apunte);
}

void AperturaProyectos(const QString& Carpeta, int Nuevo)
{
    // A project without an end date counts as ended.
    EnTransaccion(Carpeta, {QStringLiteral("PROYECTO.DB")}, [&] {
        db::Query q(Carpeta, QStringLiteral("DELETE FROM PROYECTO WHERE FIN IS NULL OR FIN < ?"));
        q.addBind(QDate(Nuevo, 1, 1));
        q.exec();
    });
}

void AperturaValores(const QString& Carpeta)
{
    Recorre(Carpeta, QStringLiteral("VALORES.DB"), [](db::Table& t) {
        const Importe s = t.asImporte("APERTURA") + t.asImporte("MODIFICADO") + t.asImporte("RECIBIDO") -
                          t.asImporte("CANCELADO");
        if (s <= Importe()) {
            t.remove();
            return false;
        }
        t.edit();
        t.setImporte("APERTURA", s);
        for (const char* c : {"MODIFICADO", "RECIBIDO", "CANCELADO"})
            t.setImporte(c, Importe());
        t.post();
        return true;
    });
}

void AperturaSubconNP(const QString& Carpeta)
{
    Recorre(Carpeta, QStringLiteral("SUBCONNP.DB"), [](db::Table& t) {
        const QString tipo = t.asString("TIPO");
        const Importe rect = t.asImporte("RECTIFICACIONES"), cargos = t.asImporte("CARGOS"),
                      abonos = t.asImporte("ABONOS");
        t.edit();
        if (tipo == QLatin1String("D")) {
            t.setImporte("DEBE", Centimos(t.asImporte("DEBE") + rect + cargos - abonos));
            t.setImporte("HABER", Importe());
        } else if (tipo == QLatin1String("H")) {
            t.setImporte("HABER", Centimos(t.asImporte("HABER") + rect + abonos - cargos));
            t.setImporte("DEBE", Importe());
        } else if (tipo.trimmed().isEmpty()) {
            t.setImporte("DEBE", Importe());
            t.setImporte("HABER", Importe());
        }
        for (const char* c : {"RECTIFICACIONES", "CARGOS", "ABONOS"})
            t.setImporte(c, Importe());
        t.post();
        return true;
    });
}

void AperturaBancos(const QString& Carpeta)
{
    const int anio = EjercicioEntero();
    const QDate desde(anio, 1, 1), hasta(anio, 12, 31);
    Recorre(Carpeta, QStringLiteral("BANCOS.DB"), [&](db::Table& t) {
        const SaldosTesoreria s = SaldoTesoreria(t.asString("CODIGO"), t.asString("NOMBRE"), t.asString("DEBE"), desde, hasta);
        t.edit();
        t.setImporte("DEBE", Centimos(s.final()));
        for (const char* c : {"HABER", "CARGOS", "ABONOS"})
            t.setImporte(c, Importe());
        t.post();
        return true;
    });
}

void AperturaCompromisos(const QString& Carpeta)
{
    // What was committed for N itself belongs to N's budget: it is dropped.
    Recorre(Carpeta, QStringLiteral("COMPROMISOS.DB"), [](db::Table& t) {
        const Importe dos = t.asImporte("MASDOS"), tres = t.asImporte("MASTRES"), cuatro = t.asImporte("MASCUATRO"),
                      otros = t.asImporte("OTROS");
        t.edit();
        t.setImporte("MASUNO", dos);
        t.setImporte("MASDOS", tres);
        t.setImporte("MASTRES", cuatro);
        t.setImporte("MASCUATRO", otros);
        t.setImporte("OTROS", Importe());
        t.post();
        return true;
    });
}

void AperturaDeuda(const QString& Carpeta)
{
    const int anio = EjercicioEntero();
    Recorre(Carpeta, QStringLiteral("DEUDA.DB"), [&](db::Table& t) {
        const Importe saldo = t.asImporte("SALDOINICIO"), altas = t.asImporte("ALTAS"),
                      cancelaciones = t.asImporte("CANCELACIONES"), intereses = t.asImporte("INTERESES");
        const QDate inicio = t.asDate("FECHAINICIO");
        t.edit();
        if (saldo.esCero() && inicio.isValid() && inicio.year() == anio) {
            // Taken out in the closed year: its first balance comes from the loan itself.
            t.setImporte("SALDOINICIO", Centimos(t.asImporte("CAPITALTOTAL") + altas - cancelaciones));
            t.setImporte("INTERESINICIO", Centimos(t.asImporte("INTERESTOTAL") - intereses));
        } else if (!Centimos(saldo).esCero()) {
            t.setImporte("SALDOINICIO", Centimos(saldo + altas - cancelaciones));
            t.setImporte("INTERESINICIO", Centimos(t.asImporte("INTERESINICIO") - intereses));
        }
        for (const char* c : {"INTERESES", "ALTAS", "CANCELACIONES"})
            t.setImporte(c, Importe());
        t.post();
        return true;
    });
}

void AperturaAfectados(const QString& Carpeta)
{
    const int anio = EjercicioEntero();
    const QStringList tablas{QStringLiteral("AFECTADOS.DB"), QStringLiteral("LAFECTADOS.DB")};
    // A project and its lines go over together.
    EnTransaccion(Carpeta, tablas, [&] {
        db::Table t(Carpeta, QStringLiteral("AFECTADOS.DB"));
        for (t.first(); !t.eof();) {
            const QString codigo = t.asString("CODIGO");
            if (t.asString("FIN").trimmed().toInt() > anio) {
                // The year's realised figures join the earlier ones; the
                // coefficient, once worked out from the forecasts, stays.
                const AcumuladosAfectado acum{t.asImporte("INGRESOSACUM"), t.asImporte("GASTOSACUM")};
                long double coeficiente = t.asImporte("COEFICIENTE").aReal();
                Importe ingresos, gastos;
                DesviacionAfectado(codigo, ingresos, gastos, acum, coeficiente);
                t.edit();
                t.setImporte("INGRESOSACUM", acum.Ingresos + ingresos);
                t.setImporte("GASTOSACUM", acum.Gastos + gastos);
                t.setImporte("COEFICIENTE", Importe::desdeReal(coeficiente));
                t.post();
                AperturaLineasAfectados(Carpeta, codigo);
                t.next();
            } else {
                db::Query q(Carpeta, QStringLiteral("DELETE FROM LAFECTADOS WHERE CODIGO = ?"));
                q.addBind(codigo);
                q.exec();
                t.remove();
            }
        }
    });
}

void AperturaLineasAfectados(const QString& Carpeta, const QString& Codigo)
{
    static const char* const P[5] = {"PCORRIENTE", "PMENOSUNO", "PMENOSDOS", "PMENOSTRES", "PMENOSCUATRO"};
    static const char* const R[5] = {"RCORRIENTE", "RMENOSUNO", "RMENOSDOS", "RMENOSTRES", "RMENOSCUATRO"};
    EnTransaccion(Carpeta, {QStringLiteral("LAFECTADOS.DB")}, [&] {
        db::Table t(Carpeta, QStringLiteral("LAFECTADOS.DB"));
        t.setRange({Codigo}, {Codigo});
        for (t.first(); !t.eof(); t.next()) {
            // The stored current-year realised amount is only the copy the
            // line's dialog last took; the closed year's journal is what it
            // realised, and what the card will sum as that year from now on.
            const QString partida = t.asString("PARTIDA");
            const Importe realizado = partida.startsWith(u'I') ? RealizadoLineaIngreso(Codigo, partida)
                                                               : RealizadoLineaGasto(Codigo, partida);
            // The figures four years back are dropped.
            t.edit();
            for (int i = 4; i > 0; --i) {
                t.setImporte(P[i], t.asImporte(P[i - 1]));
                t.setImporte(R[i], i == 1 ? realizado : t.asImporte(R[i - 1]));
            }
            t.setImporte(P[0], Importe());
            t.setImporte(R[0], Importe());
            t.post();
        }
    });
}

namespace {

// The opening entries go in as one lot: one transaction, the totals made
// once at the end; `Siguiente` hands them over one at a time.
void EscribeAperturas(const QString& Carpeta, const std::function<bool(RegistroApunte&)>& Siguiente)
{
    EnTransaccion(Carpeta, {QStringLiteral("ASIENTOS.DB")}, [&] {
        TotalesDiario::EnBloque(Carpeta, [&] { AnadeApuntesEnCarpeta(Carpeta, Siguiente); });
    });
}

// Hands over the entries the elements of two lists give, the first list's
// before the second's; `AApunte(lado, elemento, apunte)` is false for an
// element that gives no entry.
template <class T, class F>
std::function<bool(RegistroApunte&)> EntradasDe(const std::vector<T>& Primera, const std::vector<T>& Segunda,
                                                F AApunte)
{
    return [listas = std::array{&Primera, &Segunda}, AApunte, lado = 0, i = size_t(0)](RegistroApunte& a) mutable {
        for (; lado < 2; ++lado, i = 0)
            while (i < listas[lado]->size())
                if (AApunte(lado, (*listas[lado])[i++], a))
                    return true;
        return false;
    };
}

} // namespace

PendientesApertura RecorreEjercicioAbierto()
{
    PendientesApertura p;
    db::Transaction t(RutaDatos);
    SumaSaldosNP np;
    SumaCerrados obligaciones(true, true), derechos(false, true);
    SumaPendientesTerceros acreedores(true), deudores(false);
    RecorreDiario(RutaDatos, {}, [&](const ApunteDiario& a) {
        np.Suma(a);
        obligaciones.Suma(a);
        derechos.Suma(a);
        acreedores.Suma(a);
        deudores.Suma(a);
    });
    np.Escribe();
    t.commit();
    obligaciones.Termina();
    derechos.Termina();
    deudores.Termina(p.deudores);
    acreedores.Termina(p.acreedores);
    return p;
}

void AperturaAsientos(const QString& Carpeta, const PendientesApertura& Pendientes)
{
    // Closed budgets, each residual above zero.
    const QString cerrados[2] = {QStringLiteral("PCDOGAP"), QStringLiteral("PCDOIAP")};
    auto deCerrados = EntradasDe(CerradosGastos, CerradosIngresos,
                                 [&](int lado, const RegistroCerrado& c, RegistroApunte& a) {
        if (!(c.Pendiente() > Importe()))
            return false;
        a = Apertura(cerrados[lado], c.Partida, c.Descripcion, c.Anio, Centimos(c.Pendiente()), c.Tercero,
                     c.NombrePartida);
        return true;
    });
    // Third parties; an amount nil at two decimals gives no entry.
    const QString terceros[2] = {QStringLiteral("PCDOIAP"), QStringLiteral("PCDOGAP")};
    const QString cero = Importe().formato(2);
    auto deTerceros = EntradasDe(Pendientes.deudores, Pendientes.acreedores,
                                 [&](int lado, const RegistroTercero& r, RegistroApunte& a) {
        if (r.Importe.formato(2) == cero)
            return false;
        a = Apertura(terceros[lado], r.Partida, QStringLiteral("ASIENTO DE APERTURA"), Ejercicio, r.Importe,
                     r.Tercero, r.NombrePartida);
        return true;
    });
    bool cerradosHechos = false;
    EscribeAperturas(Carpeta, [&](RegistroApunte& a) {
        if (!cerradosHechos && deCerrados(a))
            return true;
        cerradosHechos = true;
        return deTerceros(a);
    });
}
