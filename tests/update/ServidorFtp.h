#pragma once
// A real FTP server (Debian's pyftpdlib) on 127.0.0.1 and a free port,
// started by a test and stopped when the object goes.
#include "common/TestUtil.h"
#include "platform/net/FtpDownload.h"

#include <QProcess>
#include <QStringList>

class ServidorFtp {
public:
    // Serves the folder `raiz`; the files of `cortados` arrive cut half-way.
    // With `tls` the server also offers TLS, with a certificate nobody vouches for.
    explicit ServidorFtp(const QString& raiz, const QStringList& cortados = {}, bool tls = false);
    ~ServidorFtp();
    bool enMarcha() const { return puerto_ > 0; }
    int puerto() const { return puerto_; }
    QString errores() const { return errores_; }
    // The account of the server, as an installation's settings hold it.
    FtpServer cuenta() const;

    static inline const QString Usuario = QStringLiteral("actualiza");
    static inline const QString Clave = QStringLiteral("s3creto-de-prueba");

private:
    QProcess proceso_;
    testutil::TempFolder trabajo_;
    int puerto_ = 0;
    QString errores_;
};

// A port on 127.0.0.1 where nobody listens.
int PuertoLibre();
