// One running instance per name: the listening side, the request of a second
// start, a socket left behind by a dead instance.
#include "common/TestUtil.h"
#include "platform/sys/SingleInstance.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalServer>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// Each test gets its own runtime folder, so tests never meet a real instance.
class Instancia : public ::testing::Test {
protected:
    void SetUp() override
    {
        previo_ = qgetenv("XDG_RUNTIME_DIR");
        QString p = runtime_.path();
        p.chop(1);
        qputenv("XDG_RUNTIME_DIR", p.toLocal8Bit());
    }
    void TearDown() override { qputenv("XDG_RUNTIME_DIR", previo_); }
    testutil::TempFolder runtime_;
    QByteArray previo_;
};

} // namespace

TEST_F(Instancia, SecondStartReachesTheRunningOne)
{
    EXPECT_FALSE(SingleInstance::isRunning(QStringLiteral("Tesmar2")));
    EXPECT_FALSE(SingleInstance::notifyRunning(QStringLiteral("Tesmar2")));

    InstanceServer primero;
    ASSERT_TRUE(primero.listen(QStringLiteral("Tesmar2")));
    EXPECT_TRUE(SingleInstance::socketPath(QStringLiteral("Tesmar2")).startsWith(runtime_.path()));
    QSignalSpy restaura(&primero, &InstanceServer::restoreRequested);
    QSignalSpy mensajes(&primero, &InstanceServer::messageReceived);

    EXPECT_TRUE(SingleInstance::isRunning(QStringLiteral("Tesmar2")));
    EXPECT_TRUE(SingleInstance::notifyRunning(QStringLiteral("Tesmar2")));
    EXPECT_TRUE(restaura.wait(2000));
    EXPECT_EQ(restaura.count(), 1);
    ASSERT_GE(mensajes.count(), 1);
    EXPECT_EQ(mensajes.last().at(0).toByteArray(), QByteArray("RESTAURAR"));

    // Another name is another program.
    EXPECT_FALSE(SingleInstance::isRunning(QStringLiteral("Otro")));

    // A live instance's socket is never taken over.
    InstanceServer segundo;
    EXPECT_FALSE(segundo.listen(QStringLiteral("Tesmar2")));
    EXPECT_TRUE(primero.isListening());
    EXPECT_EQ(segundo.claim(QStringLiteral("Tesmar2")), InstanceServer::Notified);
    EXPECT_FALSE(segundo.isListening());
    EXPECT_TRUE(restaura.wait(2000));
}

TEST_F(Instancia, ClaimListensWhenAloneAndEndsWithTheInstance)
{
    {
        InstanceServer unico;
        EXPECT_EQ(unico.claim(QStringLiteral("Tesmar2")), InstanceServer::Listening);
        EXPECT_TRUE(SingleInstance::isRunning(QStringLiteral("Tesmar2")));
    }
    EXPECT_FALSE(SingleInstance::isRunning(QStringLiteral("Tesmar2")));
}

TEST_F(Instancia, SocketOfADeadInstanceIsRemoved)
{
    // What a crashed instance leaves: the socket file, nobody listening.
    const QString ruta = SingleInstance::socketPath(QStringLiteral("Tesmar2"));
    {
        QLocalServer muerto;
        muerto.setSocketOptions(QLocalServer::UserAccessOption);
        ASSERT_TRUE(muerto.listen(ruta));
        // Qt removes the file on close; keep a copy of what a crash leaves.
    }
    testutil::writeFile(ruta, "");
    ASSERT_TRUE(QFile::exists(ruta));
    EXPECT_FALSE(SingleInstance::isRunning(QStringLiteral("Tesmar2")));
    EXPECT_FALSE(SingleInstance::notifyRunning(QStringLiteral("Tesmar2")));

    InstanceServer nuevo;
    EXPECT_EQ(nuevo.claim(QStringLiteral("Tesmar2")), InstanceServer::Listening);
    EXPECT_TRUE(SingleInstance::isRunning(QStringLiteral("Tesmar2")));
}
