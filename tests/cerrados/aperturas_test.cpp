// The opening entries of closed budgets: the two forms driven through their
// edits (what each writes, its refusals in order, the name of the line from
// the shipped classification or typed), and the list that manages and picks
// them with its total.
#include "formas/Formas.h"

#include "budget/FichaGastosCeApert.h"
#include "budget/FichaIngresoCeApert.h"
#include "budget/ShwCerrados.h"
#include "core/services/Comandos.h"
#include "core/forms/ModeloConsulta.h"
#include "journal/ShwAsientos.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

using F = AnoFormas;

struct Apertura {
    const char* area;   // "" for the income form
    const char* linea;
    const char* anio;
    const char* importe;
};

void Teclea(TFormaAperturaCerrados* f, const Apertura& a, const char* tercero = "12")
{
    if (*a.area)
        F::teclea(f->nGetGrupo, a.area);
    F::teclea(f->nGetPartida, a.linea);
    F::teclea(f->nEjercicio, a.anio);
    F::teclea(f->nReconocido, a.importe);
    F::teclea(f->nGetTercero, tercero);
}

// An opening written through its form; its REGISTRO.
int Abre(TFormaAperturaCerrados* f, const QString& subtipo, const Apertura& a)
{
    F::muestra(f, "A", subtipo);
    Teclea(f, a);
    F::acepta(f);
    EXPECT_FALSE(f->isVisible());
    return f->Registro;
}

TEST(AperturaCerrados, CadaFormaEscribeSuAsiento)
{
    F ano;
    const struct {
        TFormaAperturaCerrados* forma;
        const char* subtipo;
        Apertura a;
        const char* partida;
        const char* operacion;
        const char* nombre;
        bool cerradoPropio;
    } casos[] = {
        {ApGastoCerrados.get(), "", {"1", "221.00", "2012", "1000"}, "G122100", "PCDOGAP", "Energía eléctrica", true},
        // A negative opening lowers what the line owes.
        {ApGastoCerrados.get(), "", {"3", "221.01", "2011", "-50"}, "G322101", "PCDOGAP", "Agua", true},
        {APIngresoCerrados.get(), "", {"", "220.01", "2012", "500"}, "I 22001", "PCDOIAP", "Impuesto sobre la cerveza", true},
        {APIngresoCerrados.get(), "D", {"", "220.00", "2010", "80"}, "I 22000", "PCDOIDA",
         "Impuesto sobre el alcohol y bebidas derivadas", false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacion);
        const int r = Abre(c.forma, c.subtipo, c.a);
        ASSERT_GT(r, 0);
        EXPECT_EQ(F::asiento(r, "PARTIDA"), c.partida);
        EXPECT_EQ(F::asiento(r, "OPERACION"), c.operacion);
        EXPECT_EQ(F::asiento(r, "DESCRIPCION"), "ASIENTO DE APERTURA");
        EXPECT_EQ(F::asiento(r, "FECHAA"), QString("31/12/") + c.a.anio);
        EXPECT_EQ(F::asiento(r, "EJERCICIO"), c.a.anio);
        EXPECT_EQ(F::asiento(r, "IMPORTEA"), c.a.importe);
        EXPECT_EQ(F::asiento(r, "TERCERO"), "0000000012");
        EXPECT_EQ(F::asiento(r, "NOMBREPARTIDA"), c.nombre);
        EXPECT_EQ(F::asiento(r, "CERRADO"), c.cerradoPropio ? QString::number(r) : QString());
    }
}

TEST(AperturaCerrados, NombreTecleadoCuandoFaltaElSubconcepto)
{
    F ano;
    TAPIngresoCerrados& f = *APIngresoCerrados;
    F::muestra(&f, "A");
    // Concept 113 exists, its subconcept 113.99 is not shipped: the name is typed.
    F::teclea(f.nGetPartida, "113.99");
    EXPECT_EQ(f.EdSubconcepto->text(), "");
    F::teclea(f.EdSubconcepto, "ibi urbana");
    F::sal(f.nGetPartida);   // left again unchanged: the typed name stays
    EXPECT_EQ(f.EdSubconcepto->text(), "IBI URBANA");
    // A concept the classification lacks clears the name.
    F::teclea(f.nGetPartida, "999.00");
    EXPECT_EQ(f.EdSubconcepto->text(), "");
    F::teclea(f.nGetPartida, "113.99");
    F::teclea(f.EdSubconcepto, "ibi urbana");
    F::teclea(f.nEjercicio, "2012");
    F::teclea(f.nReconocido, "300");
    F::teclea(f.nGetTercero, "12");
    F::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    EXPECT_EQ(F::asiento(f.Registro, "NOMBREPARTIDA"), "IBI URBANA");
}

TEST(AperturaCerrados, RechazosEnOrden)
{
    F ano;
    const struct {
        bool gastos;
        const char* que;
        std::function<void(TFormaAperturaCerrados*)> estropea;
        std::function<QWidget*(TFormaAperturaCerrados*)> foco;
    } casos[] = {
        {true, "descripción", [](auto* f) { F::teclea(f->edDescripcion, ""); }, [](auto* f) { return f->edDescripcion; }},
        {true, "sin nombre de partida", [](auto* f) { F::teclea(f->nGetPartida, "999.00"); },
         [](auto* f) { return f->nGetPartida; }},
        {true, "proyecto desconocido", [](auto* f) { F::teclea(f->nGetProyecto, "77"); },
         [](auto* f) { return f->nGetProyecto; }},
        {true, "año del ejercicio abierto", [](auto* f) { F::teclea(f->nEjercicio, "2013"); },
         [](auto* f) { return f->nEjercicio; }},
        {true, "año posterior", [](auto* f) { F::teclea(f->nEjercicio, "2014"); }, [](auto* f) { return f->nEjercicio; }},
        {true, "año de dos cifras", [](auto* f) { F::teclea(f->nEjercicio, "99"); }, [](auto* f) { return f->nEjercicio; }},
        {true, "año vacío", [](auto* f) { F::teclea(f->nEjercicio, ""); }, [](auto* f) { return f->nEjercicio; }},
        {true, "gasto a cero", [](auto* f) { F::teclea(f->nReconocido, "0"); }, [](auto* f) { return f->nReconocido; }},
        {false, "ingreso a cero", [](auto* f) { F::teclea(f->nReconocido, "0"); }, [](auto* f) { return f->nReconocido; }},
        {false, "ingreso negativo", [](auto* f) { F::teclea(f->nReconocido, "-5"); },
         [](auto* f) { return f->nReconocido; }},
        {true, "tercero desconocido", [](auto* f) { F::teclea(f->nGetTercero, "99"); },
         [](auto* f) { return f->nGetTercero; }},
        {false, "sin tercero", [](auto* f) { F::teclea(f->nGetTercero, ""); }, [](auto* f) { return f->nGetTercero; }},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.que);
        TFormaAperturaCerrados* f = c.gastos ? static_cast<TFormaAperturaCerrados*>(ApGastoCerrados.get())
                                             : APIngresoCerrados.get();
        F::muestra(f, "A");
        Teclea(f, c.gastos ? Apertura{"1", "221.00", "2012", "100"} : Apertura{"", "220.00", "2012", "100"});
        // An earlier check that fails hides the later ones: break the
        // project only after everything before it is right.
        c.estropea(f);
        const int antes = F::cuenta("ASIENTOS");
        ano.ui.vistos.clear();
        F::acepta(f);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->FocoRechazo(), c.foco(f));
        EXPECT_EQ(F::cuenta("ASIENTOS"), antes);
        EsperaAviso(ano.mensajes(), c.foco(f));
        F::cancela(f);
    }
}

TEST(AperturaCerrados, CambiarLaPartidaArrastraSusOperaciones)
{
    F ano;
    const int o = Abre(ApGastoCerrados.get(), "", {"1", "221.00", "2012", "1000"});
    AnoPrueba::Apunte pago{"PCDOGPO", "G122100", "300"};
    const int p = F::anota(pago);
    F::sql("UPDATE ASIENTOS SET CERRADO = ? WHERE REGISTRO = ?", {QString::number(o), p});
    TApGastoCerrados& f = *ApGastoCerrados;
    F::muestra(&f, "M", "", o);
    EXPECT_EQ(f.nGetPartida->EditText(), "221.00");
    EXPECT_EQ(f.nEjercicio->text(), "2012");
    EXPECT_EQ(f.nGetTercero->Nombre->text(), "PROVEEDOR DOCE");
    F::teclea(f.nGetGrupo, "3");
    F::teclea(f.nGetPartida, "221.01");
    EXPECT_EQ(f.EdSubconcepto->text(), "Agua");
    F::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    EXPECT_EQ(f.Registro, o);
    EXPECT_EQ(F::asiento(o, "PARTIDA"), "G322101");
    EXPECT_EQ(F::asiento(p, "PARTIDA"), "G322101");
    EXPECT_EQ(F::asiento(p, "NOMBREPARTIDA"), "Agua");
    EXPECT_EQ(F::asiento(o, "CERRADO"), QString::number(o));
}

// The list: managing and picking, its total and its refusals.
struct ListaCerrados : ::testing::Test {
    F ano;
    int g1 = 0, g2 = 0, i1 = 0, d1 = 0;
    void SetUp() override
    {
        g1 = Abre(ApGastoCerrados.get(), "", {"1", "221.00", "2012", "1000,5"});
        g2 = Abre(ApGastoCerrados.get(), "", {"1", "222.00", "2011", "-50,25"});
        i1 = Abre(APIngresoCerrados.get(), "", {"", "220.00", "2012", "700"});
        d1 = Abre(APIngresoCerrados.get(), "D", {"", "220.01", "2012", "80"});
    }
    static TMuestraCerrados& Muestra(const QString& codigos, int apertura)
    {
        TMuestraCerrados& m = *MuestraCerrados;
        m.Operaciones = codigos;
        m.Apertura = apertura;
        m.show();
        QApplication::processEvents();
        return m;
    }
};

TEST_F(ListaCerrados, TotalYOrdenPorEjercicio)
{
    TMuestraCerrados& m = Muestra("\"PCDOGAP\"", 1);
    ASSERT_EQ(m.Consulta()->rowCount(), 2);
    EXPECT_EQ(m.Consulta()->Valor(0, "REGISTRO").toInt(), g2);   // 2011 first
    EXPECT_EQ(m.Consulta()->data(m.Consulta()->index(0, 1), Qt::DisplayRole).toString(), "1.222.00");
    EXPECT_EQ(m.Consulta()->data(m.Consulta()->index(1, 3), Qt::DisplayRole).toString(), "1.000,50");
    EXPECT_EQ(m.LTotal->text(), "Total : 950,25");
    EXPECT_TRUE(m.BtnBorrar->isVisibleTo(&m));
    // The refunds are listed only under their own code.
    m.hide();
    TMuestraCerrados& d = Muestra("\"PCDOIDA\"", 0);
    ASSERT_EQ(d.Consulta()->rowCount(), 1);
    EXPECT_EQ(d.LTotal->text(), "Total : 80,00");
    EXPECT_FALSE(d.BtnAniadir->isVisibleTo(&d));
    d.BtnAceptarClick();
    EXPECT_EQ(d.Registro, d1);
}

TEST_F(ListaCerrados, ElegirDevuelveLaFilaOMenosUno)
{
    ano.alModal = [](QDialog* d) {
        auto* m = qobject_cast<TMuestraCerrados*>(d);
        m->AbreConsulta();
        m->DBGrid1->setCurrentIndex(m->Consulta()->index(0, 0));
        m->BtnAceptarClick();
        return int(QDialog::Accepted);
    };
    EXPECT_EQ(EligeCerrado("Seleccione", "\"PCDOIAP\""), i1);
    EXPECT_EQ(MuestraCerrados->windowTitle(), "Seleccione");
    EXPECT_EQ(MuestraCerrados->Apertura, 0);
    // No opening of that code: nothing to choose.
    F::sql("DELETE FROM ASIENTOS WHERE OPERACION = 'PCDOIAP'");
    EXPECT_EQ(EligeCerrado("Seleccione", "\"PCDOIAP\""), -1);
    ano.alModal = [](QDialog* d) {
        d->reject();
        return int(QDialog::Rejected);
    };
    EXPECT_EQ(EligeCerrado("Seleccione", "\"PCDOGAP\""), -1);
}

TEST_F(ListaCerrados, BorrarRefusaElCitadoYEjercicioCerrado)
{
    const int p = F::anota({"PCDOGPO", "G122100", "300"});
    F::sql("UPDATE ASIENTOS SET CERRADO = ? WHERE REGISTRO = ?", {QString::number(g1), p});
    TMuestraCerrados& m = Muestra("\"PCDOGAP\"", 1);
    ano.ui.vistos.clear();
    m.DBGrid1->setCurrentIndex(m.Consulta()->index(m.Consulta()->FilaDe("REGISTRO", QString::number(g1)), 0));
    m.BtnBorrarClick();
    EXPECT_EQ(ano.mensajes(), QStringList{"El Asiento tiene movimientos asociados"});
    EXPECT_EQ(F::asiento(g1, "OPERACION"), "PCDOGAP");
    // Uncited: asked, cancelled keeps it, accepted deletes it.
    m.DBGrid1->setCurrentIndex(m.Consulta()->index(m.Consulta()->FilaDe("REGISTRO", QString::number(g2)), 0));
    ano.ui.respuestas = {mrCancel};
    m.BtnBorrarClick();
    EXPECT_EQ(F::asiento(g2, "OPERACION"), "PCDOGAP");
    m.BtnBorrarClick();
    EXPECT_EQ(F::asiento(g2, "OPERACION"), "");
    EXPECT_EQ(m.Consulta()->rowCount(), 1);
    EXPECT_EQ(m.LTotal->text(), "Total : 1.000,50");

    EjercicioCerrado = true;
    ano.ui.vistos.clear();
    ano.modales.clear();
    m.BtnBorrarClick();
    m.BtnAniadirClick();
    m.BtnModificarClick();
    EXPECT_EQ(ano.mensajes(), QStringList(3, "El ejercicio está cerrado."));
    EXPECT_TRUE(ano.modales.isEmpty());
    EXPECT_EQ(F::asiento(g1, "OPERACION"), "PCDOGAP");
    EjercicioCerrado = false;
}

TEST_F(ListaCerrados, AniadirYModificarAbrenLaFormaDeCadaCodigo)
{
    TMuestraCerrados& m = Muestra("\"PCDOIDA\"", 1);
    QStringList vistas;
    ano.alModal = [&](QDialog* d) {
        auto* f = qobject_cast<TFormaAperturaCerrados*>(d);
        vistas << f->metaObject()->className() + QString(" ") + f->Modo + "/" + f->Subtipo + " " + f->windowTitle();
        return int(QDialog::Rejected);
    };
    m.BtnAniadirClick();
    m.BtnModificarClick();
    EXPECT_EQ(vistas, (QStringList{
        "TAPIngresoCerrados A/D Añadir Asiento de Apertura de Devoluciones de Ingresos de Presupuestos Cerrados",
        "TAPIngresoCerrados M/D Añadir Asiento de Apertura de Devoluciones de Ingresos de Presupuestos Cerrados"}));
    EXPECT_EQ(APIngresoCerrados->Registro, d1);
    // The menus open the list managing their code.
    m.hide();
    ano.alModal = [](QDialog*) { return int(QDialog::Rejected); };
    ASSERT_TRUE(EjecutaComando("PresupuestosCerradosdeGastos1Click"));
    EXPECT_EQ(MuestraCerrados->Operaciones, "\"PCDOGAP\"");
    EXPECT_EQ(MuestraCerrados->Apertura, 1);
    EXPECT_EQ(MuestraCerrados->windowTitle(), "Asiento de Apertura de Presupuestos Cerrados de Gastos");
    ASSERT_TRUE(EjecutaComando("DevolucionesdeIngresos1Click"));
    EXPECT_EQ(MuestraCerrados->Operaciones, "\"PCDOIDA\"");
}

} // namespace
