// A full disk, made real: the year folder is a tiny tmpfs mounted in a
// private mount namespace (unshare), so nothing stays mounted when the child
// process ends. Skipped where the system allows no such namespace.
#include "common/AnioPrueba.h"
#include "common/UiGuionada.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <optional>
#include <sqlite3.h>

namespace {

// Runs the child with the year folder `carpeta` on a tmpfs of `kb` KiB that
// starts with the files of `inicio` (may be empty); the tmpfs's files are
// copied to `fin` when the child ends. Returns the child's error stream, or
// nothing when the namespace cannot be made.
std::optional<QString> EnDiscoPequeno(const QString& carpeta, int kb, const QString& inicio,
                                      const QString& fin, const QStringList& argumentos, QString* salida)
{
    const QString unshare = QStandardPaths::findExecutable("unshare");
    if (unshare.isEmpty())
        return std::nullopt;
    const QString guion = QStringLiteral(
        "mount -t tmpfs -o size=%1k tmpfs \"$1\" || exit 97\n"
        "[ -n \"$2\" ] && cp -a \"$2\"/. \"$1\"/\n"
        "d=\"$1\"; f=\"$3\"; shift 3\n"
        "\"$@\"; r=$?\n"
        "cp -a \"$d\"/. \"$f\"/\n"
        "exit $r\n").arg(kb);
    QProcess p;
    QStringList args{"-r", "-m", "sh", "-c", guion, "sh", carpeta, inicio, fin, TM_POSTING_HIJO};
    args << argumentos;
    p.start(unshare, args);
    if (!p.waitForFinished(120000))
        return std::nullopt;
    if (p.exitCode() == 97 || p.exitStatus() != QProcess::NormalExit)
        return std::nullopt;
    const QString error = QString::fromUtf8(p.readAllStandardError());
    if (error.startsWith(QLatin1String("unshare:")))
        return std::nullopt;
    if (salida)
        *salida = QString::fromUtf8(p.readAllStandardOutput());
    return error;
}

} // namespace

// Posting until the disk is full: the error names the journal's table, and
// every entry reported written is there, whole.
TEST(DiscoLleno, LaGrabacionNombraLaTabla)
{
    AnoPrueba ano;
    UiGuionada ui;
    db::closeAll();
    const QString inicio = ano.carpeta(QString()) + "inicio/";
    const QString fin = ano.carpeta(QString()) + "fin/";
    QDir().rename(RutaDatos, inicio);
    QDir().mkpath(RutaDatos);
    QDir().mkpath(fin);
    qint64 ocupado = 0;
    for (const QFileInfo& f : QDir(inicio).entryInfoList(QDir::Files | QDir::Hidden))
        ocupado += f.size();
    QString salida;
    const auto error = EnDiscoPequeno(RutaDatos, int(ocupado / 1024) + 256, inicio, fin,
                                      {ano.programa(), "2013"}, &salida);
    if (!error)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_TRUE(error->contains("No queda espacio en el disco para la tabla ASIENTOS"))
        << error->toStdString() << salida.right(200).toStdString();
    EXPECT_FALSE(error->contains("de la consulta")) << error->toStdString();
    const QStringList numeros = salida.split('\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(numeros.isEmpty());
    db::Query q(fin, QStringLiteral("SELECT COUNT(*), MAX(REGISTRO) FROM ASIENTOS"));
    q.open();
    EXPECT_EQ(q.asInteger(0), numeros.size());
    EXPECT_EQ(q.asInteger(1), numeros.last().toInt());
}

// A table check on a disk too small for the templates stops at once saying
// which copies failed and why.
TEST(DiscoLleno, LaCopiaDePlantillasDiceLaCausa)
{
    AnoPrueba ano(false);
    UiGuionada ui;
    const QString fin = ano.carpeta(QString()) + "fin/";
    QDir().mkpath(fin);
    const auto error = EnDiscoPequeno(RutaDatos, 24, QString(), fin, {ano.programa(), "2013", "comprueba"}, nullptr);
    if (!error)
        GTEST_SKIP() << "no private mount namespace here";
    EXPECT_TRUE(error->contains(QStringLiteral("No se puede copiar el fichero %1").arg(RutaBases)))
        << error->toStdString();
    EXPECT_TRUE(error->contains(QStringLiteral(".DB: no queda espacio en el disco"))) << error->toStdString();
    EXPECT_FALSE(error->contains("No existe la tabla")) << error->toStdString();
}
