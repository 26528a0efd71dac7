// What is still owed per third party and line of the current budget.
#include "books/prnLibrosTerceros.h"
#include "engine/Operaciones.h"
#include "Apuntes.h"
#include "reports/prnLiquidacionPpto.h"

#include <gtest/gtest.h>

#include <QMap>
#include <random>

namespace {

// Amounts are written with a decimal comma, as in "2,47", the same form the journal rows below
// use.
Importe I(const char* t) { return Importe::desdeTexto(QString::fromUtf8(t)); }

// The third party travels as an extra TERCERO field, since anotaFila has no argument for it. The
// row goes straight into the journal without posting, so the budget totals stay as they were.
// Amounts follow the order A, B, VAT, ss, irpf: the first payment below has A 0, B 1010, iva 160,
// ss 0 and irpf 150.
int apunte(const QString& op, const QString& partida, const QString& tercero, const QString& a,
           const QString& b = "0", const QString& iva = "0", const QString& ss = "0", const QString& irpf = "0")
{
    return anotaFila(op, partida, a, b, iva, ss, irpf, {{"TERCERO", tercero}});
}

// Adds up the pending amounts of each budget line over its third parties. The blank tail is
// recognised by its empty Partida, not by an empty Tercero, because a row without a third party
// still makes a real entry. The first += on a line starts from a default Importe, which has to be
// zero.
QMap<QString, Importe> porPartida(const TRtercero& l)
{
    QMap<QString, Importe> m;
    for (const RegistroTercero& r : l)
        if (!r.Partida.isEmpty())
            m[r.Partida] += r.Importe;
    return m;
}

} // namespace

TEST(Terceros, PaymentsAndCollectionsCountAtTheirBudgetAmount)
{
    AnioPrueba anio;
    const QString g = AnioPrueba::gasto("1", "221.00"), i = AnioPrueba::ingreso("112.00");
    AnioPrueba::tercero("0000000001", "ALFA");
    // Recognised 1.000 with VAT 160 and income tax 150: paid in full, 1.010 net.
    apunte("PCTEGRO", g, "0000000001", "1000");
    apunte("PCTEGPO", g, "0000000001", "0", "1010", "160", "0", "150");
    // A right of 500 with VAT 35, collected in full (535).
    apunte("PCTEIRD", i, "0000000001", "500", "535", "35");
    apunte("PCTEICD", i, "0000000001", "0", "535", "35");
    TRtercero acreedores, deudores;
    CalculaAcreedoresTerceros(acreedores);
    CalculaDeudoresTerceros(deudores);
    // Both journal rows share one pair, so the list holds that pair's entry and then one blank:
    // its length is the number of rows read, not of pairs.
    ASSERT_EQ(acreedores.size(), 2u);
    // The net payment is brought back to its budget amount by taking off the VAT and adding the
    // tax withheld: 1010 - 160 + 150 = 1000, which cancels the 1000 recognised.
    EXPECT_EQ(acreedores[0].Importe, I("0"));
    ASSERT_EQ(deudores.size(), 2u);
    // Likewise 535 - 35 = 500 collected against a right of 500.
    EXPECT_EQ(deudores[0].Importe, I("0"));
}

TEST(Terceros, OneEntryPerPairInNameOrderThenABlankTail)
{
    AnioPrueba anio;
    const QString g1 = AnioPrueba::gasto("1", "221.00", "Energía eléctrica");
    const QString g2 = AnioPrueba::gasto("1", "620.00", "Inversión nueva");
    AnioPrueba::tercero("0000000001", "ÁLVAREZ");
    AnioPrueba::tercero("0000000002", "BETA");
    TRtercero l(3);   // whatever it held goes
    apunte("PCTEGRO", g1, "0000000002", "100");
    apunte("PCTEGRO", g1, "0000000001", "50");
    apunte("PCTEGRO", g2, "0000000001", "1,234");   // each row to cents: 1,23
    apunte("PCTEGRO", g2, "0000000001", "1,236");   // 1,24
    apunte("PCTEGRO", g1, "0000000009", "10");      // not in TERCEROS.DB
    apunte("PCTEGAO", g1, "0000000002", "130");     // more than recognised
    apunte("PCTEIRD", AnioPrueba::ingreso("112.00"), "0000000001", "999");   // the other side
    CalculaAcreedoresTerceros(l);
    // Six expenditure rows make four pairs and two blanks. The income row is not counted.
    ASSERT_EQ(l.size(), 6u);
    struct Esperado { const char* tercero; const char* nombre; const char* partida; const char* importe; const char* nombrePartida; };
    // The code without a name comes first, and Á sorts before B, which plain character order would
    // not give. BETA owes nothing more: 100 recognised less 130 leaves -30, and the negative
    // amount is kept rather than cut at zero. The two rows of ÁLVAREZ on G162000 merge into 1,23 +
    // 1,24 = 2,47.
    const Esperado e[] = {
        {"0000000009", "", "G122100", "10", "Energía eléctrica"},
        {"0000000001", "ÁLVAREZ", "G122100", "50", "Energía eléctrica"},
        {"0000000001", "ÁLVAREZ", "G162000", "2,47", "Inversión nueva"},
        {"0000000002", "BETA", "G122100", "-30", "Energía eléctrica"},
        {"", "", "", "0", ""},
        {"", "", "", "0", ""},
    };
    for (size_t k = 0; k < l.size(); ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(l[k].Tercero.texto(), QString::fromUtf8(e[k].tercero));
        EXPECT_EQ(l[k].Nombre.texto(), QString::fromUtf8(e[k].nombre));
        EXPECT_EQ(l[k].Partida.texto(), QString::fromUtf8(e[k].partida));
        EXPECT_EQ(l[k].Importe, I(e[k].importe));
        EXPECT_EQ(l[k].NombrePartida.texto(), QString::fromUtf8(e[k].nombrePartida));
        // The year is set on the blank entries too, so it cannot serve to tell them from real
        // ones.
        EXPECT_EQ(l[k].Anio.texto(), "2024");
    }

    AnioPrueba::sql("DELETE FROM ASIENTOS");
    // The six entries of the previous call must go even when the journal gives no rows. Budget
    // lines and third parties are still there, but alone they make no entries.
    CalculaAcreedoresTerceros(l);
    EXPECT_TRUE(l.empty());
}

// Random journals over the current-budget codes, amounts in whole cents:
// the pending amounts of a line, over its third parties, are what the
// budget totals leave between recognised and executed.
TEST(Terceros, PendingPerLineEqualsRecognisedMinusExecuted)
{
    AnioPrueba anio;
    const QStringList gastos{AnioPrueba::gasto("1", "221.00"), AnioPrueba::gasto("3", "160.00"),
                             AnioPrueba::gasto("9", "120.00")};
    const QStringList ingresos{AnioPrueba::ingreso("112.00"), AnioPrueba::ingreso("450.00")};
    // The third code is not in TERCEROS and the last is empty. Rows with either still count
    // towards their budget line, or the totals would not match.
    const QStringList terceros{"0000000001", "0000000002", "0000000003", ""};
    AnioPrueba::tercero("0000000001", "UNO");
    AnioPrueba::tercero("0000000002", "DOS");
    // The fixed seed makes a failure repeatable with the same build. Another compiler may draw
    // another journal, as the distribution's algorithm and the order in which arguments are
    // evaluated are left to it, so the checks compare computed figures instead of literals.
    std::mt19937 azar(20241216);
    auto centimos = [&](int hasta) {
        return Importe::desdeCentimos(std::uniform_int_distribution<int>(0, hasta)(azar)).aTexto();
    };
    auto elige = [&](const QStringList& l) { return l[std::uniform_int_distribution<int>(0, l.size() - 1)(azar)]; };
    {
        AnioPrueba::Relleno r;
        for (int k = 0; k < 400; ++k) {
            const int tipo = std::uniform_int_distribution<int>(0, 5)(azar);
            const QString t = elige(terceros);
            switch (tipo) {
            case 0: apunte("PCTEGRO", elige(gastos), t, centimos(200000)); break;
            case 1: apunte("PCTEGPO", elige(gastos), t, "0", centimos(150000), centimos(20000), centimos(5000), centimos(20000)); break;
            case 2: apunte("PCTEGAO", elige(gastos), t, centimos(30000)); break;
            case 3: apunte("PCTEIRD", elige(ingresos), t, centimos(200000), "0", centimos(20000)); break;
            case 4: apunte("PCTEICD", elige(ingresos), t, "0", centimos(150000), centimos(20000)); break;
            default: apunte("PCTEIBD", elige(ingresos), t, centimos(30000)); break;
            }
        }
        r.termina();
    }
    // The journal rows were inserted without posting, so the lines still hold the zeros they were
    // created with. Both recalculations must run before cifrasGastos and cifrasIngresos are read.
    RecalculaPresupuestoGastos(false);
    RecalculaPresupuestoIngresos(false);
    TRtercero acreedores, deudores;
    CalculaAcreedoresTerceros(acreedores);
    CalculaDeudoresTerceros(deudores);
    // Each of the six operations drawn belongs to exactly one side, so the two lists together are
    // as long as the journal.
    ASSERT_EQ(acreedores.size() + deudores.size(), 400u);
    const auto pendientesG = porPartida(acreedores), pendientesI = porPartida(deudores);
    // Positions 1 and 2 are RECONOCIDO and EJECUTADO in the order the figures are selected. A line
    // that is not found would give an empty list, so only keys created above may be used here.
    auto diferencia = [](const QStringList& c) { return I(c[1].toUtf8().constData()) - I(c[2].toUtf8().constData()); };
    for (const QString& g : gastos) {
        // Takes the key apart again: G122100 gives area 1 and 221.00. In an income key the digits
        // also start at index 2, but the character before them is not an area.
        const QStringList c = AnioPrueba::cifrasGastos(g.mid(1, 1), g.mid(2, 3) + "." + g.mid(5, 2));
        EXPECT_EQ(pendientesG.value(g), diferencia(c)) << g.toStdString();
    }
    for (const QString& i : ingresos) {
        const QStringList c = AnioPrueba::cifrasIngresos(i.mid(2, 3) + "." + i.mid(5, 2));
        EXPECT_EQ(pendientesI.value(i), diferencia(c)) << i.toStdString();
    }
}

// The pairs come in the order the journal sorted by the third party's name
// in the Spanish collation, then line, then code, gives: names that collate
// equal for different codes, names in another case or with accents, codes
// TERCEROS.DB does not hold and the empty code, on random journals.
TEST(Terceros, PairsInTheOrderOfTheJournalSortedByNameLineAndCode)
{
    AnioPrueba anio;
    const QStringList gastos{AnioPrueba::gasto("1", "221.00"), AnioPrueba::gasto("3", "160.00"),
                             AnioPrueba::gasto("9", "120.00"), AnioPrueba::gasto("2", "221.00")};
    const QStringList ingresos{AnioPrueba::ingreso("112.00"), AnioPrueba::ingreso("450.00")};
    AnioPrueba::tercero("0000000001", "PÉREZ");
    AnioPrueba::tercero("0000000002", "perez");
    AnioPrueba::tercero("0000000003", "Pérez Álvarez");
    AnioPrueba::tercero("0000000004", "");
    AnioPrueba::tercero("0000000005", "ÑANDÚ");
    AnioPrueba::tercero("0000000006", "NAVA");
    // The last three codes have no row in TERCEROS, while 0000000004 has one with an empty name.
    const QStringList terceros{"0000000001", "0000000002", "0000000003", "0000000004", "0000000005",
                               "0000000006", "0000000099", "0000000098", ""};
    std::mt19937 azar(20261216);
    auto elige = [&](const QStringList& l) { return l[std::uniform_int_distribution<int>(0, l.size() - 1)(azar)]; };
    auto importe = [&] { return Importe::desdeCentimos(std::uniform_int_distribution<int>(1, 99999)(azar)).aTexto(); };
    {
        AnioPrueba::Relleno r;
        // The last operation is in neither of the lists checked below, so its rows must leave no
        // pair on either side.
        const char* const ops[] = {"PCTEGRO", "PCTEGPO", "PCTEGAO", "PCTEIRD", "PCTEICD", "PCTEIBD", "PCTEGCO"};
        for (int k = 0; k < 600; ++k) {
            const QString op = QString::fromLatin1(ops[std::uniform_int_distribution<int>(0, 6)(azar)]);
            apunte(op, elige(op.startsWith("PCTEG") ? gastos : ingresos), elige(terceros), importe(), importe());
        }
        r.termina();
    }
    // Builds the expected order independently, from SQL: rows come sorted and a pair is kept where
    // it first appears. The left join keeps codes without a TERCEROS row. Those all tie on a null
    // name, so the line decides before the code: 98 and 99 on G122100 both come before 98 on
    // G222100.
    const auto esperados = [](const char* codigos) {
        QList<QPair<QString, QString>> l;
        db::Query q(RutaDatos, QStringLiteral("SELECT A.TERCERO, A.PARTIDA FROM ASIENTOS A LEFT JOIN TERCEROS T "
                                              "ON A.TERCERO = T.CODIGO WHERE A.OPERACION IN (%1) ORDER BY "
                                              "T.NOMBRE COLLATE ES_CI, A.PARTIDA, A.TERCERO, A.REGISTRO")
                                   .arg(QLatin1String(codigos)));
        for (q.open(); !q.eof(); q.next())
            if (!l.contains(qMakePair(q.asString(0), q.asString(1))))
                l << qMakePair(q.asString(0), q.asString(1));
        return l;
    };
    // Drops the blank tail, which the query has no counterpart for, but keeps pairs whose third
    // party is empty.
    const auto pares = [](const TRtercero& t) {
        QList<QPair<QString, QString>> l;
        for (const RegistroTercero& r : t)
            if (!r.Partida.isEmpty())
                l << qMakePair(r.Tercero.texto(), r.Partida.texto());
        return l;
    };
    TRtercero acreedores, deudores;
    CalculaAcreedoresTerceros(acreedores);
    CalculaDeudoresTerceros(deudores);
    EXPECT_EQ(pares(acreedores), esperados("'PCTEGRO','PCTEGPO','PCTEGAO'"));
    EXPECT_EQ(pares(deudores), esperados("'PCTEIRD','PCTEICD','PCTEIBD'"));
    // Names as TERCEROS.DB holds them; none for a code it does not hold.
    for (const RegistroTercero& r : acreedores)
        if (!r.Partida.isEmpty())
            EXPECT_EQ(r.Nombre.texto(), BuscaNombreTercero(r.Tercero)) << r.Tercero.texto().toStdString();
}
