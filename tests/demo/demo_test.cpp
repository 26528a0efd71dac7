// The demonstration installation made by crea-demo, run as the start script
// runs it, then opened as the program opens a year.
#include "../reports/Vista.h"

#include "common/AnioPrueba.h"
#include "engine/Configuracion.h"
#include "reports/prnLiquidacionPpto.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct Salida {
    int codigo = -1;
    QString errores;
};

Salida CreaDemo(const QString& programa)
{
    QProcess p;
    p.start(QStringLiteral(TM_CREA_DEMO), {programa});
    p.waitForFinished(120000);
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, QString::fromLocal8Bit(p.readAllStandardError())};
}

// Every file under the folder with a hash of its bytes.
QStringList Huella(const QString& carpeta)
{
    QStringList l;
    QDirIterator it(carpeta, QDir::Files | QDir::Hidden | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        QFile f(it.filePath());
        QByteArray hash;
        if (it.fileInfo().isFile() && f.open(QIODevice::ReadOnly))
            hash = QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
        l << it.filePath() + QLatin1Char(' ') + QString::fromLatin1(hash);
    }
    l.sort();
    return l;
}

// A bare program folder: the fixture's BASES, without the year folder it makes.
struct Carpeta {
    AnioPrueba anio{QStringLiteral("2026"), false};
    QString prog = anio.programa();
    Carpeta()
    {
        db::closeAll();
        QDir(prog + QStringLiteral("2026")).removeRecursively();
    }
};

TEST(Demo, ElEjercicioAbreConSusApuntesYSuLiquidacion)
{
    Carpeta c;
    const Salida s = CreaDemo(c.prog);
    ASSERT_EQ(s.codigo, 0) << s.errores.toStdString();

    const QByteArray config = testutil::readFile(c.prog + QStringLiteral("CONFIG.INI"));
    EXPECT_TRUE(config.startsWith("[Datos]\r\nEjercicio=2026\r\n")) << config.toStdString();
    EXPECT_TRUE(config.contains("\r\nAutoUpdate=0\r\n"));
    EXPECT_FALSE(QFileInfo::exists(c.prog + QStringLiteral(".demo-2026")));

    // What the program does at start: the year of CONFIG.INI, its settings, the table check.
    ReiniciaGlobales();
    PonRutaPrograma(c.prog);
    ASSERT_EQ(LeeEjercicioConfig(), "2026");
    PonEjercicio(QStringLiteral("2026"));
    TPreferenciasDatos p;
    LeeDatosEjercicio(p);
    EXPECT_TRUE(PathCopiasUtilizable(p.PathCopias));
    EXPECT_TRUE(p.PathCopias.startsWith(c.prog)) << p.PathCopias.toStdString();
    EXPECT_TRUE(QDir(p.PathCopias).exists());
    EXPECT_FALSE(ActualizarAlIniciar);
    EXPECT_EQ(Vinculacion, "0");
    EXPECT_TRUE(CompruebaTablas());
    EXPECT_TRUE(c.anio.ui.vistos.isEmpty()) << c.anio.ui.vistos.first().texto.toStdString();

    EXPECT_EQ(AnioPrueba::valor(QStringLiteral("SELECT GROUP_CONCAT(OPERACION, ' ') FROM "
                                               "(SELECT OPERACION FROM ASIENTOS ORDER BY REGISTRO)")),
              "PCTEGRO PCTEGPO PCTEIRD PCTEICD PCTEIRC");
    // Written as the program's forms write: upper case, accents kept.
    for (const char* consulta : {"SELECT GROUP_CONCAT(DESCRIPCION, '|') FROM ASIENTOS",
                                 "SELECT GROUP_CONCAT(NOMBRE, '|') FROM PRESUPUESTOG",
                                 "SELECT GROUP_CONCAT(NOMBRE, '|') FROM PRESUPUESTOI"}) {
        const QString textos = AnioPrueba::valor(QString::fromLatin1(consulta));
        EXPECT_EQ(textos, textos.toUpper()) << consulta;
    }
    EXPECT_TRUE(AnioPrueba::valor(QStringLiteral("SELECT GROUP_CONCAT(NOMBRE, '|') FROM PRESUPUESTOG"))
                    .contains(QStringLiteral("ENERGÍA ELÉCTRICA")));
    EXPECT_EQ(AnioPrueba::cuenta(QStringLiteral("TERCEROS")), 2);
    EXPECT_EQ(AnioPrueba::valor(QStringLiteral("SELECT GROUP_CONCAT(CODIGO, ' ') FROM "
                                               "(SELECT CODIGO FROM BANCOS ORDER BY CODIGO)")),
              "5700000000 5710000000 5890000000");

    // And the liquidations print them, with both sides' totals.
    ASSERT_EQ(Ejecuta([] { ListaLiquidacionGastos(true); }).veces, 1);
    EXPECT_TRUE(Contiene(Pagina(0), QStringLiteral("1.250,40")));
    EXPECT_TRUE(Contiene(Pagina(Paginas() - 1), QStringLiteral("70.000,00")));
    ASSERT_EQ(Ejecuta([] { ListaLiquidacionIngresos(true); }).veces, 1);
    EXPECT_TRUE(Contiene(Pagina(0), QStringLiteral("3.400,00")));
    EXPECT_TRUE(Contiene(Pagina(0), QStringLiteral("3.580,00")));
    EXPECT_TRUE(Contiene(Pagina(0), QStringLiteral("70.000,00")));
}

TEST(Demo, UnaCarpetaConDatosNoSeToca)
{
    // Run twice; a user's own settings; a year folder left without settings.
    const std::function<void(const QString&)> preparaciones[] = {
        [](const QString& prog) { ASSERT_EQ(CreaDemo(prog).codigo, 0); },
        [](const QString& prog) {
            testutil::writeFile(prog + QStringLiteral("config.ini"), "[Datos]\r\nEjercicio=2024\r\n");
        },
        [](const QString& prog) {
            QDir().mkpath(prog + QStringLiteral("2026"));
            testutil::writeFile(prog + QStringLiteral("2026/DATOS.INI"), "[Datos]\r\nIVA1=4\r\n");
        },
    };
    for (const auto& prepara : preparaciones) {
        Carpeta c;
        prepara(c.prog);
        const QStringList antes = Huella(c.prog);
        const Salida s = CreaDemo(c.prog);
        EXPECT_EQ(s.codigo, 0);
        EXPECT_TRUE(s.errores.contains(QStringLiteral("no se cambia nada"))) << s.errores.toStdString();
        EXPECT_EQ(Huella(c.prog), antes);
    }
}

TEST(Demo, UnFalloNoDejaNada)
{
    Carpeta c;
    // A template the table check needs is missing: the year cannot be made.
    ASSERT_TRUE(QFile::remove(c.prog + QStringLiteral("BASES/ASIENTOS.DB")));
    const QStringList antes = Huella(c.prog);
    const Salida s = CreaDemo(c.prog);
    EXPECT_EQ(s.codigo, 1);
    EXPECT_TRUE(s.errores.contains(QStringLiteral("No se ha podido crear"))) << s.errores.toStdString();
    EXPECT_EQ(Huella(c.prog), antes);

    Carpeta sinBases;
    QDir(sinBases.prog + QStringLiteral("BASES")).removeRecursively();
    EXPECT_EQ(CreaDemo(sinBases.prog).codigo, 1);
    EXPECT_FALSE(QFileInfo::exists(sinBases.prog + QStringLiteral("CONFIG.INI")));
}

} // namespace
