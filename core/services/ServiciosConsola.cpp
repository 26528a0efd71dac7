/*
 * Answers each request for user interaction at once, writing messages to stderr and returning
 * fixed results, so an unattended run does not wait.
 */
#include "core/services/ServiciosConsola.h"
#include "core/services/Pregunta.h"
#include <cstdio>

// With BotonNoPorDefecto in the set, the result is mrNo if BotonNo is there too and mrCancel if
// not. Without that flag it is mrOk, whichever buttons were offered.
int ServiciosConsola::mensaje(const QString& texto, int, Botones botones)
{
    std::fprintf(stderr, "%s\n", qPrintable(texto));
    // Nobody answers an unattended run: a question that cannot be undone gets its safe answer.
    if (botones & BotonNoPorDefecto)
        return (botones & BotonNo) ? mrNo : mrCancel;
    return mrOk;
}

void ServiciosConsola::aviso(const QString& texto, const QString&, bool)
{
    std::fprintf(stderr, "%s\n", qPrintable(texto));
}

void ServiciosConsola::error(const QString& texto, const QString& detalle)
{
    std::fprintf(stderr, "ERROR: %s\n", qPrintable(texto));
    if (!detalle.isEmpty())
        std::fprintf(stderr, "  (%s)\n", qPrintable(detalle));
}

std::unique_ptr<Espera> ServiciosConsola::espera(const QString&, const QString&)
{
    struct SinVentana final : Espera { void ponTexto(const QString&) override {} };
    // The caller gets a real object, not null, so ponTexto can be called on it.
    return std::make_unique<SinVentana>();
}

bool ServiciosConsola::pideTexto(const QString&, const QString&, QString&, int) { return false; }

QString ServiciosConsola::seleccionaCarpeta(const QString&) { return {}; }

QString ServiciosConsola::pideFichero(const PeticionFichero&) { return {}; }

bool ServiciosConsola::abreDocumento(const QString& ruta)
{
    std::fprintf(stderr, "Documento escrito: %s\n", qPrintable(ruta));
    return false;
}
