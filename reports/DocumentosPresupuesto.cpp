// The budget-document commands of the main window: each loads the merge
// values and shows the dossier editor on its document.
#include "core/services/Comandos.h"
#include "engine/CamposDocumentos.h"

namespace {

struct OrdenDocumento {
    const char* manejador;
    int tipo;
    const char* titulo;   // the hint of the menu item
};

const OrdenDocumento ordenes[] = {
    {"MnPortadaClick", 0, "Portada del Presupuesto"},
    {"MnCopiaCertificadaClick", 1, "Copia Certificada"},
    {"MnMemoriaExplicativaClick", 2, "Memoria Explicativa"},
    {"MnSituaciondelaDeudaClick", 3, "Situación de la Deuda"},
    {"MnInversionesCuatrienalesClick", 4, "Plan de Inversiones Cuatrienales"},
    {"MnInformeEconomicoClick", 5, "Informe económico"},
    {"MnBasesdeEjecucionClick", 6, "Bases de Ejecución del Presupuesto"},
    {"MnExpedientedeTramitacionClick", 7, "Expediente de Tramitación"},
    {"MnRemisinyAnunciosClick", 8, "Edicto, Remisión y Anuncios"},
    {"MnInformeEstabilidadPptoClick", 9, "Informe de Estabilidad Presupuestaria"},
};

const bool comandos = [] {
    for (const OrdenDocumento& o : ordenes)
        RegistraComando(
            QString::fromUtf8(o.manejador),
            [o] {
                if (o.tipo == 9)
                    CargaEstabilidadPpto();
                else
                    CargaCamposTexto();
                ServicioEditaDocumento()(o.tipo, QString::fromUtf8(o.titulo));
            },
            [] { return bool(ServicioEditaDocumento()); });
    return true;
}();

} // namespace
