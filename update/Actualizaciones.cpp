#include "update/Actualizaciones.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "engine/Ui.h"
#include "core/shell/VentanaPrincipal.h"
#include "platform/ini/IniFile.h"
#include "platform/zip/ZipArchive.h"
#include "platform/values/Errores.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const QString kSeccion = QStringLiteral("Servidor");
bool enCurso = false;

constexpr QFileDevice::Permissions kSoloDueno = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
// The signed version data are a few hundred bytes; nothing larger is unpacked
// before its signature is known.
constexpr qint64 kMaximoDatosVersion = 64 * 1024;

QString conExtension(const QString& nombre, const QString& extension)
{
    const int punto = nombre.lastIndexOf(QLatin1Char('.'));
    return (punto > 0 ? nombre.left(punto) : nombre) + extension;
}

void borra(const QString& ruta)
{
    if (QFileInfo::exists(ruta))
        QFile::remove(ruta);
}

QByteArray leeClavePublica(const QString& carpeta)
{
    QFile f(carpeta + FicheroClavePublica);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(16 * 1024);
}

// Unpacks from the archive only the entry `nombre` into `carpeta`. The whole
// archive is refused when any entry is not a plain file name (an absolute
// path, a folder part, ".."): such a package was not made by our tool. An
// archive without the entry unpacks nothing; the caller tells it is missing.
// With `maximo` > 0 an entry larger than that (as stated, or as it streams
// out) is refused, nothing written, and `excede` says so.
bool extraeSolo(const QString& archivo, const QString& nombre, const QString& carpeta, qint64 maximo = 0,
                bool* excede = nullptr)
{
    if (excede)
        *excede = false;
    ZipArchive zip;
    if (!zip.open(archivo))
        return false;
    bool esta = false;
    for (const ZipArchive::Entry& e : zip.entries()) {
        if (!ZipArchive::isSafeEntryName(e.name))
            return false;
        esta = esta || e.name == nombre;
    }
    if (!esta)
        return true;
    if (zip.extract(nombre, carpeta + nombre, maximo))
        return true;
    if (excede)
        *excede = zip.tooLarge();
    return false;
}

struct Bandera {
    Bandera() { enCurso = true; }
    ~Bandera() { enCurso = false; }
};

} // namespace

FtpServer LeeServidorActualizaciones(const QString& carpeta)
{
    FtpServer s;
    const QString ruta = carpeta + FicheroServidorActualizaciones;
    const QFileInfo info(ruta);
    if (!info.isFile())
        return s;
    // The password is nobody else's business.
    if (info.permissions() & ~(kSoloDueno | QFileDevice::ReadUser | QFileDevice::WriteUser))
        QFile::setPermissions(ruta, kSoloDueno);
    const IniFile ini(ruta);
    s.host = ini.readString(kSeccion, QStringLiteral("Servidor")).trimmed();
    bool ok = false;
    const int puerto = ini.readString(kSeccion, QStringLiteral("Puerto"), QStringLiteral("21")).toInt(&ok);
    s.port = ok && puerto > 0 && puerto < 65536 ? puerto : 21;
    s.user = ini.readString(kSeccion, QStringLiteral("Usuario"));
    s.password = ini.readString(kSeccion, QStringLiteral("Clave"));
    s.folder = ini.readString(kSeccion, QStringLiteral("Carpeta"));
    s.passive = ini.readString(kSeccion, QStringLiteral("Pasivo"), QStringLiteral("1")) != QLatin1String("0");
    return s;
}

void GuardaServidorActualizaciones(const QString& carpeta, const FtpServer& s)
{
    const QString ruta = carpeta + FicheroServidorActualizaciones;
    // Made private before anything is written into it; a rewrite keeps the
    // permissions of the file it replaces.
    if (!QFileInfo::exists(ruta)) {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly))
            throw Error(QStringLiteral("No se puede crear ") + ruta);
        f.close();
    }
    QFile::setPermissions(ruta, kSoloDueno);
    IniFile ini(ruta);
    ini.setString(kSeccion, QStringLiteral("Servidor"), s.host);
    ini.setString(kSeccion, QStringLiteral("Puerto"), QString::number(s.port));
    ini.setString(kSeccion, QStringLiteral("Usuario"), s.user);
    ini.setString(kSeccion, QStringLiteral("Clave"), s.password);
    ini.setString(kSeccion, QStringLiteral("Carpeta"), s.folder);
    ini.setString(kSeccion, QStringLiteral("Pasivo"), s.passive ? QStringLiteral("1") : QStringLiteral("0"));
    ini.save();
    QFile::setPermissions(ruta, kSoloDueno);
}

bool ActualizacionEnCurso() { return enCurso; }

bool Actualizar(bool Interactivo)
{
    if (enCurso)
        return false;
    Bandera bandera;
    const QString Carpeta = RutaPrograma;
    QString Mensaje;
    int codigo = 0;
    {
        auto espera = MuestraEspera(QStringLiteral("Actualizar"), QStringLiteral("Buscando actualizaciones pendientes ..."));
        codigo = DescargaActualizacion(Carpeta, VersionPrograma, espera.get(), Mensaje);
    }
    if (Interactivo)
        MuestraMensaje(Mensaje, TipoInformacion, BotonAceptar);
    return codigo == CodigoDescargada;
}

int DescargaActualizacion(const QString& Carpeta, const QString& Version, Espera* Ventana, QString& Mensaje)
{
    UpdateManifest datos;
    int codigo = DescargaVersiones(Carpeta, QStringLiteral("GTesmar2.ver"), Mensaje, &datos);
    // A failed run leaves none of the files it fetched.
    if (codigo != 0) {
        BorraTemporales(Carpeta, QStringLiteral("GTesmar2.ver"));
        return codigo;
    }
    const auto orden = compareVersions(datos.version, Version);
    if (!orden || *orden <= 0) {
        Mensaje = QStringLiteral("No hay actualizaciones pendientes. La versión instalada (") + Version
                  + QStringLiteral(") es la más reciente.");
        BorraTemporales(Carpeta, QStringLiteral("GTesmar2.ver"));
        return CodigoSinNovedades;
    }
    if (Ventana) {
        Ventana->ponTexto(QStringLiteral("Descargando actualizaciones..."));
        Ui().procesaEventos();
    }
    codigo = DescargaPaquete(Carpeta, QStringLiteral("GTesmar2.bin"), QStringLiteral("Tesmar2dll.upd"), datos, Mensaje);
    if (codigo != 0) {
        BorraTemporales(Carpeta, QStringLiteral("GTesmar2.ver"));
        BorraTemporales(Carpeta, QStringLiteral("GTesmar2.bin"));
        return codigo;
    }
    Mensaje = QStringLiteral("La actualización se ha descargado con éxito.");
    BorraTemporales(Carpeta, QStringLiteral("GTesmar2.ver"));
    BorraTemporales(Carpeta, QStringLiteral("GTesmar2.bin"));
    return CodigoDescargada;
}

int DescargaVersiones(const QString& Carpeta, const QString& Fichero, QString& Mensaje, UpdateManifest* Datos)
{
    // No server set: say where one is set, not that a file was unreachable.
    if (!LeeServidorActualizaciones(Carpeta).configured()) {
        Mensaje = QStringLiteral("No hay ningún servidor de actualizaciones configurado. Se indica en la "
                                 "sección Servidor del fichero ")
                  + QDir::toNativeSeparators(Carpeta + FicheroServidorActualizaciones) + QLatin1Char('.');
        return CodigoSinVersiones;
    }
    // Without a server that answers nothing is fetched, and nothing an
    // earlier run left is trusted in its place.
    if (!EstadoConexion(Carpeta, Mensaje) || !DescargaFTP(Carpeta, Fichero, 1 << 20)) {
        Mensaje = QStringLiteral("No fue posible acceder al fichero de versiones ") + Fichero;
        return CodigoSinVersiones;
    }
    // The version data are unpacked, bounded, into a temporary folder of
    // their own: an unsigned file never reaches the program folder.
    const QString dat = conExtension(Fichero, QStringLiteral(".dat"));
    borra(Carpeta + dat);
    QTemporaryDir temporal;
    if (!temporal.isValid()) {
        Mensaje = QStringLiteral("No se han podido comprobar los datos de la versión disponible.");
        borra(Carpeta + Fichero);
        return CodigoInutilizable;
    }
    const QString extraido = temporal.path() + QLatin1Char('/');
    bool excede = false;
    if (!extraeSolo(Carpeta + Fichero, dat, extraido, kMaximoDatosVersion, &excede)) {
        borra(Carpeta + Fichero);
        if (excede) {
            Mensaje = QStringLiteral("Los datos de la versión disponible exceden el tamaño admitido: se han descartado.");
            return CodigoInutilizable;
        }
        MuestraMensaje(QStringLiteral("El fichero descargado es inutilizable"), TipoError, BotonAceptar);
        return CodigoInutilizable;
    }
    if (!QFileInfo(extraido + dat).isFile()) {
        Mensaje = QStringLiteral("No se han podido comprobar los datos de la versión disponible.");
        borra(Carpeta + Fichero);
        return CodigoInutilizable;
    }
    QFile f(extraido + dat);
    std::optional<UpdateManifest> datos;
    if (f.open(QIODevice::ReadOnly))
        datos = UpdateManifest::parse(f.read(kMaximoDatosVersion));
    f.close();
    const QByteArray clave = leeClavePublica(Carpeta);
    if (!datos || clave.isEmpty() || !datos->verifiedBy(clave)) {
        Mensaje = QStringLiteral("Los datos de la versión disponible no llevan una firma válida: se han descartado.");
        borra(Carpeta + Fichero);
        return CodigoInutilizable;
    }
    if (Datos)
        *Datos = *datos;
    return 0;
}

int DescargaPaquete(const QString& Carpeta, const QString& Fichero, const QString& Destino, const UpdateManifest& Datos,
                    QString& Mensaje)
{
    const QString paquete = conExtension(Fichero, QStringLiteral(".bin"));
    if (!DescargaFTP(Carpeta, paquete, Datos.length)) {
        Mensaje = QStringLiteral("El archivo con la actualización no está accesible.");
        BorraActualizacion(Carpeta, Fichero);
        return CodigoSinPaquete;
    }
    const auto resumen = UpdateSignature::digestFile(Carpeta + paquete);
    if (!resumen || !Datos.matches(*resumen)) {
        Mensaje = QStringLiteral("El archivo de actualización no es el publicado: se ha descartado.");
        BorraActualizacion(Carpeta, Fichero);
        BorraActualizacion(Carpeta, Destino);
        return CodigoSinBiblioteca;
    }
    // Only a library from this package may be left for the launcher.
    borra(Carpeta + Destino);
    if (!extraeSolo(Carpeta + paquete, Destino, Carpeta)) {
        Mensaje = QStringLiteral("fichero de actualización inutilizable");
        // Signed or not, a package that cannot be unpacked safely is of no use.
        BorraActualizacion(Carpeta, Fichero);
        return CodigoInutilizable;
    }
    if (!QFileInfo(Carpeta + Destino).isFile()) {
        Mensaje = QStringLiteral("El archivo de actualización no ha sido descargado.");
        BorraActualizacion(Carpeta, Fichero);
        BorraActualizacion(Carpeta, Destino);
        return CodigoSinBiblioteca;
    }
    return 0;
}

bool DescargaFTP(const QString& Carpeta, const QString& Fichero, qint64 maximo)
{
    const FtpServer servidor = LeeServidorActualizaciones(Carpeta);
    const auto r = FtpDownload::download(servidor, Fichero, Carpeta + Fichero, maximo, [] { Ui().procesaEventos(); });
    return r.ok();
}

bool EstadoConexion(const QString& Carpeta, QString& Texto)
{
    if (!FtpDownload::serverAnswers(LeeServidorActualizaciones(Carpeta)))
        return false;
    Texto = QStringLiteral("Conectado con el servidor de actualizaciones");
    return true;
}

void BorraTemporales(const QString& Carpeta, const QString& Nombre)
{
    borra(Carpeta + conExtension(Nombre, QStringLiteral(".bin")));
    borra(Carpeta + conExtension(Nombre, QStringLiteral(".dat")));
    borra(Carpeta + Nombre);
}

void BorraActualizacion(const QString& Carpeta, const QString& Nombre)
{
    BorraTemporales(Carpeta, Nombre);
    borra(Carpeta + conExtension(Nombre, QStringLiteral(".upd")));
}

namespace {

// "Buscar Actualizaciones": after a download the main window closes and the
// launcher finishes the update. During a run the command does nothing.
const bool registrado = [] {
    ServicioActualizar() = [](bool interactivo) { return Actualizar(interactivo); };
    RegistraComando(QStringLiteral("BuscarActualizacionesClick"), [] {
        if (!Principal || enCurso)
            return;
        if (Actualizar(true)) {
            Principal->ActualizacionDescargada = true;
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            Principal->close();
        }
    });
    return true;
}();

} // namespace
