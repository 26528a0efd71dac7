// The general-account file: byte for byte against golden files for a small
// year and an empty one, the figures of its sections against hand-made
// cases, and what a failing step leaves behind.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

#include "common/AnioPrueba.h"
#include "common/Golden.h"
#include "engine/Configuracion.h"
#include "engine/Globales.h"
#include "engine/CuentaGeneral.h"
#include "exports/CreaXML.h"
#include "platform/ini/IniFile.h"

namespace {

Importe I(const char* t) { return Importe::desdeTexto(QString::fromUtf8(t)); }
using Campos = QList<QPair<QString, QString>>;

// Every value element of the file by its path ("OpsNoPres/Acr/AcrHacPub/Sald1Ene"),
// the values of repeated paths in order.
QMultiMap<QString, QString> Valores(const QString& fichero)
{
    QFile f(fichero);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    QXmlStreamReader r(&f);
    QStringList camino;
    QMultiMap<QString, QString> v;
    QString texto;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement()) {
            camino << r.name().toString();
            texto.clear();
        } else if (r.isCharacters()) {
            texto += r.text();
        } else if (r.isEndElement()) {
            // Kept in file order: QMultiMap::values gives the latest first.
            v.insert(camino.mid(1).join('/'), texto);
            camino.removeLast();
            texto.clear();
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return v;
}

QStringList En(const QMultiMap<QString, QString>& v, const QString& camino)
{
    QStringList l = v.values(camino);
    std::reverse(l.begin(), l.end());
    return l;
}

void XmllintAcepta(const QString& fichero)
{
    const QString xmllint = QStandardPaths::findExecutable("xmllint");
    if (xmllint.isEmpty())
        GTEST_SKIP() << "xmllint is not installed";
    QProcess p;
    p.start(xmllint, {"--noout", fichero});
    ASSERT_TRUE(p.waitForFinished());
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
}

// The fixture's tax id (P4712345A) has a wrong control letter, which every
// return asks about first; a test that counts what is said uses a right one.
void CifValido()
{
    PonEntidad(Entidad, QStringLiteral("P4712345J"), Provincia, Comunidad);
}

void DatosCuenta(const QString& ppto, const QString& cta)
{
    IniFile ini(RutaDatos + "CTA_" + Ejercicio + ".DAT");
    ini.setString("EntLocal", "CodMap", "01470001");
    ini.setString("Fechas", "AprobacionPpto", ppto);
    ini.setString("Fechas", "AprobacionCta", cta);
    ini.save();
}

void cuentaNP(const QString& codigo, const QString& debe, const QString& haber)
{
    AnioPrueba::fila("SUBCONNP", {{"CODIGO", codigo}, {"NOMBRE", "Cuenta " + codigo}, {"DEBE", debe}, {"HABER", haber}});
}

// A small year of 2024: an entity whose name holds "&", two income and
// three expense lines (one of chapter 5), a refund, two closed years on
// each side, two commitments, a project at coefficient 0, a bank account
// with reconciliation items, a debt without modality, non-budgetary
// accounts with balances (4750 and 4751 among them).
void AnioPequeno()
{
    PonEntidad("AYUNTAMIENTO DE VILLA & CAMPO", "P-1234567-D", "VALLADOLID", "CASTILLA Y LEÓN");
    Habitantes = "1234";
    DatosCuenta("15/01/2024", "30/09/2025");
    AnioPrueba::Relleno r;
    AnioPrueba::sql("DELETE FROM SUBCONNP");
    AnioPrueba::sql("UPDATE BANCOS SET DEBE = '500' WHERE CODIGO = '5700000000'");
    AnioPrueba::fila("BANCOS", {{"CODIGO", "5710000001"}, {"NOMBRE", "Caja Rural"}, {"CCC", "30580001020000000001"},
                                {"DEBE", "1000"}});
    AnioPrueba::fila("BANCOS", {{"CODIGO", "5710000002"}, {"NOMBRE", "Sin movimientos"}, {"DEBE", "0"}});
    AnioPrueba::fila("CONCILIACION", {{"CODIGO", "0000000001"}, {"NOMBRE", "Comisión"}, {"OPERACION", "C"},
                                      {"IMPORTE", "50"}, {"BANCO", "5710000001"}});
    AnioPrueba::fila("CONCILIACION", {{"CODIGO", "0000000002"}, {"NOMBRE", "Recibo"}, {"OPERACION", "P"},
                                      {"IMPORTE", "20"}, {"BANCO", "5710000001"}});
    // Items of an account without a movement in the year are left out.
    AnioPrueba::fila("CONCILIACION", {{"CODIGO", "0000000003"}, {"NOMBRE", "Otro"}, {"OPERACION", "C"},
                                      {"IMPORTE", "7"}, {"BANCO", "5710000002"}});
    cuentaNP("5620", "100", "0");
    cuentaNP("5600", "0", "200");
    cuentaNP("4750", "0", "10");
    cuentaNP("4751", "0", "5");
    cuentaNP("4710", "33", "0");

    const QString i = AnioPrueba::ingreso("113.00", "Impuesto sobre bienes inmuebles <urbana>", "5000");
    const QString ia = AnioPrueba::ingreso("450.00", "De la Comunidad Autónoma", "300");
    const QString g = AnioPrueba::gasto("1", "221.00", "Energía eléctrica", "1000");
    const QString g5 = AnioPrueba::gasto("9", "500.00", "Fondo de contingencia", "200");
    const QString ga = AnioPrueba::gasto("1", "609.00", "Otras inversiones", "100");
    const Campos enBanco = {{"TESORERIA", "5710000001"}};
    anotaFila("PCTEIRD", i, "3000");
    anotaFila("PCTEICD", i, "0", "1200", "0", "0", "0", enBanco);
    anotaFila("PCTEIDR", i, "100");
    anotaFila("PCTEGRO", g, "800");
    anotaFila("PCTEGPO", g, "0", "300", "0", "0", "0", enBanco);
    anotaFila("PCTEGRO", g5, "50");
    anotaFila("PCDOIAP", i, "1200", "0", "0", "0", "0", {{"EJERCICIO", "2022"}});
    anotaFila("PCDOIAP", i, "300", "0", "0", "0", "0", {{"EJERCICIO", "2023"}});
    anotaFila("PCDOIRD", i, "200", "0", "0", "0", "0", {{"EJERCICIO", "2022"}, {"TESORERIA", "5710000001"}});
    anotaFila("PCDOGAP", g, "400", "0", "0", "0", "0", {{"EJERCICIO", "2022"}});
    anotaFila("PCDOGAP", g, "150", "0", "0", "0", "0", {{"EJERCICIO", "2023"}});

    AnioPrueba::fila("COMPROMISOS", {{"CODIGO", "0000000001"}, {"NOMBRE", "Alumbrado & farolas"}, {"PARTIDA", g},
                                     {"MASUNO", "1000"}, {"MASDOS", "500"}});
    AnioPrueba::fila("COMPROMISOS", {{"CODIGO", "0000000002"}, {"NOMBRE", "Obra plurianual"}, {"PARTIDA", ga},
                                     {"MASUNO", "250,5"}});
    AnioPrueba::fila("AFECTADOS", {{"CODIGO", "0000000001"}, {"NOMBRE", "Obra subvencionada"},
                                   {"COEFICIENTE", "0"}, {"INGRESOSACUM", "10"}, {"GASTOSACUM", "5"}});
    AnioPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", ia}, {"PCORRIENTE", "200"}});
    AnioPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", ga}, {"PCORRIENTE", "300"}});
    anotaFila("PCTEIRD", ia, "300", "0", "0", "0", "0", {{"AFECTADO", "0000000001"}});
    anotaFila("PCTEGRO", ga, "100", "0", "0", "0", "0", {{"AFECTADO", "0000000001"}});
    AnioPrueba::fila("DEUDA", {{"CODIGO", "0000000001"}, {"NOMBRE", "Préstamo"}, {"MODALIDAD", ""},
                               {"SALDOINICIO", "9000"}});
    r.termina();
}

} // namespace

TEST(CuentaGeneral, AnioPequenoByteAByte)
{
    AnioPrueba anio;
    AnioPequeno();
    const QString ruta = GeneraCuentaGeneralXML();
    EXPECT_EQ(QFileInfo(ruta).fileName(), QStringLiteral("P1234567D_2024_BAS_CUENTA-ENTIDADLOCAL.XML"));
    EXPECT_TRUE(anio.ui.vistos.isEmpty()) << anio.ui.textosVistos().join('|').toStdString();
    ASSERT_FALSE(anio.ui.progresos.isEmpty());
    const auto& p = anio.ui.progresos.last();
    EXPECT_EQ(p.forma, FormaProgreso::Ventana);
    EXPECT_EQ(p.titulo, QStringLiteral("Generando XML la Cuenta de 2024"));
    EXPECT_EQ(p.avance.size(), 16);
    EXPECT_EQ(p.avance.last(), 16);
    EXPECT_EQ(p.textos.last(), QStringLiteral("Transformando Listados...|Finalizando XML."));
    EXPECT_TRUE(p.cerrado);
    const QByteArray bytes = testutil::readFile(ruta);
    EXPECT_TRUE(golden::CoincideBytes("cuenta/anio_pequeno.xml", bytes));
    XmllintAcepta(ruta);
    // A second run writes the same bytes.
    EXPECT_EQ(GeneraCuentaGeneralXML(), ruta);
    EXPECT_EQ(testutil::readFile(ruta), bytes);
}

TEST(CuentaGeneral, AnioVacioConSusFilasDeRelleno)
{
    AnioPrueba anio;
    Habitantes = "850";
    DatosCuenta("10/02/2024", "01/10/2025");
    const QString ruta = GeneraCuentaGeneralXML();
    EXPECT_EQ(QFileInfo(ruta).fileName(), QStringLiteral("P4712345A_2024_BAS_CUENTA-ENTIDADLOCAL.XML"));
    EXPECT_TRUE(golden::CoincideBytes("cuenta/anio_vacio.xml", testutil::readFile(ruta)));
    XmllintAcepta(ruta);
    const auto v = Valores(ruta);
    EXPECT_EQ(En(v, "EjePpto/RemTes/FondLiq/RemTesEj").size(), 1);
    EXPECT_EQ(En(v, "EjePpto/DevIng/DevIngApp/CodEcoI"), QStringList{"0"});
    EXPECT_EQ(En(v, "EjePpto/ObligPptosCerr/ObligPptosCerrAnio/AnioPpto"), QStringList{"9999"});
    EXPECT_TRUE(En(v, "EstConcBanc/EstConcBancDet/CCC").isEmpty());
    EXPECT_EQ(En(v, "EstConcBanc/TotEstConcBancDet/DifSald"), QStringList{"0.00"});
}

// The figures of the small year, section by section, as the notes work them out.
TEST(CuentaGeneral, CifrasDeLasSecciones)
{
    AnioPrueba anio;
    AnioPequeno();
    const auto v = Valores(GeneraCuentaGeneralXML());
    // Expense line 221.00: D 1000, recognised 800 and nothing committed apart => RN 200.
    EXPECT_EQ(En(v, "LiqPpto/LiqPptoGast/LiqPptoGastApp/CodEcoG"), (QStringList{"22100", "60900", "50000"}));
    EXPECT_EQ(En(v, "LiqPpto/LiqPptoGast/LiqPptoGastApp/RemCredNoComp").first(), "200.00");
    // Chapter 5 is listed, but enters no figure of the result.
    EXPECT_EQ(En(v, "LiqPpto/Res/ResPres/ObligRecNet"), QStringList{"900.00"});
    EXPECT_EQ(En(v, "LiqPpto/LiqPptoIng/LiqPptoIngApp/CodEcoI"), (QStringList{"11300", "45000"}));
    // Closed years in order, with their totals.
    EXPECT_EQ(En(v, "EjePpto/ObligPptosCerr/ObligPptosCerrAnio/AnioPpto"), (QStringList{"2022", "2023"}));
    EXPECT_EQ(En(v, "EjePpto/ObligPptosCerr/TotObligPptosCerrAnio/PendPag1Ene"), QStringList{"550.00"});
    EXPECT_EQ(En(v, "EjePpto/DerACobPptosCerr/TotDerACobPptosCerrAnio/PendCob31Dic"), QStringList{"1300.00"});
    // Two commitments, four years each; the later rows begin with a blank.
    EXPECT_EQ(En(v, "EjePpto/CompPptosPosts/CompPptosPostsApp/AnioPpto"),
              (QStringList{"2025", "2026", "2027", "2028", "2025", "2026", "2027", "2028"}));
    EXPECT_EQ(En(v, "EjePpto/CompPptosPosts/CompPptosPostsApp/CodEcoG").mid(0, 2), (QStringList{"22100", " 22100"}));
    EXPECT_EQ(En(v, "EjePpto/CompPptosPosts/TotCompPptosPostsApp/CompGast"), QStringList{"1750.50"});
    // Coefficient 0 becomes planned income over planned expense: 2/3.
    EXPECT_EQ(En(v, "EjePpto/RecAfect/RecAfectDet/CoefFin"), QStringList{"0.67"});
    EXPECT_EQ(En(v, "EjePpto/RemTes/FondLiq/RemTesEj").size(), 1);
    // The reconciled account: 1000 + 1200 + 200 (a closed-year collection) - 300, then + 50 - 20.
    EXPECT_EQ(En(v, "EstConcBanc/EstConcBancDet/CCC"), QStringList{"30580001020000000001"});
    EXPECT_EQ(En(v, "EstConcBanc/EstConcBancDet/SaldSegEntBanc"), QStringList{"2130.00"});
    EXPECT_EQ(En(v, "EstConcBanc/EstConcBancDet/SaldConc"), QStringList{"2100.00"});
    EXPECT_EQ(En(v, "EstConcBanc/EstConcBancDet/DifSald"), QStringList{"0.00"});
    // A debt without modality counts among the other liabilities.
    EXPECT_EQ(En(v, "End/EndOtrPas/SaldPendCanc1Ene"), QStringList{"9000.00"});
    EXPECT_EQ(En(v, "OpsNoPres/Deud/DeudAntCajFij/TotDeud"), QStringList{"100.00"});
    EXPECT_EQ(En(v, "OpsNoPres/Deud/DeudOrgPrevSoc/Sald1Ene"), QStringList{"0.00"});
    EXPECT_EQ(En(v, "OpsNoPres/Acr/AcrHacPub/Sald1Ene"), QStringList{"15.00"});
    EXPECT_EQ(En(v, "Entidad/NomEnt"), QStringList{"AYUNTAMIENTO DE VILLA & CAMPO"});
}

TEST(CuentaGeneral, RemanentesDeCreditoYLineaDeIngresos)
{
    struct Caso { const char* d; const char* r; const char* c; const char* rc; const char* rn; };
    const Caso casos[] = {
        {"1000", "800", "500", "200", "0"}, {"1000", "800", "150", "150", "50"},
        {"1000", "1000", "300", "300", "-300"}, {"1000", "1200", "0", "0", "-200"},
    };
    for (const Caso& c : casos) {
        const RemanentesCredito r = CalculaRemanentesCredito(I(c.d), I(c.r), I(c.c));
        EXPECT_EQ(r.Comprometidos, I(c.rc)) << c.d << "/" << c.r << "/" << c.c;
        EXPECT_EQ(r.NoComprometidos, I(c.rn)) << c.d << "/" << c.r << "/" << c.c;
    }
    LineaLiquidacion l;
    l.Reconocido = I("100");
    l.Recodev = I("10");
    l.Ejecutado = I("120");
    CifrasLineaIngresos c = CalculaLineaIngresos(l);
    EXPECT_EQ(c.Derechos, I("90"));
    EXPECT_EQ(c.Recaudacion, I("110"));
    EXPECT_EQ(c.Pendiente, I("0"));
    l = {};
    l.Prevision = I("500");
    l.Modificado = I("100");
    l.Reconocido = I("450");
    EXPECT_EQ(CalculaLineaIngresos(l).Grado, I("150"));
    l.Subconcepto = "113.00";
    EXPECT_EQ(l.CodigoEconomico(), "11300");
}

TEST(CuentaGeneral, NoPresupuestariasYConciliacion)
{
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        AnioPrueba::sql("DELETE FROM SUBCONNP");
        AnioPrueba::fila("SUBCONNP", {{"CODIGO", "5620"}, {"DEBE", "100"}, {"RECTIFICACIONES", "-10"},
                                      {"CARGOS", "50"}, {"ABONOS", "30"}});
        AnioPrueba::fila("SUBCONNP", {{"CODIGO", "5600"}, {"HABER", "200"}, {"ABONOS", "80"}, {"CARGOS", "120"}});
        r.termina();
    }
    const CuentaNP c = LeeCuentaNP("5620");
    EXPECT_EQ(c.Debe + c.Rectificaciones + c.Cargos - c.Abonos, I("110"));
    EXPECT_EQ(LeeCuentaNP("9999").Debe, Importe());
    CuentaConciliada b;
    b.Anterior = I("1000");
    b.Cobros = I("500");
    b.Pagos = I("300");
    b.CobrosBanco = I("50");
    b.PagosBanco = I("20");
    EXPECT_EQ(b.SaldoBanco(), I("1230"));
    EXPECT_EQ(b.SaldoConciliado(), I("1200"));
    EXPECT_EQ(b.SaldoEntidad(), I("1200"));
}

// "abc" in SUBCONNP.DB stops the run at the first step that reads it (the
// remainder): the error names it,
// the progress window is gone, the earlier file is there byte for byte.
TEST(CuentaGeneral, UnPasoQueFallaDejaElFicheroAnterior)
{
    AnioPrueba anio;
    CifValido();
    DatosCuenta("10/02/2024", "01/10/2025");
    const QString ruta = GeneraCuentaGeneralXML();
    ASSERT_FALSE(ruta.isEmpty());
    const QByteArray antes = testutil::readFile(ruta);
    AnioPrueba::sql("UPDATE SUBCONNP SET DEBE = 'abc' WHERE CODIGO = '5620'");
    anio.ui.vistos.clear();
    EXPECT_EQ(GeneraCuentaGeneralXML(), QString());
    ASSERT_EQ(anio.ui.vistos.size(), 1);
    const QString m = anio.ui.vistos.front().texto;
    EXPECT_TRUE(m.contains("paso 11") && m.contains("SUBCONNP") && m.contains("abc")) << m.toStdString();
    EXPECT_TRUE(anio.ui.progresos.last().cerrado);
    EXPECT_EQ(testutil::readFile(ruta), antes);
}

// A stored amount that is no amount stops the run where a rule of the
// journal's pass reads it, naming the entry; one no rule reads is let be.
TEST(CuentaGeneral, UnImporteMaloDelDiarioParaElPasoQueLoLee)
{
    struct Caso { const char* op; const char* columna; const char* paso; };
    const Caso casos[] = {
        {"PCDOIDA", "IMPORTEB", "paso 6"},     // the refunds read both amounts
        {"PCTEGPO", "IMPORTEB", "paso 11"},    // a payment of the treasury
        {"PCDOGPO", "IMPORTEIRPF", "paso 7"},  // a closed budget's payment
        {"NPINGRE", "IMPORTEIVA", "paso 11"},  // a non-budgetary rule
        {"NPINGRE", "IMPORTEB", nullptr},      // read by no rule
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.op) + " " + c.columna);
        AnioPrueba anio;
        CifValido();
        DatosCuenta("10/02/2024", "01/10/2025");
        AnioPrueba::tesoreria("5710000001", "BANCO");
        AnioPrueba::sql(QStringLiteral("INSERT INTO ASIENTOS (REGISTRO, OPERACION, FECHAA, TESORERIA, PARTIDA, "
                                       "PARTIDA2, EJERCICIO, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF) "
                                       "VALUES (41, ?, '2024-03-01', '5710000001', 'I 10000', '4190', '2022', "
                                       "'10', '5', '1', '0', '0')"),
                        {QString::fromLatin1(c.op)});
        AnioPrueba::sql(QStringLiteral("UPDATE ASIENTOS SET %1 = '12x' WHERE REGISTRO = 41").arg(c.columna));
        const QString ruta = GeneraCuentaGeneralXML();
        if (!c.paso) {
            EXPECT_FALSE(ruta.isEmpty());
            continue;
        }
        EXPECT_EQ(ruta, QString());
        ASSERT_EQ(anio.ui.vistos.size(), 1);
        const QString m = anio.ui.vistos.front().texto;
        EXPECT_TRUE(m.contains(c.paso) && m.contains(c.columna) && m.contains("12x") &&
                    m.contains(QStringLiteral("asiento número 41")))
            << m.toStdString();
    }
}

TEST(CuentaGeneral, AjustesYAvisosAntesDeEscribir)
{
    AnioPrueba anio;
    CifValido();
    // No data file: today's dates, after saying so.
    const QString ruta = GeneraCuentaGeneralXML();
    ASSERT_EQ(anio.ui.vistos.size(), 1);
    EXPECT_EQ(anio.ui.vistos.front().texto,
              QStringLiteral("No constan en los Datos de la Cuenta Electrónica: la fecha de aprobación definitiva del "
                             "Presupuesto y la fecha de aprobación de la Cuenta General; se usará la fecha de hoy."));
    const QString hoy = QDate::currentDate().toString("dd/MM/yyyy");
    EXPECT_EQ(En(Valores(ruta), "Entidad/FAprPres"), QStringList{hoy});
    EXPECT_EQ(En(Valores(ruta), "Entidad/CodEnt"), QStringList{""});
    EXPECT_TRUE(testutil::readFile(ruta).contains(
        "<Cuenta-04-Bas xmlns=\"http://www.meh.es/ficherosxsd/BASICAL_cgel-04-b-2008_2008-12-31\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:schemaLocation=\""
        "http://www.meh.es/ficherosxsd/BASICAL_cgel-04-b-2008_2008-12-31 "
        "http://www.meh.es/ficherosxsd/BASICAL_cgel-04-b-2008_2008-12-31.xsd\">\r\n"));
    // A blank date counts as absent.
    DatosCuenta("  /  /    ", "01/10/2025");
    anio.ui.vistos.clear();
    GeneraCuentaGeneralXML();
    EXPECT_EQ(anio.ui.vistos.size(), 1);

    // The schema host is a setting; one that is not a host name writes nothing.
    struct Caso { const char* host; bool vale; };
    const Caso casos[] = {{"cuentas.example.es", true}, {"x.es/../..", false}, {"a b", false}, {"\"><x", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.host);
        IniFile(RutaConfig()).writeString("Sitios", "EsquemaCuentaGeneral", c.host);
        QFile::remove(ruta);
        anio.ui.vistos.clear();
        const QString r = GeneraCuentaGeneralXML();
        EXPECT_EQ(!r.isEmpty(), c.vale);
        EXPECT_EQ(QFileInfo::exists(ruta), c.vale);
        if (!c.vale)
            EXPECT_EQ(anio.ui.vistos.last().texto,
                      QStringLiteral("La dirección del esquema de la Cuenta General de CONFIG.INI ([Sitios] "
                                     "EsquemaCuentaGeneral) no es válida."));
        else
            EXPECT_TRUE(testutil::readFile(r).contains("xmlns=\"http://cuentas.example.es/ficherosxsd/"));
    }
    IniFile(RutaConfig()).writeString("Sitios", "EsquemaCuentaGeneral", "");

    // No tax id: said, and the file's name begins with "_".
    PonEntidad(Entidad, "", Provincia, Comunidad);
    anio.ui.vistos.clear();
    EXPECT_EQ(QFileInfo(GeneraCuentaGeneralXML()).fileName(), QStringLiteral("_2024_BAS_CUENTA-ENTIDADLOCAL.XML"));
    EXPECT_EQ(anio.ui.vistos.front().texto, QStringLiteral("La entidad no tiene CIF en los Parámetros de Configuración."));

    // A tax id typed in lower case is the same tax id in the return: its
    // letters are not dropped from the file's name or from the entity's data.
    PonEntidad(Entidad, QStringLiteral("p4712345j"), Provincia, Comunidad);
    const QString minusculas = GeneraCuentaGeneralXML();
    EXPECT_EQ(QFileInfo(minusculas).fileName(), QStringLiteral("P4712345J_2024_BAS_CUENTA-ENTIDADLOCAL.XML"));
    EXPECT_TRUE(testutil::readFile(minusculas).contains(">P4712345J<"));
}
