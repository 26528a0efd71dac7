#include "engine/Ui.h"
#include "platform/values/Errores.h"

namespace {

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
    void error(const QString& texto) override { falla(texto); }
    std::unique_ptr<Espera> espera(const QString&, const QString&) override
    {
        struct Nada final : Espera { void ponTexto(const QString&) override {} };
        return std::make_unique<Nada>();
    }
    bool pideTexto(const QString& titulo, const QString&, QString&) override { falla(titulo); return false; }
    QString seleccionaCarpeta(const QString& titulo) override { falla(titulo); return {}; }
    void procesaEventos() override {}
private:
    [[noreturn]] static void falla(const QString& texto)
    {
        throw Error(QStringLiteral("No hay interfaz de usuario para mostrar: ") + texto);
    }
};

SinServicios sinServicios;
Servicios* actuales = &sinServicios;

} // namespace

// Services that do not offer these dialogs refuse them loudly.
bool Servicios::pideNumero(PeticionNumero& p) { sinInterfaz(p.titulo); }
QString Servicios::pideFichero(const PeticionFichero& p) { sinInterfaz(p.titulo); }
bool Servicios::abreDocumento(const QString& ruta) { sinInterfaz(ruta); }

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

Servicios& Ui() { return *actuales; }

Servicios* EstableceUi(Servicios* s)
{
    Servicios* previos = actuales;
    actuales = s ? s : &sinServicios;
    return previos;
}
