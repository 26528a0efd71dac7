// The VAT settlement and the VAT payment and receipt: what they propose from
// the balances of the VAT accounts, the rows they write and their refusals.
#include "Rechazos.h"

#include "budget/FichaGastoCerrados.h"
#include "journal/FichaLiqIVA.h"
#include "journal/FichaNPIVA.h"
#include "reports/PrnLiquidacionNP.h"

#include <QMainWindow>
#include <gtest/gtest.h>

namespace {

// Input VAT 300 and output VAT 500 booked by budget entries.
void IvaDelAnio(const char* soportado = "300", const char* repercutido = "500")
{
    // The amounts 1300 and 2500 stay fixed and just the VAT changes with the arguments, so callers
    // can make either account the larger. Both entries are dated in February, before the
    // 15/03/2013 that the forms propose.
    AnoPrueba::Apunte g;
    g.operacion = "PCTEGRO";
    g.partida = "G122100";
    g.importeA = "1300";
    g.iva = soportado;
    g.fecha = "01/02/2013";
    AnoPrueba::anota(g);
    AnoPrueba::Apunte i;
    i.operacion = "PCTEIRC";
    i.partida = "I 11200";
    i.importeA = "2500";
    i.importeB = "2500";
    i.iva = repercutido;
    i.fecha = "02/02/2013";
    AnoPrueba::anota(i);
}

TEST(LiquidacionIva, ProponeLosSaldosYVaciaLasCuentas)
{
    AnoFormas ano;
    IvaDelAnio();
    TLiquidacionIva& f = *LiquidacionIva;
    AnoFormas::muestra(&f, "A");
    // One wait message in all: opening the form in "A" computes the balances once.
    EXPECT_EQ(ano.ui.esperas, QStringList{"Procesando...|Calculando Datos..."});
    EXPECT_EQ(f.nSoportado->value().aTexto(), "300");
    EXPECT_EQ(f.nRepercutido->value().aTexto(), "500");
    EXPECT_EQ(f.Fecha->Text(), "15/03/2013");
    AnoFormas::teclea(f.edDescripcion, "primer trimestre");
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    const int r = f.Registro;
    // The settlement keeps input VAT in IMPORTEA against 4720 and output VAT in IMPORTEB against
    // 4770. Treasury, third party and payment type stay empty because no money moves yet.
    for (const auto& [campo, valor] : std::vector<std::pair<const char*, const char*>>{
             {"OPERACION", "NPLQIVA"}, {"IMPORTEA", "300"}, {"IMPORTEB", "500"}, {"PARTIDA2", "4720"},
             {"PARTIDA3", "4770"}, {"FECHAA", "15/03/2013"}, {"TESORERIA", ""}, {"TERCERO", ""}, {"TIPOPAGO", ""}})
        EXPECT_EQ(AnoPrueba::asiento(r, campo), valor) << campo;
    // The entry empties both VAT accounts and leaves the difference as owed: 500 - 300 = 200.
    SaldosIVA s = SaldosCuentasIVA();
    EXPECT_TRUE(s.soportado.esCero());
    EXPECT_TRUE(s.repercutido.esCero());
    EXPECT_EQ(s.acreedora.aTexto(), "200");

    // The payment form proposes the creditor balance.
    TNPIVA& p = *NPIVA;
    AnoFormas::muestra(&p, "A", "G");
    EXPECT_EQ(p.windowTitle(), "Pago del I.V.A.");
    EXPECT_EQ(p.nLiquido->value().aTexto(), "200");
    p.hide();

    // A second settlement proposes only what was booked after the first.
    IvaDelAnio("12,34", "0");
    AnoFormas::muestra(&f, "A");
    // The first settlement left both accounts at zero, so just the new 12,34 shows, not 312,34.
    EXPECT_EQ(f.nSoportado->value().aTexto(), "12,34");
    EXPECT_EQ(f.nRepercutido->value().aTexto(), "0");
    f.hide();

    // Changing the first one shows its stored amounts, not the balances.
    AnoFormas::muestra(&f, "M", "", r);
    // By now the balances are 12,34 and 0, so 300 and 500 can come from nowhere but the stored
    // entry.
    EXPECT_EQ(f.nSoportado->value().aTexto(), "300");
    EXPECT_EQ(f.nRepercutido->value().aTexto(), "500");
    // Typed in lower case above: the description is stored in capitals.
    EXPECT_EQ(f.edDescripcion->text(), "PRIMER TRIMESTRE");
    f.hide();
}

// Three fields: as wide as the other entry forms, no taller than they need,
// centred on the main window once the balances are in.
TEST(LiquidacionIva, TamanoYPosicionComoLasDemasFormas)
{
    AnoFormas ano;
    IvaDelAnio();
    QMainWindow principal;
    principal.setGeometry(40, 30, 1200, 700);
    principal.show();
    // Made the active window before the form opens, so that there is a main window to centre on.
    QApplication::setActiveWindow(&principal);
    QApplication::processEvents();
    TLiquidacionIva& f = *LiquidacionIva;
    AnoFormas::muestra(&f, "A");
    // The closed-years expense form is the yardstick for the width, so a change of width there
    // must be followed here.
    EXPECT_EQ(f.width(), GastoCerrados->width());
    EXPECT_LE(f.height(), f.sizeHint().height()) << f.height() << " " << f.sizeHint().height();
    // Sum of the horizontal and vertical distance between the two centres, frames included; up to
    // 4 pixels are allowed for rounding.
    EXPECT_LE((f.frameGeometry().center() - principal.frameGeometry().center()).manhattanLength(), 4)
        << f.frameGeometry().x() << "," << f.frameGeometry().y() << " " << f.width() << "x" << f.height();
    AnoFormas::cancela(&f);
}

TEST(LiquidacionIva, CeroAceptadoYNegativoRechazado)
{
    AnoFormas ano;
    TLiquidacionIva& f = *LiquidacionIva;
    // Nothing booked: 0 / 0 is proposed and accepted.
    AnoFormas::muestra(&f, "A");
    EXPECT_TRUE(f.nSoportado->value().esCero());
    AnoFormas::teclea(f.edDescripcion, "sin iva");
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    // The zero settlement is a real entry: zeros are written as "0", not left blank.
    EXPECT_EQ(AnoPrueba::asiento(f.Registro, "IMPORTEA"), "0");
    EXPECT_EQ(AnoPrueba::asiento(f.Registro, "IMPORTEB"), "0");

    // A refund with VAT leaves 4720 negative: proposed as it is, refused there.
    AnoPrueba::Apunte re;
    // The refund carries 10 of VAT. The settlement just made was 0 / 0, so the account goes from 0
    // to -10.
    re.operacion = "PCTEGRE";
    re.partida = "G122100";
    re.importeA = "110";
    re.importeB = "110";
    re.iva = "10";
    AnoPrueba::anota(re);
    AnoFormas::muestra(&f, "A");
    EXPECT_EQ(f.nSoportado->value().aTexto(), "-10");
    AnoFormas::teclea(f.edDescripcion, "negativa");
    // Counted after the refund is booked, so an equal count later proves that the refused
    // settlement wrote nothing.
    const int antes = AnoPrueba::cuenta("ASIENTOS");
    AnoFormas::acepta(&f);
    EXPECT_TRUE(f.isVisible());
    // The refusal points at the input VAT field and the form stays open, so the user can correct
    // it.
    EXPECT_EQ(f.FocoRechazo(), f.nSoportado);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), antes);
    f.hide();
}

TEST(LiquidacionIva, RechazosEnOrden)
{
    AnoFormas ano;
    TLiquidacionIva& f = *LiquidacionIva;
    // The first function fills the form with values that can be accepted. Each case then spoils
    // something and names the widget where the refusal must land. The groups follow the order of
    // the checks: description, date, amounts.
    CompruebaRechazos(ano, &f, "",
                      [&] {
                          AnoFormas::teclea(f.edDescripcion, "liquidacion");
                          AnoFormas::teclea(f.nSoportado, "10");
                          AnoFormas::teclea(f.nRepercutido, "20");
                      },
                      {{
                          {"sin descripcion", [&] { f.edDescripcion->clear(); }, [&] { return f.edDescripcion; }},
                      },
                      RechazosFecha(f.Fecha),
                      {
                          {"soportado negativo antes que repercutido",
                           [&] {
                               // Both amounts are wrong here, and the refusal must stop at the
                               // first one. This is what fixes the order of the two checks.
                               AnoFormas::teclea(f.nSoportado, "-1");
                               AnoFormas::teclea(f.nRepercutido, "-1");
                           },
                           [&] { return f.nSoportado; }},
                          {"repercutido negativo", [&] { AnoFormas::teclea(f.nRepercutido, "-0,01"); },
                           [&] { return f.nRepercutido; }},
                      }});
}

TEST(NPIVA, CadaClaseEscribeSuFila)
{
    AnoFormas ano;
    // Input VAT larger than output: the settlement leaves 4700 to collect.
    IvaDelAnio("500", "300");
    // The settlement has to be accepted first: it is what turns the two VAT accounts into the 200
    // that the collection form proposes (500 - 300).
    TLiquidacionIva& l = *LiquidacionIva;
    AnoFormas::muestra(&l, "A");
    AnoFormas::teclea(l.edDescripcion, "liquidacion");
    AnoFormas::acepta(&l);
    ASSERT_FALSE(l.isVisible());

    TNPIVA& f = *NPIVA;
    // The collection "I" takes the whole proposed 200. The payment "G" proposes 0, as nothing is
    // owed in this year, so its 35,1 is typed by hand. Just the payment carries a payment type.
    const struct {
        const char* subtipo;
        const char* propuesto;
        const char* importe;
        const char* operacion;
        const char* partida2;
        const char* tipopago;
    } casos[] = {
        {"I", "200", "200", "NPINIVA", "4700", ""},
        {"G", "0", "35,1", "NPPAIVA", "4751", "1"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.operacion);
        AnoFormas::muestra(&f, "A", c.subtipo);
        EXPECT_EQ(f.nLiquido->value().aTexto(), c.propuesto);
        AnoFormas::teclea(f.edDescripcion, "hacienda");
        AnoFormas::teclea(f.nLiquido, c.importe);
        // Typed short and stored in full: 5711 becomes 5710000001, with zeros put in between 571
        // and the final 1.
        AnoFormas::teclea(f.nGetTesoreria, "5711");
        AnoFormas::acepta(&f);
        ASSERT_FALSE(f.isVisible());
        const int r = f.Registro;
        for (const auto& [campo, valor] : std::vector<std::pair<const char*, const char*>>{
                 {"OPERACION", c.operacion}, {"PARTIDA2", c.partida2}, {"TIPOPAGO", c.tipopago},
                 {"IMPORTEA", c.importe}, {"IMPORTEB", "0"}, {"TESORERIA", "5710000001"}, {"TERCERO", ""},
                 {"FECHAA", "15/03/2013"}})
            EXPECT_EQ(AnoPrueba::asiento(r, campo), valor) << campo;
    }
    // Collected: 4700 settled. Changing the payment shows its own amount.
    EXPECT_TRUE(SaldosCuentasIVA().deudora.esCero());
    // Entries are numbered from 1 and none was deleted, so the count is also the number of the
    // last one, the payment: two budget entries, the settlement, the collection and the payment
    // make 5.
    AnoFormas::muestra(&f, "M", "G", AnoPrueba::cuenta("ASIENTOS"));
    EXPECT_EQ(f.nLiquido->value().aTexto(), "35,1");
    EXPECT_EQ(f.nGetTesoreria->Nombre->text(), "BANCO UNO");
    f.hide();
}

TEST(NPIVA, RechazosEnOrden)
{
    AnoFormas ano;
    TNPIVA& f = *NPIVA;
    // Nothing to settle: the form opens on 0, which cannot be accepted as it is.
    CompruebaRechazos(ano, &f, "G",
                      [&] {
                          // Values that can be accepted, including an amount, because the 0
                          // proposed in an empty year is itself one of the refusals below.
                          AnoFormas::teclea(f.edDescripcion, "pago");
                          AnoFormas::teclea(f.nLiquido, "10");
                          AnoFormas::teclea(f.nGetTesoreria, "5711");
                      },
                      {{
                          {"sin descripcion", [&] { f.edDescripcion->clear(); }, [&] { return f.edDescripcion; }},
                      },
                      RechazosFecha(f.FechaLiquido),
                      {
                          {"importe propuesto cero", [&] { f.nLiquido->setValue({}); }, [&] { return f.nLiquido; }},
                          {"importe negativo antes que tesoreria",
                           [&] {
                               // Amount and treasury are both wrong, and the refusal must land on
                               // the amount, which is checked first.
                               AnoFormas::teclea(f.nLiquido, "-3");
                               f.nGetTesoreria->Limpia();
                           },
                           [&] { return f.nLiquido; }},
                          {"sin tesoreria", [&] { f.nGetTesoreria->Limpia(); }, [&] { return f.nGetTesoreria; }},
                      }});
}

} // namespace
