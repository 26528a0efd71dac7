/*
 * Binds the name, two dates and two amounts of a project to PROYECTO.DB and checks them before
 * saving. The base card calls the overrides for a new code, the first focus and the check, and the
 * card is registered with the generic list.
 */
#include "masterdata/FichaProyectos.h"

#include "core/controls/Get.h"
#include "engine/Globales.h"
#include "masterdata/ShwTablas.h"
#include "core/services/Mensajes.h"
#include "platform/widgets/LineEdit.h"

Precreado<TFichaProyecto> FichaProyecto;

TFichaProyecto::TFichaProyecto(QWidget* parent)
    : TFichaMaestra(QStringLiteral("PROYECTO.DB"), QStringLiteral("Proyectos"), parent)
{
    setObjectName(QStringLiteral("FichaProyecto"));
    Nombre = texto("NOMBRE", QStringLiteral("Nombre:"));
    FechaInicio = fecha("INICIO", QStringLiteral("Fecha Inicio:"));
    FechaFin = fecha("FIN", QStringLiteral("Fecha Fin:"));
    Ingresos = importe("INGRESOS", QStringLiteral("Ingresos:"), true);
    Gastos = importe("GASTOS", QStringLiteral("Gastos:"), true);
}

QString TFichaProyecto::NuevoCodigo()
{
    return SiguienteCodigo(QStringLiteral("PROYECTO.DB"));
}

void TFichaProyecto::Inicia(bool)
{
    enfoca(Nombre);
}

QWidget* TFichaProyecto::PuedoGrabar()
{
    // A blank name is refused first, without a message.
    if (Nombre->text().trimmed().isEmpty())
        return Nombre;
    // Both dates are optional: an empty one passes, and one that is filled in but not valid gets
    // the message and the focus.
    for (TGetDate* f : {FechaInicio, FechaFin})
        if (!f->EsVacia() && !f->EsValida()) {
            MuestraMensaje(QStringLiteral("La fecha no es válida."), TipoInformacion, BotonAceptar);
            return f;
        }
    return nullptr;
}

// The generic list opens this card for its letter.
static const bool registrada = RegistraFichaTablas(QStringLiteral("P"), FichaConModoYClave(FichaProyecto));
