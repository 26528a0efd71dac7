// The update run against a real FTP server on 127.0.0.1: what is downloaded,
// what is verified, what is left for the launcher, and what every failure
// leaves behind.
#include "Paquetes.h"
#include "ServidorFtp.h"

#include "common/TestUtil.h"
#include "common/UiGuionada.h"
#include "update/Actualizaciones.h"
#include "engine/Globales.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

const QByteArray kBibliotecaNueva = QByteArray("ELF: la biblioteca nueva ") + QByteArray(300000, 'n');
const QByteArray kBibliotecaEnUso = "ELF: la biblioteca en uso";
const QByteArray kConfig = "[Datos]\r\nEjercicio=2024\r\n";

int modo(const QString& ruta)
{
    struct stat st;
    return ::stat(QFile::encodeName(ruta).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Keeps a count of the event pumps of the download, and may act in them.
class UiContada : public UiGuionada {
public:
    std::function<void()> alBombear;
    void procesaEventos() override
    {
        ++eventosProcesados;
        if (alBombear)
            alBombear();
    }
};

class Actualizacion : public ::testing::Test {
protected:
    void SetUp() override
    {
        programa_ = carpeta_.path() + QStringLiteral("programa/");
        servidor_ = carpeta_.path() + QStringLiteral("servidor/");
        QDir().mkpath(programa_);
        QDir().mkpath(servidor_);
        PonRutaPrograma(programa_);
        testutil::writeFile(programa_ + FicheroClavePublica, ClavesPrueba::Maker().publica);
        testutil::writeFile(programa_ + QStringLiteral("Tesmar2dll.so"), kBibliotecaEnUso);
        testutil::writeFile(programa_ + QStringLiteral("CONFIG.INI"), kConfig);
    }
    void TearDown() override { PonRutaPrograma(QString()); }

    void publicaBuena(const QString& version = QStringLiteral("2.0.0.2"))
    {
        PublicaPaquetes(servidor_, version, {{QStringLiteral("Tesmar2dll.upd"), kBibliotecaNueva}},
                        ClavesPrueba::Maker().privada);
    }
    void apuntaA(const FtpServer& s) { GuardaServidorActualizaciones(programa_, s); }

    int descarga(QString& mensaje) { return DescargaActualizacion(programa_, VersionPrograma, nullptr, mensaje); }

    // What was there before a failed run is still there, and nothing new is.
    void sinCambios()
    {
        EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("Tesmar2dll.so")), kBibliotecaEnUso);
        EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("CONFIG.INI")), kConfig);
        EXPECT_FALSE(QFileInfo::exists(programa_ + QStringLiteral("Tesmar2dll.upd")));
        EXPECT_FALSE(QFileInfo::exists(carpeta_.path() + QStringLiteral("x")));
        EXPECT_FALSE(QFileInfo::exists(programa_ + QStringLiteral("x")));
    }
    QStringList ficheros() const
    {
        return QDir(programa_).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    testutil::TempFolder carpeta_;
    QString programa_, servidor_;
    UiContada ui_;
};

TEST_F(Actualizacion, NewerVersionIsDownloadedVerifiedAndLeftForTheLauncher)
{
    publicaBuena();
    ServidorFtp ftp(servidor_);
    ASSERT_TRUE(ftp.enMarcha()) << qPrintable(ftp.errores());
    apuntaA(ftp.cuenta());

    EXPECT_TRUE(Actualizar(true));
    EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("Tesmar2dll.upd")), kBibliotecaNueva);
    EXPECT_EQ(testutil::readFile(programa_ + QStringLiteral("Tesmar2dll.so")), kBibliotecaEnUso);
    // Only the new library is left of the run.
    EXPECT_EQ(ficheros(), (QStringList{FicheroServidorActualizaciones, QStringLiteral("CONFIG.INI"),
                                       FicheroClavePublica, QStringLiteral("Tesmar2dll.so"),
                                       QStringLiteral("Tesmar2dll.upd")}));
    EXPECT_EQ(ui_.esperas, QStringList{QStringLiteral("Actualizar|Buscando actualizaciones pendientes ...")});
    ASSERT_EQ(ui_.vistos.size(), 1);
    EXPECT_EQ(ui_.vistos[0].texto, QStringLiteral("La actualización se ha descargado con éxito."));
    EXPECT_EQ(ui_.vistos[0].tipo, TipoInformacion);
    EXPECT_GT(ui_.eventosProcesados, 0);
}

TEST_F(Actualizacion, NoNewerVersionDownloadsNothing)
{
    for (const char* version : {"2.0.0.1", "2.0", "1.9.9.9"}) {
        SCOPED_TRACE(version);
        publicaBuena(QLatin1String(version));
        ServidorFtp ftp(servidor_);
        ASSERT_TRUE(ftp.enMarcha()) << qPrintable(ftp.errores());
        apuntaA(ftp.cuenta());
        QString mensaje;
        EXPECT_EQ(descarga(mensaje), CodigoSinNovedades);
        EXPECT_EQ(mensaje, QStringLiteral("No hay actualizaciones pendientes. La versión instalada (2.0.0.1) es la más reciente."));
        sinCambios();
        EXPECT_FALSE(QFileInfo::exists(programa_ + QStringLiteral("GTesmar2.bin")));
        EXPECT_FALSE(QFileInfo::exists(programa_ + QStringLiteral("GTesmar2.ver")));
    }
}

TEST_F(Actualizacion, PackagesThatDoNotVerifyAreRefused)
{
    const Entradas biblioteca = {{QStringLiteral("Tesmar2dll.upd"), kBibliotecaNueva}};
    const QByteArray maker = ClavesPrueba::Maker().privada;
    struct Caso {
        const char* nombre;
        std::function<void(const QString& servidor)> publica;
        QStringList cortados;
        int codigo;
        QString mensaje;
        bool cajaInutilizable = false;
    };
    // An unusable version package leaves the connection state as the message.
    const QString kConectado = QStringLiteral("Conectado con el servidor de actualizaciones");
    const QString versionesInaccesible = QStringLiteral("No fue posible acceder al fichero de versiones GTesmar2.ver");
    const Caso casos[] = {
        {"signed with another key",
         [&](const QString& s) { PublicaPaquetes(s, QStringLiteral("2.0.0.2"), biblioteca, ClavesPrueba::Otra().privada); },
         {}, CodigoInutilizable,
         QStringLiteral("Los datos de la versión disponible no llevan una firma válida: se han descartado.")},
        {"package other than the one signed",
         [&](const QString& s) {
             PublicaPaquetes(s, QStringLiteral("2.0.0.2"), biblioteca, maker);
             QString error;
             CreaZip(s + QStringLiteral("GTesmar2.bin"), {{QStringLiteral("Tesmar2dll.upd"), "otra cosa"}}, &error);
         },
         {}, CodigoSinBiblioteca, QStringLiteral("El archivo de actualización no es el publicado: se ha descartado.")},
        {"transfer broken off midway",
         [&](const QString& s) { PublicaPaquetes(s, QStringLiteral("2.0.0.2"), biblioteca, maker); },
         {QStringLiteral("GTesmar2.bin")}, CodigoSinPaquete,
         QStringLiteral("El archivo con la actualización no está accesible.")},
        {"version package broken off midway",
         [&](const QString& s) { PublicaPaquetes(s, QStringLiteral("2.0.0.2"), biblioteca, maker); },
         {QStringLiteral("GTesmar2.ver")}, CodigoSinVersiones, versionesInaccesible},
        {"entry ../x in the version package",
         [&](const QString& s) {
             PublicaPaquetes(s, QStringLiteral("2.0.0.2"), biblioteca, maker, {{QStringLiteral("../x"), "fuera"}});
         },
         {}, CodigoInutilizable, kConectado, true},
        {"entry ../x in the update package",
         [&](const QString& s) {
             PublicaPaquetes(s, QStringLiteral("2.0.0.2"), biblioteca + Entradas{{QStringLiteral("../x"), "fuera"}}, maker);
         },
         {}, CodigoInutilizable, QStringLiteral("fichero de actualización inutilizable")},
        {"update package without the library",
         [&](const QString& s) {
             PublicaPaquetes(s, QStringLiteral("2.0.0.2"), {{QStringLiteral("CONFIG.INI"), "[Datos]\r\n"}}, maker);
         },
         {}, CodigoSinBiblioteca, QStringLiteral("El archivo de actualización no ha sido descargado.")},
        {"version package without version data",
         [&](const QString& s) {
             PublicaPaquetes(s, QStringLiteral("2.0.0.2"), biblioteca, maker, {{QStringLiteral("LEAME.TXT"), "2.0.0.2"}}, false);
         },
         {}, CodigoInutilizable, QStringLiteral("No se han podido comprobar los datos de la versión disponible.")},
        {"version package that is no archive",
         [&](const QString& s) { testutil::writeFile(s + QStringLiteral("GTesmar2.ver"), "no es un zip"); },
         {}, CodigoInutilizable, kConectado, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QDir(servidor_).removeRecursively();
        QDir().mkpath(servidor_);
        for (const char* f : {"GTesmar2.ver", "GTesmar2.dat", "GTesmar2.bin"})
            QFile::remove(programa_ + QLatin1String(f));
        c.publica(servidor_);
        ServidorFtp ftp(servidor_, c.cortados);
        ASSERT_TRUE(ftp.enMarcha()) << qPrintable(ftp.errores());
        apuntaA(ftp.cuenta());
        ui_.vistos.clear();
        QString mensaje;
        EXPECT_EQ(descarga(mensaje), c.codigo);
        EXPECT_EQ(mensaje, c.mensaje);
        EXPECT_EQ(ui_.textosVistos().contains(QStringLiteral("El fichero descargado es inutilizable")), c.cajaInutilizable);
        sinCambios();
        // A failed run keeps none of what it fetched or unpacked, and no temporary file.
        EXPECT_EQ(ficheros(), (QStringList{FicheroServidorActualizaciones, QStringLiteral("CONFIG.INI"),
                                           FicheroClavePublica, QStringLiteral("Tesmar2dll.so")}));
    }
}

TEST_F(Actualizacion, OversizedVersionDataAreRefusedBeforeAnythingIsWritten)
{
    // 8 MB of version data, packed into a few kilobytes; on this "disk" no
    // file may grow beyond 1 MB.
    PublicaPaquetes(servidor_, QStringLiteral("2.0.0.2"), {{QStringLiteral("Tesmar2dll.upd"), kBibliotecaNueva}},
                    ClavesPrueba::Maker().privada, {{QStringLiteral("GTesmar2.dat"), QByteArray(8 << 20, ' ')}}, false);
    ASSERT_LT(QFileInfo(servidor_ + QStringLiteral("GTesmar2.ver")).size(), 1 << 20);
    ServidorFtp ftp(servidor_);
    ASSERT_TRUE(ftp.enMarcha()) << qPrintable(ftp.errores());
    apuntaA(ftp.cuenta());
    rlimit previo{};
    getrlimit(RLIMIT_FSIZE, &previo);
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit r = previo;
    r.rlim_cur = 1 << 20;
    setrlimit(RLIMIT_FSIZE, &r);
    QString mensaje;
    const int codigo = descarga(mensaje);
    setrlimit(RLIMIT_FSIZE, &previo);
    std::signal(SIGXFSZ, senal);
    EXPECT_EQ(codigo, CodigoInutilizable);
    EXPECT_EQ(mensaje, QStringLiteral("Los datos de la versión disponible exceden el tamaño admitido: se han descartado."));
    EXPECT_TRUE(ui_.textosVistos().isEmpty());
    sinCambios();
    EXPECT_EQ(ficheros(), (QStringList{FicheroServidorActualizaciones, QStringLiteral("CONFIG.INI"), FicheroClavePublica,
                                       QStringLiteral("Tesmar2dll.so")}));
}

TEST_F(Actualizacion, WithoutAServerNothingIsFetchedAndNothingOldIsUsed)
{
    // A good version package of an earlier run is in the folder: it is not trusted.
    publicaBuena();
    QFile::copy(servidor_ + QStringLiteral("GTesmar2.ver"), programa_ + QStringLiteral("GTesmar2.ver"));
    FtpServer apagado;
    apagado.host = QStringLiteral("127.0.0.1");
    apagado.port = PuertoLibre();
    apagado.user = ServidorFtp::Usuario;
    apagado.password = ServidorFtp::Clave;
    // A server that is set and fails keeps its message; none set says where one is set.
    const QString sinServidor = QStringLiteral("No hay ningún servidor de actualizaciones configurado. Se indica en "
                                               "la sección Servidor del fichero ")
                                + programa_ + QStringLiteral("ACTUALIZACION.INI.");
    enum Caso { Configurado, SinFichero, SinNombre };
    for (const Caso caso : {Configurado, SinFichero, SinNombre}) {
        SCOPED_TRACE(caso);
        if (caso == Configurado) {
            apuntaA(apagado);
        } else {
            QFile::remove(programa_ + FicheroServidorActualizaciones);
            if (caso == SinNombre)
                apuntaA(FtpServer{});
        }
        const QString esperado = caso == Configurado
                                     ? QStringLiteral("No fue posible acceder al fichero de versiones GTesmar2.ver")
                                     : sinServidor;
        ui_.vistos.clear();
        EXPECT_FALSE(Actualizar(false));
        EXPECT_TRUE(ui_.vistos.isEmpty());   // silent
        QString mensaje;
        EXPECT_EQ(descarga(mensaje), CodigoSinVersiones);
        EXPECT_EQ(mensaje, esperado);
        // "Buscar Actualizaciones" shows it.
        EXPECT_FALSE(Actualizar(true));
        ASSERT_EQ(ui_.vistos.size(), 1);
        EXPECT_EQ(ui_.vistos[0].texto, esperado);
        sinCambios();
    }
}

TEST_F(Actualizacion, TheAccountStaysPrivate)
{
    publicaBuena();
    ServidorFtp ftp(servidor_);
    ASSERT_TRUE(ftp.enMarcha()) << qPrintable(ftp.errores());
    FtpServer malo = ftp.cuenta();
    malo.password = QStringLiteral("clave-equivocada");
    apuntaA(malo);
    const QString ini = programa_ + FicheroServidorActualizaciones;
    EXPECT_EQ(modo(ini), 0600);
    // A file made readable by others is made private again when read.
    QFile::setPermissions(ini, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                   | QFileDevice::ReadOther);
    EXPECT_EQ(LeeServidorActualizaciones(programa_).password, QStringLiteral("clave-equivocada"));
    EXPECT_EQ(modo(ini), 0600);

    // A refused login is a failed fetch, and the password shows nowhere.
    EXPECT_FALSE(Actualizar(true));
    ASSERT_EQ(ui_.vistos.size(), 1);
    EXPECT_EQ(ui_.vistos[0].texto, QStringLiteral("No fue posible acceder al fichero de versiones GTesmar2.ver"));
    const auto r = FtpDownload::download(malo, QStringLiteral("GTesmar2.ver"), programa_ + QStringLiteral("GTesmar2.ver"));
    EXPECT_FALSE(r.ok());
    EXPECT_FALSE(r.error.contains(QStringLiteral("clave-equivocada"))) << qPrintable(r.error);
    EXPECT_FALSE(FtpDownload::url(malo, QStringLiteral("GTesmar2.ver")).contains(QStringLiteral("clave")));
    sinCambios();
}

TEST_F(Actualizacion, OfferedTlsIsUsedAndNeverDroppedForPlainText)
{
    // The server offers TLS with a certificate nobody vouches for, and would
    // serve the same files in plain text: a client that fell back would download.
    publicaBuena();
    ServidorFtp ftp(servidor_, {}, true);
    ASSERT_TRUE(ftp.enMarcha()) << qPrintable(ftp.errores());
    apuntaA(ftp.cuenta());
    QString mensaje;
    EXPECT_EQ(descarga(mensaje), CodigoSinVersiones);
    sinCambios();
}

TEST_F(Actualizacion, OneRunAtATime)
{
    publicaBuena();
    ServidorFtp ftp(servidor_);
    ASSERT_TRUE(ftp.enMarcha()) << qPrintable(ftp.errores());
    apuntaA(ftp.cuenta());
    int segundas = 0;
    bool resultadoSegunda = true;
    ui_.alBombear = [&] {
        EXPECT_TRUE(ActualizacionEnCurso());
        if (segundas++ == 0)
            resultadoSegunda = Actualizar(true);
    };
    EXPECT_TRUE(Actualizar(true));
    EXPECT_GT(segundas, 0);
    EXPECT_FALSE(resultadoSegunda);
    EXPECT_FALSE(ActualizacionEnCurso());
    // The second request showed nothing and started no wait window.
    EXPECT_EQ(ui_.esperas.size(), 1);
    EXPECT_EQ(ui_.vistos.size(), 1);
}

TEST(DatosDeVersion, OnlyWellFormedSignedDataIsAccepted)
{
    UpdateManifest m;
    m.version = QStringLiteral("2.0.0.2");
    m.length = 1234;
    m.sha256 = QByteArray(32, '\x5a');
    ASSERT_TRUE(m.signWith(ClavesPrueba::Maker().privada));
    const auto leido = UpdateManifest::parse(m.toText());
    ASSERT_TRUE(leido);
    EXPECT_TRUE(leido->verifiedBy(ClavesPrueba::Maker().publica));
    EXPECT_FALSE(leido->verifiedBy(ClavesPrueba::Otra().publica));
    EXPECT_FALSE(leido->verifiedBy("no es una clave"));

    // Any signed value changed breaks the signature.
    for (auto cambia : {+[](UpdateManifest& x) { x.version = QStringLiteral("2.0.0.3"); },
                        +[](UpdateManifest& x) { x.length += 1; },
                        +[](UpdateManifest& x) { x.sha256[0] = 0; }}) {
        UpdateManifest otro = *leido;
        cambia(otro);
        EXPECT_FALSE(otro.verifiedBy(ClavesPrueba::Maker().publica));
    }
    const QByteArray texto = m.toText();
    for (const QByteArray& malo : {QByteArray(texto).replace("Version=2.0.0.2", "Version=2.x"),
                                   QByteArray(texto).replace("Length=1234", "Length=-1"),
                                   texto + "Version=9.0\n",
                                   QByteArray(texto).replace("SHA256=", "SHA1="),
                                   QByteArray(texto).replace("Signature=", "Signature=#")}) {
        EXPECT_FALSE(UpdateManifest::parse(malo)) << malo.constData();
    }
}

TEST(DatosDeVersion, VersionsCompareNumberByNumber)
{
    struct {
        const char *a, *b;
        int orden;
    } casos[] = {{"2.0.0.2", "2.0.0.1", 1}, {"2.0.10", "2.0.9", 1}, {"2.0", "2.0.0.0", 0},
                 {"1.9.9.9", "2.0.0.1", -1}, {"10", "9.9", 1}};
    for (const auto& c : casos)
        EXPECT_EQ(compareVersions(QLatin1String(c.a), QLatin1String(c.b)), c.orden) << c.a << " " << c.b;
    EXPECT_FALSE(compareVersions(QStringLiteral("2.0.0.1.5"), QStringLiteral("2.0")));
    EXPECT_FALSE(compareVersions(QStringLiteral("v2"), QStringLiteral("2.0")));
}

} // namespace
