#include "engine/Ui.h"
#include "platform/values/Errores.h"
#include "platform/db/LockWait.h"
#include <QCoreApplication>
#include <QThread>

namespace {

// Being noreturn, it lets the defaults below that return a value end without a return statement.
[[noreturn]] void sinInterfaz(const QString& texto)
{
    throw Error(QStringLiteral("No hay interfaz de usuario para mostrar: ") + texto);
}

// Stands in until real services are installed: any question is an error,
// so nothing is ever answered silently for the user.
class SinServicios final : public Servicios {
public:
    int mensaje(const QString& texto, int, Botones) override { falla(texto); return mrCancel; }
    void aviso(const QString& texto, const QString&, bool) override { falla(texto); }
    void error(const QString& texto, const QString&) override { falla(texto); }
    // A wait window asks nothing, so a tool without a GUI gets an inert object and its long tasks
    // run on instead of failing.
    std::unique_ptr<Espera> espera(const QString&, const QString&) override
    {
        struct Nada final : Espera { void ponTexto(const QString&) override {} };
        return std::make_unique<Nada>();
    }
    bool pideTexto(const QString& titulo, const QString&, QString&, int) override { falla(titulo); return false; }
    QString seleccionaCarpeta(const QString& titulo) override { falla(titulo); return {}; }
    void procesaEventos() override {}
private:
    [[noreturn]] static void falla(const QString& texto)
    {
        throw Error(QStringLiteral("No hay interfaz de usuario para mostrar: ") + texto);
    }
};

SinServicios sinServicios;
// Not owned: installed services must outlive their time here, or be replaced before they are
// destroyed.
Servicios* actuales = &sinServicios;
int mostrados = 0;

// What Ui() hands out: the installed services, counting every box shown, so
// a refused check can tell whether it has been explained already.
class Contados final : public Servicios {
public:
    int mensaje(const QString& t, int tipo, Botones b) override
    {
        // Counted before forwarding, so a box counts even when the services throw instead of
        // showing it.
        ++mostrados;
        return actuales->mensaje(t, tipo, b);
    }
    void aviso(const QString& t, const QString& titulo, bool error) override
    {
        ++mostrados;
        actuales->aviso(t, titulo, error);
    }
    void error(const QString& t, const QString& detalle) override
    {
        ++mostrados;
        actuales->error(t, detalle);
    }
    std::unique_ptr<Espera> espera(const QString& titulo, const QString& t) override { return actuales->espera(titulo, t); }
    bool pideTexto(const QString& titulo, const QString& etiqueta, QString& valor, int longitud) override
    {
        return actuales->pideTexto(titulo, etiqueta, valor, longitud);
    }
    // Servicios has a throwing default for this call, so without this override the request would
    // stop there and never reach the installed dialog.
    bool pideNumero(PeticionNumero& p) override { return actuales->pideNumero(p); }
    bool pideFechas(PeticionFechas& p) override { return actuales->pideFechas(p); }
    QString pideClasificacion(const QString& tipo) override { return actuales->pideClasificacion(tipo); }
    QString seleccionaCarpeta(const QString& titulo) override { return actuales->seleccionaCarpeta(titulo); }
    std::unique_ptr<Progreso> progreso(FormaProgreso forma, const QString& titulo, int pasos) override
    {
        return actuales->progreso(forma, titulo, pasos);
    }
    QString pideFichero(const PeticionFichero& p) override { return actuales->pideFichero(p); }
    bool abreDocumento(const QString& ruta) override { return actuales->abreDocumento(ruta); }
    void procesaEventos() override { actuales->procesaEventos(); }
};
Contados contados;

} // namespace

// The count runs on across EstableceUi calls and is never reset, so only a difference means
// anything: 3 before a check and 4 after it means one box was requested meanwhile.
int MensajesMostrados() { return mostrados; }

// Services that do not offer these dialogs refuse them loudly.
bool Servicios::pideNumero(PeticionNumero& p) { sinInterfaz(p.titulo); }
QString Servicios::pideFichero(const PeticionFichero& p) { sinInterfaz(p.titulo); }
bool Servicios::abreDocumento(const QString& ruta) { sinInterfaz(ruta); }

// Progress is only display, so the default is silent rather than an error; the inherited
// cancelado() stays false and the run goes on to its end.
std::unique_ptr<Progreso> Servicios::progreso(FormaProgreso, const QString&, int)
{
    struct SinVentana final : Progreso {
        void ponPasos(int) override {}
        void ponPaso(int) override {}
        void ponTexto(const QString&, const QString&) override {}
    };
    return std::make_unique<SinVentana>();
}
bool Servicios::pideFechas(PeticionFechas& p) { sinInterfaz(p.titulo); }
QString Servicios::pideClasificacion(const QString& tipo) { sinInterfaz(tipo); }

Servicios& Ui() { return contados; }

Servicios* EstableceUi(Servicios* s)
{
    // A wait for a table another user holds shows the wait window, on the
    // thread of the windows only.
    static const bool aviso = [] {
        // Ui() is called when a wait happens, not at registration, so the window comes from the
        // services installed by then.
        db::setLockWaitNotice([]() -> std::shared_ptr<void> {
            const QCoreApplication* app = QCoreApplication::instance();
            if (!app || QThread::currentThread() != app->thread())
                return nullptr;
            // The shared_ptr<void> keeps the Espera deleter, so the window closes when its last
            // holder lets go.
            return std::shared_ptr<Espera>(
                Ui().espera(QStringLiteral("Tablas ocupadas"),
                            QStringLiteral("Otro usuario está modificando las tablas del ejercicio. "
                                           "Se espera a que termine..."))
                    .release());
        });
        return true;
    }();
    (void)aviso;
    Servicios* previos = actuales;
    actuales = s ? s : &sinServicios;
    return previos;
}
