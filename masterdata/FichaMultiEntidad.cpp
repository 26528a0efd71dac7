/*
 * Edits one row of the shared entity list, found by its name instead of by a code. The constructor
 * binds four texts to their columns; on saving, PuedoGrabar trims and checks them and ClaveFila
 * gives the name as the row's key. The remaining overrides supply the first focus, the messages
 * and the field that holds the key.
 */
#include "masterdata/FichaMultiEntidad.h"

#include "engine/Globales.h"
#include "engine/Ui.h"
#include "platform/widgets/LineEdit.h"

Precreado<TFichaEntidad> FichaEntidad;

TFichaEntidad::TFichaEntidad(QWidget* parent)
    : TFichaMaestra(QStringLiteral("Multi.db"), QStringLiteral("Entidad"), parent, &RutaBases)
{
    setObjectName(QStringLiteral("FichaEntidad"));
    // NuevoCodigo returns an empty text to match: the name is the key.
    sinCodigo();
    VarNombre = texto(QStringLiteral("NOMBRE"), QStringLiteral("Entidad:"));
    VarNif = texto(QStringLiteral("NIF"), QStringLiteral("N.I.F:"));
    VarProvincia = texto(QStringLiteral("PROVINCIA"), QStringLiteral("Provincia:"));
    VarComunidad = texto(QStringLiteral("COMUNIDAD"), QStringLiteral("Comunidad:"));
}

void TFichaEntidad::Inicia(bool)
{
    VarNombre->setFocus();
}

QWidget* TFichaEntidad::PuedoGrabar()
{
    const struct {
        LineEdit* edicion;
        const char* texto;
    } obligatorios[] = {
        {VarNombre, "El Campo Nombre no puede estar vacío"},
        {VarNif, "El Campo Nif no puede estar vacío"},
        {VarProvincia, "El Campo Provincia no puede estar vacío"},
        {VarComunidad, "El Campo Comunidad no puede estar vacío"},
    };
    // What is saved is trimmed, the name that keys the row above all.
    for (const auto& o : obligatorios)
        o.edicion->setText(o.edicion->text().trimmed());
    // Runs after all four are trimmed, so a field of blanks counts as empty; the first one found,
    // in the order listed, gets the warning.
    for (const auto& o : obligatorios)
        if (o.edicion->text().isEmpty()) {
            Ui().aviso(QString::fromUtf8(o.texto));
            return o.edicion;
        }
    return nullptr;
}

std::vector<db::Value> TFichaEntidad::ClaveFila() const
{
    return {VarNombre->text().trimmed()};
}

QString TFichaEntidad::TextoDuplicado() const
{
    return QStringLiteral("¡a Entidad Está Duplicada!");
}

void TFichaEntidad::AvisaDuplicado(const QString& texto)
{
    Ui().aviso(texto);
}

QWidget* TFichaEntidad::CampoClave() const
{
    return VarNombre;
}

QString TFichaEntidad::TextoNoExiste() const
{
    // Nombre is the base's Clave, not the text now in VarNombre.
    return QStringLiteral("La entidad ") + Nombre + QStringLiteral(" ya no existe en la lista.");
}
