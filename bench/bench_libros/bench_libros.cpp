// The bank book of a large year: 10 banks and the cash account, 100,000
// journal rows moving them (receipts, payments, internal movements and rows
// that move no treasury). Measures
//   - building the whole book (every section, every page) on the preview,
//     and the peak resident memory that adds,
//   - the time from the command to the first page painted in the preview,
//     whether the book was still being built then, the time to page 2 asked
//     for at once, and how soon the command returns once the preview closes,
// beside raw sqlite3 running the same per-account queries in the same order
// (the floor: what reading the rows costs before anything is drawn).
// Usage: bench_libros [journal rows] [runs]
#include "../Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/print/ShwPreview.h"
#include "books/prnlibrobancos.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>
#include <sqlite3.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <vector>

namespace {

// Xorshift generator with a fixed seed, so each run builds the same journal and timings can be
// compared. The state must never be zero, because shifts and XORs would then yield zero for ever.
struct Azar {
    unsigned long long s = 88172645463325252ull;
    unsigned siguiente() { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return static_cast<unsigned>(s >> 11); }
    // Gives 0 to n - 1, so n must be above zero. With the 11 accounts, hasta(11) picks an index
    // from 0 to 10.
    int hasta(int n) { return static_cast<int>(siguiente() % static_cast<unsigned>(n)); }
};

// Returns the cash account first, then the banks 5720000001 to 5720000010. The list serves twice:
// CreaDiario draws accounts from it, and the raw sqlite3 pass walks it in this order.
QStringList CreaCuentas()
{
    QStringList c{CuentaCaja};
    for (int i = 1; i <= 10; ++i) {
        const QString codigo = QStringLiteral("57200000%1").arg(i, 2, 10, QLatin1Char('0'));
        AnioPrueba::tesoreria(codigo, QStringLiteral("BANCO NUMERO %1 DE LA PRUEBA").arg(i));
        c << codigo;
    }
    return c;
}

// The operation cycles with the row number, so each of the seven gets about a seventh of the rows,
// while accounts, dates and amounts are drawn from Azar. Changing the order or number of draws
// changes all the data that follows. The 366 day offsets cover the leap year 2024 from 1 January
// to 31 December.
void CreaDiario(const QStringList& cuentas, int filas)
{
    Azar azar;
    const char* const ops[] = {"PCTEIRC", "PCTEGPO", "NPGASTO", "NPINGRE", "NPMVINT", "PCTEGRO", "PCTEGPD"};
    for (int i = 0; i < filas; ++i) {
        const QString op = QString::fromLatin1(ops[i % 7]);
        const QString tesoreria = cuentas[azar.hasta(int(cuentas.size()))];
        // An internal movement names a second treasury account here, so it belongs to two books.
        // Both draws may give the same account.
        const QString tercero = op == QLatin1String("NPMVINT") ? cuentas[azar.hasta(int(cuentas.size()))]
                                                                : QStringLiteral("0000000001");
        AnioPrueba::fila(QStringLiteral("ASIENTOS"),
                         {{"REGISTRO", i + 1}, {"OPERACION", op},
                          {"FECHAA", QDate(2024, 1, 1).addDays(azar.hasta(366))},
                          {"TESORERIA", tesoreria}, {"TERCERO", tercero},
                          {"IMPORTEA", Importe::desdeCentimos(100 + azar.hasta(900000)).aTexto()},
                          {"IMPORTEB", Importe::desdeCentimos(100 + azar.hasta(90000)).aTexto()},
                          {"DESCRIPCION", QStringLiteral("Movimiento de tesorería número %1").arg(i + 1)}});
    }
}

// Takes a copy, so sorting leaves the caller's figures in run order. With an even count it gives
// the upper middle value: of 4 runs, the third smallest. The vector must not be empty, which main
// ensures by forcing at least one run.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

} // namespace

int main(int argc, char** argv)
{
    // Must precede QApplication, which picks its platform plugin when constructed. A value already
    // set is kept, so the bench can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int nFilas = argc > 1 ? std::atoi(argv[1]) : 100000;
    // Text that is not a number reads as 0 and is raised to one run.
    const int nVeces = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    AnioPrueba anio(QStringLiteral("2024"));
    QStringList cuentas;
    QElapsedTimer reloj;
    reloj.start();
    {
        // The filling object lives only in this block, so it is gone before any measurement
        // starts.
        AnioPrueba::Relleno relleno;
        cuentas = CreaCuentas();
        CreaDiario(cuentas, nFilas);
        relleno.termina();
    }
    std::printf("datos: %d cuentas, %d apuntes (%.0f ms para crearlos)\n", int(cuentas.size()), nFilas,
                Ms(reloj));

    std::vector<double> construccion, primera, segunda, cierre, crudo, pico, picoVista, picoTotal;
    int paginas = 0, paginasAlVer = 0;
    bool construyendoAlVer = false;
    for (int i = 0; i < nVeces; ++i) {
        // The whole book built, the preview not shown.
        anio.ui.fechas.push_back(QPair<QString, QString>(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024")));
        // Stands in for the modal wait and returns at once, so the time taken below is the
        // listing's own. It has to go back to nullptr before the second part, which needs the real
        // preview.
        VistaPreliminar->muestraModal = [] { return 0; };
        VistaPreliminar->Visor->clear();
        // Taken after the viewer is cleared, so pages from an earlier run don't count as held by
        // this one. The peak minus this base is what building added.
        const double base = MemoriaMB("VmRSS:");
        ReiniciaPico();
        reloj.restart();
        ListadoLibroBancos();
        construccion.push_back(Ms(reloj));
        pico.push_back(MemoriaMB("VmHWM:") - base);
        picoTotal.push_back(MemoriaMB("VmHWM:"));
        VistaPreliminar->muestraModal = nullptr;
        // Read before the clear below, which empties the viewer.
        paginas = VistaPreliminar->Visor->pageCount();
        VistaPreliminar->Visor->clear();

        // The real modal preview: page 1 painted, then page 2 asked for at
        // once; closed as soon as page 2 is painted.
        anio.ui.fechas.push_back(QPair<QString, QString>(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024")));
        // -1 means not painted yet. It also makes the handler take only the first painting of each
        // page, as a page can be painted again.
        double ms = -1, ms2 = -1;
        QElapsedTimer desde, pide;
        const double baseVista = MemoriaMB("VmRSS:");
        ReiniciaPico();
        // The lambda holds references to locals of this iteration, so it is disconnected before
        // they go out of scope.
        auto conexion = QObject::connect(VistaPreliminar->Visor, &PrintPreview::pagePainted, [&](int numero) {
            if (numero == 1 && ms < 0) {
                ms = Ms(desde);
                construyendoAlVer = VistaPreliminar->Visor->isBuilding();
                paginasAlVer = VistaPreliminar->Visor->pageCount();
                pide.start();
                // Queued with a zero timer so that the page turn runs from the event loop, after
                // the painting that emitted this signal has returned.
                QTimer::singleShot(0, [] { VistaPreliminar->Visor->nextPage(); });
            } else if (numero == 2 && ms2 < 0) {
                ms2 = Ms(pide);
                QTimer::singleShot(0, [] { VistaPreliminar->Salir1Click(); });
                // The command's timer is reused: its first reading is already in ms, and from here
                // it measures how long the command takes to return after page 2.
                desde.restart();
            }
        });
        // Closes the preview after 15 minutes if the pages never appear, so the bench can't wait
        // for ever. The times then stay at -1 and the check below ends the run with an error.
        QTimer seguridad;
        seguridad.setSingleShot(true);
        QObject::connect(&seguridad, &QTimer::timeout, [] { VistaPreliminar->Salir1Click(); });
        seguridad.start(900000);
        desde.start();
        Protege([] { ListadoLibroBancos(); });
        cierre.push_back(Ms(desde));
        picoVista.push_back(MemoriaMB("VmHWM:") - baseVista);
        QObject::disconnect(conexion);
        if (ms < 0 || ms2 < 0) {
            std::printf("la vista no pintó sus dos primeras páginas\n");
            return 1;
        }
        primera.push_back(ms);
        segunda.push_back(ms2);
        VistaPreliminar->Visor->clear();

        // The same rows read with raw sqlite3, account by account.
        db::closeAll();
        // Restarted before opening the file, so the floor includes the connection and the
        // preparing of each query.
        reloj.restart();
        sqlite3* s = nullptr;
        sqlite3_open_v2(QFile::encodeName(RutaDatos + QStringLiteral("ASIENTOS.DB")).constData(), &s,
                        SQLITE_OPEN_READONLY, nullptr);
        long bytes = 0;
        for (const QString& c : cuentas) {
            sqlite3_stmt* st = nullptr;
            // A movement between two different accounts matches once under each, so it is read
            // twice.
            sqlite3_prepare_v2(s, "SELECT OPERACION, TESORERIA, TERCERO, IMPORTEA, IMPORTEB, FECHAA, DESCRIPCION "
                                  "FROM ASIENTOS WHERE TESORERIA = ? OR TERCERO = ? ORDER BY FECHAA, REGISTRO",
                               -1, &st, nullptr);
            const QByteArray k = c.toUtf8();
            sqlite3_bind_text(st, 1, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(st, 2, k.constData(), int(k.size()), SQLITE_TRANSIENT);
            // Asking for the length of all seven columns makes sqlite3 fetch each value instead of
            // merely stepping over the row.
            while (sqlite3_step(st) == SQLITE_ROW)
                for (int col = 0; col < 7; ++col)
                    bytes += sqlite3_column_bytes(st, col);
            sqlite3_finalize(st);
        }
        sqlite3_close(s);
        crudo.push_back(Ms(reloj));
    }
    // The raw median divides the others: a build of 900 ms over a raw read of 300 ms prints 3.0.
    // The page counts and the still-building flag come from the last run and are not medians.
    const double b = Mediana(construccion), p = Mediana(primera), c = Mediana(crudo);
    std::printf("libro de bancos construido: %d páginas, mediana %8.1f ms (/ lectura cruda = %.1f)\n", paginas, b, b / c);
    std::printf("  memoria residente: pico %8.1f MB del proceso, %8.1f MB sobre la de antes (medianas)\n",
                Mediana(picoTotal), Mediana(pico));
    std::printf("primera página en la vista:  mediana %8.1f ms (/ lectura cruda = %.3f), %s (%d páginas hechas)\n",
                p, p / c, construyendoAlVer ? "con el libro aún en construcción" : "con el libro ya construido",
                paginasAlVer);
    std::printf("página 2 pedida al verse la 1: mediana %8.1f ms\n", Mediana(segunda));
    std::printf("vista cerrada en la página 2: la orden vuelve en mediana %8.1f ms; pico de la vista %8.1f MB\n",
                Mediana(cierre), Mediana(picoVista));
    std::printf("las mismas filas con sqlite3 crudo: mediana %8.1f ms\n", c);
    // Released while the QApplication still exists, since Qt widgets must not outlive it.
    VistaPreliminar.libera();
    return 0;
}
