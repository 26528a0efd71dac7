/*
 * Binds the details of a third party to TERCEROS.DB, including a bank account edited in four parts
 * but stored in one column. The base card moves the plain texts by their column names; the account
 * group needs functions of its own, given in the constructor.
 */
#include "masterdata/FichaTerceros.h"

#include "engine/Globales.h"
#include "masterdata/ShwTablas.h"
#include "masterdata/GrupoCCC.h"
#include "platform/db/Table.h"
#include "platform/widgets/LineEdit.h"

Precreado<TFichaTercero> FichaTercero;

TFichaTercero::TFichaTercero(QWidget* parent)
    : TFichaMaestra(QStringLiteral("TERCEROS.DB"), QStringLiteral("Terceros"), parent)
{
    setObjectName(QStringLiteral("FichaTercero"));
    nDocumento = texto("DOCUMENTO", QStringLiteral("Nº. Documento:"));
    Nombre = texto("NOMBRE", QStringLiteral("Nombre:"));
    Dir1 = texto("DIRECCION", QStringLiteral("Dirección:"));
    // Second line of the address, hence no label.
    Dir2 = texto("DIRECCION1", QString());
    Municipio = texto("POBLACION", QStringLiteral("Municipio:"));
    CPostal = texto("CPOSTAL", QStringLiteral("C. Postal:"));
    Provincia = texto("PROVINCIA", QStringLiteral("Provincia:"));
    Cuenta = new TGrupoCCC(this);
    fila(QStringLiteral("Cuenta Bancaria:"), Cuenta);
    // The group is not a plain edit, so the base gets three functions: one to empty it, one to
    // load CCC from the row and one to write it back.
    enlaza([this] { Cuenta->Limpia(); }, [this](const db::Table& t) { Cuenta->PonCCC(t.asString("CCC")); },
           [this](db::Table& t) { t.setString("CCC", Cuenta->CCC()); });
}

QString TFichaTercero::NuevoCodigo()
{
    return SiguienteCodigo(QStringLiteral("TERCEROS.DB"));
}

void TFichaTercero::Inicia(bool)
{
    // The document number comes first, although the name is the field that must be filled.
    enfoca(nDocumento);
}

QWidget* TFichaTercero::PuedoGrabar()
{
    // A blank name keeps the card open with what was typed.
    return Nombre->text().trimmed().isEmpty() ? Nombre : nullptr;
}

// The generic list opens this card for its letter.
static const bool registrada = RegistraFichaTablas(QStringLiteral("T"), FichaConModoYClave(FichaTercero));
