// A whole year through the program: entries of every kind typed into their
// forms, the year closed with "Cierre del Ejercicio" from the main window,
// the next year opened as a change of year opens it, and what its lists and
// cards then show, against figures added up by hand from what was typed.
#include "AnioTecleado.h"

namespace {

// Both XBRL returns of the closed year, from the main window's commands:
// their figures are the year-end figures the printouts draw.
void XbrlDelAnioCerrado(AnoFormas& y, TPrincipal& ventana)
{
    // The budget: PREVISION by chapter and by area.
    ventana.Ejecuta(QStringLiteral("PptpXBRLPenlocClick"));
    const QHash<QString, Importe> p = HechosXBRL(RutaDatos + "Presupuesto_2013.XBRL");
    CargaPresupuestoGastos();
    CargaPresupuestoIngresos();
    for (int c = 1; c <= 9; ++c) {
        const QString k = QString::number(c);
        EXPECT_EQ(p.value("PrevisionInicial|IDS_EcoIngresos_" + FilaPlantilla("PENLOC2", "DEFECOING", "PARTIDA", k)),
                  CapitulosIngresos[c].Prevision) << c;
        if (c == 5)
            continue;
        const QString g = FilaPlantilla("PENLOC2", "DEFECOGAS", "PARTIDA", k);
        EXPECT_EQ(p.value("PrevisionInicial|IDS_EcoGastos_" + g), CapitulosGastos[c].Prevision) << c;
        EXPECT_EQ(p.value(g + "|IDS_Programas_Programas"), CapitulosGastos[c].Prevision) << c;
    }
    for (int a = 0; a <= 9; ++a) {
        const QString area = FilaPlantilla("PENLOC2", "DEFPROG", "AREA", QString::number(a));
        if (area.isEmpty())
            continue;
        Importe suma;
        for (int c : {1, 2, 3, 4, 6, 7, 8, 9})
            suma += p.value(FilaPlantilla("PENLOC2", "DEFECOGAS", "PARTIDA", QString::number(c)) + "|IDS_Programas_" + area);
        EXPECT_EQ(suma, AreasGastos[a].Prevision) << a;
    }

    // The liquidation.
    y.ui.textos.push_back({true, QStringLiteral("470470012")});
    ventana.Ejecuta(QStringLiteral("mnMinisteriohaciendaClick"));
    QString cif = CifEntidad;
    cif.remove('-');
    const QHash<QString, Importe> l = HechosXBRL(RutaDatos + cif + "_2013_Liquidacion.XBRL");
    ASSERT_GT(l.size(), 1000);
    // Chapters against the per-line figures straight from the journal.
    for (bool gastos : {false, true}) {
        std::array<CuatroCifras, 10> capitulos{};
        db::Query q(RutaDatos, gastos ? "SELECT * FROM PRESUPUESTOG" : "SELECT * FROM PRESUPUESTOI");
        for (q.open(); !q.eof(); q.next()) {
            const QString clave = gastos ? "G" + q.asString("GRUPO") + QString(q.asString("SUBCONCEPTO")).remove('.')
                                         : "I " + QString(q.asString("SUBCONCEPTO")).remove('.');
            const CifrasPartida f = gastos ? TotalesPartidaGastos(clave, false) : TotalesPartidaIngresos(clave, false);
            CuatroCifras& c = capitulos[q.asString("CAPITULO").toInt()];
            c[0] += q.asImporte("PREVISION") + f.Modificado;
            c[1] += f.Reconocido - f.Recodev;
            c[2] += f.Ejecutado - (gastos ? f.Devuelto : f.Recodev);
        }
        const QStringList e = gastos ? QStringList{"CreditosDefinitivosDelEjercicioCorriente",
                                                   "ObligacionesReconocidasDelEjercicioCorriente",
                                                   "PagosRealizadosDelEjercicioCorriente", "PagosLiquidosDeEjerciciosCerrados"}
                                     : QStringList{"PrevisionDefinivaDelEjercicioCorriente",
                                                   "DerechosReconocidosDelEjercicioCorriente",
                                                   "RecaudacionLiquidaDelEjercicioCorriente",
                                                   "RecaudacionLiquidaDeEjerciciosCerrados"};
        const QString prefijo = gastos ? "IdContextosEconomicaGastos_" : "IdContextosEconomicaIngresos_";
        for (int c = 1; c <= 9; ++c) {
            if (gastos && c == 5)
                continue;
            const QString id = prefijo + FilaPlantilla("LENLOC2", gastos ? "GASTOS" : "INGRESOS", "PARTIDA", QString::number(c));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(l.value(e[i] + "|" + id), capitulos[c][i]) << gastos << " " << c << " " << i;
        }
        // The fourth figures: the closed-budget payments and collections of the year.
        Importe cobros, pagos;
        TotalesCerrados(cobros, pagos);
        EXPECT_EQ(l.value(e[3] + "|" + prefijo + (gastos ? "EconomicaGastos" : "EconomicaIngresos")), gastos ? pagos : cobros);
    }
    auto numerado = [&](const QString& tipo, const QString& prefijo, int n) {
        const QString nivel = QString::number(n);
        return l.value(FilaPlantilla("LENLOC2", tipo, "NIVEL", nivel, "EXPLICITMEMBER") + "|" + prefijo +
                       FilaPlantilla("LENLOC2", tipo, "NIVEL", nivel));
    };
    const FigurasRemanente rt = DatosRemanenteTesoreria();
    for (int n = 1; n <= 15; ++n)
        EXPECT_EQ(numerado("RT", "IdContextosRemanenteTesoreria_", n), rt.Figura(n)) << n;
    CalculaInformacionTesoreria();
    const Importe arqueo[] = {InformacionTesoreria.SaldoInicial(), InformacionTesoreria.Cobros(),
                              InformacionTesoreria.Pagos(), InformacionTesoreria.SaldoFinal()};
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(numerado("ACTAARQUEO", "IdContextosExistenciasEnCajaYBancos_", n), arqueo[n - 1]) << n;
    // The non-budgetary balances: what every account of the two sides owes
    // at the end, from the table.
    Importe deudores, acreedores;
    db::Query np(RutaDatos, "SELECT * FROM SUBCONNP");
    for (np.open(); !np.eof(); np.next()) {
        const QString c = np.asString("CODIGO");
        const Importe debe = np.asImporte("DEBE") + np.asImporte("RECTIFICACIONES") + np.asImporte("CARGOS") - np.asImporte("ABONOS");
        const Importe haber = np.asImporte("HABER") + np.asImporte("RECTIFICACIONES") + np.asImporte("ABONOS") - np.asImporte("CARGOS");
        if (QStringList{"5620", "5650", "4700", "4720", "4400", "4490", "5550"}.contains(c))
            deudores += debe;
        if (QStringList{"5600", "4760", "4750", "4751", "4770", "4100", "4190", "5540"}.contains(c))
            acreedores += haber;
    }
    EXPECT_EQ(numerado("NP", "IdContextos", 5) + numerado("NP", "IdContextos", 10), deudores);
    EXPECT_EQ(numerado("NP", "IdContextos", 15) + numerado("NP", "IdContextos", 20), acreedores);
    EXPECT_NE(acreedores, Importe());
    // The budget result from the same per-line chapters.
    EXPECT_EQ(numerado("RESULTPTO", "IdContextos", 18),
              numerado("RESULTPTO", "IdContextos", 16) - numerado("RESULTPTO", "IdContextos", 17));
}

TEST(FinDeAnio, CerradoYAbiertoElSiguienteMuestraLoQueQuedoPendiente)
{
    AnioCompleto y;
    using A = AnioCompleto;

    TecleaAnio(y);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());

    // The lists as the user left them open before closing: the closed
    // budgets of expense and the general journal of 2013.
    {
        TMuestraCerrados& m = *MuestraCerrados;
        m.Operaciones = "\"PCDOGAP\"";
        m.Apertura = 1;
        m.show();
        QApplication::processEvents();
        EXPECT_EQ(m.LTotal->text(), "Total : 1.200,00");
        m.reject();
        MuestraAsientos->Operaciones.clear();
        MuestraAsientos->show();
        QApplication::processEvents();
        EXPECT_EQ(MuestraAsientos->Consulta()->rowCount(), AnoPrueba::cuenta("ASIENTOS"));
        MuestraAsientos->reject();
    }

    // --- Close the year from the main window.
    // The main window of this program folder, on the last day of the year.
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
    PonEjercicio(QStringLiteral("2013"));   // the year the start chose
    y.ui.vistos.clear();
    ventana->Ejecuta(QStringLiteral("mnHazCierreClick"));
    EXPECT_EQ(y.mensajes(), (QStringList{"El proceso de Cierre ha concluido correctamente.",
                                         "¿Desea realizar la apertura del ejercicio 2014?",
                                         "La Apertura del nuevo ejercicio ha concluido correctamente."}));
    ASSERT_TRUE(EjercicioCerrado);
    y.ui.vistos.clear();
    XbrlDelAnioCerrado(y, *ventana);

    // --- Change to 2014 as the user does; the accounting date follows.
    y.ui.vistos.clear();
    y.ui.numeros.push_back(QStringLiteral("2014"));
    y.ui.fechas.push_back(QPair<QString, QString>(QString(), QStringLiteral("15/03/2014")));
    ASSERT_TRUE(ventana->CambiaEjercicio());
    EXPECT_EQ(Ejercicio, "2014");
    EXPECT_EQ(RutaDatos, y.programa() + "2014/");
    EXPECT_FALSE(EjercicioCerrado);
    EXPECT_EQ(y.mensajes(), QStringList{"La fecha contable está fuera de ejercicio"});

    // --- Closed budgets of 2014. Expenses: 2012 1.000 − 20 − 300 = 680
    // (the one of 200 is paid off); 2013 1.000 − 400,25 = 599,75 (1.222.00:
    // 1.000 paid with 1.060 − 210 + 150 = 1.000, nothing left).
    const struct {
        const char* codigo;
        QStringList filas;
        const char* total;
    } listas[] = {
        {"\"PCDOGAP\"",
         {"2012|1.221.00|ASIENTO DE APERTURA|680,00", "2013|1.221.00|ASIENTO DE APERTURA|599,75"},
         "Total : 1.279,75"},
        // Rights: 2011 700 − 50 − 250 = 400; 2013 2.500,50 − 2.000 = 500,50
        // and the project's 2.000 uncollected.
        {"\"PCDOIAP\"",
         {"2011|112.00|ASIENTO DE APERTURA|400,00", "2013|112.00|ASIENTO DE APERTURA|500,50",
          "2013|450.00|ASIENTO DE APERTURA|2.000,00"},
         "Total : 2.900,50"},
    };
    for (const auto& l : listas) {
        SCOPED_TRACE(l.codigo);
        TMuestraCerrados& m = *MuestraCerrados;
        m.Operaciones = l.codigo;
        m.Apertura = 1;
        m.show();
        QApplication::processEvents();
        EXPECT_EQ(Rejilla(m.Consulta()), l.filas);
        EXPECT_EQ(m.LTotal->text(), l.total);
        m.reject();
    }
    // Who each is owed to or owes, as the openings' operations will take it.
    EXPECT_EQ(AnoPrueba::valor("SELECT GROUP_CONCAT(TERCERO, ' ') FROM (SELECT TERCERO FROM ASIENTOS "
                               "ORDER BY OPERACION DESC, EJERCICIO, PARTIDA)"),
              "0000000020 0000000012 0000000020 0000000012 0000000012");

    // 2014 pays part of what 2013 left owing, picking it in the list.
    {
        TGastoCerrados& g = *GastoCerrados;
        g.Cerrado = 0;
        F::muestra(&g, "A", "G");
        y.dialogos.push_back([](QDialog* d) {
            auto* m = qobject_cast<TMuestraCerrados*>(d);
            ASSERT_TRUE(m);
            m->DBGrid1->setCurrentIndex(m->Consulta()->index(1, 0));
            m->BtnAceptarClick();
        });
        QTest::mouseClick(g.BtnBuscar, Qt::LeftButton);
        EXPECT_EQ(g.nEjercicio->text(), "2013");
        EXPECT_EQ(g.nReconocido->value(), I("599,75"));
        EXPECT_EQ(g.nGetTercero->text(), Doce);
        F::teclea(g.edDescripcion, "pago de 2013");
        F::teclea(g.nLiquido, "99,75");
        F::teclea(g.nGetTesoreria, "5711");
        A::aceptada(&g);
        EXPECT_EQ(AnoPrueba::asiento(g.Registro, "FECHAA"), "15/03/2014");
        EXPECT_EQ(g.CuantoQueda(g.Cerrado, -1), I("500"));
    }

    // The general journal of 2014: its five opening entries and the payment.
    MuestraAsientos->Operaciones.clear();
    MuestraAsientos->show();
    QApplication::processEvents();
    {
        QStringList l;
        for (int i = 0; i < MuestraAsientos->Consulta()->rowCount(); ++i)
            l << MuestraAsientos->Consulta()->Campo(i, "OPERACION") + " " + MuestraAsientos->Consulta()->ImporteFila(i);
        EXPECT_EQ(l, (QStringList{"PCDOIAP 400,00", "PCDOGAP 680,00", "PCDOIAP 500,50", "PCDOIAP 2.000,00",
                                  "PCDOGAP 599,75", "PCDOGPO 99,75"}));
    }
    MuestraAsientos->reject();

    // --- Treasury: the first bank's year, movement by movement.
    const Importe banco1 = I("10000") - I("400,25") - I("1060") - I("1500") + I("2000") + I("550") - I("200")
                           - I("300") - I("200") + I("250") + I("1500,25") - I("500") - I("1150") + I("20000")
                           - I("500,01") - I("300") + I("80") - I("2500,45");
    ASSERT_EQ(banco1, I("25769,54"));
    {
        TMuestraBancos& b = *MuestraBancos;
        b.Modo = "AP";
        b.Cuentas.clear();
        b.show();
        QApplication::processEvents();
        QStringList saldos;
        for (const char* c : {"5700000000", "5710000001", "5710000002", "5890000000"})
            saldos << b.Modelo()->data(b.Modelo()->index(b.Modelo()->FilaClave(c), 2), Qt::DisplayRole).toString();
        EXPECT_EQ(saldos, (QStringList{"500,00", banco1.formato(2), "2.500,45", "0,00"}));
        b.reject();
    }
    // The bank's card in 2014: the carried balance, then the 99,75 paid from it.
    {
        TFichaBanco& c = *FichaBanco;
        c.Modo = "M";
        c.Clave = "5710000001";
        c.show();
        QApplication::processEvents();
        EXPECT_EQ(c.Debe->value(), banco1);
        EXPECT_EQ(c.Haber->value(), I("99,75"));
        EXPECT_EQ(c.Saldo->value(), banco1 - I("99,75"));
        c.reject();
    }

    // --- Non-budgetary accounts: each balance opens on its side.
    const struct {
        const char* cuenta;
        Importe saldo;
    } cuentas[] = {
        {"5600", I("1500,25") - I("500")},   // deposits received, creditor
        {"5220", I("20000") - I("500,01")},  // treasury credit
        {"4700", I("210") - I("50")},        // VAT to recover after the settlement
        {"4750", I("150")},                  // income tax withheld
        {"4720", Importe()}, {"4770", Importe()}, {"4100", Importe()},
        {"5550", I("300")}, {"5540", I("80")},
    };
    {
        TMuestraSubNP& l = *MuestraSubNP;
        l.Modo = "AP";
        l.Cuentas.clear();
        l.show();
        QApplication::processEvents();
        for (const auto& c : cuentas) {
            SCOPED_TRACE(c.cuenta);
            const int fila = l.Modelo()->FilaClave(c.cuenta);
            ASSERT_GE(fila, 0);
            EXPECT_EQ(l.Modelo()->data(l.Modelo()->index(fila, 2), Qt::DisplayRole).toString(), c.saldo.formato(2));
        }
        l.reject();
        // The account's card: the opening on its side, no movements yet.
        FichaDatosNP->EdCodigo->setText("5600");
        FichaDatosNP->show();
        QApplication::processEvents();
        EXPECT_EQ(FichaDatosNP->EdHaber->text(), "1.000,25");
        EXPECT_EQ(FichaDatosNP->EdDebe->text(), "0,00");
        FichaDatosNP->BtnAceptar->click();
    }

    // --- Deposits: 100 + 50 − 30 = 120 held; the one returned is gone.
    EXPECT_EQ(AnoPrueba::valor("SELECT GROUP_CONCAT(CODIGO) FROM VALORES"), "0000000001");
    {
        TFichaValor& v = *FichaValor;
        v.Modo = "M";
        v.Clave = "0000000001";
        v.show();
        QApplication::processEvents();
        EXPECT_EQ(v.Inicial->value(), I("120"));
        EXPECT_EQ(v.Recibido->value(), Importe());
        EXPECT_EQ(v.Cancelado->value(), Importe());
        v.reject();
    }

    // --- Loans at 1 January: 20.000 − 1.000 with 3.000 − 150 of interest
    // to pay; the credit 5.000 + 20.000 − 500,01.
    EXPECT_EQ(AnoPrueba::valor("SELECT GROUP_CONCAT(SALDOINICIO || '/' || INTERESINICIO, ' ') FROM "
                               "(SELECT * FROM DEUDA ORDER BY CODIGO)"),
              "19000/2850 24499,99/0");

    // --- The project: 2013's forecasts and realised amounts one year back,
    // 2012's two back; the accumulated figures add 2013 to 2012.
    EXPECT_EQ(AnoPrueba::valor("SELECT INGRESOSACUM || '|' || GASTOSACUM || '|' || COEFICIENTE FROM AFECTADOS"),
              "2800|2700|0,75");
    QStringList vistas;
    const auto lee = [&](QDialog* d) {
        auto* l = qobject_cast<TLineaAfectado*>(d);
        ASSERT_TRUE(l);
        QStringList c{l->Partida};
        for (int i = 0; i < 3; ++i)
            c << l->Anios[i]->text() + ":" + l->Prevision[i]->value().aTexto() + "/"
                     + l->Realizado[i]->value().aTexto();
        vistas << c.join(' ');
        QTest::mouseClick(l->BtnCancelar, Qt::LeftButton);
    };
    A::muestraProyecto("M");
    EXPECT_EQ(FAfectado->Nombre->text(), "PISCINA");
    FAfectado->BrowseIng->setCurrentIndex(FAfectado->QryIngresos->index(0, 0));
    FAfectado->BrowseGas->setCurrentIndex(FAfectado->QryGastos->index(0, 0));
    y.dialogos.push_back(lee);
    QTest::mouseClick(FAfectado->BtnModificarI, Qt::LeftButton);
    y.dialogos.push_back(lee);
    QTest::mouseClick(FAfectado->BtnModificarG, Qt::LeftButton);
    EXPECT_EQ(vistas, (QStringList{"I 45000 2014:0/0 2013:3000/2000 2012:1000/800",
                                 "G322609 2014:0/0 2013:4000/1500 2012:1500/1200"}));
    // Accepted in 2014, the card sums the years back to the same figures.
    QTest::mouseClick(FAfectado->BtnAceptar, Qt::LeftButton);
    EXPECT_EQ(AnoPrueba::valor("SELECT INGRESOSACUM || '|' || GASTOSACUM FROM AFECTADOS"), "2800|2700");
}

} // namespace
