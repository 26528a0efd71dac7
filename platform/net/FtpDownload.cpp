/*
 * Builds FTP URLs and runs blocking libcurl requests: one streams a remote file into a QSaveFile,
 * the other just tries the connection. Both make a fresh handle, set it up through the same option
 * helper and turn curl's code into a text. During a download curl calls back into this code, to
 * hand over data, which a sink on the stack counts and writes, and to let the caller's pump run.
 * The target is replaced at the commit, after curl has reported success and the data has been
 * flushed.
 */
#include "platform/net/FtpDownload.h"

#include <QByteArray>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>

#include <curl/curl.h>
#include <mutex>
#include <unistd.h>

namespace FtpDownload {

namespace {

// Runs curl's global set-up once per process, even when two threads make their first handle
// together. The Easy constructor calls it, so it comes before curl_easy_init.
void initialiseCurl()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Owns a curl handle and the error buffer curl writes into, so the buffer lives as long as the
// handle. Hand it on by reference: a copy would clean up the same handle twice. h is null when
// curl could not make a handle, which must be tested before options are set.
struct Easy {
    CURL* h = nullptr;
    char errors[CURL_ERROR_SIZE] = {};
    Easy()
    {
        initialiseCurl();
        h = curl_easy_init();
    }
    ~Easy()
    {
        if (h)
            curl_easy_cleanup(h);
    }
};

QByteArray utf8(const QString& s) { return s.toUtf8(); }

// Options shared by every request to the update server.
void commonOptions(Easy& e, const FtpServer& s, const QByteArray& urlBytes, QByteArray& user, QByteArray& password)
{
    curl_easy_setopt(e.h, CURLOPT_URL, urlBytes.constData());
    curl_easy_setopt(e.h, CURLOPT_ERRORBUFFER, e.errors);
    // Keeps curl from using signals for its time-outs, since they do not mix with several threads.
    curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e.h, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    curl_easy_setopt(e.h, CURLOPT_CONNECTTIMEOUT, long(s.connectTimeoutS));
    // TLS whenever the server offers it; a certificate that does not check
    // ends the request, it never falls back to plain text.
    curl_easy_setopt(e.h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    // Without a user name no credentials are set, and curl logs in as anonymous.
    if (!s.user.isEmpty()) {
        user = utf8(s.user);
        password = utf8(s.password);
        curl_easy_setopt(e.h, CURLOPT_USERNAME, user.constData());
        curl_easy_setopt(e.h, CURLOPT_PASSWORD, password.constData());
    }
    // For active mode, "-" lets curl pick the machine's default address for the server to connect
    // back to.
    if (!s.passive)
        curl_easy_setopt(e.h, CURLOPT_FTPPORT, "-");
}

QString describe(CURLcode code, const Easy& e)
{
    QString text = QString::fromUtf8(curl_easy_strerror(code));
    const QString detail = QString::fromUtf8(e.errors).trimmed();
    if (!detail.isEmpty() && detail != text)
        text += QStringLiteral(": ") + detail;
    return text;
}

// State shared by onData and download through curl's user pointer. The two flags record why the
// callback stopped the transfer, because curl reports the same write error for both.
struct Sink {
    QSaveFile* file;
    qint64 written = 0;
    qint64 maxBytes = 0;
    bool tooLarge = false;
    bool writeFailed = false;
};

// Returning another count than was offered makes curl end the transfer. With maxBytes 1000 and 900
// written, a block of 100 is accepted and one of 101 is refused whole.
size_t onData(char* data, size_t size, size_t count, void* userdata)
{
    auto* sink = static_cast<Sink*>(userdata);
    const qint64 n = qint64(size * count);
    if (sink->maxBytes > 0 && sink->written + n > sink->maxBytes) {
        sink->tooLarge = true;
        return 0;
    }
    if (sink->file->write(data, n) != n) {
        sink->writeFailed = true;
        return 0;
    }
    sink->written += n;
    return size_t(n);
}

// Zero lets the transfer go on; any other value could abort it. The pump may be empty, as it is by
// default.
int onProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* pump = static_cast<const std::function<void()>*>(userdata);
    if (*pump)
        (*pump)();
    return 0;
}

// An IPv6 address needs brackets to keep its colons apart from the port: "::1" becomes "[::1]".
QString hostPart(const FtpServer& s)
{
    QString host = s.host.trimmed();
    if (host.contains(QLatin1Char(':')) && !host.startsWith(QLatin1Char('[')))
        host = QLatin1Char('[') + host + QLatin1Char(']');
    return host;
}

} // namespace

QString url(const FtpServer& s, const QString& remoteName)
{
    // Encoding part by part keeps the slashes as separators, and empty parts drop out: "/a//b c/"
    // gives "a/b%20c/".
    QString path;
    for (const QString& part : s.folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path += QString::fromLatin1(QUrl::toPercentEncoding(part)) + QLatin1Char('/');
    path += QString::fromLatin1(QUrl::toPercentEncoding(remoteName));
    // The path goes in last because its escapes, such as "%20", would be taken for place markers
    // by a later arg().
    return QStringLiteral("ftp://%1:%2/%3").arg(hostPart(s)).arg(s.port).arg(path);
}

Result download(const FtpServer& s, const QString& remoteName, const QString& localPath, qint64 maxBytes,
                const std::function<void()>& pump)
{
    Result r;
    if (!s.configured()) {
        r.outcome = Outcome::NotConfigured;
        r.error = QStringLiteral("no update server configured");
        return r;
    }
    Easy e;
    if (!e.h) {
        r.error = QStringLiteral("libcurl could not start");
        return r;
    }
    QSaveFile file(localPath);
    // Where no temporary file can be made, open() then fails instead of writing straight over the
    // target.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        r.error = file.errorString();
        return r;
    }
    const QByteArray urlBytes = url(s, remoteName).toUtf8();
    QByteArray user, password;
    commonOptions(e, s, urlBytes, user, password);
    Sink sink{&file, 0, maxBytes};
    curl_easy_setopt(e.h, CURLOPT_WRITEFUNCTION, &onData);
    curl_easy_setopt(e.h, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(e.h, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e.h, CURLOPT_XFERINFOFUNCTION, &onProgress);
    curl_easy_setopt(e.h, CURLOPT_XFERINFODATA, &pump);
    // Less than one byte per second for stallTimeoutS seconds ends the transfer. There is no limit
    // on the total time, so a slow but moving download can finish.
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e.h, CURLOPT_LOW_SPEED_TIME, long(s.stallTimeoutS));
    if (maxBytes > 0)
        curl_easy_setopt(e.h, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(maxBytes));
    const CURLcode code = curl_easy_perform(e.h);
    // Whatever the password was, it goes from memory with the request.
    password.fill('\0');

    if (code != CURLE_OK) {
        file.cancelWriting();
        if (sink.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            r.outcome = Outcome::TooLarge;
            r.error = QStringLiteral("the file is larger than expected");
        } else if (code == CURLE_REMOTE_FILE_NOT_FOUND) {
            r.outcome = Outcome::NotFound;
            r.error = describe(code, e);
        } else {
            r.error = sink.writeFailed ? file.errorString() : describe(code, e);
        }
        return r;
    }
    // Qt's own buffer has to reach the file descriptor first, or the fsync before the rename would
    // miss its bytes.
    if (!file.flush() || file.error() != QFileDevice::NoError) {
        r.error = file.errorString();
        file.cancelWriting();
        return r;
    }
    ::fsync(file.handle());
    if (!file.commit()) {
        r.error = file.errorString();
        return r;
    }
    r.outcome = Outcome::Ok;
    return r;
}

bool serverAnswers(const FtpServer& s, QString* error)
{
    if (!s.configured()) {
        if (error)
            *error = QStringLiteral("no update server configured");
        return false;
    }
    Easy e;
    if (!e.h)
        return false;
    // An empty name leaves the URL ending in "/", so it points at the folder and not at a file.
    const QByteArray urlBytes = url(s, QString()).toUtf8();
    QByteArray user, password;
    commonOptions(e, s, urlBytes, user, password);
    curl_easy_setopt(e.h, CURLOPT_CONNECT_ONLY, 1L);
    const CURLcode code = curl_easy_perform(e.h);
    password.fill('\0');
    if (code != CURLE_OK && error)
        *error = describe(code, e);
    return code == CURLE_OK;
}

} // namespace FtpDownload
