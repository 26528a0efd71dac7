// Both XBRL instances of a large year: 500 budget lines (on codes of the
// shipped classification, so every template row finds its lines) and
// 100,000 journal rows. Each instance is timed beside what it calls that
// is not its own work, timed alone in the same run: the budget loader for
// the budget instance; the closed budgets by line, the treasury remainder,
// the treasury figures and the deviations for the liquidation. The ratio
// says what the instance adds on top of its floor.
// Usage: bench_xbrl [lines] [journal rows] [runs]
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "engine/CifrasXBRL.h"
#include "exports/Lenloc2.h"
#include "exports/Penloc2.h"
#include "platform/db/Query.h"
#include "reports/prnCerrados.h"
#include "reports/prnInformacionTesoreria.h"
#include "reports/prnRecursosAfectados.h"
#include "reports/prnRemanenteTesoreria.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Xorshift generator with a constant seed, so two runs with the same arguments draw the same rows
// and their times can be compared. The state must never become zero: shifts and xors of zero give
// zero, and every later draw would be zero too.
struct Azar {
    unsigned long long s = 88172645463325252ull;
    unsigned siguiente() { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return static_cast<unsigned>(s >> 11); }
    // Gives 0 to n - 1, so it can index a list of n entries directly. n must be above zero, since
    // it is the divisor.
    int hasta(int n) { return static_cast<int>(siguiente() % static_cast<unsigned>(n)); }
};

QString Cantidad(int centimos) { return Importe::desdeCentimos(centimos).aTexto(); }

// The subconcepts of the shipped classification, side "G" or "I".
QStringList Subconceptos(const QString& tabla)
{
    // tabla is the whole table name, SUBCONG or SUBCONI. It is put into the text with arg because
    // a bound parameter can stand for a value but not for a table. Codes beginning with 5 are left
    // out, and the caller divides by the size of the result, so it must not be empty.
    QStringList l;
    db::Query q(RutaBases, QStringLiteral("SELECT DISTINCT SUBCONCEPTO FROM %1 ORDER BY SUBCONCEPTO").arg(tabla));
    for (q.open(); !q.eof(); q.next())
        if (!q.asString(0).startsWith('5'))
            l << q.asString(0);
    return l;
}

double Mediana(std::vector<double> v)
{
    // v is a copy, so sorting leaves the caller's order alone. With an even count the upper of the
    // two middle values is taken: of 4 times, the third smallest. An empty vector has no element
    // to return; main prevents that by making at least one run.
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(QElapsedTimer& r) { return static_cast<double>(r.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when built. A value already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi gives 0 for text that is not a number. The run count is raised to at least 1 so that
    // the medians have a value to pick.
    const int nLineas = argc > 1 ? std::atoi(argv[1]) : 500;
    const int nFilas = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int nVeces = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;

    AnioPrueba anio(QStringLiteral("2024"));
    QElapsedTimer reloj;
    reloj.start();
    std::vector<QString> gastos, ingresos;
    {
        // The filling is closed by termina() before the first measurement, so its cost shows up
        // only in the "datos" line.
        AnioPrueba::Relleno relleno;
        const QStringList sg = Subconceptos("SUBCONG"), si = Subconceptos("SUBCONI");
        const char areas[] = {'1', '2', '3', '4', '9'};
        for (int i = 0; i < nLineas; ++i) {
            // Every (area, subconcept) once: the subconcepts in turn, then the next area.
            const QString sub = sg[i % sg.size()];
            const QString area = QString(QLatin1Char(areas[(i / sg.size()) % 5]));
            gastos.push_back(AnioPrueba::gasto(area, sub, {}, Cantidad(1000000 + 137 * i)));
            // One line in three also gets an income line; i / 3 then counts 0, 1, 2 and so on, so
            // the income codes are taken in turn without gaps. 500 lines give 167 income lines.
            if (i % 3 == 0)
                ingresos.push_back(AnioPrueba::ingreso(si[(i / 3) % si.size()], {}, Cantidad(2000000 + 91 * i)));
        }
        Azar azar;
        for (int i = 0; i < nFilas; ++i) {
            AnioPrueba::Apunte x;
            // Offsets run from 0 to 364 and 2024 is a leap year, so the dates go from 1 January to
            // 30 December.
            x.fecha = QDate(2024, 1, 1).addDays(azar.hasta(365)).toString(QStringLiteral("dd/MM/yyyy"));
            x.descripcion = QStringLiteral("Movimiento %1").arg(i + 1);
            const int a = 100 + azar.hasta(500000);
            x.importeA = Cantidad(a);
            // The remainder fixes the mix exactly: of 100,000 rows, 25,000 are PCTEGRO and each of
            // the other six operations gets 12,500. Only the amounts, dates and lines are random.
            switch (i % 8) {
            case 0: case 1: x.operacion = "PCTEGRO"; x.partida = gastos[azar.hasta(int(gastos.size()))]; break;
            case 2: x.operacion = "PCTEGRP"; x.partida = gastos[azar.hasta(int(gastos.size()))]; break;
            case 3: x.operacion = "PCTEIRC"; x.partida = ingresos[azar.hasta(int(ingresos.size()))]; x.importeB = x.importeA; break;
            case 4: x.operacion = "PCTEIRD"; x.partida = ingresos[azar.hasta(int(ingresos.size()))]; break;
            case 5:
                x.operacion = "PCDOGAP";
                x.partida = gastos[azar.hasta(int(gastos.size()))];
                x.campos = {{"EJERCICIO", "2023"}};
                break;
            case 6:
                x.operacion = "PCDOGPO";
                x.partida = gastos[azar.hasta(int(gastos.size()))];
                x.campos = {{"EJERCICIO", "2023"}};
                // The draw is cut to a third by integer division, from 33 to 166,699 cents, so
                // these rows on average stay well under the PCDOGAP amounts for the same closed
                // year.
                x.importeA = Cantidad(a / 3);
                break;
            default:
                x.operacion = "PCDOIRD";
                x.partida = ingresos[azar.hasta(int(ingresos.size()))];
                x.campos = {{"EJERCICIO", "2022"}};
                break;
            }
            AnioPrueba::anota(x);
        }
        relleno.termina();
    }
    std::printf("datos: %zu partidas de gastos, %zu de ingresos, %d apuntes (%.0f ms para crearlos)\n", gastos.size(),
                ingresos.size(), nFilas, static_cast<double>(reloj.elapsed()));

    std::vector<double> presupuesto, cargador, liquidacion, recolectores;
    for (int i = 0; i < nVeces; ++i) {
        // The clock restarts before each part, so the loader's time is not carried into the
        // instance's. An empty instance ends the program with code 1 rather than giving a ratio
        // based on failed work.
        reloj.restart();
        CargaPresupuestosXBRL();
        cargador.push_back(Ms(reloj));
        reloj.restart();
        if (GeneraXBRLPresupuesto().isEmpty())
            return 1;
        presupuesto.push_back(Ms(reloj));

        reloj.restart();
        // The closed-budget pair is called here and again after the treasury figures, so the floor
        // includes both passes. Removing one would lower the floor and raise the printed ratio.
        CalculaObligacionesCerradosPartida();
        CalculaDerechosCerradosPartida();
        DatosRemanenteTesoreria();
        Importe a, b, c, d;
        DatosInformacionTesoreria(a, b, c, d);
        CalculaObligacionesCerradosPartida();
        CalculaDerechosCerradosPartida();
        TotalDesviaciones(false, a);
        TotalDesviaciones(true, b);
        recolectores.push_back(Ms(reloj));
        anio.ui.textos.push_back({true, "470470012"});
        reloj.restart();
        if (GeneraXBRLLiquidacion().isEmpty())
            return 1;
        liquidacion.push_back(Ms(reloj));
    }
    // A liquidation ratio of 1.20 means the instance takes a fifth longer than its collectors
    // alone. Medians keep one slow run from shifting the result when there are three or more.
    const double tp = Mediana(presupuesto), tc = Mediana(cargador), tl = Mediana(liquidacion), tr = Mediana(recolectores);
    std::printf("presupuesto: %.1f ms; su cargador solo: %.1f ms; razón %.1f (mediana de %d)\n", tp, tc, tp / tc, nVeces);
    std::printf("liquidación: %.1f ms; sus recolectores solos: %.1f ms; razón %.2f (mediana de %d)\n", tl, tr, tl / tr,
                nVeces);
    return 0;
}
