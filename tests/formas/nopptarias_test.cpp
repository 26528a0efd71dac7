// The non-budgetary income and payment and the balance modification driven
// through their edits: the row each kind writes, the VAT rate helper and the
// refusals in the order the forms check them.
#include "Rechazos.h"

#include "core/forms/RegistroFormas.h"
#include "journal/FichaLiqIVA.h"
#include "journal/FichaMovTesoreria.h"
#include "journal/FichaNPIVA.h"
#include "journal/FichaNoPptario.h"
#include "journal/FichaNoPptarioMS.h"
#include "reports/PrnLiquidacionNP.h"

#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

// Each menu item of these operations is enabled, and the browser's opener
// for its code shows the real form in the mode and letter asked.
TEST(FormasNoPresupuestarias, LosMenusAbrenSuForma)
{
    AnoFormas ano;
    const struct {
        const char* manejador;
        const char* codigo;
        const char* letra;
        const char* clase;
    } casos[] = {
        {"PagoNoPresupuestario2Click", "NPGASTO", "G", "TNoPresupuestario"},
        {"IngresoNoPresupuestario2Click", "NPINGRE", "I", "TNoPresupuestario"},
        {"RectificacionSaldosNP1Click", "NPMODIF", "", "TNoPresupuestarioMS"},
        {"LiquidacinIVA2Click", "NPLQIVA", "", "TLiquidacionIva"},
        {"CobrodelIVA2Click", "NPINIVA", "I", "TNPIVA"},
        {"PagodelI2Click", "NPPAIVA", "G", "TNPIVA"},
        {"MovimientoInternodeTesorera2Click", "NPMVINT", "", "TMovTesoreria"},
    };
    // NPINIVA and NPPAIVA share one class, as do NPGASTO and NPINGRE, so for them the letter is
    // what proves that the right operation was opened.
    for (const auto& c : casos) {
        SCOPED_TRACE(c.manejador);
        EXPECT_TRUE(ComandoDisponible(c.manejador));
        const QList<AbreFamilia> familias = FamiliasDe(NavegadorAsientos, c.codigo);
        // Stops the test unless the code has exactly one opener, which also makes familias[0]
        // below valid.
        ASSERT_EQ(familias.size(), 1);
        QString visto;
        // Replaced on each turn because it captures visto, which lives for one turn. It notes the
        // form's state and rejects the dialog, so nothing is saved.
        ano.alModal = [&](QDialog* d) {
            auto* f = qobject_cast<TFormaAsiento*>(d);
            // A dialog that is not an entry form still leaves its class name, so a failed
            // comparison says what was opened instead.
            visto = QString(d->metaObject()->className()) + "|" + (f ? f->Modo + "|" + f->Subtipo : QString());
            return int(QDialog::Rejected);
        };
        PeticionFamilia p;
        p.modo = "A";
        p.subtipo = c.letra;
        familias[0](p);
        EXPECT_EQ(visto, QString(c.clase) + "|A|" + c.letra);
        // The form was rejected, so there is no entry number to hand back and registro has to be
        // -1.
        EXPECT_EQ(p.registro, -1);
    }
}

// An empty iva or proyecto leaves that control untouched instead of typing an empty value. Third
// party and treasury are typed after the VAT, so the VAT edit has been left by then and a rate has
// been proposed where needed.
void Rellena(TNoPresupuestario& f, const char* concepto, const char* importe, const char* iva = "",
             const char* proyecto = "")
{
    AnoFormas::teclea(f.edDescripcion, "fianza");
    AnoFormas::teclea(f.nGetConcepto, concepto);
    if (*proyecto)
        AnoFormas::teclea(f.nGetProyecto, proyecto);
    AnoFormas::teclea(f.nLiquido, importe);
    if (*iva)
        AnoFormas::teclea(f.nIva, iva);
    AnoFormas::teclea(f.nGetTercero, "12");
    AnoFormas::teclea(f.nGetTesoreria, "5711");
}

TEST(NoPresupuestario, CadaClaseEscribeSuFila)
{
    AnoFormas ano;
    TNoPresupuestario& f = *NoPresupuestario;
    const struct {
        const char* subtipo;
        const char* concepto;
        const char* importe;
        const char* iva;
        const char* tipo;   // rate chosen after the VAT ("" leaves the helper's)
        const char* proyecto;
        const char* operacion;
        const char* tipopago;
        const char* importeiva;
        const char* tipoiva;
    } casos[] = {
        {"I", "5600", "500", "", "", "", "NPINGRE", "", "0", "0"},
        // VAT with no rate takes IVA3; a payment takes the default form of payment.
        {"G", "5650", "121", "21", "", "3", "NPGASTO", "1", "21", "21"},
        {"I", "4190", "1040,55", "40,02", "4", "", "NPINGRE", "", "40,02", "4"},
    };
    // The cases run in order on an empty ASIENTOS and take numbers 1 to 3; the reopening after the
    // loop relies on the second being entry 2.
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.subtipo) + " " + c.concepto);
        AnoFormas::muestra(&f, "A", c.subtipo);
        EXPECT_EQ(f.windowTitle(), QString(c.subtipo) == "G" ? "Pago No Presupuestario" : "Ingreso No Presupuestario");
        Rellena(f, c.concepto, c.importe, c.iva, c.proyecto);
        // Comes after Rellena so that it overrides the proposed rate: 40,02 would otherwise be
        // saved with the default instead of 4.
        if (*c.tipo)
            f.CbIVA->PonTexto(c.tipo);
        AnoFormas::acepta(&f);
        ASSERT_FALSE(f.isVisible());
        const int r = f.Registro;
        ASSERT_GT(r, 0);
        EXPECT_EQ(AnoPrueba::asiento(r, "OPERACION"), c.operacion);
        EXPECT_EQ(AnoPrueba::asiento(r, "PARTIDA"), "");
        EXPECT_EQ(AnoPrueba::asiento(r, "PARTIDA2"), c.concepto);
        EXPECT_EQ(AnoPrueba::asiento(r, "TIPOPAGO"), c.tipopago);
        // The description was typed in lower case and is stored in capitals.
        EXPECT_EQ(AnoPrueba::asiento(r, "DESCRIPCION"), "FIANZA");
        EXPECT_EQ(AnoPrueba::asiento(r, "FECHAA"), "15/03/2013");
        // IMPORTEA keeps the amount as typed, with VAT included; the split is made later, when the
        // balances are recalculated.
        EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEA"), c.importe);
        EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEIVA"), c.importeiva);
        EXPECT_EQ(AnoPrueba::asiento(r, "TIPOIVA"), c.tipoiva);
        // Short codes are completed with zeros to ten digits: "12" for the third party here, "3"
        // for the project below.
        EXPECT_EQ(AnoPrueba::asiento(r, "TERCERO"), "0000000012");
        EXPECT_EQ(AnoPrueba::asiento(r, "TESORERIA"), "5710000001");
        EXPECT_EQ(AnoPrueba::asiento(r, "PROYECTO"), *c.proyecto ? "0000000003" : "");
        EXPECT_EQ(AnoPrueba::asiento(r, "EJERCICIO"), "2013");
    }

    // Reopened, the row shows what it holds and is rewritten in place.
    AnoFormas::muestra(&f, "M", "G", 2);
    EXPECT_EQ(f.nGetConcepto->Nombre->text(), "Fianzas y Depósitos Constituidos");
    EXPECT_EQ(f.CbIVA->Texto(), "21");
    EXPECT_EQ(f.nGetProyecto->Nombre->text(), "OBRA TRES");
    AnoFormas::teclea(f.nLiquido, "242");
    AnoFormas::teclea(f.nIva, "42");
    AnoFormas::acepta(&f);
    EXPECT_EQ(f.Registro, 2);
    // Still three rows: saving in this mode replaced entry 2 and added none.
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 3);
    EXPECT_EQ(AnoPrueba::asiento(2, "IMPORTEA"), "242");

    // The VAT goes to 4720/4770, the rest of the amount to the account.
    RecalculaSaldosNP();
    // 5600 had no VAT and takes its 500 whole. 5650 takes 242 - 42 = 200 after the change, and
    // 4190 takes 1040,55 - 40,02 = 1000,53.
    EXPECT_EQ(AnoPrueba::valor("SELECT ABONOS FROM SUBCONNP WHERE CODIGO = '5600'"), "500");
    EXPECT_EQ(AnoPrueba::valor("SELECT CARGOS FROM SUBCONNP WHERE CODIGO = '5650'"), "200");
    EXPECT_EQ(AnoPrueba::valor("SELECT ABONOS FROM SUBCONNP WHERE CODIGO = '4190'"), "1000,53");
    const SaldosIVA s = SaldosCuentasIVA();
    // The VAT of the payment counts as borne, with the rewritten 42 and not the first 21; that of
    // the income counts as charged.
    EXPECT_EQ(s.soportado.aTexto(), "42");
    EXPECT_EQ(s.repercutido.aTexto(), "40,02");
}

TEST(NoPresupuestario, TipoDeIvaAlSalirDelImporte)
{
    AnoFormas ano;
    TNoPresupuestario& f = *NoPresupuestario;
    AnoFormas::muestra(&f, "A", "I");
    // 21 is an amount of money here, and the rate proposed for it happens to be the same number.
    // Going back to 0 empties the rate, since a rate without VAT is refused on saving.
    AnoFormas::teclea(f.nIva, "21");
    EXPECT_EQ(f.CbIVA->Texto(), "21");
    AnoFormas::teclea(f.nIva, "0");
    EXPECT_EQ(f.CbIVA->Texto(), "");
    // A rate chosen by hand is kept.
    f.CbIVA->PonTexto("10");
    // The proposal is made when the rate is empty, so the 10 stays although the VAT amount has
    // changed.
    AnoFormas::teclea(f.nIva, "5");
    EXPECT_EQ(f.CbIVA->Texto(), "10");
    f.hide();
}

TEST(NoPresupuestario, RechazosEnOrden)
{
    AnoFormas ano;
    TNoPresupuestario& f = *NoPresupuestario;
    // The valid form has no VAT and no project, so the cases on them add the fault themselves. The
    // order pinned is description, account, project, date, amount, VAT with its rate, third party
    // and treasury.
    CompruebaRechazos(ano, &f, "G", [&] { Rellena(f, "5600", "100"); },
                      {{
                          {"sin descripcion", [&] { f.edDescripcion->clear(); }, [&] { return f.edDescripcion; }},
                          // An account the table lacks empties the code too.
                          {"cuenta inexistente",
                           [&] {
                               // Unlike a missing third party or treasury account, this also
                               // checks the control itself: the text typed is gone before the form
                               // is accepted.
                               AnoFormas::teclea(f.nGetConcepto, "9999");
                               EXPECT_EQ(f.nGetConcepto->text(), "");
                           },
                           [&] { return f.nGetConcepto; }},
                          {"proyecto sin resolver", [&] { AnoFormas::teclea(f.nGetProyecto, "4"); },
                           [&] { return f.nGetProyecto; }},
                      },
                      RechazosFecha(f.FechaLiquido),
                      {
                          {"importe cero antes que tercero",
                           [&] {
                               // Both the amount and the third party are wrong; the refusal on the
                               // amount shows that it is checked first.
                               f.nLiquido->setValue({});
                               f.nGetTercero->Limpia();
                           },
                           [&] { return f.nLiquido; }},
                          {"importe negativo", [&] { AnoFormas::teclea(f.nLiquido, "-5"); }, [&] { return f.nLiquido; }},
                          {"iva sin tipo",
                           [&] {
                               // Emptied after the VAT edit is left, which would pick a rate again.
                               AnoFormas::teclea(f.nIva, "5");
                               // Moving the focus makes the VAT edit finish first and propose its
                               // rate. Emptying the rate before that would have it filled in
                               // again, and the case would be accepted.
                               f.nGetTercero->setFocus();
                               f.CbIVA->PonTexto("");
                           },
                           [&] { return f.CbIVA; }},
                          {"tipo sin iva", [&] { f.CbIVA->PonTexto("21"); }, [&] { return f.CbIVA; }},
                          {"sin tercero", [&] { f.nGetTercero->Limpia(); }, [&] { return f.nGetTercero; }},
                          {"sin tesoreria", [&] { AnoFormas::teclea(f.nGetTesoreria, "1"); },
                           [&] { return f.nGetTesoreria; }},
                      }});
}

// This form is filled without VAT, rate or treasury account: it corrects a balance and moves no
// money.
void RellenaMS(TNoPresupuestarioMS& f, const char* importe)
{
    AnoFormas::teclea(f.edDescripcion, "rectifica");
    AnoFormas::teclea(f.nGetConcepto, "5600");
    AnoFormas::teclea(f.nLiquido, importe);
    AnoFormas::teclea(f.nGetTercero, "12");
}

TEST(NoPresupuestarioMS, ModificacionNegativaRebajaLasRectificaciones)
{
    AnoFormas ano;
    TNoPresupuestarioMS& f = *NoPresupuestarioMS;
    AnoFormas::muestra(&f, "A");
    EXPECT_EQ(f.FechaLiquido->Text(), "15/03/2013");
    // A negative amount is valid here, while the income and payment form refuses -5.
    RellenaMS(f, "-250");
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    const int r = f.Registro;
    ASSERT_EQ(r, 1);
    // TESORERIA and TIPOPAGO stay empty and IMPORTEB is 0, so the row holds the signed amount in
    // IMPORTEA and nothing that a treasury balance could pick up.
    for (const auto& [campo, valor] : std::vector<std::pair<const char*, const char*>>{
             {"OPERACION", "NPMODIF"}, {"PARTIDA2", "5600"}, {"IMPORTEA", "-250"}, {"IMPORTEB", "0"},
             {"TERCERO", "0000000012"}, {"TESORERIA", ""}, {"TIPOPAGO", ""}, {"FECHAA", "15/03/2013"},
             {"DESCRIPCION", "RECTIFICA"}})
        EXPECT_EQ(AnoPrueba::asiento(r, campo), valor) << campo;
    // The stored totals are refreshed before reading. The amount reaches RECTIFICACIONES with its
    // sign, so -250 lowers it from 0.
    RecalculaSaldosNP();
    EXPECT_EQ(AnoPrueba::valor("SELECT RECTIFICACIONES FROM SUBCONNP WHERE CODIGO = '5600'"), "-250");

    // Reopened: the stored values, rewritten in place.
    AnoFormas::muestra(&f, "M", "", r);
    EXPECT_EQ(f.nGetConcepto->Nombre->text(), "Fianzas y Depósitos Recibidos");
    EXPECT_EQ(f.nLiquido->value().aTexto(), "-250");
    // The sign changes as well as the figure, and the count of 1 below shows that the same row was
    // rewritten.
    AnoFormas::teclea(f.nLiquido, "75,5");
    AnoFormas::acepta(&f);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 1);
    EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEA"), "75,5");
}

TEST(NoPresupuestarioMS, RechazosEnOrden)
{
    AnoFormas ano;
    TNoPresupuestarioMS& f = *NoPresupuestarioMS;
    // Zero is the one amount tried, since negatives are accepted. "1234" and "99" are codes that
    // resolve to nothing, so each is refused on its own control, the account before the date and
    // the third party after the amount.
    CompruebaRechazos(ano, &f, "", [&] { RellenaMS(f, "10"); },
                      {{
                          {"sin descripcion", [&] { f.edDescripcion->clear(); }, [&] { return f.edDescripcion; }},
                          {"cuenta inexistente", [&] { AnoFormas::teclea(f.nGetConcepto, "1234"); },
                           [&] { return f.nGetConcepto; }},
                      },
                      RechazosFecha(f.FechaLiquido),
                      {
                          {"importe cero", [&] { f.nLiquido->setValue({}); }, [&] { return f.nLiquido; }},
                          {"sin tercero", [&] { AnoFormas::teclea(f.nGetTercero, "99"); },
                           [&] { return f.nGetTercero; }},
                      }});
}

} // namespace
