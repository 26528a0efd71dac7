// The library's export: one call runs the whole application.
#include "core/shell/Arranque.h"

#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/shell/PreCarga.h"
#include "core/services/Precreado.h"
#include "core/services/ServiciosConsola.h"
#include "core/shell/ServiciosQt.h"
#include "core/controls/Teclado.h"
#include "core/shell/VentanaPrincipal.h"
#include "platform/db/Database.h"
#include "platform/sys/SingleInstance.h"
#include "platform/values/Errores.h"
#include "platform/values/NumerosC.h"
#include "platform/values/Win1252.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QFile>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTimer>
#include <QTranslator>

#include <cstdio>
#include <dlfcn.h>
#include <memory>

namespace {

QString cadenaCorta(const unsigned char* p)
{
    if (!p)
        return {};
    return Win1252::decodifica(reinterpret_cast<const char*>(p + 1), int(p[0]));
}

// The application object the library makes when the host has none. An
// exception that slipped past every guard is shown instead of ending the run.
class AplicacionTesmar final : public QApplication {
public:
    AplicacionTesmar(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receptor, QEvent* evento) override
    {
        try {
            return QApplication::notify(receptor, evento);
        } catch (const Error& e) {
            avisa(e.mensaje());
        } catch (const std::exception& e) {
            avisa(QString::fromLocal8Bit(e.what()));
        } catch (...) {
            avisa(QStringLiteral("Error desconocido"));
        }
        return false;
    }

private:
    static void avisa(const QString& texto)
    {
        try {
            Ui().error(texto);
        } catch (...) {
            std::fprintf(stderr, "Tesmar2: %s\n", qPrintable(texto));
        }
    }
};

long memoriaResidenteKb()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& linea : f.readAll().split('\n'))
        if (linea.startsWith("VmRSS:"))
            return linea.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

void anotaTiempos(const QString& fichero)
{
    QFile f(fichero);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return;
    f.write(QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + ' '
            + QByteArray::number(qint64(memoriaResidenteKb())) + '\n');
}

void leeEntorno(OpcionesArranque& o)
{
    if (qEnvironmentVariableIntValue("TESMAR2_AUTOCIERRE") == 1)
        o.cierreAutomatico = true;
    if (qEnvironmentVariableIsSet("TESMAR2_CAPTURA"))
        o.captura = qEnvironmentVariable("TESMAR2_CAPTURA");
    if (qEnvironmentVariableIsSet("TESMAR2_TIEMPOS"))
        o.tiempos = qEnvironmentVariable("TESMAR2_TIEMPOS");
}

// The few texts of Qt's file dialog that Debian's Spanish catalogue lacks
// (the kind column: "Folder", "File").
class TraduccionesPropias final : public QTranslator {
public:
    QString translate(const char* contexto, const char* fuente, const char* desambiguacion, int n) const override
    {
        (void)desambiguacion;
        (void)n;
        if (qstrcmp(contexto, "QAbstractFileIconProvider") != 0 && qstrcmp(contexto, "QFileIconProvider") != 0)
            return {};
        static const char* const kTextos[][2] = {
            {"Folder", "Carpeta"},   {"File Folder", "Carpeta"}, {"File", "Archivo"},
            {"%1 File", "Archivo %1"}, {"Drive", "Unidad"},     {"Shortcut", "Acceso directo"},
            {"Alias", "Alias"},      {"Unknown", "Desconocido"},
        };
        for (const auto& t : kTextos)
            if (qstrcmp(fuente, t[0]) == 0)
                return QString::fromUtf8(t[1]);
        return {};
    }
    bool isEmpty() const override { return false; }
};

void cargaTraducciones(QApplication* app, std::vector<std::unique_ptr<QTranslator>>& traductores)
{
    // Dates in Qt's own dialogs ("16 dic.", not "16 Dec").
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    {
        auto t = std::make_unique<TraduccionesPropias>();
        app->installTranslator(t.get());
        traductores.push_back(std::move(t));
    }
    // Qt's own dialogs (files, printing, page set-up) in Spanish, from
    // Debian's qt6-translations-l10n.
    for (const char* nombre : {"qtbase_es", "qt_es"}) {
        auto t = std::make_unique<QTranslator>();
        if (t->load(QLatin1String(nombre), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
            app->installTranslator(t.get());
            traductores.push_back(std::move(t));
        }
    }
}

// The host keeps the library that ran before an update until this one has
// shown its main window; it offers Tesmar2VentanaMostrada to hear it.
void avisaAlAnfitrion()
{
    using Aviso = void (*)();
    if (auto aviso = reinterpret_cast<Aviso>(dlsym(RTLD_DEFAULT, "Tesmar2VentanaMostrada")))
        aviso();
}

} // namespace

extern "C" int ArrancaPrograma(const unsigned char* pEntidad, const unsigned char* pCif,
                               const unsigned char* pProvincia, const unsigned char* pComunidad,
                               const unsigned char* pEjercicio)
{
    const QString entidad = cadenaCorta(pEntidad), cif = cadenaCorta(pCif), provincia = cadenaCorta(pProvincia),
                  comunidad = cadenaCorta(pComunidad), ejercicio = cadenaCorta(pEjercicio);

    std::unique_ptr<QApplication> propia;
    if (!QCoreApplication::instance()) {
        // Qt's file dialog writes its dates in the system locale: Spanish
        // ones unless the user chose a locale for dates.
        if (qEnvironmentVariableIsEmpty("LC_ALL") && qEnvironmentVariableIsEmpty("LC_TIME")
            && !qEnvironmentVariable("LANG").startsWith(QLatin1String("es")))
            qputenv("LC_TIME", "es_ES.UTF-8");
        static int argc = 1;
        static char nombre[] = "Tesmar2";
        static char* argv[] = {nombre, nullptr};
        propia = std::make_unique<AplicacionTesmar>(argc, argv);
    } else if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        std::fprintf(stderr, "Tesmar2: the host made an application object without widgets\n");
        return -1;
    }
    auto* app = static_cast<QApplication*>(QCoreApplication::instance());
    // Also under a host's application object, whatever the host set since:
    // the files we write never take the desktop's decimal comma.
    NumerosEnC();

    OpcionesArranque& opciones = OpcionesDeArranque();
    leeEntorno(opciones);

    // A second start asks the running one to come forward and goes away:
    // its job is done, so it ends with success.
    InstanceServer servidor;
    switch (servidor.claim(opciones.nombreInstancia)) {
    case InstanceServer::Notified:
        return 0;
    case InstanceServer::Failed:
        std::fprintf(stderr, "Tesmar2: cannot listen for a second start (%s)\n",
                     qPrintable(SingleInstance::socketPath(opciones.nombreInstancia)));
        break;
    case InstanceServer::Listening:
        break;
    }

    static ServiciosQt serviciosQt;
    // An unattended run has nobody to answer a box: the texts go to the error
    // stream and the default button is taken.
    static ServiciosConsola serviciosConsola;
    Servicios* serviciosPrevios = nullptr;
    const bool instalaServicios = opciones.instalaServiciosQt;
    if (instalaServicios)
        serviciosPrevios = EstableceUi(opciones.cierreAutomatico ? static_cast<Servicios*>(&serviciosConsola)
                                                                 : static_cast<Servicios*>(&serviciosQt));
    // Also into a host's own application object: the dialogs are ours.
    std::vector<std::unique_ptr<QTranslator>> traductores;
    cargaTraducciones(app, traductores);

    int resultado = 0;
    bool cursorPuesto = false;
    std::unique_ptr<TCargando> cargando;
    try {
        PonEntidad(entidad, cif, provincia, comunidad);
        Ejercicio = Corta(ejercicio, Ancho::Ejercicio);

        cargando = std::make_unique<TCargando>();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        cursorPuesto = true;
        cargando->show();
        cargando->repaint();

        app->setQuitOnLastWindowClosed(false);
        QGuiApplication::setApplicationDisplayName(QString());

        Principal = new TPrincipal();
        QObject::connect(&servidor, &InstanceServer::restoreRequested, Principal, &TPrincipal::WMRestaurar);

        QApplication::restoreOverrideCursor();
        cursorPuesto = false;
        cargando.reset();

        QEventLoop bucle;
        QPointer<TPrincipal> principal = Principal;
        QObject::connect(Principal, &TPrincipal::cerrada, &bucle, &QEventLoop::quit, Qt::QueuedConnection);
        QObject::connect(Principal, &QObject::destroyed, &bucle, &QEventLoop::quit, Qt::QueuedConnection);
        QObject::connect(Principal, &TPrincipal::iniciada, Principal, [principal, &opciones] {
            if (!principal)
                return;
            if (!opciones.tiempos.isEmpty())
                anotaTiempos(opciones.tiempos);
            if (opciones.trasIniciar)
                opciones.trasIniciar(principal);
            if (!opciones.captura.isEmpty()) {
                // Let the window paint itself completely first.
                QTimer::singleShot(500, principal, [principal, &opciones] {
                    principal->grab().save(opciones.captura, "PNG");
                    opciones.cierreAutomatico = true;
                    principal->close();
                });
            } else if (opciones.cierreAutomatico) {
                QTimer::singleShot(0, principal, [principal] { principal->close(); });
            }
        });
        Principal->showMaximized();
        avisaAlAnfitrion();
        bucle.exec();
    } catch (const Error& e) {
        std::fprintf(stderr, "Tesmar2: %s\n", qPrintable(e.mensaje()));
        resultado = -1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Tesmar2: %s\n", e.what());
        resultado = -1;
    } catch (...) {
        resultado = -1;
    }
    if (cursorPuesto)
        QApplication::restoreOverrideCursor();
    cargando.reset();

    // Everything of the run goes while the application object still exists.
    LiberaPrecreados();
    delete Principal;
    Principal = nullptr;
    DesinstalaTeclado();
    db::closeAll();
    servidor.close();
    if (instalaServicios)
        EstableceUi(serviciosPrevios);
    for (auto& t : traductores)
        app->removeTranslator(t.get());
    traductores.clear();
    propia.reset();
    return resultado;
}
