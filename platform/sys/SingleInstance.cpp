#include "platform/sys/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace SingleInstance {

QString socketPath(const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        // No runtime folder: the temporary folder, kept apart per user.
        folder = QDir::tempPath() + QStringLiteral("/runtime-") + qEnvironmentVariable("USER", QStringLiteral("user"));
        QDir().mkpath(folder);
    }
    return folder + QLatin1Char('/') + name + QStringLiteral(".instance");
}

bool notifyRunning(const QString& name, const QByteArray& message, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(name));
    if (!socket.waitForConnected(timeoutMs))
        return false;
    socket.write(message + '\n');
    if (!socket.waitForBytesWritten(timeoutMs) && socket.bytesToWrite() > 0)
        return false;
    // The answer is only a courtesy: a running instance on this same thread
    // (tests) cannot answer while we wait, and the request is already in its
    // socket buffer.
    socket.waitForReadyRead(qMin(timeoutMs, 200));
    socket.disconnectFromServer();
    return true;
}

bool isRunning(const QString& name, int timeoutMs)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath(name));
    const bool up = socket.waitForConnected(timeoutMs);
    if (up)
        socket.disconnectFromServer();
    return up;
}

} // namespace SingleInstance

InstanceServer::InstanceServer(QObject* parent) : QObject(parent) {}

InstanceServer::~InstanceServer() { close(); }

bool InstanceServer::isListening() const { return server_ && server_->isListening(); }

void InstanceServer::close()
{
    if (server_) {
        server_->close();
        server_.reset();
    }
}

bool InstanceServer::listen(const QString& name)
{
    close();
    const QString path = SingleInstance::socketPath(name);
    if (QFile::exists(path)) {
        if (SingleInstance::isRunning(name))
            return false;
        QLocalServer::removeServer(path);   // left behind by an instance that died
    }
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_.get(), &QLocalServer::newConnection, this, &InstanceServer::onNewConnection);
    if (!server_->listen(path)) {
        server_.reset();
        return false;
    }
    return true;
}

InstanceServer::Claim InstanceServer::claim(const QString& name, const QByteArray& message)
{
    QLockFile lock(SingleInstance::socketPath(name) + QStringLiteral(".lock"));
    lock.setStaleLockTime(30000);
    // A start stuck for longer than this must not block us for ever: go on
    // without the lock then.
    const bool locked = lock.tryLock(10000);
    Claim result = Failed;
    if (SingleInstance::notifyRunning(name, message))
        result = Notified;
    else if (listen(name))
        result = Listening;
    if (locked)
        lock.unlock();
    return result;
}

void InstanceServer::onNewConnection()
{
    while (server_ && server_->hasPendingConnections()) {
        QLocalSocket* client = server_->nextPendingConnection();
        auto buffer = std::make_shared<QByteArray>();
        auto read = [this, client, buffer] {
            buffer->append(client->readAll());
            int end;
            while ((end = buffer->indexOf('\n')) >= 0) {
                const QByteArray line = buffer->left(end).trimmed();
                buffer->remove(0, end + 1);
                if (line.isEmpty())
                    continue;
                if (client->state() == QLocalSocket::ConnectedState)
                    client->write("OK\n");
                emit messageReceived(line);
                if (line == SingleInstance::RestoreRequest)
                    emit restoreRequested();
            }
        };
        connect(client, &QLocalSocket::readyRead, this, read);
        connect(client, &QLocalSocket::disconnected, this, [client, read] {
            read();
            client->deleteLater();
        });
        if (client->bytesAvailable() > 0)
            read();
    }
}
