// The year typed through the forms, then its books as the user prints them:
// the ledgers of concepts from the main window, the year closed, the
// general-account XML of "Validación Externa" and both XBRL returns. Each
// printed or written figure against the engine's own, the others that carry
// it, and sums added up by hand from what was typed.
#include "AnioTecleado.h"

#include "core/print/ShwPreview.h"
#include "engine/SaldosNP.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <map>

namespace {

using A = AnioCompleto;

// The pages of every listing shown, by the caption of its preview.
struct Listados {
    std::map<QString, std::vector<PreviewPage>> paginas;
    Listados()
    {
        VistaPreliminar->muestraModal = [this] {
            std::vector<PreviewPage>& v = paginas[VistaPreliminar->windowTitle()];
            v.clear();
            for (int i = 0; i < VistaPreliminar->Visor->pageCount(); ++i)
                v.push_back(VistaPreliminar->Visor->page(i));
            return 0;
        };
    }
    ~Listados() { VistaPreliminar->muestraModal = nullptr; }
};

bool Igual(double a, double b) { return std::abs(a - b) < 0.005; }

QString TextoEn(const PreviewPage& p, double x, double y)
{
    for (const PageText& t : p.texts())
        if (Igual(t.anchorMm.x(), x) && Igual(t.anchorMm.y(), y))
            return t.text;
    return {};
}

// The texts of row y at the x given ("" where nothing is drawn).
QStringList Cifras(const PreviewPage& p, double y, std::initializer_list<int> xs)
{
    QStringList l;
    for (int x : xs)
        l << TextoEn(p, x, y);
    return l;
}

// The foot of each group of a ledger: its last page's figures at y 271, by
// the group's heading (y 51, with the page's title at y 42 before it for the
// closed budgets, whose groups are per year).
std::map<QString, QStringList> Pies(const std::vector<PreviewPage>& paginas, std::initializer_list<int> xs,
                                    bool conTitulo = false)
{
    std::map<QString, QStringList> m;
    for (const PreviewPage& p : paginas) {
        QString clave = TextoEn(p, 38, 51);
        if (conTitulo)
            clave = TextoEn(p, 105, 42).right(4) + " " + clave;
        m[clave] = Cifras(p, 271, xs);
    }
    return m;
}

// The foot of the group whose heading begins with `codigo`.
QStringList Pie(const std::map<QString, QStringList>& pies, const QString& codigo)
{
    for (const auto& [clave, cifras] : pies)
        if (clave == codigo || clave.startsWith(codigo + " "))
            return cifras;
    ADD_FAILURE() << "sin grupo " << codigo.toStdString();
    return {};
}

QString T(const Importe& i) { return i.formato(2); }
Importe Leido(const QString& impreso)
{
    QString t = impreso;
    return Importe::desdeTexto(t.remove('.'));
}

// The records of the general-account file named `nombre`: each one's child
// elements and their texts.
QList<QHash<QString, QString>> Registros(const QString& fichero, const QString& nombre)
{
    QList<QHash<QString, QString>> l;
    QXmlStreamReader r(testutil::readFile(fichero));
    while (!r.atEnd()) {
        r.readNext();
        if (!r.isStartElement() || r.name() != nombre)
            continue;
        QHash<QString, QString> h;
        while (r.readNextStartElement())
            h.insert(r.name().toString(), r.readElementText());
        l << h;
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return l;
}
Importe XmlImporte(const QString& fichero, const QString& registro, const QString& campo, int n = 0)
{
    const auto l = Registros(fichero, registro);
    if (l.size() <= n) {
        ADD_FAILURE() << "sin " << registro.toStdString();
        return {};
    }
    return Importe::desdeTexto(l[n].value(campo));
}

// The line code of a budget row as the books head it ("221.00").
QString Subconcepto(const QString& partida)
{
    const QString d = partida.right(5);
    return d.left(3) + "." + d.right(2);
}

} // namespace

TEST(FinDeAnio, LosLibrosLaCuentaGeneralYElXbrlDelAnioTecleado)
{
    AnioCompleto y;
    TecleaAnio(y);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // What the common year lacks: an expense refund and a cancellation, an
    // income refund recognised and paid at once, and one recognised, then
    // cancelled in part.
    auto unaFase = [](TFormaPresupuesto* f, const char* subtipo, const char* linea, const char* importe,
                      bool tesoreria, bool sinPago = false) {
        F::muestra(f, "A", subtipo);
        F::teclea(f->edDescripcion, QString("apunte ") + linea);
        F::tecleaLinea(f->Linea, linea);
        if (sinPago)
            F::pulsa(f->CBIngreso);
        F::teclea(f->nReconocido, importe);
        F::teclea(f->nGetTercero, "12");
        if (tesoreria)
            F::teclea(f->nGetTesoreria, "5711");
        A::aceptada(f);
    };
    unaFase(GastoPpto.get(), "R", "1.222.00", "75,25", true);     // PCTEGRE
    unaFase(GastoPpto.get(), "A", "1.221.00", "100", false);      // PCTEGAO
    unaFase(IngresoPpto.get(), "D", "113.00", "60", true);        // PCTEIDV
    unaFase(IngresoPpto.get(), "D", "112.00", "40", false, true); // PCTEIDR
    unaFase(IngresoPpto.get(), "A", "112.00", "15", false);       // PCTEIDA
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    EXPECT_EQ(AnoPrueba::valor("SELECT GROUP_CONCAT(OPERACION, ' ') FROM (SELECT OPERACION FROM ASIENTOS "
                               "ORDER BY REGISTRO DESC LIMIT 5)"),
              "PCTEIDA PCTEIDR PCTEIDV PCTEGAO PCTEGRE");
    ASSERT_TRUE(y.avisos().isEmpty()) << y.avisos().join("\n").toStdString();

    // The main window on the last day of the year.
    OpcionesDeArranque().rutaPrograma = y.programa();
    OpcionesDeArranque().instalaServiciosQt = false;
    EstableceHoy(QDate(2013, 12, 31));
    struct Suelta {
        ~Suelta()
        {
            Principal = nullptr;
            EstableceHoy(QDate());
            OpcionesDeArranque() = OpcionesArranque();
        }
    } suelta;
    auto ventana = std::make_unique<TPrincipal>();
    Principal = ventana.get();
    PonEjercicio(QStringLiteral("2013"));

    // --- The seven ledgers from their menu items, every area and chapter.
    Listados listados;
    y.ui.clasificaciones = {"A", "A", "A", "A", "A", "A"};
    for (const char* c : {"MayordeConceptosdePresupuestoCorriente1Click", "AuxiliarMayordeGastosClick",
                          "MayordeConceptosdeIngresosPresupuestoCorriente1Click",
                          "AuxiliarMayordeConceptosdeIngreso1Click", "MayordeConceptosdeGastosPresupeustosCerrados1Click",
                          "MayordeConceptosdeIngresosPresupuestosCerrados1Click",
                          "MayordeConceptosNoPresupuestarios1Click"})
        EXPECT_TRUE(ventana->Ejecuta(QString::fromLatin1(c))) << c;
    EXPECT_TRUE(y.ui.clasificaciones.empty());
    ASSERT_EQ(listados.paginas.size(), 7u);
    const auto& mayorG = listados.paginas["Mayor de Conceptos de Gastos. Agr. Ppto. Corriente"];
    const auto& auxG = listados.paginas["Auxiliar Mayor de Conceptos de Gastos. Agr. Ppto. Corriente"];
    const auto& mayorI = listados.paginas["Mayor de Conceptos de Ingresos. Agr. Ppto. Corriente"];
    const auto& cerG = listados.paginas["Mayor Conceptos de Gastos. Pptos. Cerrados"];
    const auto& cerI = listados.paginas["Mayor de Conceptos de Ingresos. Presupuestos Cerrados"];
    const auto& np = listados.paginas["Mayor Conceptos No Presupuestarios"];

    // Expense lines: credits, credits pending recognition, obligations
    // pending payment, net payments, refunds; from the engine's line figures
    // and, for each line, by hand.
    const std::map<QString, QStringList> piesG = Pies(mayorG, {98, 122, 146, 170, 194});
    const std::map<QString, QStringList> piesAuxG = Pies(auxG, {98});
    const struct {
        const char* linea;
        Importe total, pendiente, saldo, pagos, reintegros;
    } gastos[] = {
        {"0.310.00", I("5000"), I("4850"), {}, I("150"), {}},                       // the loan's interest
        {"0.911.00", I("5000"), I("4000"), {}, I("1000"), {}},                      // its repayment
        // 5.000 + 300 moved in + 99,75 added; 1.000 recognised less 100
        // cancelled, 400,25 paid.
        {"1.221.00", I("5399,75"), I("4499,75"), I("499,75"), I("400,25"), {}},
        // 5.000 − 300 moved out; 1.000 + 150,10 paid (1.060 − 210 + 150 and
        // the multi-line entry), 75,25 refunded.
        {"1.222.00", I("4700"), I("3625,15"), {}, I("1074,85"), I("75,25")},
        {"3.226.09", I("5000"), I("3450,1"), {}, I("1549,9"), {}},
    };
    QHash<QString, QStringList> impresoG;
    for (const auto& g : gastos) {
        SCOPED_TRACE(g.linea);
        const QString l = g.linea;
        const QStringList pie = Pie(piesG, l.mid(2));
        EXPECT_EQ(pie, (QStringList{T(g.total), T(g.pendiente), T(g.saldo), T(g.pagos), T(g.reintegros)}));
        const QString clave = "G" + l.left(1) + QString(l.mid(2)).remove('.');
        const CifrasPartida f = TotalesPartidaGastos(clave, false);
        const Importe prevision = Importe::desdeTexto(
            AnoPrueba::valor("SELECT PREVISION FROM PRESUPUESTOG WHERE GRUPO = '" + l.left(1) + "' AND SUBCONCEPTO = '" + l.mid(2) + "'"));
        EXPECT_EQ(pie.mid(0, 4), (QStringList{T(prevision + f.Modificado), T(prevision + f.Modificado - f.Reconocido),
                                              T(f.Reconocido - f.Ejecutado), T(f.Ejecutado)}));
        EXPECT_EQ(Pie(piesAuxG, l.mid(2)), QStringList{pie[1]});
        impresoG.insert(QString(l.mid(2)).remove('.'), pie);
    }

    // Income lines: rights recognised, cancelled, collected, refunded,
    // pending; recognised − cancelled is RECONOCIDO − RECODEV, collected −
    // refunded EJECUTADO − DEVUELTO.
    const std::map<QString, QStringList> piesI = Pies(mayorI, {98, 122, 146, 170, 194});
    const struct {
        const char* linea;
        Importe reconocidos, anulados, recaudacion, devoluciones, pendiente;
    } ingresos[] = {
        // 2.500,50 recognised, 2.000 collected; a refund of 40 recognised, 15 of it cancelled.
        {"112.00", I("2500,5"), I("25"), I("2000"), {}, I("475,5")},
        // 500 collected with 50 of VAT; 60 refunded at once.
        {"113.00", I("500"), I("60"), I("500"), I("60"), {}},
        {"391.00", {}, {}, {}, {}, {}},
        {"450.00", I("2000"), {}, {}, {}, I("2000")},
    };
    QHash<QString, QStringList> impresoI;
    for (const auto& i : ingresos) {
        SCOPED_TRACE(i.linea);
        const QString l = i.linea;
        const QStringList pie = Pie(piesI, l);
        EXPECT_EQ(pie, (QStringList{T(i.reconocidos), T(i.anulados), T(i.recaudacion), T(i.devoluciones), T(i.pendiente)}));
        const CifrasPartida f = TotalesPartidaIngresos("I " + QString(l).remove('.'), false);
        EXPECT_EQ(Leido(pie[0]) - Leido(pie[1]), f.Reconocido - f.Recodev);
        EXPECT_EQ(Leido(pie[2]) - Leido(pie[3]), f.Ejecutado - f.Devuelto);
        impresoI.insert(QString(l).remove('.'), pie);
    }

    // Closed budgets: each group ends at its pending amount of the per-line
    // fill, and at what was typed.
    const std::map<QString, QStringList> piesCG = Pies(cerG, {170, 194}, true);
    const std::map<QString, QStringList> piesCI = Pies(cerI, {94, 119, 144, 169, 194}, true);
    CalculaObligacionesCerradosPartida();
    ASSERT_EQ(CerradosGastos.size(), 2u);
    for (const RegistroCerrado& c : CerradosGastos)
        EXPECT_EQ(Pie(piesCG, c.Anio.texto() + " " + Subconcepto(c.Partida.texto())),
                  (QStringList{T(c.Pendiente()), T(c.Realizado)})) << c.Partida.texto().toStdString();
    EXPECT_EQ(Pie(piesCG, "2012 221.00"), (QStringList{"680,00", "300,00"}));   // 1.000 − 20 − 300
    EXPECT_EQ(Pie(piesCG, "2012 226.09"), (QStringList{"0,00", "200,00"}));
    CalculaDerechosCerradosPartida();
    ASSERT_EQ(CerradosIngresos.size(), 1u);
    const QStringList pieCI = Pie(piesCI, "2011 112.00");
    EXPECT_EQ(pieCI.value(3), T(CerradosIngresos[0].Realizado));
    EXPECT_EQ(pieCI.value(4), T(CerradosIngresos[0].Pendiente()));
    EXPECT_EQ(pieCI.value(4), "400,00");   // 700 − 50 − 250

    // Non-budgetary accounts: each SALDO is the account's balance after
    // RecalculaSaldosNP, negated for a creditor account.
    const std::map<QString, QStringList> piesNP = Pies(np, {194});
    RecalculaSaldosNP();
    {
        db::Query q(RutaDatos, "SELECT CODIGO, TIPO, DEBE, HABER, RECTIFICACIONES, CARGOS, ABONOS FROM SUBCONNP");
        int n = 0;
        for (q.open(); !q.eof(); q.next(), ++n) {
            const QString c = q.asString(0);
            const Importe debe = q.asImporte(2) + q.asImporte(4) + q.asImporte(5) - q.asImporte(6);
            const Importe haber = q.asImporte(3) + q.asImporte(4) + q.asImporte(6) - q.asImporte(5);
            EXPECT_EQ(Pie(piesNP, c), QStringList{T(q.asString(1) == "H" ? -haber : debe)}) << c.toStdString();
        }
        EXPECT_GT(n, 8);
    }
    const struct {
        const char* cuenta;
        Importe saldo;
    } cuentas[] = {
        {"5600", -(I("1500,25") - I("500"))}, {"5220", -(I("20000") - I("500,01"))}, {"4700", I("160")},
        {"4750", -I("150")}, {"4720", {}}, {"4770", {}}, {"5550", I("300")}, {"5540", -I("80")},
    };
    for (const auto& c : cuentas)
        EXPECT_EQ(Pie(piesNP, c.cuenta), QStringList{T(c.saldo)}) << c.cuenta;

    // --- Close the year, then its general account as "Validación Externa" writes it.
    y.ui.vistos.clear();
    ventana->Ejecuta(QStringLiteral("mnHazCierreClick"));
    ASSERT_TRUE(EjercicioCerrado);
    ASSERT_EQ(Ejercicio, "2013");
    y.ui.vistos.clear();
    ventana->Ejecuta(QStringLiteral("ValidacinExterna1Click"));
    const QStringList escritos = QDir(RutaDatos).entryList({"*_2013_BAS_CUENTA-ENTIDADLOCAL.XML"});
    ASSERT_EQ(escritos.size(), 1) << y.mensajes().join("\n").toStdString();
    const QString xml = RutaDatos + escritos[0];
    const QByteArray bytes = testutil::readFile(xml);

    // Every figure of each section is one its printout of the general
    // account's print-all wizard shows, step by step from the main window.
    {
        const struct {
            const char* comando;
            QStringList registros;
        } secciones[] = {
            {"mnLiquidacionGastosClick", {"LiqPptoGastApp", "TotLiqPptoGastApp"}},
            {"mnLiquidacionIngresosClick", {"LiqPptoIngApp", "TotLiqPptoIngApp"}},
            {"mnResultadoPresupuestarioClick", {"ResOpsCorr", "ResOtrasOpsNoFin", "ResTotOpsNoFin", "ResActFin", "ResPasFin", "ResPres"}},
            {"mnDevolucionesIngClick", {"DevIngApp", "TotDevIngApp"}},
            {"MnObligacionesCerradosClick", {"ObligPptosCerrAnio", "TotObligPptosCerrAnio"}},
            {"mnDerechosCerradosClick", {"DerACobPptosCerrAnio", "TotDerACobPptosCerrAnio"}},
            {"mnsCompromisosGFClick", {"CompPptosPostsApp", "TotCompPptosPostsApp"}},
            {"mnRecursosAfectadosClick", {"RecAfectDet"}},
            {"RemanenteTesoreriaClick", {"FondLiq", "DerPendCobPptoCorr", "DerPendCobPptosCerr", "DerPendCobOpsNoPres",
                                         "DerPendCobRealPendAplicDef", "TotDerPendCob", "ObligPendPagPptoCorr",
                                         "ObligPendPagPptosCerr", "ObligPendPagOpsNoPres", "ObligPendPagRealPendAplicDef",
                                         "TotObligPendPag", "RemTesTot", "SaldDudCob", "ExcFinAfect", "RemTesGastGen"}},
            {"MnTesoreriaClick", {"TesDet"}},
            // The cash count prints each bank account; the reconciliation total
            // leaves out the cash (570) its total counts.
            {"ActadeArqueo2Click", {"EstConcBancDet"}},
            {"MnEndeudamientoClick", {"EndPresYCred", "EndOpsTes", "EndFinYDep", "EndOtrPas", "TotEnd"}},
            {"MnNoPresupuestariasClick", {"DeudAntCajFij", "DeudFianzYDep", "DeudOrgPrevSoc", "DeudHacPub", "DeudImpSopPteLiq",
                                          "DeudImpRep", "DeudOtr", "DeudPagPteApp", "TotOpNoPresDeud", "AcrFianzYDep",
                                          "AcrOrgPrevSoc", "AcrHacPub", "AcrImpRepPteLiq", "AcrImpRep", "AcrOtr",
                                          "AcrCobPteApp", "TotOpNoPresAcr"}},
        };
        int cifras = 0;
        for (const auto& sec : secciones) {
            SCOPED_TRACE(sec.comando);
            listados.paginas.clear();
            y.ui.vistos.clear();
            EXPECT_TRUE(ventana->Ejecuta(QString::fromLatin1(sec.comando)));
            ASSERT_EQ(listados.paginas.size(), 1u) << y.mensajes().join("|").toStdString();
            QSet<QString> impresos;
            for (const PreviewPage& p : listados.paginas.begin()->second)
                for (const QString& t : p.textStrings())
                    impresos.insert(t.trimmed());
            for (const QString& r : sec.registros)
                for (const auto& h : Registros(xml, r))
                    for (auto it = h.begin(); it != h.end(); ++it) {
                        Importe v;
                        if (!Importe::analiza(it.value(), &v) || !it.value().contains('.') || v.esCero())
                            continue;
                        ++cifras;
                        EXPECT_TRUE(impresos.contains(T(v)) || impresos.contains(T(-v)))
                            << r.toStdString() << "/" << it.key().toStdString() << " " << it.value().toStdString();
                    }
        }
        EXPECT_GT(cifras, 150);
    }

    // The liquidation by line: what the ledgers printed.
    for (const auto& r : Registros(xml, "LiqPptoGastApp")) {
        const QString e = r.value("CodEcoG").trimmed();
        SCOPED_TRACE(e.toStdString());
        ASSERT_TRUE(impresoG.contains(e));
        const QStringList& p = impresoG[e];
        EXPECT_EQ(Importe::desdeTexto(r.value("CredDef")), Leido(p[0]));
        EXPECT_EQ(Importe::desdeTexto(r.value("Oblig")), Leido(p[0]) - Leido(p[1]));
        EXPECT_EQ(Importe::desdeTexto(r.value("Pag")), Leido(p[3]));
        EXPECT_EQ(Importe::desdeTexto(r.value("ObligPendPag")), Leido(p[2]));
        impresoG.remove(e);
    }
    EXPECT_TRUE(impresoG.isEmpty());
    // Income: the net collection of the liquidation takes the refunds
    // recognised (EJECUTADO − RECODEV), the ledger the refunds paid; they part
    // by the refunds still to pay, which the refunds section lists.
    QHash<QString, Importe> porPagar;
    for (const auto& r : Registros(xml, "DevIngApp"))
        porPagar.insert(r.value("CodEcoI").trimmed(), Importe::desdeTexto(r.value("PendPag31Dic")));
    for (const auto& r : Registros(xml, "LiqPptoIngApp")) {
        const QString e = r.value("CodEcoI").trimmed();
        SCOPED_TRACE(e.toStdString());
        ASSERT_TRUE(impresoI.contains(e));
        const QStringList& p = impresoI[e];
        EXPECT_EQ(Importe::desdeTexto(r.value("Der")), Leido(p[0]) - Leido(p[1]));
        EXPECT_EQ(Importe::desdeTexto(r.value("Ing")), Leido(p[2]) - Leido(p[3]) - porPagar.value(e));
        EXPECT_EQ(Importe::desdeTexto(r.value("DerPendCob")), Leido(p[4]) + porPagar.value(e));
        impresoI.remove(e);
    }
    EXPECT_TRUE(impresoI.isEmpty());
    EXPECT_EQ(porPagar.value("11200"), I("25"));   // 40 recognised − 15 cancelled
    EXPECT_EQ(porPagar.value("11300"), Importe());  // refunded at once

    // Closed budgets by year: the ledgers' groups of each year add up to it.
    for (const auto& r : Registros(xml, "ObligPptosCerrAnio")) {
        Importe pendiente, pagos;
        for (const auto& [clave, cifras] : piesCG)
            if (clave.startsWith(r.value("AnioPpto") + " ")) {
                pendiente += Leido(cifras[0]);
                pagos += Leido(cifras[1]);
            }
        EXPECT_EQ(Importe::desdeTexto(r.value("PendPag31Dic")), pendiente) << r.value("AnioPpto").toStdString();
        EXPECT_EQ(Importe::desdeTexto(r.value("PagReal")), pagos);
    }
    EXPECT_EQ(XmlImporte(xml, "TotObligPptosCerrAnio", "PendPag31Dic"), I("680"));
    EXPECT_EQ(XmlImporte(xml, "TotDerACobPptosCerrAnio", "PendCob31Dic"), I("400"));
    EXPECT_EQ(XmlImporte(xml, "TotDerACobPptosCerrAnio", "Rec"), I("250"));

    // Totals by hand.
    EXPECT_EQ(XmlImporte(xml, "TotLiqPptoGastApp", "Oblig"), I("1150") + I("900") + I("1074,85") + I("1549,9"));
    EXPECT_EQ(XmlImporte(xml, "TotLiqPptoGastApp", "Pag"), I("1150") + I("400,25") + I("1074,85") + I("1549,9"));
    EXPECT_EQ(XmlImporte(xml, "TotLiqPptoIngApp", "PrevDef"), I("20099,75"));
    EXPECT_EQ(XmlImporte(xml, "TotLiqPptoIngApp", "Der"), I("2475,5") + I("440") + I("2000"));
    EXPECT_EQ(XmlImporte(xml, "TotDevIngApp", "RecEje"), I("100"));   // 40 + 60
    EXPECT_EQ(XmlImporte(xml, "TotDevIngApp", "PagEje"), I("60"));
    // Treasury: the banks at 1 January and at the end, movement by movement
    // (the common year's 25.769,54 in the first bank, then the refund of
    // 75,25 received and the 60 refunded).
    EXPECT_EQ(XmlImporte(xml, "TesDet", "SaldIniTes"), I("10500"));
    EXPECT_EQ(XmlImporte(xml, "TesDet", "SaldFinTes"), I("500") + I("25769,54") + I("75,25") - I("60") + I("2500,45"));

    // Against the engine's year-end figures.
    const FigurasRemanente rt = DatosRemanenteTesoreria();
    {
        const char* grupos[] = {"FondLiq", "DerPendCobPptoCorr", "DerPendCobPptosCerr", "DerPendCobOpsNoPres",
                                "DerPendCobRealPendAplicDef", "TotDerPendCob", "ObligPendPagPptoCorr",
                                "ObligPendPagPptosCerr", "ObligPendPagOpsNoPres", "ObligPendPagRealPendAplicDef",
                                "TotObligPendPag", "RemTesTot", "SaldDudCob", "ExcFinAfect", "RemTesGastGen"};
        for (int n = 1; n <= 15; ++n)
            EXPECT_EQ(XmlImporte(xml, grupos[n - 1], "RemTesEj"), rt.Figura(n)) << grupos[n - 1];
    }
    EXPECT_EQ(XmlImporte(xml, "FondLiq", "RemTesEj"), XmlImporte(xml, "TesDet", "SaldFinTes"));
    CalculaInformacionTesoreria();
    EXPECT_EQ(XmlImporte(xml, "TesDet", "TotCob"), InformacionTesoreria.Cobros());
    EXPECT_EQ(XmlImporte(xml, "TesDet", "TotPag"), InformacionTesoreria.Pagos());

    // --- Both XBRL returns of the same year, against the general account.
    y.ui.textos.push_back({true, QStringLiteral("470470012")});
    ventana->Ejecuta(QStringLiteral("mnMinisteriohaciendaClick"));
    QString cif = CifEntidad;
    cif.remove('-');
    const QHash<QString, Importe> l = HechosXBRL(RutaDatos + cif + "_2013_Liquidacion.XBRL");
    ASSERT_GT(l.size(), 1000);
    for (bool gastos : {false, true}) {
        std::array<CuatroCifras, 10> capitulos{};
        for (const auto& r : Registros(xml, gastos ? "LiqPptoGastApp" : "LiqPptoIngApp")) {
            CuatroCifras& c = capitulos[r.value(gastos ? "CodEcoG" : "CodEcoI").trimmed().left(1).toInt()];
            for (int i = 0; i < 3; ++i)
                c[i] += Importe::desdeTexto(r.value(gastos ? QStringList{"CredDef", "Oblig", "Pag"}[i]
                                                           : QStringList{"PrevDef", "Der", "Ing"}[i]));
        }
        const QStringList e = gastos ? QStringList{"CreditosDefinitivosDelEjercicioCorriente",
                                                   "ObligacionesReconocidasDelEjercicioCorriente",
                                                   "PagosRealizadosDelEjercicioCorriente"}
                                     : QStringList{"PrevisionDefinivaDelEjercicioCorriente",
                                                   "DerechosReconocidosDelEjercicioCorriente",
                                                   "RecaudacionLiquidaDelEjercicioCorriente"};
        const QString prefijo = gastos ? "IdContextosEconomicaGastos_" : "IdContextosEconomicaIngresos_";
        for (int c = 1; c <= 9; ++c) {
            if (gastos && c == 5)
                continue;
            const QString id = prefijo + FilaPlantilla("LENLOC2", gastos ? "GASTOS" : "INGRESOS", "PARTIDA", QString::number(c));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(l.value(e[i] + "|" + id), capitulos[c][i]) << gastos << " " << c << " " << i;
        }
        // The closed years' payments and collections.
        EXPECT_EQ(l.value((gastos ? "PagosLiquidosDeEjerciciosCerrados|" : "RecaudacionLiquidaDeEjerciciosCerrados|") +
                          prefijo + (gastos ? "EconomicaGastos" : "EconomicaIngresos")),
                  gastos ? XmlImporte(xml, "TotObligPptosCerrAnio", "PagReal")
                         : XmlImporte(xml, "TotDerACobPptosCerrAnio", "Rec"));
    }
    auto numerado = [&](const QString& tipo, const QString& prefijo, int n) {
        const QString nivel = QString::number(n);
        return l.value(FilaPlantilla("LENLOC2", tipo, "NIVEL", nivel, "EXPLICITMEMBER") + "|" + prefijo +
                       FilaPlantilla("LENLOC2", tipo, "NIVEL", nivel));
    };
    // Chapter 2 by hand: the obligations of its three lines.
    EXPECT_EQ(l.value("ObligacionesReconocidasDelEjercicioCorriente|IdContextosEconomicaGastos_" +
                      FilaPlantilla("LENLOC2", "GASTOS", "PARTIDA", "2")),
              I("900") + I("1074,85") + I("1549,9"));
    // The budget result: six rows of three figures.
    {
        const char* filas[] = {"ResOpsCorr", "ResOtrasOpsNoFin", "ResTotOpsNoFin", "ResActFin", "ResPasFin", "ResPres"};
        const char* campos[] = {"DerRecNet", "ObligRecNet", "DifRes"};
        for (int n = 1; n <= 18; ++n)
            EXPECT_EQ(numerado("RESULTPTO", "IdContextos", n), XmlImporte(xml, filas[(n - 1) / 3], campos[(n - 1) % 3]))
                << n;
    }
    {
        const char* grupos[] = {"FondLiq", "DerPendCobPptoCorr", "DerPendCobPptosCerr", "DerPendCobOpsNoPres",
                                "DerPendCobRealPendAplicDef", "TotDerPendCob", "ObligPendPagPptoCorr",
                                "ObligPendPagPptosCerr", "ObligPendPagOpsNoPres", "ObligPendPagRealPendAplicDef",
                                "TotObligPendPag", "RemTesTot", "SaldDudCob", "ExcFinAfect", "RemTesGastGen"};
        for (int n = 1; n <= 15; ++n)
            EXPECT_EQ(numerado("RT", "IdContextosRemanenteTesoreria_", n), XmlImporte(xml, grupos[n - 1], "RemTesEj")) << n;
    }
    const char* arqueo[] = {"SaldIniTes", "TotCob", "TotPag", "SaldFinTes"};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(numerado("ACTAARQUEO", "IdContextosExistenciasEnCajaYBancos_", n), XmlImporte(xml, "TesDet", arqueo[n - 1]))
            << n;
    EXPECT_EQ(numerado("NP", "IdContextos", 5) + numerado("NP", "IdContextos", 10),
              XmlImporte(xml, "TotOpNoPresDeud", "Sald31Dic"));
    EXPECT_EQ(numerado("NP", "IdContextos", 15) + numerado("NP", "IdContextos", 20),
              XmlImporte(xml, "TotOpNoPresAcr", "Sald31Dic"));

    // The budget instance: each chapter's initial credits and estimates as
    // the general account's lines add them up.
    ventana->Ejecuta(QStringLiteral("PptpXBRLPenlocClick"));
    const QHash<QString, Importe> pr = HechosXBRL(RutaDatos + "Presupuesto_2013.XBRL");
    ASSERT_FALSE(pr.isEmpty());
    for (bool gastos : {false, true}) {
        std::array<Importe, 10> iniciales{};
        for (const auto& r : Registros(xml, gastos ? "LiqPptoGastApp" : "LiqPptoIngApp"))
            iniciales[r.value(gastos ? "CodEcoG" : "CodEcoI").trimmed().left(1).toInt()] +=
                Importe::desdeTexto(r.value(gastos ? "CredIni" : "PrevIni"));
        for (int c = 1; c <= 9; ++c) {
            if (gastos && c == 5)
                continue;
            const QString k = FilaPlantilla("PENLOC2", gastos ? "DEFECOGAS" : "DEFECOING", "PARTIDA", QString::number(c));
            EXPECT_EQ(pr.value((gastos ? "PrevisionInicial|IDS_EcoGastos_" : "PrevisionInicial|IDS_EcoIngresos_") + k),
                      iniciales[c]) << gastos << " " << c;
        }
        EXPECT_EQ(iniciales[gastos ? 2 : 1], gastos ? I("15000") : I("10000"));   // three lines, two lines of 5.000
    }

    // A second run writes the same bytes.
    ventana->Ejecuta(QStringLiteral("ValidacinExterna1Click"));
    EXPECT_EQ(testutil::readFile(xml), bytes);
}
