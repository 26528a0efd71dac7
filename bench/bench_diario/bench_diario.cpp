// Times the journal browser (TMuestraAsientos) on a year of 100,000 entries:
//   - the general journal from show to its first page painted;
//   - from there, Ctrl+End: the last row shown and painted;
//   - a family (the current-expense codes) from show to its first page,
//     and from there Ctrl+End;
//   - the resident memory the open general journal adds.
// Beside them, from the same run, raw sqlite3 reading every row of the
// journal in list order (the floor of a list loaded eagerly) and reading
// one page of rows (the floor of a list that shows its first page only),
// and reading the last 128 rows backwards on the date index (the floor of
// Ctrl+End).
//
//   bench_diario [entries] [runs]     (e.g. 100000 and 1000000)
#include "bench/Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "engine/TblUtils.h"
#include "engine/Ui.h"
#include "journal/ShwAsientos.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTableView>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

void creaDiario(int filas)
{
    const char* ops[] = {"PCTEGRO", "PCTEGPO", "PCTEGRP", "PCTEIRD", "NPGASTO", "NPINGRE", "MCMCRTE", "PCTEGAM"};
    unsigned long long s = 88172645463325252ull;
    db::Transaction t(RutaDatos);
    db::Query q(RutaDatos, QStringLiteral("INSERT INTO ASIENTOS (REGISTRO, OPERACION, DESCRIPCION, FECHAA, "
                                          "IMPORTEA, IMPORTEIVA, IMPORTE2, PARTIDA) VALUES (?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < filas; ++i) {
        s ^= s << 13; s ^= s >> 7; s ^= s << 17;
        q.clearBindings();
        q.addBind(i + 1);
        q.addBind(QString::fromLatin1(ops[i % 8]));
        q.addBind(QStringLiteral("OPERACION NUMERO %1 DEL DIARIO DE PRUEBA").arg(i + 1));
        q.addBind(QDate(2026, 1, 1).addDays(int(s % 365)));
        q.addBind(QStringLiteral("%1,%2").arg(int(s % 5000)).arg(int(s % 100)));
        q.addBind(QStringLiteral("21"));
        q.addBind(QStringLiteral("3,5"));
        q.addBind(QStringLiteral("G922100"));
        q.exec();
    }
    t.commit();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int vueltas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
    // The shared year fixture: a program folder from the built BASES and a
    // checked year folder, with scripted answers to anything it asks.
    AnioPrueba anio(QStringLiteral("2026"));
    creaDiario(filas);
    std::printf("journal entries: %d\n", filas);

    // The form exists before the first run, as a pre-created form does.
    MuestraAsientos.get();
    const long antes = ResidenteKb();
    long abierto = 0;
    std::vector<double> general, ultima, familia, ultimaFamilia, crudo, pagina, cola;
    for (int v = 0; v < vueltas; ++v) {
        db::closeAll();
        QElapsedTimer t;
        t.start();
        MuestraAsientos->Operaciones.clear();
        MuestraAsientos->show();
        QApplication::processEvents();
        MuestraAsientos->Browse->viewport()->repaint();
        general.push_back(ms(t));
        if (v == 0)
            abierto = ResidenteKb();

        QElapsedTimer u;
        u.start();
        // Ctrl+End, as the user goes to the newest entries.
        QKeyEvent fin(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(MuestraAsientos->Browse, &fin);
        QApplication::processEvents();
        MuestraAsientos->Browse->viewport()->repaint();
        ultima.push_back(ms(u));
        MuestraAsientos->reject();

        db::closeAll();
        QElapsedTimer f;
        f.start();
        MuestraAsientos->Operaciones = QStringLiteral("\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"");
        MuestraAsientos->show();
        QApplication::processEvents();
        MuestraAsientos->Browse->viewport()->repaint();
        familia.push_back(ms(f));
        QElapsedTimer uf;
        uf.start();
        QKeyEvent finFamilia(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(MuestraAsientos->Browse, &finFamilia);
        QApplication::processEvents();
        MuestraAsientos->Browse->viewport()->repaint();
        ultimaFamilia.push_back(ms(uf));
        MuestraAsientos->reject();

        // Every row in list order with raw sqlite3: what an eager list pays at least.
        crudo.push_back(
            LecturaCruda(RutaDatos + QStringLiteral("ASIENTOS.DB"), "SELECT * FROM ASIENTOS ORDER BY FECHAA, REGISTRO", 3));
        // One page of rows with raw sqlite3: what showing a first page pays at least.
        pagina.push_back(LecturaCruda(RutaDatos + QStringLiteral("ASIENTOS.DB"), "SELECT * FROM ASIENTOS LIMIT 128", 3));
        // The last page in list order, backwards on the date index: what Ctrl+End pays at least.
        cola.push_back(LecturaCruda(RutaDatos + QStringLiteral("ASIENTOS.DB"),
                                    "SELECT * FROM ASIENTOS ORDER BY FECHAA DESC, REGISTRO DESC LIMIT 128", 3));
    }
    const double g = mediana(general), l = mediana(ultima), fa = mediana(familia), c = mediana(crudo),
                 p = mediana(pagina), lf = mediana(ultimaFamilia), k = mediana(cola);
    std::printf("general journal shown with first page: median %7.2f ms (goal < 150 ms; / eager floor = %.2f; "
                "/ page floor = %.1f)\n", g, g / c, g / p);
    std::printf("Ctrl+End, last row painted:            median %7.2f ms (goal < 300 ms; / last page floor = %.1f)\n", l, l / k);
    std::printf("family (current expenses) shown:       median %7.2f ms (goal < 150 ms; / eager floor = %.2f; "
                "/ page floor = %.1f)\n", fa, fa / c, fa / p);
    std::printf("family Ctrl+End, last row painted:     median %7.2f ms (/ last page floor = %.1f)\n", lf, lf / k);
    std::printf("every row read in order, raw sqlite3:  median %7.2f ms\n", c);
    std::printf("one page of rows read, raw sqlite3:    median %7.2f ms\n", p);
    std::printf("last 128 rows read backwards, raw:     median %7.2f ms\n", k);
    std::printf("resident memory added by the open general journal: %ld kB (before %ld kB)\n", abierto - antes, antes);
    db::closeAll();
    return 0;
}
