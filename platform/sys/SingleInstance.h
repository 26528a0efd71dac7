#pragma once
// One running instance per user and name (the main window's class name
// "Tesmar2"). The running instance listens on a local socket in the user's
// runtime folder; a later start connects, sends its request ("RESTAURAR")
// and gives up. The launcher and the installer use isRunning() to wait until
// no instance is left.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>

class QLocalServer;
class QLockFile;

namespace SingleInstance {

// The request a second start sends: bring the running window to the front.
inline const QByteArray RestoreRequest = QByteArrayLiteral("RESTAURAR");

// Full path of the socket of `name` (per user: the runtime folder).
QString socketPath(const QString& name);

// True when an instance of `name` accepted a connection and took `message`.
bool notifyRunning(const QString& name, const QByteArray& message = RestoreRequest, int timeoutMs = 2000);

// True when an instance of `name` is listening.
bool isRunning(const QString& name, int timeoutMs = 1000);

} // namespace SingleInstance

// The listening side. Requests are read as they arrive on the event loop.
class InstanceServer : public QObject {
    Q_OBJECT
public:
    explicit InstanceServer(QObject* parent = nullptr);
    ~InstanceServer() override;

    // Listens under `name`. A socket left behind by a dead instance is removed
    // first; one that still answers is never touched (false then).
    bool listen(const QString& name);
    bool isListening() const;
    void close();

    // The whole start-up test in one step, safe against two starts at the
    // same moment (a lock file serialises them): when another instance
    // answers, it is sent `message` and the result is Notified; otherwise
    // this process listens and the result is Listening. Failed when neither
    // worked (the runtime folder is not writable, ...).
    enum Claim { Listening, Notified, Failed };
    Claim claim(const QString& name, const QByteArray& message = SingleInstance::RestoreRequest);

signals:
    void restoreRequested();
    void messageReceived(const QByteArray& message);

private:
    void onNewConnection();
    std::unique_ptr<QLocalServer> server_;
};
