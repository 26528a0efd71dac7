/*
 * Builds the General Account return as one XML document and saves it in RutaDatos.
 * GeneraCuentaGeneralXML runs sixteen steps whose order is the order of the elements in the file;
 * an element opened in one step may be closed in a later one. The section writers take their
 * figures from the accounting engine, write them through Fila and Totales, and append to the
 * single document held in LineasXML. From the refunds step on, several sections share the journal
 * pass kept in Recorrido and calculate for themselves when it is null. The text reaches the disk
 * only in the last step, and the shared state is cleared however the run ends.
 */
#include "exports/CreaXML.h"

#include "core/services/Comandos.h"
#include "engine/Configuracion.h"
#include "engine/Globales.h"
#include "engine/Ui.h"
#include "engine/CuentaGeneral.h"
#include "exports/FichaCuentaElectronica.h"
#include "engine/SaldosNP.h"
#include "platform/db/Query.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"
#include "platform/values/Errores.h"
#include "platform/xml/XmlLines.h"
#include "engine/Cerrados.h"
#include "engine/Compromisos.h"
#include "engine/Devoluciones.h"
#include "engine/Endeudamiento.h"
#include "engine/InformacionTesoreria.h"
#include "engine/Desviaciones.h"
#include "engine/RemanenteTesoreria.h"
#include "engine/Tesoreria.h"

#include <QDate>
#include <QFileInfo>
#include <QRegularExpression>
#include <functional>
#include <memory>

namespace {

// The document being built: one at a time.
std::unique_ptr<XmlLines> LineasXML;
// Namespace address fixed at the start of a run and cleared at its end. While it is empty,
// IniciaXMLCuenta reads the configuration itself, so it can also be called outside the driver.
QString EspacioNombres;
// The treasury totals of the run's one pass over the journal, which also
// left the refunds, the closed budgets by year and the non-budgetary
// balances in place; null outside a run, or when that pass failed and each
// section gathers its own figures (and reports its failure at its step).
std::unique_ptr<SumaTesoreria> Recorrido;

// The pass every section after the budget liquidation reads from: the
// treasury information's, which sums the refunds, the closed budgets, the
// non-budgetary balances and every treasury account on one read of the
// journal.
void RecorreDiarioCuenta()
{
    // Cleared before the attempt, so that a pass that fails leaves null and no section takes its
    // figures from an earlier pass.
    Recorrido.reset();
    // The sums are gathered in a local object and handed to Recorrido only once complete; a
    // half-filled set is never visible to the sections.
    auto s = std::make_unique<SumaTesoreria>(true);
    try {
        CalculaInformacionTesoreria(*s);
    } catch (const Error&) {
        // No message here: Recorrido stays null, the sections test for that and calculate again,
        // and a failure that persists is then reported under the name of the step it belongs to.
        // Only Error is absorbed; other exceptions carry on upwards.
        return;
    }
    Recorrido = std::move(s);
}

// Every writer reaches the document through this function, so a section called before
// IniciaXMLCuenta or after GuardaXMLCuenta raises Error instead of dereferencing a null pointer.
XmlLines& Doc()
{
    if (!LineasXML)
        throw Error(QStringLiteral("No hay un documento XML de la Cuenta General en curso."));
    return *LineasXML;
}

// Depth of an element expressed in tabs: 1 for the main blocks, 2 for the lists nested in them, 3
// and 4 for rows and values.
QString T(int n) { return XmlLines::tabs(n); }
// The indentation of some totals rows: three tabs and two blanks.
const QString kTresYDos = QStringLiteral("\t\t\t  ");

// Amounts, the financing coefficient and the degree of realisation all take this one text form, in
// rows and in totals alike.
QString Imp(Importe v) { return FormatoImporteXML(v); }

// Attributes in the order tipo, des; a null des is left out.
XmlLines::Attrs Atr(const char* tipo, const QString& des = QString())
{
    // The attributes are written in the order they are pushed, so tipo must stay ahead of des.
    XmlLines::Attrs a;
    if (tipo)
        a.push_back({QStringLiteral("tipo"), QLatin1String(tipo)});
    // The test is isNull and not isEmpty: a default-constructed QString drops the attribute, while
    // an empty but non-null text would still be written.
    if (!des.isNull())
        a.push_back({QStringLiteral("des"), des});
    return a;
}

// The two comment helpers differ only in the flag passed to XmlLines::comment. The totals headings
// of the reconciliation, the debt and the non-budgetary lists use this one and not
// ComentarioTotales, so look at each caller before changing either.
void Comentario(const QString& ind, const QString& texto) { Doc().comment(ind, texto, true); }
void ComentarioTotales(const QString& ind, const QString& texto) { Doc().comment(ind, texto, false); }
// Opening and closing are separate calls that the callers must pair under the same element name
// and indentation; LiqPpto and EjePpto are opened and closed in different steps of the driver.
void Abre(const QString& ind, const char* nombre, const char* tipo = nullptr, const QString& des = QString())
{
    Doc().open(ind, QLatin1String(nombre), Atr(tipo, des));
}
void Cierra(const QString& ind, const char* nombre) { Doc().close(ind, QLatin1String(nombre)); }

// A list section's opening: comment, then the list element.
void AbreLista(int depth, const QString& comentario, const char* nombre, const QString& des)
{
    // The comment and the element share one depth. The caller closes the list itself, with Cierra
    // at T(depth), after its rows and any totals.
    Comentario(T(depth), comentario);
    Abre(T(depth), nombre, "L", des);
}

// One value of a row: element, heading, text.
struct Col {
    // Element name, converted with QLatin1String; keep it to plain ASCII literals.
    const char* nombre;
    // Callers fill the heading for every row; Fila decides whether it is written.
    QString des;
    QString valor;
    bool blancoInicial = false;   // the later rows of the commitments
};

// A row: its opening (tipo "D", with `des` when given), its values (the
// headings only when `cabecera`), its closing.
void Fila(const QString& indFila, const QString& indValores, const char* nombre, bool cabecera,
          const std::vector<Col>& cols, const QString& desFila = QString())
{
    Abre(indFila, nombre, "D", desFila);
    // The values leave in vector order, so the order of the braces in each caller is the element
    // order in the file. Without cabecera a null text reaches Atr and des disappears: the first
    // expense row writes CredIni with tipo and des, the second one with tipo alone.
    for (const Col& c : cols)
        Doc().value(indValores, QLatin1String(c.nombre), Atr("C", cabecera ? c.des : QString()),
                    c.blancoInicial ? QLatin1Char(' ') + c.valor : c.valor);
    Cierra(indFila, nombre);
}

// The totals element (tipo "T", des "TOTAL") and its values (tipo "C").
void Totales(const QString& indAbre, const QString& indValores, const QString& indCierra, const char* nombre,
             const std::vector<std::pair<const char*, Importe>>& valores)
{
    // Opening, values and closing take separate indentations because the totals are not laid out
    // alike: most open at three tabs with values at kTresYDos, while the creditor list also opens
    // at kTresYDos and closes at three tabs.
    Abre(indAbre, nombre, "T", QStringLiteral("TOTAL"));
    for (const auto& [n, v] : valores)
        Doc().value(indValores, QLatin1String(n), Atr("C"), Imp(v));
    Cierra(indCierra, nombre);
}

// Section of the electronic account's data file that holds both approval dates.
const QString kCtaClave = QStringLiteral("Fechas");

QString FicheroCuentaElectronica()
{
    // One data file for each year, in ini format: with Ejercicio 2008 the name is CTA_2008.DAT.
    return Files::resolve(RutaDatos, QStringLiteral("CTA_") + Ejercicio + QStringLiteral(".DAT"));
}

} // namespace

// ---------------------------------------------------------------------------
// Document frame

QString EspacioNombresCuenta()
{
    // Only the host comes from the configuration. A missing or blank entry takes the default
    // below, so an installation without the setting still works.
    QString host = IniFile(RutaConfig()).readString(QStringLiteral("Sitios"), QStringLiteral("EsquemaCuentaGeneral")).trimmed();
    if (host.isEmpty())
        host = QStringLiteral("www.meh.es");
    // The host must begin and end with a letter or digit and may hold only letters, digits, dots
    // and hyphens between them. The tail is optional, so a single character passes, while a slash,
    // a blank, a port or a leading hyphen does not; this keeps the address well formed inside the
    // attribute.
    static const QRegularExpression nombre(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9.-]*[A-Za-z0-9])?$"));
    // Consecutive dots need a test of their own, since the character class accepts them: a..b
    // matches the pattern and is refused here.
    if (!nombre.match(host).hasMatch() || host.contains(QLatin1String("..")))
        throw Error(QStringLiteral("La dirección del esquema de la Cuenta General de CONFIG.INI ([Sitios] "
                                   "EsquemaCuentaGeneral) no es válida."));
    // The result is used twice by IniciaXMLCuenta, as the default namespace and, with .xsd added,
    // as the schema's location, so both always name the same host.
    return QStringLiteral("http://") + host + QStringLiteral("/ficherosxsd/BASICAL_cgel-04-b-2008_2008-12-31");
}

void IniciaXMLCuenta()
{
    // Obtained before the document is replaced: if the configured host is rejected, Error leaves
    // whatever document existed untouched.
    const QString ns = EspacioNombres.isEmpty() ? EspacioNombresCuenta() : EspacioNombres;
    // Starts from nothing each time; lines of a document that was not saved are lost here.
    LineasXML = std::make_unique<XmlLines>();
    Doc().declaration();
    // The root element stays open through all the sections, and GuardaXMLCuenta closes it. In
    // xsi:schemaLocation the namespace and the file that describes it form a pair separated by a
    // blank, which is why ns appears twice.
    Doc().open(QString(), QStringLiteral("Cuenta-04-Bas"),
               {{QStringLiteral("xmlns"), ns},
                {QStringLiteral("xmlns:xsi"), QStringLiteral("http://www.w3.org/2001/XMLSchema-instance")},
                {QStringLiteral("xsi:schemaLocation"), ns + QLatin1Char(' ') + ns + QStringLiteral(".xsd")}});
}

void EscribeEntidad()
{
    const IniFile ini(FicheroCuentaElectronica());
    // Today's date goes through TextoFecha like the stored ones, so a replacement date has the
    // same form as a real one.
    const QString hoy = TextoFecha(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    QStringList faltan;
    // Returns the stored date, or notes the missing item and returns today's date when TextoFecha
    // gives an empty text. Collecting the names lets one notice cover both dates: with both
    // missing they are joined by "y", and with both present no notice appears.
    auto fecha = [&](const QString& clave, const QString& nombre) {
        const QString f = TextoFecha(ini.readString(kCtaClave, clave));
        if (!f.isEmpty())
            return f;
        faltan << nombre;
        return hoy;
    };
    const QString ppto = fecha(QStringLiteral("AprobacionPpto"), QStringLiteral("la fecha de aprobación definitiva del Presupuesto"));
    const QString cta = fecha(QStringLiteral("AprobacionCta"), QStringLiteral("la fecha de aprobación de la Cuenta General"));
    // A made-up date in an official return is said before it goes in.
    if (!faltan.isEmpty())
        Ui().aviso(QStringLiteral("No constan en los Datos de la Cuenta Electrónica: ") + faltan.join(QStringLiteral(" y "))
                   + QStringLiteral("; se usará la fecha de hoy."));

    Comentario(T(1), QStringLiteral("IDENTIFICACIÓN DE LA CUENTA"));
    Abre(T(1), "Entidad", "I", QStringLiteral("Identificación de la Cuenta:"));
    // These are single values and not a repeated row, so each carries its heading and has tipo D
    // directly. The CIF gets the same upper-casing and SoloAlfanumericos treatment as in the file
    // name of GuardaXMLCuenta; change both together or the content and the name will disagree.
    const std::pair<const char*, std::pair<QString, QString>> datos[] = {
        {"NomEnt", {QStringLiteral("Nombre Entidad"), Entidad.trimmed()}},
        {"CodEnt", {QStringLiteral("Código MAP"), ini.readString(QStringLiteral("EntLocal"), QStringLiteral("CodMap"))}},
        {"CIF", {QStringLiteral("CIF"), SoloAlfanumericos(CifEntidad.toUpper())}},
        {"Pob", {QStringLiteral("Población a 1 de Enero"), Habitantes.trimmed()}},
        {"Ejercicio", {QStringLiteral("Ejercicio"), Ejercicio.trimmed()}},
        {"FAprPres", {QStringLiteral("Fecha de aprobación definitiva del Presupuesto"), ppto}},
        {"FAprCtaGral", {QStringLiteral("Fecha de aprobación de la Cuenta General"), cta}},
    };
    // The order of the table is the element order inside Entidad.
    for (const auto& [n, dv] : datos)
        Doc().value(T(2), QLatin1String(n), Atr("D", dv.first), dv.second);
    Cierra(T(1), "Entidad");
}

QString GuardaXMLCuenta()
{
    // Must come after all the sections have closed their own elements, since this ends the root
    // opened by IniciaXMLCuenta.
    Cierra(QString(), "Cuenta-04-Bas");
    // The name is the cleaned CIF, an underscore, the year and a fixed ending, so generating the
    // same entity and year again writes to the same file.
    const QString ruta = RutaDatos + SoloAlfanumericos(CifEntidad.toUpper()) + QLatin1Char('_') + Ejercicio
                         + QStringLiteral("_BAS_CUENTA-ENTIDADLOCAL.XML");
    // An earlier file under another spelling of the name is the same file.
    const QString destino = Files::resolve(RutaDatos, QFileInfo(ruta).fileName());
    // If saving raises Error, the next line is not reached and the document is still held; within
    // a run the driver's cleanup then discards it.
    Doc().save(destino);
    // From here on Doc raises Error until a new document is started.
    LineasXML.reset();
    return destino;
}

// ---------------------------------------------------------------------------
// Liquidation and budget result

void AbreLiquidacionPresupuesto()
{
    // LiqPpto stays open over three lists: expenses, income and budget result. The driver opens it
    // in the step that writes the expenses.
    Comentario(T(1), QStringLiteral("LIQUIDACIÓN DEL PRESUPUESTO"));
    Abre(T(1), "LiqPpto");
}

// To be called after EscribeResultadoPresupuestario, which writes the last list nested in LiqPpto.
void CierraLiquidacionPresupuesto() { Cierra(T(1), "LiqPpto"); }

void EscribeLiquidacionGastos()
{
    // Indexed directly with the Grupo of each line, which therefore has to lie between 0 and 9.
    const std::array<QString, 10> areas = NombresAreas();
    AbreLista(2, QStringLiteral("LIQUIDACIÓN DEL PRESUPUESTO DE GASTOS"), "LiqPptoGast",
              QStringLiteral("Liquidación del Presupuesto de Gastos"));
    // The positions of t match those of v below and of the names in the totals element; moving a
    // figure means moving it in all three places.
    std::array<Importe, 8> t{};
    // Headings go into the first row only. With no budget lines the loop writes no row and the
    // totals come out as zero; this list has no placeholder row.
    bool primera = true;
    for (const LineaLiquidacion& l : LineasLiquidacionGastos()) {
        const RemanentesCredito r = CalculaRemanentesCredito(l.Definitivo(), l.Reconocido, l.Comprometido);
        // Position 5 is what remains to be paid: 1000 recognised and 800 paid give 200. The last
        // two positions split the unspent credit into its committed and uncommitted parts, as
        // returned by CalculaRemanentesCredito.
        const std::array<Importe, 8> v{l.Prevision, l.Modificado, l.Definitivo(), l.Reconocido, l.Ejecutado,
                                       l.Reconocido - l.Ejecutado, r.Comprometidos, r.NoComprometidos};
        Fila(T(3), T(4), "LiqPptoGastApp", primera,
             {{"CodFun", QStringLiteral("CÓDIGO FUNCIONAL"), QString::number(l.Grupo)},
              {"DesFun", QStringLiteral("DESCRIPCIÓN FUNCIONAL"), areas[size_t(l.Grupo)]},
              {"CodEcoG", QStringLiteral("CÓDIGO ECONÓMICA"), l.CodigoEconomico()},
              {"DesEcoG", QStringLiteral("DESCRIPCIÓN ECONÓMICA"), l.Nombre},
              {"CredIni", QStringLiteral("CRÉDITOS INICIALES"), Imp(v[0])},
              {"ModCred", QStringLiteral("MODIFICACIONES DE CRÉDITO"), Imp(v[1])},
              {"CredDef", QStringLiteral("CRÉDITOS DEFINITIVOS"), Imp(v[2])},
              {"Oblig", QStringLiteral("OBLIGACIONES RECONOCIDAS NETAS"), Imp(v[3])},
              {"Pag", QStringLiteral("PAGOS REALIZADOS NETOS"), Imp(v[4])},
              {"ObligPendPag", QStringLiteral("OBLIGACIONES PENDIENTES DE PAGO A 31 DE DICIEMBRE"), Imp(v[5])},
              {"RemCredComp", QStringLiteral("REMANENTES DE CRÉDITO COMPROMETIDOS"), Imp(v[6])},
              {"RemCredNoComp", QStringLiteral("REMANENTES DE CRÉDITO NO COMPROMETIDOS"), Imp(v[7])}});
        // The totals are the sum of the figures just written, not a second calculation, so they
        // agree with the rows by construction.
        for (size_t k = 0; k < t.size(); ++k)
            t[k] += v[k];
        primera = false;
    }
    // This heading is indented with five blanks, unlike its income counterpart, which uses three
    // tabs.
    ComentarioTotales(QStringLiteral("     "), QStringLiteral("TOTALES DE LA LIQUIDACIÓN DEL PRESUPUESTO DE GASTOS"));
    Totales(T(3), kTresYDos, T(3), "TotLiqPptoGastApp",
            {{"CredIni", t[0]}, {"ModCred", t[1]}, {"CredDef", t[2]}, {"Oblig", t[3]}, {"Pag", t[4]},
             {"ObligPendPag", t[5]}, {"RemCredComp", t[6]}, {"RemCredNoComp", t[7]}});
    Cierra(T(2), "LiqPptoGast");
}

void EscribeLiquidacionIngresos()
{
    AbreLista(2, QStringLiteral("LIQUIDACIÓN DEL PRESUPUESTO DE INGRESOS"), "LiqPptoIng",
              QStringLiteral("Liquidación del Presupuesto de Ingresos"));
    // Seven figures here against eight for expenses; as there, t, v and the names of the totals
    // share one order.
    std::array<Importe, 7> t{};
    bool primera = true;
    for (const LineaLiquidacion& l : LineasLiquidacionIngresos()) {
        // Net rights, collection, amount pending and degree of realisation come from one
        // calculation on the line; only the forecasts are read from the line directly.
        const CifrasLineaIngresos c = CalculaLineaIngresos(l);
        const std::array<Importe, 7> v{l.Prevision, l.Modificado, l.Definitivo(), c.Derechos, c.Recaudacion,
                                       c.Pendiente, c.Grado};
        Fila(T(3), T(4), "LiqPptoIngApp", primera,
             {{"CodEcoI", QStringLiteral("CÓDIGO ECONÓMICA"), l.CodigoEconomico()},
              {"DesEcoI", QStringLiteral("DESCRIPCIÓN ECONÓMICA"), l.Nombre},
              {"PrevIni", QStringLiteral("PREVISIONES INICIALES"), Imp(v[0])},
              {"ModPrev", QStringLiteral("MODIFICACIONES DE PREVISIONES"), Imp(v[1])},
              {"PrevDef", QStringLiteral("PREVISIONES DEFINITIVAS"), Imp(v[2])},
              {"Der", QStringLiteral("DERECHOS RECONOCIDOS NETOS"), Imp(v[3])},
              {"Ing", QStringLiteral("RECAUDACIÓN NETA"), Imp(v[4])},
              {"DerPendCob", QStringLiteral("DERECHOS PENDIENTES DE COBRO A 31 DE DICIEMBRE"), Imp(v[5])},
              {"GradoRealizacion", QStringLiteral("GRADO DE REALIZACIÓN"), Imp(v[6])}});
        for (size_t k = 0; k < t.size(); ++k)
            t[k] += v[k];
        primera = false;
    }
    ComentarioTotales(T(3), QStringLiteral("TOTALES DE LA LIQUIDACIÓN DEL PRESUPUESTO DE INGRESOS"));
    Totales(T(3), kTresYDos, T(3), "TotLiqPptoIngApp",
            {{"PrevIni", t[0]}, {"ModPrev", t[1]}, {"PrevDef", t[2]}, {"Der", t[3]}, {"Ing", t[4]},
             {"DerPendCob", t[5]}, {"GradoRealizacion", t[6]}});
    Cierra(T(2), "LiqPptoIng");
}

void EscribeResultadoPresupuestario()
{
    // Six groups in a fixed order that the table of names below follows by position; a group added
    // or moved in GruposResultado needs the same change here.
    const std::array<GrupoResultado, 6> g = GruposResultado(SumasResultado());
    AbreLista(2, QStringLiteral("RESULTADO PRESUPUESTARIO"), "Res", QStringLiteral("Resultado Presupuestario"));
    const std::pair<const char*, const char*> grupos[] = {
        {"ResOpsCorr", "Operaciones corrientes"},
        {"ResOtrasOpsNoFin", "Otras operaciones no financieras"},
        {"ResTotOpsNoFin", "Total operaciones no financieras"},
        {"ResActFin", "Activos financieros"},
        {"ResPasFin", "Pasivos financieros"},
        {"ResPres", "RESULTADO PRESUPUESTARIO DEL EJERCICIO"},
    };
    // Each group is an element of its own with three values. Intermediate and final totals are
    // groups as well, at positions 2 and 5, so the list closes without a separate totals element.
    for (size_t k = 0; k < 6; ++k)
        Fila(T(3), T(4), grupos[k].first, k == 0,
             {{"DerRecNet", QStringLiteral("DERECHOS RECONOCIDOS NETOS"), Imp(g[k].Derechos)},
              {"ObligRecNet", QStringLiteral("OBLIGACIONES RECONOCIDAS NETAS"), Imp(g[k].Obligaciones)},
              {"DifRes", QStringLiteral("DIFERENCIA"), Imp(g[k].Diferencia())}},
             QString::fromUtf8(grupos[k].second));
    Cierra(T(2), "Res");
}

// ---------------------------------------------------------------------------
// Budget execution

void AbreEjecucionPresupuesto()
{
    // EjePpto stays open from the refunds to the treasury remainder; the driver closes it at the
    // end of that step.
    Comentario(T(1), QStringLiteral("INFORMACIÓN SOBRE EJECUCIÓN PRESUPUESTARIA"));
    Abre(T(1), "EjePpto");
}

// Belongs after EscribeRemanenteTesoreria, the last list nested in EjePpto.
void CierraEjecucionPresupuesto() { Cierra(T(1), "EjePpto"); }

void EscribeDevolucionesIngresos()
{
    // With a completed pass the refunds are already in DevolucionesIngresos, and calculating them
    // again would only repeat the read of the journal.
    if (!Recorrido)
        CalculaDevolucionesIngresos();
    AbreLista(2, QStringLiteral("DEVOLUCIONES DE INGRESOS"), "DevIng", QStringLiteral("Devoluciones de Ingresos"));
    std::array<Importe, 6> t{};
    // Shared by real rows and by the placeholder, so both have the same elements in the same
    // order.
    auto fila = [&](const QString& codigo, const QString& nombre, const std::array<Importe, 6>& v, bool primera) {
        Fila(T(3), T(4), "DevIngApp", primera,
             {{"CodEcoI", QStringLiteral("CÓDIGO ECONÓMICA"), codigo},
              {"DesEcoI", QStringLiteral("DESCRIPCIÓN ECONÓMICA"), nombre},
              {"PendPag1Ene", QStringLiteral("PENDIENTES DE PAGO A 1 DE ENERO"), Imp(v[0])},
              {"RectYBaj", QStringLiteral("RECTIFICACIONES Y BAJAS"), Imp(v[1])},
              {"RecEje", QStringLiteral("RECONOCIDAS EN EL EJERCICIO"), Imp(v[2])},
              {"TotRec", QStringLiteral("TOTAL DEVOLUCIONES RECONOCIDAS"), Imp(v[3])},
              {"PagEje", QStringLiteral("PAGADAS EN EL EJERCICIO"), Imp(v[4])},
              {"PendPag31Dic", QStringLiteral("PENDIENTES DE PAGO A 31 DE DICIEMBRE"), Imp(v[5])}});
    };
    for (size_t k = 0; k < DevolucionesIngresos.size(); ++k) {
        const RegistroDevolucion& d = DevolucionesIngresos[k];
        // A first record without Partida stands for a year without refunds: it becomes a row with
        // code 0, no name and zero amounts, and adds nothing to the totals. The test applies to
        // the first position only.
        if (k == 0 && d.Partida.isEmpty()) {
            fila(QStringLiteral("0"), QString(), {}, true);
            continue;
        }
        // Opening balance, rectifications, refunds of the year, their total, payments and closing
        // balance. Total and Pendiente are worked out by the record, so their rule is not repeated
        // here.
        const std::array<Importe, 6> v{d.PendienteInicial, d.Rectificaciones, d.Reconocidas, d.Total(), d.Pagadas,
                                       d.Pendiente()};
        // Positions count from 1. An income key starts with "I" and a blank, so five characters
        // from the third give the economic code: "I 11200" becomes 11200.
        fila(SubCadena(d.Partida, 3, 5), d.Denominacion, v, k == 0);
        for (size_t i = 0; i < t.size(); ++i)
            t[i] += v[i];
    }
    ComentarioTotales(T(3), QStringLiteral("TOTALES DE DEVOLUCIONES DE INGRESOS"));
    Totales(T(3), kTresYDos, T(3), "TotDevIngApp",
            {{"PendPag1Ene", t[0]}, {"RectYBaj", t[1]}, {"RecEje", t[2]}, {"TotRec", t[3]}, {"PagEje", t[4]},
             {"PendPag31Dic", t[5]}});
    Cierra(T(2), "DevIng");
}

namespace {

// The two lists of closed budgets by year.
struct ListaCerrados {
    // The texts are UTF-8 literals, decoded when written; the element names lista, fila and
    // totales are plain ASCII.
    const char* comentario;
    const char* lista;
    const char* des;
    const char* fila;
    const char* totalesComentario;
    const char* totales;
    const char* anioDes;
    // Element and heading of the five amounts, in the order EscribeCerrados computes them:
    // opening, rectifications, total, realised, pending. The element names serve the totals as
    // well.
    std::array<std::pair<const char*, const char*>, 5> columnas;
    // Chooses the indentation of the totals values: three tabs and two blanks when true, four tabs
    // when false.
    bool totalesTresYDos;
};

// One body for closed expenses and closed income. The two lists differ only in the texts, element
// names and indentation given in l, while the arithmetic comes from the same record type.
void EscribeCerrados(const ListaCerrados& l, const std::vector<RegistroCerrado>& filas)
{
    AbreLista(2, QString::fromUtf8(l.comentario), l.lista, QString::fromUtf8(l.des));
    std::array<Importe, 5> t{};
    auto fila = [&](const QString& anio, const std::array<Importe, 5>& v, bool primera) {
        // The year goes first, ahead of the five amounts, and takes no part in the totals.
        std::vector<Col> cols{{"AnioPpto", QString::fromUtf8(l.anioDes), anio}};
        for (size_t k = 0; k < 5; ++k)
            cols.push_back({l.columnas[k].first, QString::fromUtf8(l.columnas[k].second), Imp(v[k])});
        Fila(T(3), T(4), l.fila, primera, cols);
    };
    // With nothing pending from earlier years a single row with year 9999 and zero amounts is
    // written, so the list still has a detail row. The loop below then does not run and the totals
    // stay at zero.
    if (filas.empty())
        fila(QStringLiteral("9999"), {}, true);
    for (size_t k = 0; k < filas.size(); ++k) {
        const RegistroCerrado& r = filas[k];
        // The order must match l.columnas, since names and amounts are paired by index in the row
        // and again in the totals.
        const std::array<Importe, 5> v{r.PendienteInicial, r.Rectificaciones, r.Total(), r.Realizado, r.Pendiente()};
        fila(r.Anio, v, k == 0);
        for (size_t i = 0; i < 5; ++i)
            t[i] += v[i];
    }
    ComentarioTotales(T(3), QString::fromUtf8(l.totalesComentario));
    std::vector<std::pair<const char*, Importe>> tot;
    for (size_t k = 0; k < 5; ++k)
        tot.push_back({l.columnas[k].first, t[k]});
    Totales(T(3), l.totalesTresYDos ? kTresYDos : T(4), T(3), l.totales, tot);
    Cierra(T(2), l.lista);
}

} // namespace

void EscribeObligacionesCerrados()
{
    // Fills CerradosGastos when the shared pass is not available; otherwise that pass has already
    // left it in place.
    if (!Recorrido)
        CalculaObligacionesCerrados();
    // The braces follow the declaration order of ListaCerrados, so a field inserted there shifts
    // the texts in both callers.
    EscribeCerrados({"OBLIGACIONES DE PRESUPUESTOS CERRADOS", "ObligPptosCerr", "Obligaciones de Presupuestos Cerrados",
                     "ObligPptosCerrAnio", "TOTALES DE OBLIGACIONES DE PRESUPUESTOS CERRADOS",
                     "TotObligPptosCerrAnio", "AÑO DEL PRESPUESTO",
                     {{{"PendPag1Ene", "OBLIGACIONES PENDIENTES DE PAGO A 1 DE ENERO"},
                       {"RectYBaj", "RECTIFICACIONES Y BAJAS"},
                       {"TotOblig", "TOTAL OBLIGACIONES"},
                       {"PagReal", "PAGOS REALIZADOS"},
                       {"PendPag31Dic", "OBLIGACIONES PENDIENTES DE PAGO A 31 DE DICIEMBRE"}}},
                     false},
                    CerradosGastos);
}

void EscribeDerechosCerrados()
{
    // Same rule as for the obligations: CerradosIngresos is either filled by the shared pass or
    // calculated at this point.
    if (!Recorrido)
        CalculaDerechosCerrados();
    // Here the realised amount is what was collected, written as Rec, where the expense list
    // writes payments as PagReal.
    EscribeCerrados({"DERECHOS A COBRAR DE PRESUPUESTOS CERRADOS", "DerACobPptosCerr",
                     "Derechos a Cobrar de Presupuestos Cerrados", "DerACobPptosCerrAnio",
                     "TOTALES DE DERECHOS A COBRAR DE PRESUPUESTOS CERRADOS", "TotDerACobPptosCerrAnio",
                     "AÑO DEL PRESUPUESTO",
                     {{{"PendCob1Ene", "PENDIENTE DE COBRO A 1 DE ENERO"},
                       {"RectYBaj", "RECTIFICACIONES Y BAJAS"},
                       {"TotDerACob", "DERECHOS A COBRAR TOTALES"},
                       {"Rec", "RECAUDACIÓN"},
                       {"PendCob31Dic", "PENDIENTE DE COBRO A 31 DE DICIEMBRE"}}},
                     true},
                    CerradosIngresos);
}

void EscribeCompromisosGasto()
{
    const std::array<QString, 10> areas = NombresAreas();
    AbreLista(2, QStringLiteral("COMPROMISOS DE GASTO CON CARGO A PRESUPUESTOS DE EJERCICIOS POSTERIORES"),
              "CompPptosPosts", QStringLiteral("Compromisos de Gasto con Cargo a Presupuestos de Ejercicios Posteriores"));
    bool ok = false;
    // The year is needed as a number because the rows are labelled with the years that follow it.
    // A text that is not a number raises ErrorConversion, since no year could be given to the
    // commitments.
    const int anio = Ejercicio.trimmed().toInt(&ok);
    if (!ok)
        throw ErrorConversion(QStringLiteral("El ejercicio \"%1\" no es un número.").arg(Ejercicio));
    const std::vector<RegistroCompromiso> compromisos = LeeCompromisos();
    Importe total;
    // CodEcoG and DesEcoG get a leading blank in every row after the first; the other values do
    // not.
    auto fila = [&](const QString& a, const QString& area, const QString& nombreArea, const QString& eco,
                    const QString& nombre, Importe importe, bool primera) {
        Fila(T(3), T(4), "CompPptosPostsApp", primera,
             {{"AnioPpto", QStringLiteral("AÑO DEL PRESUPUESTO"), a},
              {"CodFun", QStringLiteral("CÓDIGO FUNCIONAL"), area},
              {"DesFun", QStringLiteral("DESCRIPCIÓN FUNCIONAL"), nombreArea},
              {"CodEcoG", QStringLiteral("CÓDIGO ECONÓMICA"), eco, !primera},
              {"DesEcoG", QStringLiteral("DESCRIPCIÓN ECONÓMICA"), nombre, !primera},
              {"CompGast", QStringLiteral("COMPROMISOS DE GASTOS ADQUIRIDOS"), Imp(importe)}});
    };
    // Without commitments one row is written with year 9999, codes 0 and a zero amount. It counts
    // as the first row and therefore carries the headings.
    if (compromisos.empty())
        fila(QStringLiteral("9999"), QStringLiteral("0"), QString(), QStringLiteral("0"), QString(), Importe(), true);
    bool primera = true;
    for (const RegistroCompromiso& c : compromisos) {
        // The second character of an expense key is the area, right after the "G". It must be a
        // digit, because its distance from '0' is the index into areas: '3' selects areas[3].
        const QString area = SubCadena(c.Partida, 2, 1);
        // Each commitment gives four rows, one for each following year, even where the amount is
        // zero. With Ejercicio 2008 the rows are labelled 2009 to 2012 and take Importes[0] to
        // Importes[3].
        for (int i = 1; i <= 4; ++i) {
            const Importe v = c.Importes[size_t(i - 1)];
            fila(QString::number(anio + i), area, areas[size_t(area.at(0).unicode() - '0')], SubCadena(c.Partida, 3, 5),
                 c.Nombre, v, primera);
            // One total covers the four years together; the document does not break it down by
            // year.
            total += v;
            primera = false;
        }
    }
    ComentarioTotales(T(3), QStringLiteral("TOTALES DE COMPROMISOS DE GASTO CON CARGO A PRESUPUESTOS DE EJERCICIOS POSTERIORES"));
    Totales(T(3), kTresYDos, T(3), "TotCompPptosPostsApp", {{"CompGast", total}});
    Cierra(T(2), "CompPptosPosts");
}

void EscribeRecursosAfectados()
{
    AbreLista(2, QStringLiteral("RECURSOS AFECTADOS"), "RecAfect", QStringLiteral("Recursos Afectados"));
    // ORDER BY fixes the order of the rows. The columns are read below by position, so the SELECT
    // list and the indices 0 to 4 have to change together.
    db::Query q(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE, COEFICIENTE, INGRESOSACUM, GASTOSACUM "
                                          "FROM AFECTADOS ORDER BY CODIGO"));
    // The amounts come as income of the year, income of earlier years, expense of the year,
    // expense of earlier years and accumulated deviation: income and expense each pair the current
    // year with the past.
    auto fila = [&](const QString& codigo, const QString& nombre, const QString& coef, const std::array<Importe, 5>& v,
                    bool primera) {
        Fila(T(3), T(4), "RecAfectDet", primera,
             {{"IdentAport", QStringLiteral("IDENTIFICACIÓN DE LA APORTACIÓN"), codigo},
              {"GastoDest", QStringLiteral("GASTO DESTINATARIO"), nombre},
              {"CoefFin", QStringLiteral("COEFICIENTE DE FINANCIACIÓN (CF)"), coef},
              {"IngCorr", QStringLiteral("INGRESOS EJERCICIO CORRIENTE"), Imp(v[0])},
              {"IngCerr", QStringLiteral("INGRESOS AÑOS ANTERIORES"), Imp(v[1])},
              {"GastCorr", QStringLiteral("GASTOS EJERCICIO CORRIENTE"), Imp(v[2])},
              {"GastCerr", QStringLiteral("GASTOS AÑOS ANTERIORES"), Imp(v[3])},
              {"DesvFinAcu", QStringLiteral("DESVIACIÓN DE FINANCIACIÓN ACUMULADA"), Imp(v[4])}});
    };
    bool primera = true;
    for (q.open(); !q.eof(); q.next()) {
        long double coef = q.asImporte(2).aReal();
        // What the table stores as accumulated is written under the headings of earlier years; the
        // figures of the current year come from the calculation that follows.
        const AcumuladosAfectado acum{q.asImporte(3), q.asImporte(4)};
        Importe ingresos, gastos;
        // ingresos and gastos start empty and receive their values in this call, so the row can
        // only be built afterwards. The coefficient is also turned into text after the call, not
        // before.
        const Importe desviacion = DesviacionAfectado(q.asString(0), ingresos, gastos, acum, coef);
        fila(q.asString(0), q.asString(1), Imp(Importe::desdeReal(coef)),
             {ingresos, acum.Ingresos, gastos, acum.Gastos, desviacion}, primera);
        primera = false;
    }
    // Still true only when the table gave no record. A row with code 0 and zero figures is then
    // written; this list has no totals element.
    if (primera)
        fila(QStringLiteral("0"), QString(), Imp(Importe()), {}, true);
    Cierra(T(2), "RecAfect");
}

// ---------------------------------------------------------------------------
// Treasury, reconciliation, debt

void EscribeRemanenteTesoreria()
{
    // Given the accounts already summed by the shared pass, the remainder needs no further
    // gathering of them; without a pass the version with no argument is used.
    if (Recorrido)
        CalculaRemanenteTesoreria(Recorrido->Cuentas());
    else
        CalculaRemanenteTesoreria();
    // Taken after the calculation above, which leaves its result in the RemanenteTesoreria global.
    const FigurasRemanente f = RemanenteTesoreria;
    AbreLista(2, QStringLiteral("REMANENTE DE TESORERÍA"), "RemTes", QStringLiteral("Remanente de Tesorería"));
    // The order is tied to the numbering of Figura: the first name is figure 1 and the last one
    // figure 15. Reordering the table would put amounts under the wrong names without any error.
    const std::pair<const char*, const char*> grupos[15] = {
        {"FondLiq", "Fondos líquidos"},
        {"DerPendCobPptoCorr", "Derechos pendientes de cobro del Presupuesto corriente"},
        {"DerPendCobPptosCerr", "Derechos pendientes de cobro de Presupuestos cerrados"},
        {"DerPendCobOpsNoPres", "Derechos pendientes de cobro de operaciones no presupuestarias"},
        {"DerPendCobRealPendAplicDef", "Cobros realizados pendientes de aplicación definitiva"},
        {"TotDerPendCob", "Total derechos pendientes de cobro"},
        {"ObligPendPagPptoCorr", "Obligaciones pendientes de pago del Presupuesto corriente"},
        {"ObligPendPagPptosCerr", "Obligaciones pendientes de pago de Presupuestos cerrados"},
        {"ObligPendPagOpsNoPres", "Obligaciones pendientes de pago  de operaciones no presupuestarias"},
        {"ObligPendPagRealPendAplicDef", "Pagos realizados pendientes de aplicación definitiva"},
        {"TotObligPendPag", "Total obligaciones pendientes de pago"},
        {"RemTesTot", "Remanente de Tesorería total"},
        {"SaldDudCob", "Saldos de dudoso cobro"},
        {"ExcFinAfect", "Exceso de financiación afectada"},
        {"RemTesGastGen", "Remanente de Tesorería para gastos generales"},
    };
    // Figura counts from 1 and the table from 0, hence k + 1; FondLiq at k = 0 takes Figura(1).
    // The totals among the fifteen are figures of their own, so nothing is added up here.
    for (int k = 0; k < 15; ++k)
        Fila(T(3), T(4), grupos[k].first, k == 0,
             {{"RemTesEj", QStringLiteral("REMANENTE DE TESORERIA EJERCICIO ACTUAL"), Imp(f.Figura(k + 1))}},
             QString::fromUtf8(grupos[k].second));
    Cierra(T(2), "RemTes");
}

void EscribeTesoreria()
{
    // Without the shared pass the figures are calculated now; in both cases they are read from the
    // InformacionTesoreria global.
    if (!Recorrido)
        CalculaInformacionTesoreria();
    const FigurasTesoreria& f = InformacionTesoreria;
    Comentario(T(1), QStringLiteral("INFORMACIÓN SOBRE TESORERÍA"));
    Abre(T(1), "Tes", "L", QStringLiteral("Información sobre Tesorería"));
    Abre(T(2), "TesDet", "D");
    // The table copies the amounts as it is built, so it has to come after the calculation.
    // Totals, net flow and balances are derived by FigurasTesoreria and not added up here.
    const std::pair<const char*, std::pair<const char*, Importe>> valores[] = {
        {"CobPptoIngCorr", {"Cobros del Presupuesto de ingresos corriente (importes netos)", f.IngresosCorriente}},
        {"CobPptosIngCerr", {"Cobros de Presupuestos de ingresos cerrados", f.CobrosCerrados}},
        {"CobOpsNoPres", {"Cobros de operaciones no presupuestarias", f.CobrosNP()}},
        {"TotCob", {"Total cobros", f.Cobros()}},
        {"PagPptoGastCorr", {"Pagos del Presupuesto de gastos corriente (importes netos)", f.GastosCorriente}},
        {"PagPptoGastCerr", {"Pagos de Presupuestos de gastos cerrados", f.PagosCerrados}},
        {"PagOpsNoPres", {"Pagos de operaciones no presupuestarias", f.PagosNP()}},
        {"TotPag", {"Total pagos", f.Pagos()}},
        {"FlujNet", {"Flujo neto de Tesorería del ejercicio", f.Flujo()}},
        {"SaldIniTes", {"Saldo inicial de Tesorería", f.SaldoInicial()}},
        {"SaldFinTes", {"Saldo final de Tesorería", f.SaldoFinal()}},
    };
    // This section is one TesDet element and not a list of rows, so every value carries its
    // heading.
    for (const auto& [n, dv] : valores)
        Doc().value(T(3), QLatin1String(n), Atr("C", QString::fromUtf8(dv.first)), Imp(dv.second));
    Cierra(T(2), "TesDet");
    Cierra(T(1), "Tes");
}

void EscribeConciliacionBancaria()
{
    AbreLista(1, QStringLiteral("ESTADO DE CONCILIACIÓN BANCARIA"), "EstConcBanc",
              QStringLiteral("Estado de Conciliación Bancaria"));
    // Rows and totals take their element names from this one table, so the two cannot drift apart.
    static const char* const nombres[8] = {"SaldSegEntBanc", "CobrContEntYNoBanc", "PagContEntYNoBanc",
                                           "CobrContBancYNoEnt", "PagContBancYNoEnt", "SaldConc", "SaldSegEnt",
                                           "DifSald"};
    std::array<Importe, 8> t{};
    bool primera = true;
    // One row for each account, taken from the shared pass when there is one. With no accounts
    // only the totals are written, all zero.
    for (const CuentaConciliada& c : Recorrido ? CuentasConciliacion(*Recorrido) : CuentasConciliacion()) {
        // Columns 2 and 3, entries made by the entity and not by the bank, are written as zero in
        // each row. By the formula in the headings, a bank balance of 1000 with 200 in column 4
        // and 50 in column 5 reconciles to 1000 + 50 - 200 = 850; against an entity balance of 840
        // the difference is 10.
        const std::array<Importe, 8> v{c.SaldoBanco(), Importe(), Importe(), c.CobrosBanco, c.PagosBanco,
                                       c.SaldoConciliado(), c.SaldoEntidad(),
                                       c.SaldoConciliado() - c.SaldoEntidad()};
        Fila(T(2), T(3), "EstConcBancDet", primera,
             {{"CCC", QStringLiteral("ENTIDAD BANCARIA (CCC)"), c.Texto},
              {nombres[0], QStringLiteral("SALDO SEGÚN ENTIDAD BANCARIA (1)"), Imp(v[0])},
              {nombres[1], QStringLiteral("COBROS CONTABILIZADOS POR LA ENTIDAD Y NO POR EL BANCO (2)"), Imp(v[1])},
              {nombres[2], QStringLiteral("PAGOS CONTABILIZADOS POR LA ENTIDAD Y NO POR EL BANCO (3)"), Imp(v[2])},
              {nombres[3], QStringLiteral("COBROS CONTABILIZADOS POR EL BANCO Y NO POR LA ENTIDAD (4)"), Imp(v[3])},
              {nombres[4], QStringLiteral("PAGOS CONTABILIZADOS POR EL BANCO Y NO POR LA ENTIDAD (5)"), Imp(v[4])},
              {nombres[5], QStringLiteral("SALDO CONCILIADO (6)=(1+2+5)-(3+4)"), Imp(v[5])},
              {nombres[6], QStringLiteral("SALDO SEGUN LA ENTIDAD (7)"), Imp(v[6])},
              {nombres[7], QStringLiteral("DIFERENCIA SALDOS (8)=(6-7)"), Imp(v[7])}});
        // All eight columns are added, including the difference, so its total equals total
        // reconciled minus total entity balance.
        for (size_t k = 0; k < 8; ++k)
            t[k] += v[k];
        primera = false;
    }
    Comentario(T(2), QStringLiteral("TOTALES DE CONCILIACIÓN BANCARIA"));
    std::vector<std::pair<const char*, Importe>> tot;
    for (size_t k = 0; k < 8; ++k)
        tot.push_back({nombres[k], t[k]});
    Totales(T(2), T(3), T(2), "TotEstConcBancDet", tot);
    Cierra(T(1), "EstConcBanc");
}

void EscribeEndeudamiento()
{
    // Called on every run: the debt totals are not taken from Recorrido, and TotalesDeuda has to
    // be filled before the loop reads it.
    CalculaEndeudamiento();
    AbreLista(1, QStringLiteral("INFORMACIÓN SOBRE ENDEUDAMIENTO"), "End", QStringLiteral("Información sobre Endeudamiento"));
    // Column k here is the second index of TotalesDeuda; the rows of the next table are its first
    // index. Both orders are fixed by that array.
    static const std::pair<const char*, const char*> columnas[5] = {
        {"SaldPendCanc1Ene", "SALDO PENDIENTE DE CANCELAR A 1 DE ENERO"},
        {"AltEnd", "ALTAS DEL EJERCICIO"},
        {"CancEnd", "CANCELACIONES DEL EJERCICIO"},
        {"SaldPendCanc31Dic", "SALDO PENDIENTE DE CANCELAR A 31 DE DICIEMBRE"},
        {"IntImpPpto", "INTERESES IMPUTADOS A PRESUPUESTO"},
    };
    const std::pair<const char*, const char*> grupos[4] = {
        {"EndPresYCred", "Préstamos y créditos"},
        {"EndOpsTes", "Operaciones de Tesorería"},
        {"EndFinYDep", "Finanzas y depósitos"},
        {"EndOtrPas", "Otros pasivos"},
    };
    std::array<Importe, 5> t{};
    for (size_t m = 0; m < 4; ++m) {
        std::vector<Col> cols;
        for (size_t k = 0; k < 5; ++k) {
            cols.push_back({columnas[k].first, QString::fromUtf8(columnas[k].second), Imp(TotalesDeuda[m][k])});
            // Adds down each column, so the totals row gives, for example, the opening balance of
            // the four kinds of debt together.
            t[k] += TotalesDeuda[m][k];
        }
        Fila(T(2), T(3), grupos[m].first, m == 0, cols, QString::fromUtf8(grupos[m].second));
    }
    Comentario(T(2), QStringLiteral("TOTALES DE ENDEUDAMIENTO"));
    std::vector<std::pair<const char*, Importe>> tot;
    for (size_t k = 0; k < 5; ++k)
        tot.push_back({columnas[k].first, t[k]});
    Totales(T(2), T(3), T(2), "TotEnd", tot);
    Cierra(T(1), "End");
}

// ---------------------------------------------------------------------------
// Non-budgetary operations

namespace {

struct GrupoNP {
    const char* nombre;
    const char* des;
    // Accounts whose figures are added into a single row; the creditor tax authority row joins
    // 4750 and 4751.
    QStringList cuentas;
    // When set, the row is written with zero amounts without reading its accounts, and adds
    // nothing to the totals. It keeps the element in the document and is set for the debtor social
    // security bodies.
    bool siempreCero = false;
};

// One body for both lists. They have the same six columns, but charges increase a debtor balance
// and reduce a creditor one, so the two sides exchange places in the headings, the element names
// and the sums.
void EscribeListaNP(bool deudora)
{
    static const char* const encabezados[2][6] = {
        {"SALDO A 1 DE ENERO", "RECTIFICACIONES Y BAJAS", "CARGOS DEL EJERCICIO", "TOTAL", "ABONOS DEL EJERCICIO",
         "SALDO A 31 DE DICIEMBRE"},
        {"SALDO A 1 DE ENERO", "RECTIFICACIONES Y BAJAS", "ABONOS DEL EJERCICIO", "TOTAL", "CARGOS DEL EJERCICIO",
         "SALDO A 31 DE DICIEMBRE"},
    };
    // First index 0 for debtors and 1 for creditors, as in encabezados. CargEj and AbEj swap
    // between positions 2 and 4, so position 2 is always what increases the balance and position 4
    // what reduces it.
    static const char* const elementos[2][6] = {
        {"Sald1Ene", "RectYBaj", "CargEj", "TotDeud", "AbEj", "Sald31Dic"},
        {"Sald1Ene", "RectYBaj", "AbEj", "TotAcr", "CargEj", "Sald31Dic"},
    };
    // The order of the groups is the order of the rows, and each group has its own element name.
    // Every group is written, even when its accounts have no movement.
    const std::vector<GrupoNP> grupos = deudora
        ? std::vector<GrupoNP>{{"DeudAntCajFij", "Anticipos de caja fija", {"5620"}},
                               {"DeudFianzYDep", "Fianzas y depósitos constituidos", {"5650"}},
                               {"DeudOrgPrevSoc", "Organismos de Previsión Social deudores", {"4710"}, true},
                               {"DeudHacPub", "Hacienda Pública deudora", {"4700"}},
                               {"DeudImpSopPteLiq", "Impuestos soportados pendientes de liquidar", {"4720"}},
                               {"DeudImpRep", "Deudores por impuestos repercutidos", {"4400"}},
                               {"DeudOtr", "Otros deudores", {"4490"}},
                               {"DeudPagPteApp", "Pagos pendientes de aplicación", {"5550"}}}
        : std::vector<GrupoNP>{{"AcrFianzYDep", "Fianzas y depósitos recibidos", {"5600"}},
                               {"AcrOrgPrevSoc", "Organismos de Previsión Social acreedores", {"4760"}},
                               {"AcrHacPub", "Hacienda Pública acreedora", {"4750", "4751"}},
                               {"AcrImpRepPteLiq", "Impuestos repercutidos pendientes de liquidar", {"4770"}},
                               {"AcrImpRep", "Acreedores por impuestos soportados", {"4100"}},
                               {"AcrOtr", "Otros acreedores", {"4190"}},
                               {"AcrCobPteApp", "Cobros pendientes de aplicación", {"5540"}}};
    const int lado = deudora ? 0 : 1;
    if (deudora)
        AbreLista(2, QStringLiteral("OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA DEUDORA"), "Deud",
                  QStringLiteral("Operaciones No Presupuestarias de Naturaleza Deudora"));
    else
        AbreLista(2, QStringLiteral("OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA ACREEDORA"), "Acr",
                  QStringLiteral("Operaciones No Presupuestarias de Naturaleza Acreedora"));
    std::array<Importe, 6> t{};
    bool primera = true;
    for (const GrupoNP& g : grupos) {
        std::array<Importe, 6> v{};
        if (!g.siempreCero) {
            // Starts at zero and gathers the accounts of the group, so a row with several accounts
            // is worked out once on their sum.
            CuentaNP c;
            for (const QString& cuenta : g.cuentas) {
                // Reads the balances as they were last calculated; the shared pass or
                // RecalculaSaldosNP must have run before.
                const CuentaNP u = LeeCuentaNP(cuenta);
                c.Debe += u.Debe;
                c.Haber += u.Haber;
                c.Rectificaciones += u.Rectificaciones;
                c.Cargos += u.Cargos;
                c.Abonos += u.Abonos;
            }
            // Debtor: opening, rectifications, charges, total, credits, closing; creditor the mirror.
            const Importe s = deudora ? c.Debe : c.Haber;
            // What increases the balance: charges for a debtor, credits for a creditor. sale is
            // the opposite side.
            const Importe entra = deudora ? c.Cargos : c.Abonos;
            const Importe sale = deudora ? c.Abonos : c.Cargos;
            const Importe total = s + c.Rectificaciones + entra;
            // For a debtor group with opening 100, rectifications -10, charges 50 and credits 30,
            // the total is 140 and the closing balance 110. A creditor group with the same opening
            // and rectifications but those movements gives 100 - 10 + 30 = 120 and closes at 70.
            v = {s, c.Rectificaciones, entra, total, sale, total - sale};
            for (size_t k = 0; k < 6; ++k)
                t[k] += v[k];
        }
        std::vector<Col> cols;
        for (size_t k = 0; k < 6; ++k)
            cols.push_back({elementos[lado][k], QString::fromUtf8(encabezados[lado][k]), Imp(v[k])});
        Fila(T(3), T(4), g.nombre, primera, cols, QString::fromUtf8(g.des));
        primera = false;
    }
    std::vector<std::pair<const char*, Importe>> tot;
    for (size_t k = 0; k < 6; ++k)
        tot.push_back({elementos[lado][k], t[k]});
    if (deudora) {
        Comentario(T(3), QStringLiteral("TOTALES DE OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA DEUDORA"));
        Totales(T(3), T(4), T(3), "TotOpNoPresDeud", tot);
        Cierra(T(2), "Deud");
    } else {
        Comentario(T(3), QStringLiteral("TOTALES DE OPERACIONES NO PRESUPUESTARIAS DE NATURALEZA ACREEDORA"));
        Totales(kTresYDos, kTresYDos, T(3), "TotOpNoPresAcr", tot);
        Cierra(T(2), "Acr");
    }
}

} // namespace

// These two entries write only their list: they neither bring the balances up to date nor open
// OpsNoPres. EscribeNoPresupuestarias does both before calling them.
void EscribeNoPresupuestariasDeudoras() { EscribeListaNP(true); }
void EscribeNoPresupuestariasAcreedoras() { EscribeListaNP(false); }

void EscribeNoPresupuestarias()
{
    // Done once, before either list, so debtors and creditors are read from the same set of
    // balances.
    if (!Recorrido)
        RecalculaSaldosNP();
    Comentario(T(1), QStringLiteral("INFORMACIÓN SOBRE OPERACIONES NO PRESUPUESTARIAS"));
    Abre(T(1), "OpsNoPres");
    EscribeNoPresupuestariasDeudoras();
    EscribeNoPresupuestariasAcreedoras();
    Cierra(T(1), "OpsNoPres");
}

// ---------------------------------------------------------------------------
// The driver

QString GeneraCuentaGeneralXML()
{
    // The loop below processes pending events, so the user can ask for the return again while it
    // is being built. A nested run would replace LineasXML in the middle of a section, so it is
    // turned away with a notice.
    static bool enMarcha = false;
    if (enMarcha) {
        Ui().aviso(QStringLiteral("La Cuenta General ya se está generando."));
        return QString();
    }
    // Set before fin exists, and fin is created only after the check above: a call that was turned
    // away must not clear the state of the run in progress.
    enMarcha = true;
    struct Fin {
        // Runs on every way out, whether success, an early return or an exception the driver does
        // not catch, so a failed run neither blocks the next one nor leaves it an old document or
        // journal pass.
        ~Fin()
        {
            enMarcha = false;
            LineasXML.reset();
            Recorrido.reset();
            EspacioNombres.clear();
        }
    } fin;
    try {
        // Settled before any step, so a bad address in the configuration is reported before the
        // progress window appears and before any section is calculated.
        EspacioNombres = EspacioNombresCuenta();
    } catch (const Error& e) {
        Ui().error(e.mensaje());
        // A null text is how callers learn that no file was written; the early returns and the
        // failure in a step use it too.
        return QString();
    }
    // Asked before the progress window and the steps, so a refusal costs no calculation and leaves
    // any earlier file alone.
    if (!PuedeGenerarDeclaracion())
        return QString();

    QString ruta;
    // The order is binding: IniciaXMLCuenta must be first, GuardaXMLCuenta last, and the opening
    // and closing calls of LiqPpto and EjePpto have to enclose their lists. RecorreDiarioCuenta
    // goes in the sixth step, just ahead of the first section that can use its result. The size 16
    // is repeated in the progress window and the loop; an entry left empty would throw
    // std::bad_function_call, which the catch below does not take for an Error.
    const std::pair<const char*, std::function<void()>> pasos[16] = {
        {"Iniciando XML.", [] { IniciaXMLCuenta(); }},
        {"Identificación de la Entidad.", [] { EscribeEntidad(); }},
        {"Liquidación del Presupuesto de Gastos.", [] { AbreLiquidacionPresupuesto(); EscribeLiquidacionGastos(); }},
        {"Liquidación del Presupuesto de Ingresos.", [] { EscribeLiquidacionIngresos(); }},
        {"Resultado Presupuestario.", [] { EscribeResultadoPresupuestario(); CierraLiquidacionPresupuesto(); }},
        {"Devoluciones de Ingresos.", [] { RecorreDiarioCuenta(); AbreEjecucionPresupuesto(); EscribeDevolucionesIngresos(); }},
        {"Liquidación Presupuestos cerrados de Gastos.", [] { EscribeObligacionesCerrados(); }},
        {"Liquidación Presupuestos cerrados de Ingresos.", [] { EscribeDerechosCerrados(); }},
        {"Compromisos de Gastos.", [] { EscribeCompromisosGasto(); }},
        {"Recursos Afectados.", [] { EscribeRecursosAfectados(); }},
        {"Remanente de Tesorería.", [] { EscribeRemanenteTesoreria(); CierraEjecucionPresupuesto(); }},
        {"Información sobre Tesorería.", [] { EscribeTesoreria(); }},
        {"Conciliación Bancaria.", [] { EscribeConciliacionBancaria(); }},
        {"Información sobre endeudamiento.", [] { EscribeEndeudamiento(); }},
        {"Liquidación de operaciones No Presupuestarias.", [] { EscribeNoPresupuestarias(); }},
        {"Finalizando XML.", [&ruta] { ruta = GuardaXMLCuenta(); }},
    };
    auto progreso = Ui().progreso(FormaProgreso::Ventana, QStringLiteral("Generando XML la Cuenta de ") + Ejercicio, 16);
    for (int k = 0; k < 16; ++k) {
        const QString texto = QString::fromUtf8(pasos[k].first);
        progreso->ponTexto(QStringLiteral("Transformando Listados..."), texto);
        progreso->ponPaso(k + 1);
        // Lets the window repaint between steps; within this function it is also the point where a
        // second request can come in, which enMarcha turns away.
        Ui().procesaEventos();
        try {
            // Each step appends to the document in memory, so until the last one runs a failure
            // has not touched the file on disk.
            pasos[k].second();
        } catch (const Error& e) {
            // The window goes first, then the box that says where and why;
            // the lines built so far are dropped, the earlier file stays.
            progreso.reset();
            // The step number counts from 1, as in the progress window. The step text and the
            // message are replaced in a single two-argument call, so a sequence such as %3 inside
            // either text is left as it is and not taken for a placeholder.
            Ui().error(QStringLiteral("No se ha generado el fichero de la Cuenta General. Error en el paso %1 (%2): %3")
                           .arg(k + 1)
                           .arg(texto, e.mensaje()));
            return QString();
        }
    }
    // Filled by the last step through its reference capture; reaching this line means that all
    // sixteen steps finished and the file was saved.
    return ruta;
}

namespace {
// The value itself is of no interest: its initialiser registers the generator while the program
// starts, so that it can be reached through the service name.
const bool registrado = RegistraServicio(ServicioGeneraCuentaGeneralXML(), [] { return GeneraCuentaGeneralXML(); });
}
