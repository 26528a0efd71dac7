/*
 * Prepares the process so that a test can start the whole program inside it, and puts it back
 * afterwards. The start options, today's date, the modal handler and the engine's globals are
 * shared by the process, so SetUp gives them known values and TearDown resets them for the next
 * test. A test lays out its year folders and hooks first and then calls arranca, which blocks
 * until the run ends or the watchdog ends it.
 */
#include "Entorno.h"

#include "core/services/Precreado.h"
#include "core/shell/VentanaPrincipal.h"
#include "platform/db/LockWait.h"
#include "platform/values/Win1252.h"

namespace shelltest {

QByteArray cadenaCorta(const QString& texto)
{
    QByteArray b = Win1252::codifica(texto);
    // The size counts encoded bytes: "LEÓN" gives 4 followed by four bytes. One byte cannot
    // express more than 255.
    b.prepend(char(b.size()));
    return b;
}

void Entorno::SetUp()
{
    runtimePrevio_ = qgetenv("XDG_RUNTIME_DIR");
    QString rt = runtime_.path();
    rt.chop(1);
    qputenv("XDG_RUNTIME_DIR", rt.toLocal8Bit());
    ReiniciaGlobales();
    programa_ = testutil::makeProgramFolder(carpeta_);
    OpcionesDeArranque() = OpcionesArranque();
    OpcionesDeArranque().rutaPrograma = programa_;
    OpcionesDeArranque().instalaServiciosQt = false;
    EstableceHoy(QDate(2024, 5, 10));
    // A table another program holds is given up within the watchdog's time.
    db::setLockWaitMs(3000);
}

void Entorno::TearDown()
{
    EstableceHoy(QDate());
    EstableceManejadorModal({});
    OpcionesDeArranque() = OpcionesArranque();
    LiberaPrecreados();
    // Closed while the temporary folders still exist: they are members, destroyed after TearDown.
    db::closeAll();
    ReiniciaGlobales();
    qputenv("XDG_RUNTIME_DIR", runtimePrevio_);
    EXPECT_FALSE(vigilanteSalto_) << "a run waited for a user and was ended";
}

int Entorno::arranca(const QString& anio)
{
    // Nothing in a test may wait for a user: after 30 s every window goes.
    QTimer vigilante;
    vigilante.setSingleShot(true);
    QObject::connect(&vigilante, &QTimer::timeout, [this] {
        vigilanteSalto_ = true;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = qobject_cast<QDialog*>(w))
                d->reject();
        if (Principal) {
            OpcionesDeArranque().cierreAutomatico = true;
            Principal->close();
        }
    });
    vigilante.start(30000);
    // Named variables, because the export receives pointers into these buffers and they must live
    // until it returns.
    const QByteArray e = cadenaCorta(QStringLiteral("AYUNTAMIENTO DE VILLAPRUEBA")), c = cadenaCorta(QStringLiteral("P9999999G")),
                     p = cadenaCorta(QStringLiteral("LEÓN")), r = cadenaCorta(QStringLiteral("CASTILLA Y LEÓN")),
                     a = cadenaCorta(anio);
    auto u = [](const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); };
    return ArrancaPrograma(u(e), u(c), u(p), u(r), u(a));
}

void Entorno::preparaAnio(const QString& anio, bool enConfig)
{
    EscribeIniAnio(programa_, anio, enConfig);
}

} // namespace shelltest
