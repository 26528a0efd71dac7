// The conversion of closed-year entries imported with the old budget
// structure: the two equivalence pickers, the one-entry form (its citing
// operations follow it) and the driver the start-up and the restore call.
#include "formas/Formas.h"

#include "core/services/Comandos.h"
#include "budget/FichaCdoPteSC.h"
#include "core/forms/ModeloConsulta.h"
#include "budget/ShwAreasPtes.h"
#include "budget/ShwPartidasPtes.h"
#include "budget/ShwPasaApertura.h"

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <gtest/gtest.h>
#include <tuple>

namespace {

using F = AnoFormas;

void EnBases(const QString& sql, const std::vector<db::Value>& valores)
{
    db::Query q(RutaBases, sql);
    for (const db::Value& v : valores)
        q.addBind(v);
    q.exec();
}

struct Conversion : ::testing::Test {
    F ano;
    int gasto = 0, pago = 0, ingreso = 0;
    void SetUp() override
    {
        // A small equivalence table of our own, so each rule shows.
        EnBases("DELETE FROM EQUI_ECONOMICA", {});
        for (const auto& [tipo, con, sub, nombre] : {std::tuple{"G", "342", "352.00", "Intereses de demora"},
                                                    {"G", "221", "221.00", "Energía eléctrica"},
                                                    {"G", "221", "221.01", "Agua"},
                                                    {"I", "112", "112.00", "IBI rústica"}})
            EnBases("INSERT INTO EQUI_ECONOMICA (TIPO, CON89, SUBCON2010, NOMBRE2010) VALUES (?, ?, ?, ?)",
                    {QString(tipo), QString(con), QString(sub), QString::fromUtf8(nombre)});
        gasto = Vieja("cdogsc", "G334200", "900");
        ingreso = Vieja("cdoisc", "I 11200", "250,5");
        pago = F::anota({"PCDOGPO", "G334200", "100"});
        F::sql("UPDATE ASIENTOS SET CERRADO = ? WHERE REGISTRO = ?", {QString::number(gasto), pago});
    }
    static int Vieja(const QString& op, const QString& partida, const QString& importe)
    {
        const int r = F::anota({op, partida, importe, "0", "0", "0", "0", {}, {}, "31/12/2010", "DEUDA VIEJA"});
        F::sql("UPDATE ASIENTOS SET EJERCICIO = '2010', TERCERO = '0000000012', NOMBREPARTIDA = 'ANTIGUA', "
               "CERRADO = '' WHERE REGISTRO = ?",
               {r});
        return r;
    }
    static QStringList Filas(TModeloConsulta* m, const QString& columna)
    {
        QStringList l;
        for (int i = 0; i < m->rowCount(); ++i)
            l << m->Valor(i, columna);
        return l;
    }
};

TEST_F(Conversion, LineasOfrecidasPorAreaYConcepto)
{
    const struct {
        const char* tipo;
        const char* area;
        const char* concepto;
        QStringList lineas;
    } casos[] = {
        // Area 0 took over only the old chapters 3 and 9.
        {"G", "0", "342", {"352.00"}},
        {"G", "0", "221", {}},
        {"G", "1", "221", {"221.00", "221.01"}},
        // Any other combination is not narrowed.
        {"", "", "", {"112.00", "221.00", "221.01", "352.00"}},
        {"I", "", "112", {"112.00"}},
        // No equivalence: nothing to choose, the entry stays pending.
        {"I", "", "999", {}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + c.area + c.concepto);
        TShowPartidasPtes p;
        p.Tipo = c.tipo;
        p.Area = c.area;
        p.Concepto89 = c.concepto;
        p.FormActivate();
        EXPECT_EQ(Filas(p.Consulta(), "SUBCON2010"), c.lineas);
    }
    TShowAreasPtes a;
    a.Area = "4";
    a.FormActivate();
    EXPECT_EQ(Filas(a.Consulta(), "AREA"), (QStringList{"1", "3"}));
    a.DBGrid1->setCurrentIndex(a.Consulta()->index(1, 0));
    a.BtnAceptarClick();
    EXPECT_EQ(a.Area, "3");
    a.reject();
    EXPECT_EQ(a.Area, "");
}

TEST_F(Conversion, ConvierteLaEntradaYSusOperacionesLaSiguen)
{
    TCdoPteSC f;
    f.Tipo = "G";
    f.Registro = gasto;
    f.show();
    f.FormActivate();
    EXPECT_EQ(f.Grupo89->text(), "3");
    EXPECT_EQ(f.Partida89->text(), "342.00");
    EXPECT_EQ(f.edTercero->text(), "PROVEEDOR DOCE");
    EXPECT_EQ(f.nImporte->value(), Importe::desdeEntero(900));
    // No line chosen yet: nothing happens, the form stays.
    f.BtnAceptarClick();
    EXPECT_EQ(f.result(), 0);
    EXPECT_EQ(F::asiento(gasto, "OPERACION"), "cdogsc");

    QStringList pedidos;
    ano.alModal = [&](QDialog* d) {
        if (auto* a = qobject_cast<TShowAreasPtes*>(d)) {
            pedidos << "area " + a->Area;
            a->FormActivate();
            a->BtnAceptarClick();
            return a->result();
        }
        auto* p = qobject_cast<TShowPartidasPtes*>(d);
        pedidos << "lineas " + p->Tipo + p->Area + " " + p->Concepto89;
        p->FormActivate();
        p->BtnAceptarClick();
        return p->result();
    };
    f.BtnBuscarClick();
    EXPECT_EQ(pedidos, (QStringList{"area 3", "lineas G2 342"}));
    EXPECT_EQ(f.GetArea->text(), "2");
    EXPECT_EQ(f.GetPartida->text(), "352.00");
    const QString nombre = f.EdNomPartida->text();
    EXPECT_EQ(nombre, "Intereses de demora");
    f.BtnAceptarClick();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));

    EXPECT_EQ(F::asiento(gasto, "PARTIDA"), "G235200");
    EXPECT_EQ(F::asiento(gasto, "OPERACION"), "PCDOGAP");
    EXPECT_EQ(F::asiento(gasto, "NOMBREPARTIDA"), nombre);
    EXPECT_EQ(F::asiento(gasto, "CERRADO"), QString::number(gasto));
    // What the entry says otherwise is kept.
    EXPECT_EQ(F::asiento(gasto, "IMPORTEA"), "900");
    EXPECT_EQ(F::asiento(gasto, "EJERCICIO"), "2010");
    EXPECT_EQ(F::asiento(gasto, "FECHAA"), "31/12/2010");
    EXPECT_EQ(F::asiento(gasto, "TERCERO"), "0000000012");
    EXPECT_EQ(F::asiento(gasto, "DESCRIPCION"), "DEUDA VIEJA");
    // Its payment is on the new line too, still citing it.
    EXPECT_EQ(F::asiento(pago, "PARTIDA"), "G235200");
    EXPECT_EQ(F::asiento(pago, "CERRADO"), QString::number(gasto));
    EXPECT_EQ(F::asiento(ingreso, "OPERACION"), "cdoisc");
}

TEST_F(Conversion, ElConductorMuestraCadaListaConPendientes)
{
    EXPECT_TRUE(ServicioConvierteCerradosPendientes());
    QStringList vistas;
    ano.alModal = [&](QDialog* d) {
        auto* l = qobject_cast<TShwCerradosSinPasar*>(d);
        l->AbreConsulta();
        vistas << l->windowTitle() + " | " + l->LTotal->text();
        return int(QDialog::Rejected);
    };
    ConvierteCerradosPendientes();
    EXPECT_EQ(vistas, (QStringList{"Presupuestos Cerrados de Gastos Pendientes de Convertir | Total : 900,00",
                                   "Presupuestos Cerrados de Ingresos Pendientes de Convertir | Total : 250,50"}));
    // Closed without converting: they stay pending.
    EXPECT_TRUE(AperturasPendientes);

    // Only rights left: one list; converting it leaves nothing pending.
    ConvierteCerrado(gasto, "G235200", "Intereses");
    vistas.clear();
    ano.alModal = [&](QDialog* d) {
        auto* l = qobject_cast<TShwCerradosSinPasar*>(d);
        l->AbreConsulta();
        vistas << l->windowTitle();
        ConvierteCerrado(l->Consulta()->Valor(0, "REGISTRO").toInt(), "I 11200", "IBI rústica");
        l->AbreConsulta();
        EXPECT_EQ(l->Consulta()->rowCount(), 0);
        return int(QDialog::Rejected);
    };
    ServicioConvierteCerradosPendientes()();
    EXPECT_EQ(vistas, QStringList{"Presupuestos Cerrados de Ingresos Pendientes de Convertir"});
    EXPECT_FALSE(AperturasPendientes);
    EXPECT_EQ(F::asiento(ingreso, "OPERACION"), "PCDOIAP");
    EXPECT_EQ(F::asiento(ingreso, "CERRADO"), QString::number(ingreso));
}

} // namespace
