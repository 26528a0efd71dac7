// Loan payments over two expense lines, non-budgetary debt operations and
// funds pending application, driven through their edits: the row each kind
// writes, the refusals in the order the forms check them, and the balances
// of treasury and non-budgetary accounts through a run of entries.
#include "Rechazos.h"

#include "masterdata/ShwSubNP.h"
#include "core/services/Comandos.h"
#include "core/forms/RegistroFormas.h"
#include "journal/FichaGastoDeuda.h"
#include "journal/FichaNPDeuda.h"
#include "journal/FichaPteAplicar.h"
#include "reports/PrnLiquidacionNP.h"
#include "books/prnlibrobancos.h"

#include <QLabel>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>

namespace {

struct AnoDeuda : AnoFormas {
    AnoDeuda()
    {
        gasto("0", "911.00", "AMORTIZACION PRESTAMOS", "5000");
        gasto("0", "310.00", "INTERESES PRESTAMOS", "5000");
        fila("DEUDA", {{"CODIGO", "0000000001"}, {"NOMBRE", "PRESTAMO OBRAS"}});
        for (const auto& [c, n, t] : {std::tuple{"5220", "DEUDAS A CORTO PLAZO", "H"},
                                      {"4700", "HACIENDA DEUDORA", "D"},
                                      {"5550", "PAGOS PENDIENTES DE APLICACION", "D"},
                                      {"5540", "INGRESOS PENDIENTES DE APLICACION", "H"}})
        {
            // The year's template may already hold them.
            sql("DELETE FROM SUBCONNP WHERE CODIGO = ?", {c});
            fila("SUBCONNP", {{"CODIGO", c}, {"NOMBRE", n}, {"TIPO", t}});
        }
    }
};

// A column of a written row for each of the fields the tables compare.
struct Fila {
    const char* operacion;
    const char* partida;
    const char* importea;
    const char* partida2;
    const char* importeb;
    const char* tipopago;
    const char* tesoreria;
};

void Comprueba(int r, const Fila& e)
{
    ASSERT_GT(r, 0);
    EXPECT_EQ(AnoPrueba::asiento(r, "OPERACION"), e.operacion);
    EXPECT_EQ(AnoPrueba::asiento(r, "PARTIDA"), e.partida);
    EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEA"), e.importea);
    EXPECT_EQ(AnoPrueba::asiento(r, "PARTIDA2"), e.partida2);
    EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEB"), e.importeb);
    EXPECT_EQ(AnoPrueba::asiento(r, "TIPOPAGO"), e.tipopago);
    EXPECT_EQ(AnoPrueba::asiento(r, "TESORERIA"), e.tesoreria);
    EXPECT_EQ(AnoPrueba::asiento(r, "TERCERO"), "0000000012");
    EXPECT_EQ(AnoPrueba::asiento(r, "FECHAA"), "15/03/2013");
}

// The dates that decide between the lock test and the year test.
void FechaBloqueadaDeOtroAnio(TGetDate* f)
{
    FechaBloqueo = "20/03/2012";
    AnoFormas::tecleaFecha(f, "20/03/2012");
}

// --- Loan payments

void RellenaPago(TPagoDeuda& f, const char* lineaA, const char* amort, const char* lineaI, const char* interes)
{
    AnoFormas::teclea(f.edDescripcion, "cuota");
    AnoFormas::teclea(f.nGetDeuda, "1");
    if (*lineaA) {
        AnoFormas::teclea(f.LineaA->nGetGrupo, "0");
        AnoFormas::teclea(f.LineaA->nGetPartida, lineaA);
    }
    AnoFormas::teclea(f.nAmortizacion, amort);
    if (*lineaI) {
        AnoFormas::teclea(f.LineaI->nGetGrupo, "0");
        AnoFormas::teclea(f.LineaI->nGetPartida, lineaI);
    }
    AnoFormas::teclea(f.nInteres, interes);
    AnoFormas::teclea(f.nGetTercero, "12");
    AnoFormas::teclea(f.nGetTesoreria, "5711");
}

TEST(PagoDeuda, CadaClaseEscribeSusDosLineas)
{
    AnoDeuda ano;
    TPagoDeuda& f = *PagoDeuda;
    const struct {
        const char* subtipo;
        const char *lineaA, *amort, *lineaI, *interes, *total;
        Fila e;
    } casos[] = {
        {"P", "911", "1000", "310", "150", "1150",
         {"PCTEGPD", "G091100", "1000", "G031000", "150", "1", "5710000001"}},
        {"R", "911", "200,5", "310", "0,25", "200,75",
         {"PCTEGRD", "G091100", "200,5", "G031000", "0,25", "", "5710000001"}},
        // Interest only: no amortisation line, amount 0.
        {"P", "", "0", "310", "150", "150", {"PCTEGPD", "", "0", "G031000", "150", "1", "5710000001"}},
        {"P", "911", "1000", "", "0", "1000", {"PCTEGPD", "G091100", "1000", "", "0", "1", "5710000001"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.subtipo) + " " + c.lineaA + "/" + c.lineaI);
        AnoFormas::muestra(&f, "A", c.subtipo);
        RellenaPago(f, c.lineaA, c.amort, c.lineaI, c.interes);
        EXPECT_EQ(f.Total->value(), Importe::desdeTexto(c.total));
        AnoFormas::acepta(&f);
        ASSERT_FALSE(f.isVisible()) << f.FocoRechazo()->objectName().toStdString();
        Comprueba(f.Registro, c.e);
        EXPECT_EQ(AnoPrueba::asiento(f.Registro, "DEUDA"), "0000000001");
    }
    EXPECT_EQ(f.windowTitle(), "Pago de Préstamos y Operaciones de Deuda");
}

TEST(PagoDeuda, RechazosEnOrden)
{
    AnoDeuda ano;
    TPagoDeuda& f = *PagoDeuda;
    const Rechazo casos[] = {
        {"sin descripcion", [&] { AnoFormas::teclea(f.edDescripcion, " "); }, [&] { return f.edDescripcion; }},
        {"deuda inexistente", [&] { AnoFormas::teclea(f.nGetDeuda, "9"); }, [&] { return f.nGetDeuda; }},
        {"ninguna linea", [&] {
             AnoFormas::teclea(f.LineaA->nGetPartida, "999");
             AnoFormas::teclea(f.LineaI->nGetPartida, "999");
             AnoFormas::teclea(f.nAmortizacion, "0");
             AnoFormas::teclea(f.nInteres, "0");
         }, [&] { return f.LineaA->nGetPartida; }},
        {"proyecto inexistente", [&] { AnoFormas::teclea(f.nGetProyecto, "4"); }, [&] { return f.nGetProyecto; }},
        {"fecha en blanco", [&] { f.Fecha->SetText(QString()); }, [&] { return f.Fecha; }},
        // The lock date goes first, even for a date of another year.
        {"bloqueada y de otro año", [&] { FechaBloqueadaDeOtroAnio(f.Fecha); }, [&] { return f.Fecha; }, MensajeBloqueo},
        {"otro año", [&] { AnoFormas::tecleaFecha(f.Fecha, "02/01/2014"); }, [&] { return f.Fecha; }},
        {"amortizacion negativa", [&] { AnoFormas::teclea(f.nAmortizacion, "-1"); }, [&] { return f.nAmortizacion; }},
        {"interes negativo", [&] { AnoFormas::teclea(f.nInteres, "-1"); }, [&] { return f.nInteres; }},
        {"linea con cero", [&] { AnoFormas::teclea(f.nAmortizacion, "0"); }, [&] { return f.nAmortizacion; }},
        {"interes con cero", [&] { AnoFormas::teclea(f.nInteres, "0"); }, [&] { return f.nInteres; }},
        // An amount on a line that did not resolve would be paid from no line.
        {"importe sin su linea", [&] { AnoFormas::teclea(f.LineaA->nGetPartida, "999"); },
         [&] { return f.LineaA->nGetPartida; }},
        {"interes sin su linea", [&] { AnoFormas::teclea(f.LineaI->nGetPartida, "999"); },
         [&] { return f.LineaI->nGetPartida; }},
        {"sin tercero", [&] { f.nGetTercero->Limpia(); }, [&] { return f.nGetTercero; }},
        {"sin tesoreria", [&] { AnoFormas::teclea(f.nGetTesoreria, "5799"); }, [&] { return f.nGetTesoreria; }},
    };
    for (const Rechazo& c : casos) {
        SCOPED_TRACE(c.que);
        AnoFormas::muestra(&f, "A", "P");
        RellenaPago(f, "911", "1000", "310", "150");
        c.estropea();
        Rehusa(ano, &f, c.foco(), c.mensajes);
    }
}

TEST(PagoDeuda, ModificarMuestraAmbasLineasYVinculacionEnLasDos)
{
    AnoDeuda ano;
    ano.fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "PCTEGPD"}, {"PARTIDA", "G091100"},
                          {"PARTIDA2", "G031000"}, {"DESCRIPCION", "CUOTA"}, {"FECHAA", "2013-02-01"},
                          {"IMPORTEA", "1000"}, {"IMPORTEB", "150,5"}, {"TERCERO", "0000000012"},
                          {"TESORERIA", "5710000001"}, {"DEUDA", "0000000001"}, {"TIPOPAGO", "1"}});
    TPagoDeuda& f = *PagoDeuda;
    AnoFormas::muestra(&f, "M", "P", 1);
    EXPECT_EQ(f.LineaA->EdSubconcepto->text(), "AMORTIZACION PRESTAMOS");
    EXPECT_EQ(f.LineaI->EdSubconcepto->text(), "INTERESES PRESTAMOS");
    EXPECT_EQ(f.nGetDeuda->Nombre->text(), "PRESTAMO OBRAS");
    EXPECT_EQ(f.Total->value(), Importe::desdeTexto("1150,5"));
    EXPECT_EQ(f.Fecha->Text(), "01/02/2013");

    // Both lines over their credit at the subconcept level: a warning each.
    AnoPrueba::sql("UPDATE PRESUPUESTOG SET PREVISION = '0' WHERE GRUPO = '0'");
    Vinculacion = "5";
    ano.ui.vistos.clear();
    AnoFormas::acepta(&f);
    Vinculacion = "0";
    ASSERT_FALSE(f.isVisible());
    EXPECT_EQ(f.Registro, 1);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
    const QStringList avisos = ano.mensajes().filter("nivel de vinculación");
    ASSERT_EQ(avisos.size(), 2) << ano.mensajes().join('|').toStdString();
    EXPECT_TRUE(avisos[0].endsWith("0.911.00")) << avisos[0].toStdString();
    EXPECT_TRUE(avisos[1].endsWith("0.310.00")) << avisos[1].toStdString();
}

// --- Non-budgetary debt operations

void RellenaNP(TNPDeuda& f, const char* cuenta, const char* importe)
{
    AnoFormas::teclea(f.edDescripcion, "prestamo");
    AnoFormas::teclea(f.nGetConcepto, cuenta);
    AnoFormas::teclea(f.nGetDeuda, "1");
    AnoFormas::teclea(f.nLiquido, importe);
    AnoFormas::teclea(f.nGetTercero, "12");
    AnoFormas::teclea(f.nGetTesoreria, "5711");
}

TEST(NPDeuda, CadaClaseEscribeSuCuentaYSuPrestamo)
{
    AnoDeuda ano;
    TNPDeuda& f = *NPDeuda;
    const struct { const char *subtipo, *cuenta, *importe; Fila e; } casos[] = {
        {"I", "5220", "20000", {"NPINDEU", "", "20000", "5220", "0", "", "5710000001"}},
        {"G", "5220", "500,1", {"NPPADEU", "", "500,1", "5220", "0", "1", "5710000001"}},
        // Not offered by the picker, but an account of the table.
        {"I", "4700", "10", {"NPINDEU", "", "10", "4700", "0", "", "5710000001"}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.subtipo) + c.cuenta);
        AnoFormas::muestra(&f, "A", c.subtipo);
        RellenaNP(f, c.cuenta, c.importe);
        AnoFormas::acepta(&f);
        ASSERT_FALSE(f.isVisible());
        Comprueba(f.Registro, c.e);
        EXPECT_EQ(AnoPrueba::asiento(f.Registro, "DEUDA"), "0000000001");
    }
    EXPECT_EQ(f.windowTitle(), "Ingreso No Presupuestario de Operación de Deuda");

    // The picker offers the debt accounts and its choice comes back.
    QStringList ofrecidas;
    ano.alModal = [&](QDialog* d) {
        if (d == MuestraSubNP.get()) {
            ofrecidas = MuestraSubNP->Cuentas;
            MuestraSubNP->Codigo = "5220";
        }
        return int(QDialog::Accepted);
    };
    AnoFormas::muestra(&f, "A", "G");
    f.nGetConcepto->Elige();
    EXPECT_EQ(ofrecidas, (QStringList{"5220", "5600", "4190"}));
    EXPECT_EQ(f.nGetConcepto->text(), "5220");
    f.hide();
}

TEST(NPDeuda, RechazosEnOrden)
{
    AnoDeuda ano;
    TNPDeuda& f = *NPDeuda;
    const Rechazo casos[] = {
        {"sin descripcion", [&] { AnoFormas::teclea(f.edDescripcion, ""); }, [&] { return f.edDescripcion; }},
        {"cuenta inexistente", [&] { AnoFormas::teclea(f.nGetConcepto, "9999"); }, [&] { return f.nGetConcepto; }},
        {"proyecto inexistente", [&] { AnoFormas::teclea(f.nGetProyecto, "4"); }, [&] { return f.nGetProyecto; }},
        {"deuda inexistente", [&] { AnoFormas::teclea(f.nGetDeuda, "9"); }, [&] { return f.nGetDeuda; }},
        {"fecha en blanco", [&] { f.FechaLiquido->SetText(QString()); }, [&] { return f.FechaLiquido; }},
        {"bloqueada y de otro año", [&] { FechaBloqueadaDeOtroAnio(f.FechaLiquido); },
         [&] { return f.FechaLiquido; }, MensajeBloqueo},
        {"otro año", [&] { AnoFormas::tecleaFecha(f.FechaLiquido, "02/01/2014"); }, [&] { return f.FechaLiquido; }},
        {"importe cero", [&] { AnoFormas::teclea(f.nLiquido, "0"); }, [&] { return f.nLiquido; }},
        {"importe negativo", [&] { AnoFormas::teclea(f.nLiquido, "-5"); }, [&] { return f.nLiquido; }},
        {"sin tercero", [&] { AnoFormas::teclea(f.nGetTercero, "77"); }, [&] { return f.nGetTercero; }},
        {"sin tesoreria", [&] { f.nGetTesoreria->Limpia(); }, [&] { return f.nGetTesoreria; }},
    };
    for (const Rechazo& c : casos) {
        SCOPED_TRACE(c.que);
        AnoFormas::muestra(&f, "A", "I");
        RellenaNP(f, "5220", "100");
        c.estropea();
        Rehusa(ano, &f, c.foco(), c.mensajes);
    }
    // An account that does not exist empties its edit too.
    AnoFormas::muestra(&f, "A", "I");
    AnoFormas::teclea(f.nGetConcepto, "9999");
    EXPECT_EQ(f.nGetConcepto->text(), "");
    f.hide();
}

// --- Funds pending application

void RellenaPte(TPteAplicar& f, const char* importe, bool tesoreria)
{
    AnoFormas::teclea(f.edDescripcion, "fondos");
    AnoFormas::teclea(f.nLiquido, importe);
    AnoFormas::teclea(f.nGetTercero, "12");
    if (tesoreria)
        AnoFormas::teclea(f.nGetTesoreria, "5711");
}

TEST(PteAplicar, CadaClaseEscribeSuCodigoYSuCuenta)
{
    AnoDeuda ano;
    TPteAplicar& f = *PteAplicar;
    const struct { const char* subtipo; bool tesoreria; const char* titulo; Fila e; } casos[] = {
        {"G", true, "Anticipo de Fondos", {"NPGPAAF", "", "300", "5550", "0", "", "5710000001"}},
        {"R", true, "Reintegro de Fondos Anticipados", {"NPGPARF", "", "120,5", "5550", "0", "", "5710000001"}},
        {"I", true, "Ingreso de Fondos", {"NPIPAIF", "", "80", "5540", "0", "", "5710000001"}},
        // Balance changes move no money: no treasury shown nor asked for.
        {"M", false, "Modificación de Saldos de Gastos Pendientes de Aplicación",
         {"NPGPAMS", "", "40", "5550", "0", "", ""}},
        {"N", false, "Modificación de Saldos de Ingresos Pendientes de Aplicación",
         {"NPIPAMS", "", "15", "5540", "0", "", ""}},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.subtipo);
        AnoFormas::muestra(&f, "A", c.subtipo);
        EXPECT_EQ(f.windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(f.nGetTesoreria->isVisibleTo(&f), c.tesoreria);
        EXPECT_EQ(f.LBTesoreria->isVisibleTo(&f), c.tesoreria);
        RellenaPte(f, c.e.importea, c.tesoreria);
        AnoFormas::acepta(&f);
        ASSERT_FALSE(f.isVisible());
        Comprueba(f.Registro, c.e);
    }
}

TEST(PteAplicar, RechazosEnOrden)
{
    AnoDeuda ano;
    TPteAplicar& f = *PteAplicar;
    const Rechazo casos[] = {
        {"sin descripcion", [&] { AnoFormas::teclea(f.edDescripcion, ""); }, [&] { return f.edDescripcion; }},
        {"fecha en blanco", [&] { f.FechaLiquido->SetText(QString()); }, [&] { return f.FechaLiquido; }},
        {"bloqueada y de otro año", [&] { FechaBloqueadaDeOtroAnio(f.FechaLiquido); },
         [&] { return f.FechaLiquido; }, MensajeBloqueo},
        {"otro año", [&] { AnoFormas::tecleaFecha(f.FechaLiquido, "02/01/2014"); }, [&] { return f.FechaLiquido; }},
        {"importe cero", [&] { AnoFormas::teclea(f.nLiquido, "0"); }, [&] { return f.nLiquido; }},
        {"sin tercero", [&] { f.nGetTercero->Limpia(); }, [&] { return f.nGetTercero; }},
        {"sin tesoreria", [&] { f.nGetTesoreria->Limpia(); }, [&] { return f.nGetTesoreria; }},
    };
    for (const Rechazo& c : casos) {
        SCOPED_TRACE(c.que);
        AnoFormas::muestra(&f, "A", "G");
        RellenaPte(f, "100", true);
        c.estropea();
        Rehusa(ano, &f, c.foco(), c.mensajes);
    }
    // Zero is refused for every kind, the balance changes included.
    for (const char* k : {"R", "I", "M", "N"}) {
        SCOPED_TRACE(k);
        AnoFormas::muestra(&f, "A", k);
        RellenaPte(f, "0", true);
        Rehusa(ano, &f, f.nLiquido);
    }
}

TEST(PteAplicar, ModificarConservaLaTesoreriaOculta)
{
    AnoDeuda ano;
    ano.fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "NPGPAMS"}, {"PARTIDA2", "5550"},
                          {"DESCRIPCION", "AJUSTE"}, {"FECHAA", "2013-02-01"}, {"IMPORTEA", "40"},
                          {"TERCERO", "0000000012"}, {"TESORERIA", "5710000001"}});
    TPteAplicar& f = *PteAplicar;
    AnoFormas::muestra(&f, "M", "M", 1);
    EXPECT_FALSE(f.nGetTesoreria->isVisibleTo(&f));
    EXPECT_EQ(f.nLiquido->value(), Importe::desdeEntero(40));
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    EXPECT_EQ(AnoPrueba::asiento(1, "TESORERIA"), "5710000001");
    EXPECT_EQ(AnoPrueba::asiento(1, "FECHAA"), "01/02/2013");
}

// --- The menu commands and the browser's dispatch reach each form with its letter.

TEST(Deuda, MenusYDiarioAbrenCadaForma)
{
    AnoDeuda ano;
    const struct { const char *manejador, *codigo, *letra; TFormaAsiento* forma; } casos[] = {
        {"mnApuntesGastoDeudaClick", "PCTEGPD", "P", PagoDeuda.get()},
        {"mnReintegroGastoDeudaClick", "PCTEGRD", "R", PagoDeuda.get()},
        {"mnIngresoNPDeudaClick", "NPINDEU", "I", NPDeuda.get()},
        {"mnPagoNPDeudaClick", "NPPADEU", "G", NPDeuda.get()},
        {"AnticipodeFondos2Click", "NPGPAAF", "G", PteAplicar.get()},
        {"Reintegrodefondos1Click", "NPGPARF", "R", PteAplicar.get()},
        {"ModificacindeSaldos1Click", "NPGPAMS", "M", PteAplicar.get()},
        {"IngresodeFondos1Click", "NPIPAIF", "I", PteAplicar.get()},
        {"ModificacindeSaldosPtesdeAplicacion1Click", "NPIPAMS", "N", PteAplicar.get()},
    };
    QDialog* mostrado = nullptr;
    ano.alModal = [&](QDialog* d) {
        mostrado = d;
        return int(QDialog::Rejected);
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.manejador);
        EXPECT_TRUE(ComandoDisponible(c.manejador));
        const auto familias = FamiliasDe(NavegadorAsientos, QStringLiteral("\"%1\"").arg(c.codigo));
        ASSERT_EQ(familias.size(), 1);
        mostrado = nullptr;
        PeticionFamilia p;
        p.modo = "A";
        p.subtipo = c.letra;
        familias[0](p);
        EXPECT_EQ(mostrado, c.forma);
        EXPECT_EQ(c.forma->Subtipo, c.letra);
        EXPECT_EQ(p.registro, -1);   // cancelled: nothing written
    }
}

// --- Through the forms, the balances follow each step to the cent.

TEST(Deuda, PrestamoRecibidoPagadoYDevueltoMueveTesoreriaYCuentas)
{
    AnoDeuda ano;
    auto banco = [] {
        return SaldoTesoreria("5710000001", "BANCO UNO", "0", QDate(2013, 1, 1), QDate(2013, 12, 31)).final();
    };
    auto np = [](const char* cuenta, const char* columna) {
        RecalculaSaldosNP();
        return Importe::desdeTexto(
            AnoPrueba::valor(QStringLiteral("SELECT %1 FROM SUBCONNP WHERE CODIGO = ?").arg(columna), {cuenta}));
    };

    AnoFormas::muestra(NPDeuda.get(), "A", "I");
    RellenaNP(*NPDeuda, "5220", "20000");
    AnoFormas::acepta(NPDeuda.get());
    EXPECT_EQ(banco(), Importe::desdeEntero(20000));
    EXPECT_EQ(np("5220", "ABONOS"), Importe::desdeEntero(20000));

    AnoFormas::muestra(PagoDeuda.get(), "A", "P");
    RellenaPago(*PagoDeuda, "911", "1000", "310", "150,35");
    AnoFormas::acepta(PagoDeuda.get());
    EXPECT_EQ(banco(), Importe::desdeCentimos(1884965));

    AnoFormas::muestra(NPDeuda.get(), "A", "G");
    RellenaNP(*NPDeuda, "5220", "500,01");
    AnoFormas::acepta(NPDeuda.get());
    EXPECT_EQ(banco(), Importe::desdeCentimos(1834964));
    EXPECT_EQ(np("5220", "CARGOS"), Importe::desdeCentimos(50001));

    AnoFormas::muestra(PteAplicar.get(), "A", "G");
    RellenaPte(*PteAplicar, "300", true);
    AnoFormas::acepta(PteAplicar.get());
    AnoFormas::muestra(PteAplicar.get(), "A", "M");
    RellenaPte(*PteAplicar, "40", false);
    AnoFormas::acepta(PteAplicar.get());
    EXPECT_EQ(banco(), Importe::desdeCentimos(1804964));
    EXPECT_EQ(np("5550", "CARGOS"), Importe::desdeEntero(300));
    EXPECT_EQ(np("5550", "RECTIFICACIONES"), Importe::desdeEntero(40));
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 5);
    // One bank holds all the money; nothing went through formalisation.
    EXPECT_EQ(TotalesTesoreria().final(), banco());
    const SaldosTesoreria f = TotalesFormalizacion();
    EXPECT_EQ(f.cobros, f.pagos);
    EXPECT_EQ(f.final(), Importe());
}

} // namespace
