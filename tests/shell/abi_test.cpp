// The library as the host sees it: its one C export, reached with dlopen,
// and the host program run as a user starts it, in a program folder of its own.
#include "Entorno.h"

#include "core/shell/VentanaPrincipal.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <dlfcn.h>

using shelltest::Entorno;

namespace {

using ArrancaProgramaFn = int (*)(const unsigned char*, const unsigned char*, const unsigned char*,
                                  const unsigned char*, const unsigned char*);

// A program folder holding a copy of the host and the built library.
QString instalaHost(const QString& programa)
{
    const QString origen = testutil::builtProgramFolder();
    QFile::copy(origen + QStringLiteral("Tesmar2"), programa + QStringLiteral("Tesmar2"));
    QFile(programa + QStringLiteral("Tesmar2")).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QFile::link(origen + QStringLiteral("Tesmar2dll.so"), programa + QStringLiteral("Tesmar2dll.so"));
    return programa + QStringLiteral("Tesmar2");
}

QProcessEnvironment entornoHijo(const testutil::TempFolder& runtime)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QString rt = runtime.path();
    rt.chop(1);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), rt);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("TESMAR2_AUTOCIERRE"), QStringLiteral("1"));
    return env;
}

int ejecuta(const QString& programa, const QStringList& argumentos, const QProcessEnvironment& env,
            QByteArray* salida = nullptr)
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(programa, argumentos);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return -100;
    }
    if (salida)
        *salida = p.readAll();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -101;
}

} // namespace

TEST(Biblioteca, ExportsArrancaProgramaWithCLinkage)
{
    const QByteArray ruta = QFile::encodeName(testutil::builtProgramFolder() + QStringLiteral("Tesmar2dll.so"));
    void* modulo = dlopen(ruta.constData(), RTLD_LAZY | RTLD_LOCAL);
    ASSERT_NE(modulo, nullptr) << dlerror();
    EXPECT_NE(reinterpret_cast<ArrancaProgramaFn>(dlsym(modulo, "ArrancaPrograma")), nullptr);
    // Nothing else of the system is offered under a C name.
    EXPECT_EQ(dlsym(modulo, "Inicia"), nullptr);
    dlclose(modulo);
}

TEST_F(Entorno, HostRunsTheLibraryAndRemembersTheEntity)
{
    const QString anio = QString::number(QDate::currentDate().year());
    preparaAnio(anio);
    const QString host = instalaHost(programa_);
    QByteArray salida;
    const int rc = ejecuta(host,
                           {QStringLiteral("AYUNTAMIENTO DE ÚBEDA"), QStringLiteral("P2309200F"), QStringLiteral("JAÉN"),
                            QStringLiteral("ANDALUCÍA"), anio},
                           entornoHijo(runtime_), &salida);
    EXPECT_EQ(rc, 0) << salida.constData();
    EXPECT_TRUE(Files::exists(programa_ + anio + QLatin1Char('/'), QStringLiteral("ASIENTOS.DB")));
    // Started again without arguments (as the launcher does), the same entity.
    IniFile ini(programa_ + QStringLiteral("Tesmar2.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("Entidad"), QStringLiteral("Nombre")), QStringLiteral("AYUNTAMIENTO DE ÚBEDA"));
    EXPECT_EQ(ini.readString(QStringLiteral("Entidad"), QStringLiteral("Provincia")), QStringLiteral("JAÉN"));
    EXPECT_EQ(ejecuta(host, {}, entornoHijo(runtime_)), 0);
}

TEST_F(Entorno, HostOfASecondStartHandsOverAndSucceeds)
{
    // This process runs the program; a host started meanwhile, from another
    // folder of the same user, finds it and goes away: its job done, code 0.
    preparaAnio(QStringLiteral("2024"));
    QDir().mkpath(carpeta_.path() + QStringLiteral("otra"));
    const QString host = instalaHost(carpeta_.path() + QStringLiteral("otra/"));
    int rcSegundo = -1;
    OpcionesDeArranque().trasIniciar = [&](TPrincipal* p) {
        rcSegundo = ejecuta(host, {}, entornoHijo(runtime_));
        p->close();
    };
    EXPECT_EQ(arranca(), 0);
    EXPECT_EQ(rcSegundo, 0);
    EXPECT_FALSE(QFileInfo::exists(carpeta_.path() + QStringLiteral("otra/CONFIG.INI")));
}
