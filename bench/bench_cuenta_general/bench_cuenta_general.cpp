// Times the general-account file on a year of 100,000 journal entries over
// 500 budget lines and 300 bank accounts, beside the gatherers it calls,
// each timed alone in the same run: their sum is the floor the file cannot
// beat (the rest is the writing of the lines and the save). Medians of the
// runs and their ratio.
//
//   bench_cuenta_general [entries] [runs]
#include "../Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/CuentaGeneral.h"
#include "exports/CreaXML.h"
#include "journal/PrnLiquidacionNP.h"
#include "platform/db/Database.h"
#include "platform/ini/IniFile.h"
#include "reports/prnCerrados.h"
#include "reports/prnCompromisosGasto.h"
#include "reports/prnDevolucionesIngresos.h"
#include "reports/prnEndeudamiento.h"
#include "reports/prnInformacionTesoreria.h"
#include "reports/prnLiquidacionPpto.h"
#include "reports/prnRemanenteTesoreria.h"

#include <QApplication>
#include <cstdio>
#include <functional>

namespace {

void CreaAnio(int filas)
{
    QStringList gastos, ingresos, cuentas;
    for (int k = 0; k < 350; ++k)
        gastos << AnioPrueba::gasto(QString::number(1 + k % 9), QStringLiteral("%1.00").arg(100 + k * 2), {}, "1000");
    for (int k = 0; k < 150; ++k)
        ingresos << AnioPrueba::ingreso(QStringLiteral("%1.%2").arg(100 + k / 10 * 10).arg(k % 10, 2, 10, QLatin1Char('0')),
                                        {}, "1000");
    for (int c = 1; c <= 300; ++c) {
        cuentas << QStringLiteral("5720000%1").arg(c, 3, 10, QLatin1Char('0'));
        AnioPrueba::tesoreria(cuentas.back(), QStringLiteral("BANCO %1").arg(c));
        AnioPrueba::fila("CONCILIACION", {{"CODIGO", QStringLiteral("%1").arg(c, 10, 10, QLatin1Char('0'))},
                                          {"OPERACION", c % 2 ? "C" : "P"}, {"IMPORTE", "12,5"}, {"BANCO", cuentas.back()}});
    }
    for (int c = 0; c < 20; ++c)
        AnioPrueba::fila("COMPROMISOS", {{"CODIGO", QStringLiteral("%1").arg(c + 1, 10, 10, QLatin1Char('0'))},
                                         {"NOMBRE", "Compromiso"}, {"PARTIDA", gastos[c]}, {"MASUNO", "100"}});
    struct Tipo { const char* op; bool gasto; const char* ejercicio; };
    const Tipo tipos[] = {{"PCTEGRO", true, "2024"}, {"PCTEGPO", true, "2024"}, {"PCTEGPO", true, "2024"},
                          {"PCTEIRD", false, "2024"}, {"PCTEICD", false, "2024"}, {"PCTEIRC", false, "2024"},
                          {"PCTEIDR", false, "2024"}, {"PCTEIDP", false, "2024"}, {"PCDOIDA", false, "2022"},
                          {"PCDOGAP", true, "2022"}, {"PCDOGPO", true, "2022"}, {"PCDOIAP", false, "2023"},
                          {"PCDOIRD", false, "2023"}, {"NPINGRE", false, "2024"}, {"NPGASTO", true, "2024"}};
    db::Query q(RutaDatos, QStringLiteral(
                               "INSERT INTO ASIENTOS (REGISTRO, OPERACION, PARTIDA, PARTIDA2, DESCRIPCION, FECHAA, "
                               "IMPORTEA, IMPORTEB, TESORERIA, EJERCICIO) VALUES (?,?,?,?,?,?,?,?,?,?)"));
    unsigned long long s = 88172645463325252ull;
    for (int i = 0; i < filas; ++i) {
        s ^= s << 13; s ^= s >> 7; s ^= s << 17;
        const Tipo& t = tipos[s % (sizeof tipos / sizeof tipos[0])];
        const QString op = QString::fromLatin1(t.op);
        const bool np = op.startsWith(QLatin1String("NP"));
        const QStringList& lineas = t.gasto ? gastos : ingresos;
        q.clearBindings();
        q.addBind(i + 1);
        q.addBind(op);
        q.addBind(np ? QString() : lineas[int((s >> 8) % lineas.size())]);
        q.addBind(np ? (t.gasto ? QStringLiteral("4490") : QStringLiteral("4190")) : QString());
        q.addBind(QStringLiteral("OPERACION NUMERO %1 DEL DIARIO DE PRUEBA").arg(i + 1));
        q.addBind(QDate(2024, 1, 1).addDays(int((s >> 16) % 365)));
        q.addBind(QStringLiteral("%1,%2").arg(int((s >> 20) % 5000)).arg(int((s >> 32) % 100)));
        q.addBind(QStringLiteral("%1,%2").arg(int((s >> 24) % 5000)).arg(int((s >> 36) % 100)));
        q.addBind(cuentas[int((s >> 40) % cuentas.size())]);
        q.addBind(QString::fromLatin1(t.ejercicio));
        q.exec();
    }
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
    IniFile cta(RutaDatos + QStringLiteral("CTA_2024.DAT"));
    cta.setString("Fechas", "AprobacionPpto", "15/01/2024");
    cta.setString("Fechas", "AprobacionCta", "30/09/2025");
    cta.save();
    std::printf("journal entries: %d, budget lines: 500, bank accounts: 300\n", filas);

    // What the file's sections call, in their order.
    const std::pair<const char*, std::function<void()>> gatherers[] = {
        {"expense liquidation", [] { LineasLiquidacionGastos(); }},
        {"income liquidation", [] { LineasLiquidacionIngresos(); }},
        {"budget result sums", [] { SumasResultado(); }},
        {"income refunds", [] { CalculaDevolucionesIngresos(); }},
        {"closed obligations", [] { CalculaObligacionesCerrados(); }},
        {"closed rights", [] { CalculaDerechosCerrados(); }},
        {"commitments", [] { LeeCompromisos(); }},
        {"treasury remainder", [] { DatosRemanenteTesoreria(); }},
        {"treasury information", [] { CalculaInformacionTesoreria(); }},
        {"bank reconciliation", [] { CuentasConciliacion(); }},
        {"indebtedness", [] { CalculaEndeudamiento(); }},
        {"non-budgetary balances", [] { RecalculaSaldosNP(); }},
    };
    const size_t n = sizeof gatherers / sizeof gatherers[0];
    std::vector<double> fichero, suma;
    std::vector<std::vector<double>> solos(n);
    for (int v = 0; v < vueltas; ++v) {
        QElapsedTimer t;
        t.start();
        const QString ruta = GeneraCuentaGeneralXML();
        fichero.push_back(ms(t));
        if (ruta.isEmpty()) {
            std::printf("the file was not written\n");
            return 1;
        }
        double total = 0;
        for (size_t k = 0; k < n; ++k) {
            QElapsedTimer g;
            g.start();
            gatherers[k].second();
            solos[k].push_back(ms(g));
            total += solos[k].back();
        }
        suma.push_back(total);
    }
    for (size_t k = 0; k < n; ++k)
        std::printf("  %-26s %9.1f ms\n", gatherers[k].first, mediana(solos[k]));
    const double a = mediana(fichero), b = mediana(suma);
    std::printf("%-28s %9.1f ms   its gatherers alone (the floor) %9.1f ms   ratio %.2f\n", "general-account file", a, b,
                b > 0 ? a / b : 0.0);
    return 0;
}
