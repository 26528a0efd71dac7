#pragma once
// Downloads over FTP with libcurl, in place of the Windows Internet functions.
// A file arrives under a temporary name beside its target and replaces it only
// when the transfer completed: a broken transfer never leaves a short file
// under the real name. TLS is used whenever the server offers it. The account
// is given by the caller from the installation's settings; nothing of it is
// ever written to a message.
#include <QString>
#include <functional>

struct FtpServer {
    QString host;          // host name or address; empty = no server configured
    int port = 21;
    QString user;          // empty = anonymous
    QString password;
    QString folder;        // remote folder below the login folder ("" = the login folder)
    bool passive = true;   // active mode only works without NAT in between
    int connectTimeoutS = 15;
    int stallTimeoutS = 60;    // a transfer that moves no byte for this long is broken

    bool configured() const { return !host.trimmed().isEmpty(); }
};

namespace FtpDownload {

enum class Outcome { Ok, NotConfigured, NotFound, TooLarge, Failed };

struct Result {
    Outcome outcome = Outcome::Failed;
    QString error;     // a short technical text (never the account's secrets)
    bool ok() const { return outcome == Outcome::Ok; }
};

// Fetches `remoteName` (a base name inside server.folder) into `localPath`.
// `maxBytes` > 0 aborts a transfer that grows beyond it. `pump` is called
// while the transfer runs, so the windows stay painted.
Result download(const FtpServer& server, const QString& remoteName, const QString& localPath, qint64 maxBytes = 0,
                const std::function<void()>& pump = {});

// Whether the server accepts a connection within its connect time-out.
bool serverAnswers(const FtpServer& server, QString* error = nullptr);

// The URL of a remote file (no account in it).
QString url(const FtpServer& server, const QString& remoteName);

} // namespace FtpDownload
