/*
 * Builds the three cards for staff posts, which share PERSONAL.DB and are told apart by the letter
 * in TIPO. The common class adds the name, the code, the check and the letter written on saving;
 * each derived constructor then adds the fields of its kind. FichaPersonalDeTipo picks the card
 * from that same letter.
 */
#include "masterdata/FichaPersonal.h"

#include "engine/Globales.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QRegularExpressionValidator>

Precreado<TFPersonalFuncionario> FPersonalFuncionario;
Precreado<TFPersonalLaboral> FPersonalLaboral;
Precreado<TFPersonalEventual> FPersonalEventual;

TFichaPersonal* FichaPersonalDeTipo(const QString& tipo)
{
    if (tipo == QLatin1String("F"))
        return FPersonalFuncionario.get();
    if (tipo == QLatin1String("L"))
        return FPersonalLaboral.get();
    if (tipo == QLatin1String("E"))
        return FPersonalEventual.get();
    return nullptr;
}

TFichaPersonal::TFichaPersonal(const QString& tipo, const QString& titulo)
    : TFichaMaestra(QStringLiteral("PERSONAL.DB"), titulo), tipo_(tipo)
{
    cNombre = texto("NOMBRE", QStringLiteral("Denominación:"));
}

LineEdit* TFichaPersonal::digitos(const QString& columna, const QString& etiqueta)
{
    LineEdit* e = texto(columna, etiqueta);
    // The pattern also matches an empty text, so the field can be left blank. The edit owns the
    // validator.
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), e));
    e->setMaximumWidth(50);
    return e;
}

QString TFichaPersonal::NuevoCodigo()
{
    // The three kinds take their codes from the same table, so they share one numbering.
    return SiguienteCodigo(QStringLiteral("PERSONAL.DB"));
}

void TFichaPersonal::Inicia(bool hallado)
{
    // A new post starts with one place. The derived constructors create nPlazas, so a new kind of
    // card must create it too or this would use a null pointer.
    if (!hallado)
        nPlazas->setText(QStringLiteral("1"));
    enfoca(cNombre);
}

QWidget* TFichaPersonal::PuedoGrabar()
{
    return cNombre->text().trimmed().isEmpty() ? cNombre : nullptr;
}

void TFichaPersonal::Graba(db::Table& t)
{
    // The letter has no field on the card, so it is written here from the constructor's argument.
    t.setString("TIPO", tipo_);
}

TFPersonalFuncionario::TFPersonalFuncionario() : TFichaPersonal(QStringLiteral("F"), QStringLiteral("Personal Funcionario"))
{
    setObjectName(QStringLiteral("FPersonalFuncionario"));
    // GRUPO accepts any text, unlike NIVEL and PLAZAS, which take digits.
    nGrupo = texto("GRUPO", QStringLiteral("Grupo:"));
    nGrupo->setMaximumWidth(50);
    nNivel = digitos("NIVEL", QStringLiteral("Nivel:"));
    nPlazas = digitos("PLAZAS", QStringLiteral("Nº de Plazas: "));
    nSueldo = importe("SUELDO", QStringLiteral("Sueldo:"));
    ntrienios = importe("TRIENIOS", QStringLiteral("Trienios:"));
    nPagasExtra = importe("EXTRAS", QStringLiteral("Pagas Extras:"));
    nDestino = importe("DESTINO", QStringLiteral("C. de Destino:"));
    nEspecifico = importe("ESPECIFICO", QStringLiteral("C. Específico:"));
}

TFPersonalLaboral::TFPersonalLaboral() : TFichaPersonal(QStringLiteral("L"), QStringLiteral("Personal Laboral Fijo"))
{
    setObjectName(QStringLiteral("FPersonalLaboral"));
    cClasificacion = texto("CLASIFICACION", QStringLiteral("Clasif. Laboral:"));
    nSueldo = importe("SUELDO", QStringLiteral("Retribuciones Básicas:"));
    // Same column as the Trienios of the other card, under another label. Fields this card does
    // not create stay null.
    ntrienios = importe("TRIENIOS", QStringLiteral("Otras Remuneraciones:"));
    nPlazas = digitos("PLAZAS", QStringLiteral("Nº de Plazas: "));
}

TFPersonalEventual::TFPersonalEventual() : TFichaPersonal(QStringLiteral("E"), QStringLiteral("Personal Laboral Eventual"))
{
    setObjectName(QStringLiteral("FPersonalEventual"));
    // CLASIFICACION holds the function here, cut to 40 characters; ntrienios stays null.
    cClasificacion = texto("CLASIFICACION", QStringLiteral("Función:"));
    cClasificacion->setMaxLength(40);
    nSueldo = importe("SUELDO", QStringLiteral("Retribuciones Anuales:"));
    nPlazas = digitos("PLAZAS", QStringLiteral("Nº de Plazas: "));
}
