// Times the general-account file on years of 100,000 and 1,000,000 journal
// entries over 500 budget lines and 300 bank accounts, each size in a fresh
// process, beside its floor read in the same run by raw sqlite3: the
// journal once with every column the file's figures read, and every row of
// the other tables it reads. Medians of the runs, their ratio, the growth
// from one size to the next and the peak memory the first run adds (VmHWM).
// With --secciones, the gatherers the file's sections call, each timed alone.
//
//   bench_cuenta_general [entries ...] [--runs N] [--secciones]
#include "../Cronometro.h"
#include "../DiarioAleatorio.h"
#include "common/AnioPrueba.h"
#include "engine/CuentaGeneral.h"
#include "exports/CreaXML.h"
#include "reports/PrnLiquidacionNP.h"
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
    const TipoApunte tipos[] = {{"PCTEGRO", true, "2024"}, {"PCTEGPO", true, "2024"}, {"PCTEGPO", true, "2024"},
                          {"PCTEIRD", false, "2024"}, {"PCTEICD", false, "2024"}, {"PCTEIRC", false, "2024"},
                          {"PCTEIDR", false, "2024"}, {"PCTEIDP", false, "2024"}, {"PCDOIDA", false, "2022"},
                          {"PCDOGAP", true, "2022"}, {"PCDOGPO", true, "2022"}, {"PCDOIAP", false, "2023"},
                          {"PCDOIRD", false, "2023"}, {"NPINGRE", false, "2024"}, {"NPGASTO", true, "2024"}};
    LlenaDiarioAleatorio(filas, tipos, gastos, ingresos, cuentas);
}


// The floor: what the file must read at least, read raw.
double Suelo()
{
    double t = LecturaCruda(db::resolveTableFile(RutaDatos, QStringLiteral("ASIENTOS")),
                                    "SELECT OPERACION, PARTIDA, PARTIDA2, TESORERIA, TERCERO, EJERCICIO, "
                                    "NOMBREPARTIDA, DESCRIPCION, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, "
                                    "IMPORTEIRPF, FECHAA, REGISTRO FROM ASIENTOS", -1);
    t += LecturaCruda(db::resolveTableFile(RutaDatos, QStringLiteral("ASIENTOS")), "SELECT * FROM TOTALESPARTIDA", -1);
    for (const char* tabla : {"PRESUPUESTOG", "PRESUPUESTOI", "BANCOS", "CONCILIACION", "SUBCONNP", "DEUDA",
                              "COMPROMISOS", "AFECTADOS", "LAFECTADOS"})
        t += LecturaCruda(db::resolveTableFile(RutaDatos, QString::fromLatin1(tabla)),
                          (QByteArray("SELECT * FROM ") + tabla).constData(), -1);
    return t;
}

// One size in this process: prints its figures, then a line the parent reads.
int UnTamano(int filas, int vueltas, bool secciones)
{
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

    std::vector<double> fichero, suelo;
    long pico = 0;
    for (int v = 0; v < vueltas; ++v) {
        const long base = MemoriaKb("VmRSS:");
        ReiniciaPico();
        QElapsedTimer t;
        t.start();
        const QString ruta = GeneraCuentaGeneralXML();
        fichero.push_back(ms(t));
        if (v == 0)
            pico = MemoriaKb("VmHWM:") - base;
        if (ruta.isEmpty()) {
            std::printf("the file was not written\n");
            return 1;
        }
        suelo.push_back(Suelo());
    }
    if (secciones) {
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
        for (const auto& [nombre, g] : gatherers) {
            std::vector<double> solos;
            for (int v = 0; v < vueltas; ++v) {
                QElapsedTimer t;
                t.start();
                g();
                solos.push_back(ms(t));
            }
            std::printf("  %-26s %9.1f ms alone\n", nombre, mediana(solos));
        }
    }
    // Microseconds and kB.
    std::printf("= %d %lld %lld %ld\n", filas, (long long)(mediana(fichero) * 1000), (long long)(mediana(suelo) * 1000),
                pico);
    return 0;
}

struct Medida {
    int filas;
    double fichero, suelo;
    long pico;
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const ArgumentosTamanos argumentos = LeeArgumentosTamanos(3);
    const QList<int>& tamanos = argumentos.tamanos;
    const int vueltas = argumentos.vueltas;
    const bool secciones = argumentos.secciones;
    if (argumentos.una > 0)
        return UnTamano(argumentos.una, vueltas, secciones);

    // Each size in a process of its own, so that its peak is its own.
    std::printf("budget lines: 500, bank accounts: 300, runs: %d\n", vueltas);
    std::vector<Medida> medidas;
    for (int filas : tamanos) {
        QStringList a{QStringLiteral("--una"), QString::number(filas), QStringLiteral("--runs"), QString::number(vueltas)};
        if (secciones)
            a << QStringLiteral("--secciones");
        std::printf("journal entries: %d\n", filas);
        const QList<QByteArray> c = EnProcesoNuevo(a);
        const Medida m{c.value(0).toInt(), c.value(1).toLongLong() / 1000.0, c.value(2).toLongLong() / 1000.0,
                       c.value(3).toLong()};
        if (m.suelo <= 0) {
            std::printf("  the run failed\n");
            return 1;
        }
        std::printf("  general-account file %9.1f ms   floor (raw sqlite3: journal once, its columns; the other "
                    "tables) %8.1f ms   ratio %.2f   peak +%.1f MB\n",
                    m.fichero, m.suelo, m.fichero / m.suelo, double(m.pico) / 1024.0);
        medidas.push_back(m);
    }
    for (size_t k = 1; k < medidas.size(); ++k) {
        const Medida& a = medidas[k - 1];
        const Medida& b = medidas[k];
        std::printf("growth %d -> %d entries (x%.1f): file x%.2f, floor x%.2f, peak %+.1f MB\n", a.filas, b.filas,
                    double(b.filas) / a.filas, b.fichero / a.fichero, b.suelo / a.suelo,
                    double(b.pico - a.pico) / 1024.0);
    }
    return 0;
}
