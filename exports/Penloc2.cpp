/*
 * Builds the whole XML text in memory from template rows and saves it once at the end. The
 * generator first recalculates the template amounts, then reads the rows again section by section:
 * opening lines, contexts, units, amounts, closing lines. The TIPO of a row decides which section
 * it feeds and how its columns are used. Contexts and amounts are tied together by ids built from
 * a fixed prefix plus the row's CONTEXT_ID, so both passes must use the same prefixes.
 */
#include "exports/Penloc2.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "engine/CifrasXBRL.h"
#include "exports/FichaCuentaElectronica.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/sys/Files.h"
#include "platform/values/Errores.h"
#include "platform/xml/XmlLines.h"

#include <QFileInfo>

// Runs a fresh query on each call and returns copies of the matching rows. A type with no rows
// gives an empty list, so its section simply writes nothing.
QList<FilaPlantillaXBRL> AbrePlantillaPenloc(const QString& Tipo)
{
    QList<FilaPlantillaXBRL> filas;
    db::Table t(RutaBases, QStringLiteral("PENLOC2.DB"));
    t.setFilter(QStringLiteral("TIPO = ?"), {Tipo});
    // The fields are filled by position. Seven of them are strings, so swapping two columns here
    // or in the struct still compiles but puts values in the wrong place.
    for (t.first(); !t.eof(); t.next())
        filas << FilaPlantillaXBRL{t.asString("TIPO"),           t.asString("CONTEXT_ID"), t.asString("DIMENSION"),
                                   t.asString("EXPLICITMEMBER"), t.asString("NIVEL"),      t.asString("PARTIDA"),
                                   t.asString("AREA"),           t.asInteger("PREVINICIAL")};
    return filas;
}

namespace {

// The eleven lines of one context of the budget.
void Contexto(XmlLines& x, const QString& id, const FilaPlantillaXBRL& f)
{
    x.raw(QStringLiteral("  <xbrli:context id=\"") + XmlLines::escapeAttribute(id) + QStringLiteral("\">"));
    x.raw(QStringLiteral("    <xbrli:entity>"));
    x.raw(QStringLiteral("      <xbrli:identifier scheme=\"") + XmlLines::escapeAttribute(CifEntidad) +
          QStringLiteral("\">") + XmlLines::escapeText(Entidad) + QStringLiteral("</xbrli:identifier>"));
    x.raw(QStringLiteral("      <xbrli:segment>"));
    // Both values are written unescaped, so the template must hold them ready for XML.
    x.raw(QStringLiteral("        <xbrldi:explicitMember dimension=\"") + f.Dimension + QStringLiteral("\">") +
          f.ExplicitMember + QStringLiteral("</xbrldi:explicitMember>"));
    x.raw(QStringLiteral("      </xbrli:segment>"));
    x.raw(QStringLiteral("    </xbrli:entity>"));
    x.raw(QStringLiteral("    <xbrli:period>"));
    // The instant is the first day of the budget year: Ejercicio 2011 gives 2011-01-01.
    x.raw(QStringLiteral("      <xbrli:instant>") + Ejercicio + QStringLiteral("-01-01</xbrli:instant>"));
    x.raw(QStringLiteral("    </xbrli:period>"));
    x.raw(QStringLiteral("  </xbrli:context>"));
}

// Takes whole cents, so 123456 stands for 1234.56; the conversion goes through Importe, not
// floating point.
QString Cantidad(long long centimos)
{
    return FormatoImporteXML(Importe::desdeCentimos(centimos));
}

} // namespace

// The template checks short-circuit: the table is opened to see if it is empty only after the
// first two tests pass.
QString GeneraXBRLPresupuesto()
{
    // The template is ours, but it is checked like any file: a run without it
    // would write an instance with no structure.
    if (!Files::exists(RutaBases, QStringLiteral("PENLOC2.DB")) || db::holdsNoTable(RutaBases, QStringLiteral("PENLOC2.DB"))
        || db::Table(RutaBases, QStringLiteral("PENLOC2.DB")).isEmpty()) {
        MuestraMensaje(QStringLiteral("Falta un fichero necesario para este proceso."), TipoError, BotonAceptar);
        return QString();
    }
    // A refusal here returns the empty path without a message from this function.
    if (!PuedeGenerarDeclaracion())
        return QString();
    // Declared outside the try so the handler can read it. Set it before the work of each step, or
    // an error is blamed on the previous one.
    QString paso;
    try {
        paso = QStringLiteral("Calcula Plantilla");
        // Must come before the amounts are read below, since they are taken from the stored
        // PREVINICIAL column.
        CalculaPlantillaPenloc();

        XmlLines x;
        paso = QStringLiteral("Cabecera");
        x.raw(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        x.raw(QStringLiteral("<!-- Generado con \u00B4QVR Brisel. Ver: 2.0.0.1 de Febrero 2011.(28/02/2011)-->"));
        // In INICIO rows, as in UNIDAD and FINAL ones, CONTEXT_ID holds a complete line of output,
        // not an id.
        for (const FilaPlantillaXBRL& f : AbrePlantillaPenloc(QStringLiteral("INICIO")))
            x.raw(f.ContextId);
        const struct {
            const char* tipo;
            const char* prefijo;
            const char* nombre;
        } contextos[] = {{"DEFECOING", "IDS_EcoIngresos_", "Definiciones Ingresos"},
                         {"DEFECOGAS", "IDS_EcoGastos_", "Definiciones Gastos"},
                         {"DEFPROG", "IDS_Programas_", "Definiciones Programas"}};
        for (const auto& c : contextos) {
            paso = QString::fromUtf8(c.nombre);
            for (const FilaPlantillaXBRL& f : AbrePlantillaPenloc(QString::fromLatin1(c.tipo)))
                Contexto(x, QString::fromLatin1(c.prefijo) + f.ContextId, f);
        }
        paso = QStringLiteral("Definiciones Unidades");
        for (const FilaPlantillaXBRL& f : AbrePlantillaPenloc(QStringLiteral("UNIDAD")))
            x.raw(f.ContextId);
        // The same rows that defined the contexts now give one amount each. A DEFECOGAS row with
        // id X1 refers to IDS_EcoGastos_X1, so a prefix changed here must change in the contexts
        // table too.
        const struct {
            const char* tipo;
            const char* elemento;
            const char* prefijo;
            const char* nombre;
        } hechos[] = {{"DEFECOING", "penloc2-econ-ingr-importes:PrevisionInicial", "IDS_EcoIngresos_", "Importes Ingresos"},
                      {"DEFECOGAS", "penloc2-econ-gast-importes:PrevisionInicial", "IDS_EcoGastos_", "Importes Gastos"}};
        for (const auto& h : hechos) {
            paso = QString::fromUtf8(h.nombre);
            const QString elemento = QString::fromLatin1(h.elemento);
            for (const FilaPlantillaXBRL& f : AbrePlantillaPenloc(QString::fromLatin1(h.tipo)))
                x.raw(QStringLiteral("  <") + elemento + QStringLiteral(" decimals=\"2\" contextRef=\"") +
                      QString::fromLatin1(h.prefijo) + f.ContextId + QStringLiteral("\" unitRef=\"IdUnidad\">") +
                      Cantidad(f.PrevInicial) + QStringLiteral("</") + elemento + QStringLiteral(">"));
        }
        paso = QStringLiteral("Importes Programas");
        // These rows carry their own markup: DIMENSION must include the opening bracket and
        // element name, EXPLICITMEMBER the whole closing tag. Their CONTEXT_ID must match a
        // DEFPROG row.
        for (const FilaPlantillaXBRL& f : AbrePlantillaPenloc(QStringLiteral("RELACION")))
            x.raw(QStringLiteral("  ") + f.Dimension + QStringLiteral(" decimals=\"2\" contextRef=\"IDS_Programas_") +
                  f.ContextId + QStringLiteral("\" unitRef=\"IdUnidad\">") + Cantidad(f.PrevInicial) + f.ExplicitMember);
        paso = QStringLiteral("Final Xbrl");
        for (const FilaPlantillaXBRL& f : AbrePlantillaPenloc(QStringLiteral("FINAL")))
            x.raw(f.ContextId);

        paso = QStringLiteral("Final del Proceso");
        // The parts are joined without a separator, so RutaDatos must already end in one.
        const QString fichero = RutaDatos + QStringLiteral("Presupuesto_") + Ejercicio + QStringLiteral(".XBRL");
        // The output path is first used here, so a failure in an earlier step leaves the disk file
        // untouched.
        x.save(fichero);
        MuestraMensaje(QStringLiteral("Se ha generado el fichero: ") + fichero, TipoInformacion, BotonAceptar);
        return fichero;
    } catch (const std::exception& e) {
        MuestraMensaje(QStringLiteral("Se produjo error en el proceso: ") + paso + QStringLiteral("\n") +
                           QString::fromUtf8(e.what()),
                       TipoError, BotonAceptar);
        return QString();
    }
}

namespace {
// The initialiser registers the function during static initialisation; the constant exists to
// trigger that call.
const bool registrado = RegistraServicio(ServicioGeneraXBRLPresupuesto(), GeneraXBRLPresupuesto);
}
