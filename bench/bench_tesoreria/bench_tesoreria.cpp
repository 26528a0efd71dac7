// Times, on a year of 100,000 journal entries over 400 budget lines and 10
// treasury accounts:
//   - the income refunds gathered per line, beside raw sqlite3 reading the
//     same refund rows in the same order;
//   - the treasury information built (both budget tables and the
//     non-budgetary balances recomputed, refunds, closed budgets, treasury
//     totals), beside raw sqlite3 reading the whole journal once, the floor
//     of anything that must look at every entry; then each of the sources
//     it is put together from, beside the same floor.
// Medians of the runs, and their ratio from the same run.
//
//   bench_tesoreria [entries] [runs] [only the measures whose name holds this]
#include "../Cronometro.h"
#include "../DiarioAleatorio.h"
#include "common/AnioPrueba.h"
#include "reports/PrnLiquidacionNP.h"
#include "books/prnlibrobancos.h"
#include "reports/prnCerrados.h"
#include "reports/prnLiquidacionPpto.h"
#include "platform/db/Database.h"
#include "reports/prnDevolucionesIngresos.h"
#include "reports/prnInformacionTesoreria.h"

#include <QApplication>
#include <cstdio>
#include <functional>

namespace {

void CreaAnio(int filas)
{
    QStringList gastos, ingresos, cuentas;
    for (int k = 0; k < 300; ++k)
        gastos << AnioPrueba::gasto(QString::number(1 + k % 5), QStringLiteral("%1.00").arg(100 + k * 2));
    for (int k = 0; k < 100; ++k)
        ingresos << AnioPrueba::ingreso(QStringLiteral("%1.%2").arg(100 + k / 10 * 10).arg(k % 10, 2, 10, QLatin1Char('0')));
    for (int c = 1; c <= 10; ++c) {
        cuentas << QStringLiteral("57200000%1").arg(c, 2, 10, QLatin1Char('0'));
        AnioPrueba::tesoreria(cuentas.back(), QStringLiteral("BANCO %1").arg(c));
    }
    cuentas << QStringLiteral("5890000000");
    const TipoApunte tipos[] = {{"PCTEGRO", true, "2024"}, {"PCTEGPO", true, "2024"}, {"PCTEGPO", true, "2024"},
                          {"PCTEIRD", false, "2024"}, {"PCTEICD", false, "2024"}, {"PCTEIRC", false, "2024"},
                          {"PCTEIDR", false, "2024"}, {"PCTEIDP", false, "2024"}, {"PCTEIDV", false, "2024"},
                          {"PCDOIDA", false, "2022"}, {"PCDOIDE", false, "2022"}, {"PCDOGPO", true, "2022"},
                          {"PCDOIRD", false, "2023"}, {"NPINGRE", false, "2024"}, {"NPGASTO", true, "2024"}};
    LlenaDiarioAleatorio(filas, tipos, gastos, ingresos, cuentas);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int vueltas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    AnioPrueba anio;
    {
        AnioPrueba::Relleno r;
        CreaAnio(filas);
        r.termina();
    }
    std::printf("journal entries: %d, budget lines: 400, treasury accounts: 11\n", filas);
    const QString diario = RutaDatos + QStringLiteral("ASIENTOS.DB");

    struct Medida {
        const char* nombre;
        std::function<void()> trabajo;
        const char* sql;   // what the floor reads, raw
        const char* suelo;
        std::vector<double> nuestro, crudo;
    };
    Medida medidas[] = {
        {"income refunds per line", [] { CalculaDevolucionesIngresos(); },
         "SELECT REGISTRO, PARTIDA, OPERACION, IMPORTEA, IMPORTEB, NOMBREPARTIDA FROM ASIENTOS WHERE OPERACION IN "
         "('PCDOIDA','PCDOIDE','PCDOIDS','PCDOIDB','PCTEIDR','PCTEIDP','PCTEIDV','PCTEIDA') ORDER BY PARTIDA, REGISTRO",
         "the same rows", {}, {}},
        {"treasury information page", [] { ListadoInformacionTesoreria(false); },
         "SELECT * FROM ASIENTOS", "the whole journal once", {}, {}},
        // What the page is made of, each beside the same floor.
        {"  budget execution totals", [] { Importe i, g; TotalEjecutado(i, g); },
         "SELECT * FROM ASIENTOS", "the whole journal once", {}, {}},
        {"  non-budgetary totals", [] { TotalesNP(); }, "SELECT * FROM ASIENTOS", "the whole journal once", {}, {}},
        {"  treasury totals", [] { TotalesTesoreria(); TotalesFormalizacion(); },
         "SELECT * FROM ASIENTOS", "the whole journal once", {}, {}},
        {"  closed budgets", [] { Importe c, p; TotalesCerrados(c, p); },
         "SELECT * FROM ASIENTOS", "the whole journal once", {}, {}},
    };
    const QString solo = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString();
    for (int v = 0; v < vueltas; ++v)
        for (Medida& m : medidas) {
            if (!QString::fromLatin1(m.nombre).contains(solo))
                continue;
            QElapsedTimer t;
            t.start();
            m.trabajo();
            m.nuestro.push_back(ms(t));
            db::closeAll();
            m.crudo.push_back(LecturaCruda(diario, m.sql, 1));
        }
    for (const Medida& m : medidas) {
        if (m.nuestro.empty())
            continue;
        const double a = mediana(m.nuestro), b = mediana(m.crudo);
        std::printf("%-28s %9.1f ms   raw sqlite3 reading %s %8.1f ms   ratio %.1f\n", m.nombre, a, m.suelo, b,
                    b > 0 ? a / b : 0.0);
    }
    return 0;
}
