#include "ServidorFtp.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTcpServer>
#include <QThread>

namespace {

// Debian's pyftpdlib belongs to the system's Python; another python3 earlier
// in PATH may not have it.
QString python()
{
    for (const QString& p : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        QProcess prueba;
        prueba.start(p, {QStringLiteral("-c"), QStringLiteral("import pyftpdlib")});
        if (prueba.waitForFinished(20000) && prueba.exitStatus() == QProcess::NormalExit && prueba.exitCode() == 0)
            return p;
    }
    return {};
}

} // namespace

ServidorFtp::ServidorFtp(const QString& raiz, const QStringList& cortados, bool tls)
{
    const QString interprete = python();
    if (interprete.isEmpty()) {
        errores_ = QStringLiteral("no python3 with pyftpdlib (package python3-pyftpdlib)");
        return;
    }
    const QString ficheroPuerto = trabajo_.file(QStringLiteral("puerto"));
    QStringList args = {QStringLiteral(TM_SOURCE_DIR "/tests/update/servidor_ftp.py"), raiz, Usuario, Clave, ficheroPuerto};
    if (tls)
        args << QStringLiteral("--tls=") + trabajo_.path();
    args << cortados;
    proceso_.setProcessChannelMode(QProcess::MergedChannels);
    proceso_.start(interprete, args);
    QElapsedTimer reloj;
    reloj.start();
    while (reloj.elapsed() < 30000 && proceso_.state() != QProcess::NotRunning) {
        if (QFileInfo::exists(ficheroPuerto)) {
            QFile f(ficheroPuerto);
            if (f.open(QIODevice::ReadOnly))
                puerto_ = f.readAll().trimmed().toInt();
            break;
        }
        proceso_.waitForReadyRead(50);
    }
    if (puerto_ <= 0)
        errores_ = QString::fromLocal8Bit(proceso_.readAll());
}

ServidorFtp::~ServidorFtp()
{
    if (proceso_.state() != QProcess::NotRunning) {
        proceso_.terminate();
        if (!proceso_.waitForFinished(5000)) {
            proceso_.kill();
            proceso_.waitForFinished(5000);
        }
    }
}

FtpServer ServidorFtp::cuenta() const
{
    FtpServer s;
    s.host = QStringLiteral("127.0.0.1");
    s.port = puerto_;
    s.user = Usuario;
    s.password = Clave;
    s.connectTimeoutS = 10;
    s.stallTimeoutS = 20;
    return s;
}

int PuertoLibre()
{
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    const int p = s.serverPort();
    s.close();
    return p;
}
