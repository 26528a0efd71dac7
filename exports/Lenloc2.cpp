/*
 * Builds the yearly budget settlement as an XBRL file from a template table and the figures held
 * in the shared Liquidacion record. The template rows decide which contexts and facts are written,
 * in what order and under which ids, while the code picks the amount each row asks for. A run
 * checks its prerequisites, asks for the ministry code, refills Liquidacion, collects the whole
 * document in memory and saves it last. Liquidacion has to be filled before any fact is written,
 * because the fact writers only read it. The entry point is also registered as a service, so
 * callers can reach it without including this module.
 */
#include "exports/Lenloc2.h"

#include "core/services/Comandos.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "engine/Ui.h"
#include "engine/CifrasXBRL.h"
#include "exports/FichaCuentaElectronica.h"
#include "platform/db/Database.h"
#include "platform/db/Table.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"
#include "platform/values/Errores.h"
#include "platform/xml/XmlLines.h"
#include "engine/Cerrados.h"
#include "engine/InformacionTesoreria.h"
#include "engine/Desviaciones.h"
#include "engine/RemanenteTesoreria.h"

// Copies the rows of one type into a list, so the table object is gone before the caller works
// with them. A type without rows gives an empty list, and the section it feeds is simply left out
// of the document.
QList<FilaPlantillaXBRL> AbrePlantillaLenloc(const QString& Tipo)
{
    QList<FilaPlantillaXBRL> filas;
    db::Table t(RutaBases, QStringLiteral("LENLOC2.DB"));
    // No sort order is asked for here: rows come out as the table delivers them, and that becomes
    // the order of the lines in the document.
    t.setFilter(QStringLiteral("TIPO = ?"), {Tipo});
    // The row is filled by position, so the columns must stay in the order of the struct's fields.
    for (t.first(); !t.eof(); t.next())
        filas << FilaPlantillaXBRL{t.asString("TIPO"),           t.asString("CONTEXT_ID"), t.asString("DIMENSION"),
                                   t.asString("EXPLICITMEMBER"), t.asString("NIVEL"),      t.asString("PARTIDA"),
                                   t.asString("AREA")};
    return filas;
}

// Cuts the nine-character code into pieces of 2, 3, 1, 1 and 2 characters: "123456789" gives "12",
// "345", "6", "7" and "89". A shorter code is not refused; the pieces past its end come out empty.
QStringList PartesCodigoMEH(const QString& Codigo)
{
    return {Codigo.mid(0, 2), Codigo.mid(2, 3), Codigo.mid(5, 1), Codigo.mid(6, 1), Codigo.mid(7, 2)};
}

// Refills the shared Liquidacion from nothing, so figures of an earlier run can't leak into this
// one. The order matters: the treasury gatherers run first, the by-line recalculation of closed
// budgets follows them, and the budget result comes last because it takes both deviation totals.
void PreparaDatosLiquidacion()
{
    Liquidacion = CifrasLiquidacion();
    const FigurasRemanente r = DatosRemanenteTesoreria();
    // Figures are numbered from 1 to 15 here as in the template, so slot 0 stays unused.
    for (int n = 1; n <= 15; ++n)
        Liquidacion.Remanente[n] = r.Figura(n);
    DatosInformacionTesoreria(Liquidacion.Tesoreria[1], Liquidacion.Tesoreria[2], Liquidacion.Tesoreria[3],
                              Liquidacion.Tesoreria[4]);
    // Both gatherers above leave the closed budgets by year, which carry no
    // budget line: the fourth figures need them by line again.
    CalculaObligacionesCerradosPartida();
    CalculaDerechosCerradosPartida();
    SumaPresupuestosLiquidacion();
    SumaCerradosLiquidacion();
    SaldoDeudoresNP();
    SaldoAcreedoresNP();
    Importe negativas, positivas;
    // The flag picks the sign: false collects the negative deviations, true the positive ones.
    // Both are handed back through the second argument.
    TotalDesviaciones(false, negativas);
    TotalDesviaciones(true, positivas);
    CalculaResultadoPresupuestario(negativas, positivas);
}

namespace {

// A template number: digits only and below `limite`, else -1 (the row then
// writes 0.00).
int Numero(const QString& texto, int limite)
{
    const QString t = texto.trimmed();
    // The three-character cap comes before the conversion, so toInt can't overflow. Leading zeros
    // are accepted: "007" gives 7.
    if (t.isEmpty() || t.size() > 3)
        return -1;
    for (const QChar c : t)
        if (!c.isDigit())
            return -1;
    const int n = t.toInt();
    // The limit itself is out of range: with a limit of 100, "99" gives 99 and "100" gives -1.
    // Callers pass the size of the array they index, which keeps the result a valid subscript.
    return n < limite ? n : -1;
}

// Collects the document's lines in x and knows how to write its two repeated shapes, contexts and
// facts. Nothing reaches the disk until the caller saves x.
class Instancia {
public:
    explicit Instancia(const QString& cif) : cif_(cif) {}

    XmlLines x;

    // Declares a context that facts later name in their contextRef. With a null row the segment is
    // left out, which gives the plain context of the entity; with a row, the segment narrows it to
    // one member of a dimension.
    void contexto(const QString& id, const FilaPlantillaXBRL* f)
    {
        x.raw(QStringLiteral("  <xbrli:context id=\"") + XmlLines::escapeAttribute(id) + QStringLiteral("\">"));
        x.raw(QStringLiteral("    <xbrli:entity>"));
        // The tax id goes into the scheme attribute and the entity's name into the element's text,
        // so each gets its own kind of escaping.
        x.raw(QStringLiteral("      <xbrli:identifier scheme=\"") + XmlLines::escapeAttribute(cif_) +
              QStringLiteral("\">") + XmlLines::escapeText(Entidad) + QStringLiteral("</xbrli:identifier>"));
        if (f) {
            x.raw(QStringLiteral("      <xbrli:segment>"));
            x.raw(QStringLiteral("        <xbrldi:explicitMember dimension=\"") + f->Dimension + QStringLiteral("\">") +
                  f->ExplicitMember + QStringLiteral("</xbrldi:explicitMember>"));
            x.raw(QStringLiteral("      </xbrli:segment>"));
        }
        x.raw(QStringLiteral("    </xbrli:entity>"));
        x.raw(QStringLiteral("    <xbrli:period>"));
        // Every context is dated on the last day of the year in use: for 2010 it reads 2010-12-31.
        x.raw(QStringLiteral("      <xbrli:instant>") + Ejercicio + QStringLiteral("-12-31</xbrli:instant>"));
        x.raw(QStringLiteral("    </xbrli:period>"));
        x.raw(QStringLiteral("  </xbrli:context>"));
    }

    // Writes one amount against a context that must have been declared under exactly the same id.
    // The unit name is fixed, so the template's unit rows have to define IdUnidadMoneda. The
    // amount is written with a point and two decimals whatever the locale, such as 1234.50.
    void hecho(const QString& elemento, const QString& contexto, Importe importe)
    {
        x.raw(QStringLiteral("  <") + elemento + QStringLiteral(" decimals=\"2\" contextRef=\"") + contexto +
              QStringLiteral("\" unitRef=\"IdUnidadMoneda\">") + FormatoImporteXML(importe) + QStringLiteral("</") +
              elemento + QStringLiteral(">"));
    }

private:
    QString cif_;
};

// The position in this list is the position in CuatroCifras: forecast, recognised, collected, and
// collected from closed years. Reordering one without the other would put amounts under the wrong
// element.
const char* const ElementosIngresos[4] = {
    "lenloc2-econ-ingr-importes:PrevisionDefinivaDelEjercicioCorriente",
    "lenloc2-econ-ingr-importes:DerechosReconocidosDelEjercicioCorriente",
    "lenloc2-econ-ingr-importes:RecaudacionLiquidaDelEjercicioCorriente",
    "lenloc2-econ-ingr-importes:RecaudacionLiquidaDeEjerciciosCerrados"};
// Same pairing as for income. Index 1, the recognised obligations, is also the figure the
// programme and transfer sections take.
const char* const ElementosGastos[4] = {
    "lenloc2-econ-gast-importes:CreditosDefinitivosDelEjercicioCorriente",
    "lenloc2-econ-gast-importes:ObligacionesReconocidasDelEjercicioCorriente",
    "lenloc2-econ-gast-importes:PagosRealizadosDelEjercicioCorriente",
    "lenloc2-econ-gast-importes:PagosLiquidosDeEjerciciosCerrados"};

// Income or expense facts: four per row, then the four totals.
void Economica(Instancia& in, bool gastos)
{
    const char* const* elementos = gastos ? ElementosGastos : ElementosIngresos;
    const QString prefijo = gastos ? QStringLiteral("IdContextosEconomicaGastos_") : QStringLiteral("IdContextosEconomicaIngresos_");
    const auto& capitulos = gastos ? Liquidacion.GastosCapitulo : Liquidacion.IngresosCapitulo;
    const auto& articulos = gastos ? Liquidacion.GastosArticulo : Liquidacion.IngresosArticulo;
    for (const FilaPlantillaXBRL& f : AbrePlantillaLenloc(gastos ? QStringLiteral("GASTOS") : QStringLiteral("INGRESOS"))) {
        // Starts at zero, so a chapter or article row with an unusable number still writes its
        // four facts, each as 0.00.
        CuatroCifras c{};
        if (f.Nivel == QLatin1String("TCAP")) {
            const int n = Numero(f.Partida, 10);
            if (n >= 0)
                c = capitulos[n];
        } else if (f.Nivel == QLatin1String("TART")) {
            const int n = Numero(f.Partida, 100);
            if (n >= 0)
                c = articulos[n];
        } else if (f.Nivel == QLatin1String("TCON") || f.Nivel == QLatin1String("TSUB")) {
            // Concepts and subconcepts have no array here; their totals are asked for by level and
            // code. For expenses the empty first argument means no programme area is given.
            c = gastos ? TotalesNivelGastos(QString(), f.Nivel, f.Partida) : TotalesNivelIngresos(f.Nivel, f.Partida);
        } else {
            // A row of any other level writes no facts at all, unlike a row with a bad number.
            continue;
        }
        for (int i = 0; i < 4; ++i)
            in.hecho(QString::fromLatin1(elementos[i]), prefijo + f.ContextId, c[i]);
    }
    // The totals add up the chapter array and not the facts just written. Articles and concepts
    // break the chapters down, so adding them too would count the same money several times, and a
    // chapter missing from the template still counts.
    CuatroCifras total{};
    for (const CuatroCifras& c : capitulos)
        for (int i = 0; i < 4; ++i)
            total[i] += c[i];
    for (int i = 0; i < 4; ++i)
        in.hecho(QString::fromLatin1(elementos[i]), prefijo + (gastos ? QStringLiteral("EconomicaGastos") : QStringLiteral("EconomicaIngresos")),
                 total[i]);
}

// The one-line facts of a type: family + member, context prefix + id, and
// the figure the row selects.
template <class Cifra>
void UnaLinea(Instancia& in, const QString& tipo, const QString& familia, const QString& prefijo, Cifra cifra)
{
    // Each row gives exactly one fact. The callback must return an amount for every row, zero when
    // it selects nothing.
    for (const FilaPlantillaXBRL& f : AbrePlantillaLenloc(tipo))
        in.hecho(familia + f.ExplicitMember, prefijo + f.ContextId, cifra(f));
}

Importe Indexada(const auto& lista, const QString& nivel)
{
    // The list's own size is the limit, and 0 is refused because these figures are numbered from
    // 1. A list of five slots therefore answers to "1" to "4"; anything else gives zero.
    const int n = Numero(nivel, int(lista.size()));
    return n >= 1 ? lista[n] : Importe();
}

} // namespace

// Runs the whole export and returns the path written, or an empty string when a check fails, the
// user cancels or an exception is caught.
QString GeneraXBRLLiquidacion()
{
    // The order counts: the table is opened to see whether it has rows only once the file is known
    // to exist and to hold a table.
    if (!Files::exists(RutaBases, QStringLiteral("LENLOC2.DB")) || db::holdsNoTable(RutaBases, QStringLiteral("LENLOC2.DB"))
        || db::Table(RutaBases, QStringLiteral("LENLOC2.DB")).isEmpty()) {
        MuestraMensaje(QStringLiteral("Falta un fichero necesario para este proceso."), TipoError, BotonAceptar);
        return QString();
    }
    if (!PuedeGenerarDeclaracion())
        return QString();

    // The ministry code: only "Aceptar" stores it; a cancel leaves the stored
    // one as it was and ends the run.
    IniFile ini(RutaDatos + QStringLiteral("CTA_") + Ejercicio + QStringLiteral(".DAT"));
    QString codigo = ini.readString(QStringLiteral("CodigoHacienda"), QStringLiteral("CodMEH")).left(9);
    if (!Ui().pideTexto(QStringLiteral("Código M.E.H.(10 car.)"), QStringLiteral("Código M.E.H.:"), codigo, 9))
        return QString();
    // Trimmed before the test, so a code made only of blanks is refused like an empty one.
    codigo = codigo.trimmed().left(9);
    if (codigo.isEmpty()) {
        MuestraMensaje(QStringLiteral("Indique el Código M.E.H."), TipoPeligro, BotonAceptar);
        return QString();
    }
    QString cif = CifEntidad;
    cif.remove(QLatin1Char('-'));
    // The name keeps letters and digits only: a stored "../" or a character
    // another system refuses never reaches the file system.
    const QString fichero =
        RutaDatos + SoloAlfanumericos(CifEntidad.toUpper()) + QLatin1Char('_') + Ejercicio + QStringLiteral("_Liquidacion.XBRL");

    // Declared outside the try so the handler can name the step that failed. It is still empty
    // while the figures are being calculated, so an error there shows only its own text.
    QString paso;
    try {
        ini.writeString(QStringLiteral("CodigoHacienda"), QStringLiteral("CodMEH"), codigo);
        {
            // The inner block ends this progress window before the next one opens.
            auto p = Ui().progreso(FormaProgreso::Ventana, QStringLiteral("Calculando Datos ..."), 0);
            p->ponTexto(QStringLiteral("Comprobando Acreedores de Presupuestos Cerrados ..."));
            Ui().procesaEventos();
            CalculaObligacionesCerradosPartida();
            p->ponTexto(QStringLiteral("Comprobando Deudores de Presupuestos Cerrados ..."));
            Ui().procesaEventos();
            CalculaDerechosCerradosPartida();
            p->ponTexto(QStringLiteral("Preparando los datos obtenidos para generar archivo..."),
                        QStringLiteral("Un momento, por favor..."));
            Ui().procesaEventos();
            PreparaDatosLiquidacion();
        }

        // The 23 steps are the calls to avanza below: 2 for the opening, 10 for the contexts, 2
        // for units and entity data, 2 for income and expenses, and 7 for the one-line sections. A
        // section added or removed must change this number too.
        auto p = Ui().progreso(FormaProgreso::Ventana, QStringLiteral("Fichero XBRL ..."), 23);
        p->ponTexto(QStringLiteral("Convirtiendo datos al formato XBRL."), QStringLiteral("Un momento, por favor..."));
        int hechos = 0;
        auto avanza = [&] {
            p->ponPaso(++hechos);
            Ui().procesaEventos();
        };
        paso = QStringLiteral("Crea Lista");
        Instancia in(cif);
        XmlLines& x = in.x;

        paso = QStringLiteral("Inicia Lista");
        x.raw(QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
        x.raw(QStringLiteral("<!-- Generado con Brisel. Ver: 2.0.0.1 de Febrero 2011.(28/02/2011)-->"));
        avanza();
        paso = QStringLiteral("Cabecera");
        // In these rows ContextId holds a line of the document itself and not an id, so it is
        // copied as it stands. The unit and closing rows work the same way.
        for (const FilaPlantillaXBRL& f : AbrePlantillaLenloc(QStringLiteral("INICIO")))
            x.raw(QStringLiteral("   ") + f.ContextId);
        avanza();

        // Each prefix must match the one used when the facts are written, or their contextRef
        // would point at no context. The empty prefix means the row carries the complete id.
        const struct {
            const char* paso;
            const char* tipo;
            const char* prefijo;
        } contextos[] = {
            {"Datos Básicos", "DEFDATOBASICO", ""},
            {"Definiciones Ingresos", "DEFECOING", "IdContextosEconomicaIngresos_"},
            {"Definiciones Gastos", "DEFECOGAS", "IdContextosEconomicaGastos_"},
            {"Definiciones Programas", "DEFPROG", "IdContextosProgramas_"},
            {"Definiciones Existencias", "EXISTENCIA", "IdContextosExistenciasEnCajaYBancos_"},
            {"Definiciones Deudores No Presupuestarios", "DEUDYPAGNP", "IdContextosDeudoresYPagosOperacionesNoPresupuestarias_"},
            {"Definiciones Acreedores No Presupuestarios", "ACREINGRNP",
             "IdContextosAcreedoresIngresosOperacionesNoPresupuestarias_"},
            {"Definiciones Remanente Tesoreria", "REMTESORER", "IdContextosRemanenteTesoreria_"},
            {"Definiciones Resultado Presupuestario", "RTDOPTARIO", "IdContextosResultadoPresupuestario_"},
            {"Definiciones Resultado Presupuestario Ajustado", "RTDOPTOAJT", "IdContextosResultadoPresupuestarioAjustado_"},
        };
        for (const auto& c : contextos) {
            paso = QString::fromUtf8(c.paso);
            // Only the basic data context is written without a segment.
            const bool basico = QLatin1String(c.tipo) == QLatin1String("DEFDATOBASICO");
            for (const FilaPlantillaXBRL& f : AbrePlantillaLenloc(QString::fromLatin1(c.tipo)))
                in.contexto(QString::fromLatin1(c.prefijo) + f.ContextId, basico ? nullptr : &f);
            avanza();
        }
        paso = QStringLiteral("Definiciones Unidades");
        for (const FilaPlantillaXBRL& f : AbrePlantillaLenloc(QStringLiteral("UNIDAD")))
            x.raw(f.ContextId);
        avanza();

        paso = QStringLiteral("Definiciones Datos de la Entidad");
        x.raw(QStringLiteral("  <lenloc2:nombre_empresa contextRef=\"IdContextoDatosBasicos\">Norvanta S.L.</lenloc2:nombre_empresa>"));
        const QStringList partes = PartesCodigoMEH(codigo);
        // In step with the five pieces PartesCodigoMEH returns: the first name takes the first two
        // characters, and so on.
        const char* const nombres[5] = {"cdcorp", "cdprov", "tiporg1", "tiporg2", "tiporg3"};
        for (int i = 0; i < 5; ++i) {
            const QString n = QString::fromLatin1(nombres[i]);
            x.raw(QStringLiteral("  <lenloc2:") + n + QStringLiteral(" contextRef=\"IdContextoDatosBasicos\">") +
                  XmlLines::escapeText(partes[i]) + QStringLiteral("</lenloc2:") + n + QStringLiteral(">"));
        }
        avanza();

        paso = QStringLiteral("Importes Ingresos");
        Economica(in, false);
        avanza();
        paso = QStringLiteral("Importes Gastos");
        Economica(in, true);
        avanza();

        const QString gastos = QStringLiteral("lenloc2-econ-gast-cuentas:");
        const QString programas = QStringLiteral("IdContextosProgramas_");
        paso = QStringLiteral("Importes Programas");
        UnaLinea(in, QStringLiteral("PROGRAMAS"), gastos, programas, [](const FilaPlantillaXBRL& f) {
            // Area and chapter are both single digits and 0 is valid for either, so the test is
            // for -1 and not for zero. Area "1" with chapter "2" reads
            // ObligacionesAreaCapitulo[1][2].
            const int a = Numero(f.Area, 10), c = Numero(f.Partida, 10);
            return a >= 0 && c >= 0 ? Liquidacion.ObligacionesAreaCapitulo[a][c] : Importe();
        });
        avanza();
        paso = QStringLiteral("Importes Programas Capitulos");
        UnaLinea(in, QStringLiteral("CAPGASTOS"), gastos, programas, [](const FilaPlantillaXBRL& f) {
            const int c = Numero(f.Partida, 10);
            return c >= 0 ? Liquidacion.GastosCapitulo[c][1] : Importe();
        });
        avanza();
        paso = QStringLiteral("Importes Actas Arqueo");
        UnaLinea(in, QStringLiteral("ACTAARQUEO"), QStringLiteral("lenloc2-exist:"),
                 QStringLiteral("IdContextosExistenciasEnCajaYBancos_"),
                 [](const FilaPlantillaXBRL& f) { return Indexada(Liquidacion.Tesoreria, f.Nivel); });
        avanza();
        paso = QStringLiteral("Importes No Presupuestarios");
        // The prefix stops at the part shared by several groups of contexts, so the row's own
        // ContextId has to carry the rest of the name, group included. The budget result rows
        // below do the same.
        UnaLinea(in, QStringLiteral("NP"), QStringLiteral("lenloc2-onp-importes:"), QStringLiteral("IdContextos"),
                 [](const FilaPlantillaXBRL& f) { return Indexada(Liquidacion.NoPresupuestarias, f.Nivel); });
        avanza();
        paso = QStringLiteral("Importes Remanentes de Tesorería");
        UnaLinea(in, QStringLiteral("RT"), QStringLiteral("lenloc2-remt:"), QStringLiteral("IdContextosRemanenteTesoreria_"),
                 [](const FilaPlantillaXBRL& f) {
                     // 16 and 17 have no figure of ours; 18, the adjusted
                     // remainder, is the remainder for general expenses.
                     const int n = Numero(f.Nivel, 19);
                     return n == 18 ? Liquidacion.Remanente[15] : n >= 1 && n <= 15 ? Liquidacion.Remanente[n] : Importe();
                 });
        avanza();
        paso = QStringLiteral("Importes Resultado Presupuestario");
        UnaLinea(in, QStringLiteral("RESULTPTO"), QStringLiteral("lenloc2-resultp:"), QStringLiteral("IdContextos"),
                 [](const FilaPlantillaXBRL& f) { return Indexada(Liquidacion.Resultado, f.Nivel); });
        avanza();
        paso = QStringLiteral("Importes Transferencias");
        UnaLinea(in, QStringLiteral("TRANSFEREN"), gastos, programas, [](const FilaPlantillaXBRL& f) {
            const QString area = f.Area.trimmed();
            // Level 2 is an article and level 3 a concept. With no area an article comes straight
            // from the expense totals, so "45" reads GastosArticulo[45][1]; with an area the total
            // is asked for that area alone. Other levels give zero.
            if (f.Nivel.trimmed() == QLatin1String("2")) {
                if (area.isEmpty()) {
                    const int a = Numero(f.Partida, 100);
                    return a >= 0 ? Liquidacion.GastosArticulo[a][1] : Importe();
                }
                return TotalesNivelGastos(area, QStringLiteral("TART"), f.Partida)[1];
            }
            if (f.Nivel.trimmed() == QLatin1String("3"))
                return TotalesNivelGastos(area, QStringLiteral("TCON"), f.Partida)[1];
            return Importe();
        });
        avanza();

        paso = QStringLiteral("Final Xbrl");
        for (const FilaPlantillaXBRL& f : AbrePlantillaLenloc(QStringLiteral("FINAL")))
            x.raw(f.ContextId);
        // Closes the progress window before saving and before any message appears. avanza uses the
        // same pointer, so it must not be called after this.
        p.reset();

        paso = QStringLiteral("Final del Proceso");
        // The only write of the document: an error in any earlier step leaves a file from a
        // previous run untouched.
        x.save(fichero);
    } catch (const std::exception& e) {
        MuestraMensaje(QStringLiteral("Se produjo error en el proceso: ") + paso + QStringLiteral("\n") +
                           QString::fromUtf8(e.what()),
                       TipoError, BotonAceptar);
        return QString();
    }
    MuestraMensaje(QStringLiteral("Se ha generado el fichero: ") + fichero, TipoInformacion, BotonAceptar);
    return fichero;
}

namespace {
// Exists for its initialiser, which registers the function during static initialisation, before
// anyone asks for the service.
const bool registrado = RegistraServicio(ServicioGeneraXBRLLiquidacion(), GeneraXBRLLiquidacion);
}
