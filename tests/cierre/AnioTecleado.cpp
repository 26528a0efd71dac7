#include "AnioTecleado.h"

// Every row of a list as the grid shows it, its cells joined by "|".
QStringList Rejilla(QAbstractItemModel* m)
{
    QStringList l;
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList c;
        for (int k = 0; k < m->columnCount(); ++k)
            c << m->data(m->index(r, k), Qt::DisplayRole).toString();
        l << c.join('|');
    }
    return l;
}

// The facts of an XBRL instance: element (local name) + "|" + context -> value.
QHash<QString, Importe> HechosXBRL(const QString& fichero)
{
    QHash<QString, Importe> h;
    QXmlStreamReader r(testutil::readFile(fichero));
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.attributes().hasAttribute("unitRef")) {
            const QString clave = r.name().toString() + "|" + r.attributes().value("contextRef").toString();
            h.insert(clave, Importe::desdeTexto(r.readElementText()));
        }
    }
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return h;
}

// The context suffix of a template row of RutaBases.
QString FilaPlantilla(const QString& tabla, const QString& tipo, const QString& columna, const QString& valor,
                      const QString& que)
{
    db::Query q(RutaBases, QStringLiteral("SELECT %1 FROM %2 WHERE TIPO = ? AND %3 = ?").arg(que, tabla, columna));
    q.addBind(tipo);
    q.addBind(valor);
    q.open();
    return q.eof() ? QString() : q.asString(0);
}

void TecleaAnio(AnioCompleto& y)
{
    using A = AnioCompleto;

    // --- The earmarked project, first year 2012: its two lines with the
    // forecast of 2013 and what 2012 planned and realised.
    A::muestraProyecto("A");
    F::teclea(FAfectado->Nombre, "piscina");
    F::teclea(FAfectado->anioinicio, "2012");
    F::teclea(FAfectado->aniofin, "2014");
    y.nuevaLinea(FAfectado->BtnNuevoI, "450.00", "20", "3000", "1000", "800");
    y.nuevaLinea(FAfectado->BtnNuevoG, "3.226.09", "", "4000", "1500", "1200");
    QTest::mouseClick(FAfectado->BtnAceptar, Qt::LeftButton);
    ASSERT_FALSE(FAfectado->isVisible());
    ASSERT_EQ(AnoPrueba::valor("SELECT INGRESOSACUM || '|' || GASTOSACUM FROM AFECTADOS"), "800|1200");

    // --- Current budget.
    A::presupuesto(GastoPpto.get(), {"1.221.00", "R", "1000", "12"});
    A::presupuesto(GastoPpto.get(), {"1.221.00", "P", "400,25", "12"});        // partial payment
    // 1.000 with VAT 210 and income tax 150, paid in full with 1.060.
    A::presupuesto(GastoPpto.get(), {"1.222.00", "R", "1000", "20", "210", "21"});
    A::presupuesto(GastoPpto.get(), {"1.222.00", "P", "1060", "20", "210", "21", "150"});
    A::presupuesto(GastoPpto.get(), {"3.226.09", "RP", "1500", "12"});         // the project's expense
    A::presupuesto(IngresoPpto.get(), {"112.00", "R", "2500,5", "12"});
    A::presupuesto(IngresoPpto.get(), {"112.00", "P", "2000", "12"});         // partial collection
    A::presupuesto(IngresoPpto.get(), {"113.00", "RP", "500", "20", "50", "10"});
    A::presupuesto(IngresoPpto.get(), {"450.00", "R", "2000", "20"});         // the project's income

    // A multi-application expense over two lines.
    {
        TMultiGasto& m = *MultiGasto;
        F::muestra(&m, "A");
        F::teclea(m.edDescripcion, "material");
        F::teclea(m.nGetTercero, "12");
        F::teclea(m.nGetTesoreria, "5711");
        for (const auto& [l, importe] : {std::pair{"1.222.00", "150,1"}, {"3.226.09", "49,9"}}) {
            y.dialogos.push_back([l = QString(l), importe = QString(importe)](QDialog* d) {
                auto* p = static_cast<TPartidaMulti*>(d);
                F::tecleaLinea(p->Linea, l);
                F::teclea(p->nReconocido, importe);
                QTest::mouseClick(p->BtnAceptar, Qt::LeftButton);
            });
            QTest::mouseClick(m.BtnAniadir, Qt::LeftButton);
        }
        A::aceptada(&m);
    }

    // Credit transfer and a supplementary credit financed by an income line.
    {
        TTransfercredito& t = *Transfercredito;
        F::muestra(&t, "A");
        F::tecleaLinea(t.LineaD, "1.222.00");
        F::tecleaLinea(t.LineaA, "1.221.00");
        F::teclea(t.nNumero, "1");
        F::tecleaFecha(t.Fecha, "20/03/2013");
        F::teclea(t.nImporte, "300");
        A::aceptada(&t);
        TModicredito& m = *Modicredito;
        F::muestra(&m, "A");
        m.ComboTipo->setCurrentIndex(1);
        emit m.ComboTipo->activated(1);
        F::tecleaLinea(m.LineaI, "391.00");
        F::tecleaLinea(m.LineaG, "1.221.00");
        F::teclea(m.nNumero, "2");
        F::tecleaFecha(m.Fecha, "21/03/2013");
        F::teclea(m.nImporte, "99,75");
        A::aceptada(&m);
    }

    // Closed budgets: an expense of 2012 paid in part and rectified, one
    // paid off; an income of 2011 collected in part and rectified.
    const int cg = A::aperturaCerrado(ApGastoCerrados.get(), "1.221.00", "2012", "1000", "12");
    A::operacionCerrado(GastoCerrados.get(), "G", cg, "300", true);
    A::operacionCerrado(GastoCerrados.get(), "R", cg, "-20", false);
    const int cp = A::aperturaCerrado(ApGastoCerrados.get(), "3.226.09", "2012", "200", "20");
    A::operacionCerrado(GastoCerrados.get(), "G", cp, "200", true);
    const int ci = A::aperturaCerrado(APIngresoCerrados.get(), "112.00", "2011", "700", "20");
    A::operacionCerrado(IngresoCerrados.get(), "I", ci, "250", true);
    A::operacionCerrado(IngresoCerrados.get(), "R", ci, "-50", false);

    // Non-budgetary: a deposit received and partly returned.
    for (const auto& [subtipo, importe] : {std::pair{"I", "1500,25"}, {"G", "500"}}) {
        TNoPresupuestario& np = *NoPresupuestario;
        F::muestra(&np, "A", subtipo);
        F::teclea(np.edDescripcion, "fianza obra");
        F::teclea(np.nGetConcepto, "5600");
        F::teclea(np.nLiquido, importe);
        F::teclea(np.nGetTercero, "12");
        F::teclea(np.nGetTesoreria, "5711");
        A::aceptada(&np);
    }

    // Loans: the year's loan pays a quota; the treasury credit is drawn and
    // repaid in part.
    {
        TPagoDeuda& p = *PagoDeuda;
        F::muestra(&p, "A", "P");
        F::teclea(p.edDescripcion, "cuota");
        F::teclea(p.nGetDeuda, "1");
        F::tecleaLinea(p.LineaA, "0.911.00");
        F::teclea(p.nAmortizacion, "1000");
        F::tecleaLinea(p.LineaI, "0.310.00");
        F::teclea(p.nInteres, "150");
        F::teclea(p.nGetTercero, "12");
        F::teclea(p.nGetTesoreria, "5711");
        A::aceptada(&p);
        for (const auto& [subtipo, importe] : {std::pair{"I", "20000"}, {"G", "500,01"}}) {
            TNPDeuda& d = *NPDeuda;
            F::muestra(&d, "A", subtipo);
            F::teclea(d.edDescripcion, "poliza");
            F::teclea(d.nGetConcepto, "5220");
            F::teclea(d.nGetDeuda, "2");
            F::teclea(d.nLiquido, importe);
            F::teclea(d.nGetTercero, "12");
            F::teclea(d.nGetTesoreria, "5711");
            A::aceptada(&d);
        }
    }

    // Funds pending application: an advance paid and an income received.
    for (const auto& [subtipo, importe] : {std::pair{"G", "300"}, {"I", "80"}}) {
        TPteAplicar& f = *PteAplicar;
        F::muestra(&f, "A", subtipo);
        F::teclea(f.edDescripcion, "fondos");
        F::teclea(f.nLiquido, importe);
        F::teclea(f.nGetTercero, "12");
        F::teclea(f.nGetTesoreria, "5711");
        A::aceptada(&f);
    }

    // From the first bank to the second.
    {
        TMovTesoreria& m = *MovTesoreria;
        F::muestra(&m, "A");
        F::teclea(m.edDescripcion, "traspaso");
        F::teclea(m.nLiquido, "2500,45");
        F::teclea(m.nGetSalida, "5711");
        F::teclea(m.nGetTesoreria, "5712");
        A::aceptada(&m);
    }

    // The project's two entries assigned to it through its journal.
    QStringList asignados;
    A::muestraProyecto("M");
    y.asigna(FAfectado->BtnIngresos, asignados);
    y.asigna(FAfectado->BtnPagos, asignados);
    FAfectado->reject();
    EXPECT_EQ(asignados, (QStringList{"15/03/2013 2.000,00", "15/03/2013 1.500,00"}));

    // The VAT settlement empties 4720 (210) and 4770 (50): 160 to recover.
    {
        TLiquidacionIva& l = *LiquidacionIva;
        F::muestra(&l, "A");
        EXPECT_EQ(l.nSoportado->value(), I("210"));
        EXPECT_EQ(l.nRepercutido->value(), I("50"));
        F::teclea(l.edDescripcion, "liquidacion anual");
        A::aceptada(&l);
    }
    ASSERT_TRUE(y.avisos().isEmpty()) << y.avisos().join("\n").toStdString();
}
