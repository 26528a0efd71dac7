// The main road through the real forms: a year with budget lines, current
// expense and income operations and a multi-application entry recorded
// through their forms, listed by the journal browser, one changed and one
// deleted there; after every step the liquidation figures of the reports
// are exactly what the steps add up to. And the binding-level warning a
// posting raises, with the entry standing.
#include "Formas.h"

#include "budget/FichaGastoPpto.h"
#include "budget/FichaIngresoppto.h"
#include "budget/FichaMultiGasto.h"
#include "core/print/ShwPreview.h"
#include "journal/ShwAsientos.h"
#include "reports/prnLiquidacionPpto.h"

#include <QCheckBox>
#include <gtest/gtest.h>

namespace {

struct Recorrido : AnoFormas {
    QString vinculacion = Vinculacion;

    Recorrido()
    {
        // Binding at concept level: postings and deletions recompute their side.
        Vinculacion = QStringLiteral("4");
        sql("UPDATE PRESUPUESTOG SET PREVISION = '5000'");
        sql("UPDATE PRESUPUESTOI SET PREVISION = '10000'");
        guionDeDialogos();
    }
    ~Recorrido() { Vinculacion = vinculacion; }

    // Current-budget form: `quita` "R" unticks the first phase, "P" the second.
    static void presupuesto(TFormaPresupuesto* f, const QString& subtipo, const QString& linea, const QString& quita,
                            const QString& importe)
    {
        const bool gastos = linea.count('.') == 2;   // "1.221.00"; an income line is "112"
        muestra(f, "A", subtipo);
        teclea(f->edDescripcion, "apunte " + quita + " " + linea);
        if (gastos)
            teclea(f->Linea->nGetGrupo, linea.left(1));
        teclea(f->Linea->nGetPartida, gastos ? linea.mid(2) : linea);
        if (quita == "R")
            pulsa(f->CBReconoc);
        if (quita == "P")
            pulsa(f->CBIngreso);
        teclea(quita == "R" ? f->nLiquido : f->nReconocido, importe);
        teclea(f->nGetTercero, "12");
        if (quita != "P")
            teclea(f->nGetTesoreria, "5711");
        acepta(f);
    }

    // A multi-application expense over (line, amount) pairs, each through the line dialog.
    void multiGasto(const QList<QPair<QString, QString>>& lineas)
    {
        TMultiGasto& m = *MultiGasto;
        muestra(&m, "A");
        teclea(m.edDescripcion, "material");
        teclea(m.nGetTercero, "12");
        teclea(m.nGetTesoreria, "5711");
        for (const auto& [linea, importe] : lineas) {
            dialogos.push_back([linea, importe](QDialog* d) {
                auto* p = static_cast<TPartidaMulti*>(d);
                teclea(p->Linea->nGetGrupo, linea.left(1));
                teclea(p->Linea->nGetPartida, linea.mid(2));
                teclea(p->nReconocido, importe);
                QTest::mouseClick(p->BtnAceptar, Qt::LeftButton);
            });
            QTest::mouseClick(m.BtnAniadir, Qt::LeftButton);
        }
        acepta(&m);
    }

    // The six stored execution columns of every line after the reports'
    // own recomputation, checked against the per-line computation.
    static QStringList cifras()
    {
        RecalculaPresupuestoGastos(false);
        RecalculaPresupuestoIngresos(false);
        QStringList l;
        for (const auto& [area, sub] : {std::pair{"1", "221.00"}, {"1", "222.00"}, {"3", "226.09"}}) {
            const QStringList c = cifrasGastos(area, sub);
            const CifrasPartida t = TotalesPartidaGastos(ClavePartidaGastos(area, QString(sub).left(3), sub), false);
            EXPECT_EQ(c, (QStringList{t.Modificado.aTexto(), t.Reconocido.aTexto(), t.Ejecutado.aTexto(),
                                      t.Comprometido.aTexto(), t.Recodev.aTexto(), t.Devuelto.aTexto()}))
                << area << sub;
            l << QString(area) + "." + sub + " " + c.mid(1, 2).join(" ");
        }
        for (const char* sub : {"112.00", "113.00"})
            l << QString(sub) + " " + cifrasIngresos(sub).mid(1, 2).join(" ");
        return l;
    }

    // Obligations, payments and payments pending of an expense line as the
    // printed liquidation shows them.
    static QStringList impreso(const QString& linea)
    {
        ListaLiquidacionGastos(false);
        for (int i = 0; i < VistaPreliminar->Visor->pageCount(); ++i) {
            const PreviewPage& p = VistaPreliminar->Visor->page(i);
            if (auto t = p.findText(linea)) {
                QStringList l;
                for (int x : {192, 216, 240})
                    for (const PageText& c : p.texts())
                        if (std::abs(c.anchorMm.y() - t->anchorMm.y()) < 0.005 && std::abs(c.anchorMm.x() - x) < 0.005)
                            l << c.text;
                return l;
            }
        }
        return {};
    }

    // Every listed row as "code amount".
    static QStringList listado(TMuestraAsientos* b)
    {
        QStringList l;
        for (int i = 0; i < b->Consulta()->rowCount(); ++i)
            l << b->Consulta()->Campo(i, "OPERACION") + " " + b->Consulta()->ImporteFila(i);
        return l;
    }
};

} // namespace

TEST(Recorrido, DeLasFormasAlDiarioYALaLiquidacion)
{
    Recorrido ano;
    const QStringList nada = {"1.221.00 0 0", "1.222.00 0 0", "3.226.09 0 0", "112.00 0 0", "113.00 0 0"};
    EXPECT_EQ(Recorrido::cifras(), nada);

    // Recognition of an expense, then its payment alone.
    Recorrido::presupuesto(GastoPpto.get(), "G", "1.221.00", "P", "1000");
    ASSERT_FALSE(GastoPpto->isVisible());
    EXPECT_EQ(AnoPrueba::asiento(1, "OPERACION"), "PCTEGRO");
    EXPECT_EQ(Recorrido::cifras()[0], "1.221.00 1000 0");
    Recorrido::presupuesto(GastoPpto.get(), "G", "1.221.00", "R", "400,25");
    ASSERT_FALSE(GastoPpto->isVisible());
    EXPECT_EQ(AnoPrueba::asiento(2, "OPERACION"), "PCTEGPO");
    EXPECT_EQ(Recorrido::cifras()[0], "1.221.00 1000 400,25");
    EXPECT_EQ(Recorrido::impreso("1.221.00"), (QStringList{"1.000,00", "400,25", "599,75"}));

    // Recognition of an income, then its collection alone.
    Recorrido::presupuesto(IngresoPpto.get(), "I", "112", "P", "2500,5");
    ASSERT_FALSE(IngresoPpto->isVisible());
    EXPECT_EQ(AnoPrueba::asiento(3, "OPERACION"), "PCTEIRD");
    EXPECT_EQ(Recorrido::cifras()[3], "112.00 2500,5 0");
    Recorrido::presupuesto(IngresoPpto.get(), "I", "112", "R", "2000");
    ASSERT_FALSE(IngresoPpto->isVisible());
    EXPECT_EQ(AnoPrueba::asiento(4, "OPERACION"), "PCTEICD");
    EXPECT_EQ(Recorrido::cifras()[3], "112.00 2500,5 2000");

    // A multi-application expense over two lines of two areas.
    ano.multiGasto({{"1.222.00", "150,1"}, {"3.226.09", "49,9"}});
    ASSERT_FALSE(MultiGasto->isVisible());
    EXPECT_EQ(AnoPrueba::asiento(5, "OPERACION"), "PCTEGAM");
    EXPECT_EQ(Recorrido::cifras(), (QStringList{"1.221.00 1000 400,25", "1.222.00 150,1 150,1", "3.226.09 49,9 49,9",
                                               "112.00 2500,5 2000", "113.00 0 0"}));
    EXPECT_EQ(Recorrido::impreso("3.226.09"), (QStringList{"49,90", "49,90", "0,00"}));
    EXPECT_TRUE(ano.avisos().isEmpty()) << ano.avisos().join("\n").toStdString();

    // The general journal lists the five with the browser's amounts (a
    // payment or collection alone shows what it paid or collected).
    MuestraAsientos->Operaciones.clear();
    MuestraAsientos->show();
    QApplication::processEvents();
    TMuestraAsientos* b = MuestraAsientos.get();
    EXPECT_EQ(Recorrido::listado(b), (QStringList{"PCTEGRO 1.000,00", "PCTEGPO 400,25", "PCTEIRD 2.500,50",
                                                  "PCTEICD 2.000,00", "PCTEGAM 200,00"}));

    // Changed there through its form: the recognition becomes 1.200,10.
    b->SituaEn(1);
    ano.dialogos.push_back([](QDialog* d) {
        auto* f = static_cast<TGastoPpto*>(d);
        EXPECT_EQ(f->Modo, "M");
        EXPECT_EQ(f->nReconocido->value(), Importe::desdeTexto("1000"));
        AnoFormas::teclea(f->nReconocido, "1200,1");
        AnoFormas::acepta(f);
        EXPECT_FALSE(f->isVisible()) << (f->FocoRechazo() ? f->FocoRechazo()->metaObject()->className() : "");
    });
    b->BtnModificarClick();
    EXPECT_EQ(ano.modales.last(), "TGastoPpto");
    EXPECT_EQ(Recorrido::listado(b).first(), "PCTEGRO 1.200,10");
    EXPECT_EQ(b->Consulta()->Registro(b->FilaActual()), 1);
    EXPECT_EQ(Recorrido::cifras()[0], "1.221.00 1200,1 400,25");
    EXPECT_EQ(Recorrido::impreso("1.221.00"), (QStringList{"1.200,10", "400,25", "799,85"}));

    // The collection deleted there: the income line loses it.
    b->SituaEn(4);
    b->BtnBorrarClick();
    EXPECT_EQ(ano.mensajes().last(), "¿Borrar el Asiento?");
    EXPECT_EQ(Recorrido::listado(b), (QStringList{"PCTEGRO 1.200,10", "PCTEGPO 400,25", "PCTEIRD 2.500,50",
                                                  "PCTEGAM 200,00"}));
    // The stored column follows the deletion before any report recomputes.
    EXPECT_EQ(AnoPrueba::cifrasIngresos("112.00").value(2), "0");
    EXPECT_EQ(Recorrido::cifras(), (QStringList{"1.221.00 1200,1 400,25", "1.222.00 150,1 150,1", "3.226.09 49,9 49,9",
                                               "112.00 2500,5 0", "113.00 0 0"}));
    b->reject();
}

TEST(Recorrido, LaVinculacionAvisaYElAsientoQueda)
{
    Recorrido ano;
    AnoPrueba::sql("UPDATE PRESUPUESTOG SET PREVISION = '500' WHERE SUBCONCEPTO = '221.00'");
    // Within the credit: no warning.
    Recorrido::presupuesto(GastoPpto.get(), "G", "1.221.00", "P", "500");
    ASSERT_FALSE(GastoPpto->isVisible());
    EXPECT_TRUE(ano.avisos().isEmpty());

    // One cent over the concept's credit: warned, and the entry stands.
    Recorrido::presupuesto(GastoPpto.get(), "G", "1.221.00", "P", "0,01");
    ASSERT_FALSE(GastoPpto->isVisible());
    EXPECT_EQ(ano.avisos(), QStringList{"Ha sobrepasado el nivel de vinculación de la partida 1.221.00"});
    EXPECT_GT(GastoPpto->Registro, 0);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 2);
    EXPECT_EQ(AnoPrueba::cifrasGastos("1", "221.00").value(1), "500,01");

    // A multi-application entry warns for each line of its slots over its credit, only for those.
    ano.ui.vistos.clear();
    ano.multiGasto({{"1.222.00", "4999"}, {"3.226.09", "5000,01"}});
    ASSERT_FALSE(MultiGasto->isVisible());
    EXPECT_EQ(ano.avisos(), QStringList{"Ha sobrepasado el nivel de vinculación de la partida 3.226.09"});
    EXPECT_EQ(AnoPrueba::asiento(3, "OPERACION"), "PCTEGAM");
}
