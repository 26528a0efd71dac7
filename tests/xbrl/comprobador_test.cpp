// Our checker of what a schema misses, run on both instances written with
// the shipped templates for the small year and for an empty one: they pass;
// a broken reference, prefix, amount or sum is named with its line.
#include "ComprobadorXBRL.h"
#include "FixtureXBRL.h"

#include "engine/Globales.h"
#include "exports/Lenloc2.h"
#include "exports/Penloc2.h"

#include <gtest/gtest.h>

namespace {

struct Ambas {
    QByteArray presupuesto, liquidacion;
};

// Writes both returns from the year as it stands and reads them back as bytes. The ministry code
// has to be queued before the liquidation is generated, because that is when it is asked for; with
// no answer queued the question counts as cancelled and no file is written.
Ambas Genera(AnioPrueba& anio)
{
    Ambas a;
    const QString p = GeneraXBRLPresupuesto();
    anio.ui.textos.push_back({true, "470470012"});
    const QString l = GeneraXBRLLiquidacion();
    // EXPECT and not ASSERT, since a fatal googletest assertion cannot be used in a function that
    // returns a value.
    EXPECT_FALSE(p.isEmpty());
    EXPECT_FALSE(l.isEmpty());
    a.presupuesto = Lee(p);
    a.liquidacion = Lee(l);
    return a;
}

TEST(ComprobadorXBRL, BothInstancesPass)
{
    AnioPrueba anio;
    // The empty year has to come first: AnioPequeno then fills the same year, and nothing here
    // empties it again.
    const Ambas vacio = Genera(anio);
    EXPECT_EQ(ComprobarXBRL(vacio.presupuesto, ArbolDeCuentas(false)), QStringList());
    EXPECT_EQ(ComprobarXBRL(vacio.liquidacion, ArbolDeCuentas(true)), QStringList());
    AnioPequeno(anio);
    const Ambas lleno = Genera(anio);
    EXPECT_EQ(ComprobarXBRL(lleno.presupuesto, ArbolDeCuentas(false)), QStringList());
    EXPECT_EQ(ComprobarXBRL(lleno.liquidacion, ArbolDeCuentas(true)), QStringList());
    // Not vacuous: the figures are there.
    EXPECT_TRUE(lleno.liquidacion.contains(
        "<lenloc2-econ-gast-importes:PagosLiquidosDeEjerciciosCerrados decimals=\"2\" "
        "contextRef=\"IdContextosEconomicaGastos_EconomicaGastos\" unitRef=\"IdUnidadMoneda\">60.00<"));
    // The income lines of the small year add up to this: 900 + 1200 + 100 = 2200.
    EXPECT_TRUE(lleno.presupuesto.contains("contextRef=\"IDS_EcoIngresos_EconomicaIngresos\" unitRef=\"IdUnidad\">2200.00<"));
}

// Breaks one thing at a time in a good instance and looks for the fault it must give. In the last
// case the rights are 850 + 1200 = 2050 and the obligations 700 + 570 + 150 = 1420, so the row C3
// holds 630.00; with the rights changed to 2050.10 its terms give 630.10.
TEST(ComprobadorXBRL, BrokenInstancesAreNamed)
{
    AnioPrueba anio;
    AnioPequeno(anio);
    const Ambas a = Genera(anio);
    const struct {
        bool liquidacion;
        // Text to look for, text to put in its place, and a part of the fault expected.
        const char *de, *a, *fallo;
    } casos[] = {
        {false, "contextRef=\"IDS_EcoGastos_GastosDePersonal\"", "contextRef=\"IDS_EcoGastos_Nadie\"",
         "contextRef \"IDS_EcoGastos_Nadie\" of PrevisionInicial names no context"},
        {false, "unitRef=\"IdUnidad\">1000.00<", "unitRef=\"IdOtra\">1000.00<", "unitRef \"IdOtra\" names no unit"},
        {false, ">penloc2-econ-gast-cuentas:GastosDePersonal<", ">sinprefijo:GastosDePersonal<",
         "prefix of \"sinprefijo:GastosDePersonal\" not declared"},
        {false, "unitRef=\"IdUnidad\">1000.00<", "unitRef=\"IdUnidad\">1000.0<", "amount \"1000.0\""},
        {false, "decimals=\"2\" contextRef=\"IDS_EcoGastos_GastosDePersonal\"", "decimals=\"3\" contextRef=\"IDS_EcoGastos_GastosDePersonal\"",
         "without decimals=\"2\""},
        {false, "contextRef=\"IDS_EcoGastos_GastosDePersonal\" unitRef=\"IdUnidad\">1000.00<",
         "contextRef=\"IDS_EcoGastos_GastosDePersonal\" unitRef=\"IdUnidad\">1000.01<",
         "PrevisionInicial of penloc2-econ-gast-cuentas:GastosDePersonal is 1000.01, its children add up to 1000.00"},
        {true, "<xbrli:context id=\"IdContextosProgramas_Programas\">", "<xbrli:context id=\"IdContextosProgramas_DeudaPublica\">",
         "context id \"IdContextosProgramas_DeudaPublica\" repeated"},
        {true, "contextRef=\"IdContextosResultadoPresupuestario_AOperacionesCorrientes\" unitRef=\"IdUnidadMoneda\">2050.00<",
         "contextRef=\"IdContextosResultadoPresupuestario_AOperacionesCorrientes\" unitRef=\"IdUnidadMoneda\">2050.10<",
         "ResultadoPresupuestarioC3 of AOperacionesCorrientes is 630.00, its terms give 630.10"},
    };
    for (const auto& c : casos) {
        // A fresh copy for each case, so that faults do not pile up from one to the next.
        QByteArray b = c.liquidacion ? a.liquidacion : a.presupuesto;
        // If the instance no longer holds the text, the case stops here instead of replacing at
        // position -1.
        ASSERT_TRUE(b.contains(c.de)) << c.de;
        // Only the first occurrence changes; 1000.00, for one, may appear in several facts.
        b.replace(b.indexOf(c.de), qstrlen(c.de), c.a);
        const QStringList fallos = ComprobarXBRL(b, ArbolDeCuentas(c.liquidacion));
        // One change can cause more than one fault: renaming a context repeats an id and also
        // takes away the old one. So the expected text is sought in the whole list.
        EXPECT_TRUE(fallos.join('\n').contains(QString::fromUtf8(c.fallo))) << c.fallo << "\n" << fallos.join('\n').toStdString();
        EXPECT_TRUE(!fallos.isEmpty() && fallos[0].startsWith("line ")) << c.fallo;
    }
}

} // namespace
