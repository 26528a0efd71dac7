// The ledgers of concepts of a large year: 400 expense and 100 income lines,
// 100,000 journal rows of every kind the ledgers read. Measures
//   - each fill of a work table, beside raw sqlite3 inserting as many rows
//     of the same columns into an empty table in one transaction,
//   - the expense ledger built whole on the preview and the time to its
//     first page painted, beside raw sqlite3 reading the journal rows and
//     budget lines the book is made of,
// each as a ratio from the same run.
// Usage: bench_mayores [journal rows] [runs]
#include "../Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "core/Mensajes.h"
#include "core/ShwPreview.h"
#include "books/prnLibrosMayores.h"
#include "engine/LibrosMayores.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

struct Azar {
    unsigned long long s = 88172645463325252ull;
    unsigned siguiente() { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return static_cast<unsigned>(s >> 11); }
    int hasta(int n) { return static_cast<int>(siguiente() % static_cast<unsigned>(n)); }
};

// Raw sqlite3 writing `filas` rows of the ten columns of MCTOSCO into an
// empty table of a new file, in one transaction.
double EscrituraCruda(const QString& fichero, int filas)
{
    QFile::remove(fichero);
    QElapsedTimer r;
    r.start();
    sqlite3* s = nullptr;
    sqlite3_open(QFile::encodeName(fichero).constData(), &s);
    sqlite3_exec(s, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; CREATE TABLE M (REGISTRO INTEGER PRIMARY KEY, "
                    "PARTIDA TEXT, GRUPO TEXT, SUBCONCEPTO TEXT, FECHA TEXT, INDICATIVO TEXT, NUMOPER INTEGER, "
                    "IMPORTE TEXT, DESCRIPCION TEXT, TERCERO TEXT); CREATE INDEX I1 ON M (PARTIDA, FECHA); "
                    "CREATE INDEX I2 ON M (GRUPO, SUBCONCEPTO, FECHA); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "INSERT INTO M (PARTIDA, GRUPO, SUBCONCEPTO, FECHA, INDICATIVO, NUMOPER, IMPORTE, "
                          "DESCRIPCION, TERCERO) VALUES (?,?,?,?,?,?,?,?,?)", -1, &st, nullptr);
    for (int i = 0; i < filas; ++i) {
        sqlite3_bind_text(st, 1, "G122100", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 2, "1", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 3, "221.00", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 4, "2024-03-15", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 5, "RO", -1, SQLITE_STATIC);
        sqlite3_bind_int(st, 6, i + 1);
        sqlite3_bind_text(st, 7, "1234,56", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 8, "Movimiento del libro mayor de conceptos", -1, SQLITE_STATIC);
        sqlite3_bind_text(st, 9, "PROVEEDOR DE PRUEBA SL", -1, SQLITE_STATIC);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(s, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(s);
    const double t = ms(r);
    QFile::remove(fichero);
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int nFilas = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int nVeces = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    AnioPrueba anio(QStringLiteral("2024"));
    QStringList gastos, ingresos;
    QElapsedTimer reloj;
    reloj.start();
    {
        AnioPrueba::Relleno relleno;
        anio.tercero("0000000001", "PROVEEDOR DE PRUEBA SL");
        for (int i = 0; i < 400; ++i)
            gastos << anio.gasto(QString::number(1 + i % 9), QStringLiteral("%1.%2").arg(120 + i / 9).arg(i % 9, 2, 10, QLatin1Char('0')),
                                 QStringLiteral("Partida de gastos %1").arg(i), "100000");
        for (int i = 0; i < 100; ++i)
            ingresos << anio.ingreso(QStringLiteral("%1.%2").arg(110 + i / 10).arg(i % 10, 2, 10, QLatin1Char('0')),
                                     QStringLiteral("Partida de ingresos %1").arg(i), "500000");
        Azar azar;
        const char* const ops[] = {"PCTEGRO", "PCTEGPO", "PCTEGRP", "PCTEGCO", "PCTEGRE", "PCTEIRD",
                                   "PCTEICD", "PCTEIRC", "NPINGRE", "NPGASTO", "PCDOGPO", "PCDOIRD"};
        for (int i = 0; i < nFilas; ++i) {
            const QString op = QString::fromLatin1(ops[i % 12]);
            const bool ingreso = op.startsWith(QLatin1String("PCTEI")) || op == QLatin1String("PCDOIRD");
            const QString partida = op.startsWith(QLatin1String("NP")) ? QString()
                                    : ingreso ? ingresos[azar.hasta(100)] : gastos[azar.hasta(400)];
            AnioPrueba::fila(QStringLiteral("ASIENTOS"),
                             {{"REGISTRO", i + 1}, {"OPERACION", op}, {"PARTIDA", partida},
                              {"PARTIDA2", op.startsWith(QLatin1String("NP")) ? QStringLiteral("5600") : QString()},
                              {"EJERCICIO", op.startsWith(QLatin1String("PCDO")) ? QStringLiteral("2022") : QString()},
                              {"FECHAA", QDate(2024, 1, 1).addDays(azar.hasta(366))}, {"TERCERO", "0000000001"},
                              {"IMPORTEA", Importe::desdeCentimos(100 + azar.hasta(90000)).aTexto()},
                              {"IMPORTEB", Importe::desdeCentimos(100 + azar.hasta(90000)).aTexto()},
                              {"IMPORTEIVA", Importe::desdeCentimos(azar.hasta(2000)).aTexto()},
                              {"DESCRIPCION", QStringLiteral("Movimiento número %1").arg(i + 1)}});
        }
        relleno.termina();
    }
    std::printf("datos: 500 partidas, %d apuntes (%.0f ms para crearlos)\n", nFilas, ms(reloj));

    struct Relleno { const char* nombre; std::function<void()> prepara; const char* tabla; };
    const Relleno rellenos[] = {
        {"gastos corrientes ", [] { PreparaMayorGastos(); }, "MCTOSCO"},
        {"ingresos corrientes", [] { PreparaMayorIngresos(QStringLiteral("A")); }, "MCTOSCO"},
        {"gastos cerrados   ", [] { PreparaMayorGastosCerrados(); }, "MCTOSCE"},
        {"no presupuestarios", [] { PreparaMayorNoPresupuestario(); }, "MCTOSNP"},
    };
    for (const Relleno& r : rellenos) {
        std::vector<double> t, c;
        int filas = 0;
        for (int i = 0; i < nVeces; ++i) {
            reloj.restart();
            r.prepara();
            t.push_back(ms(reloj));
            filas = AnioPrueba::cuenta(QLatin1String(r.tabla));
            c.push_back(EscrituraCruda(anio.carpeta("crudo.db"), filas));
        }
        std::printf("relleno %s: %7d filas, mediana %8.1f ms; sqlite3 crudo %8.1f ms (x %.1f)\n", r.nombre, filas,
                    mediana(t), mediana(c), mediana(t) / mediana(c));
    }

    std::vector<double> construccion, primera, crudo;
    int paginas = 0;
    for (int i = 0; i < nVeces; ++i) {
        anio.ui.clasificaciones = {"A", "A"};
        VistaPreliminar->muestraModal = [] { return 0; };
        reloj.restart();
        ListadoMayorConceptosGastos();
        construccion.push_back(ms(reloj));
        VistaPreliminar->muestraModal = nullptr;
        paginas = VistaPreliminar->Visor->pageCount();

        anio.ui.clasificaciones = {"A", "A"};
        double t = -1;
        QElapsedTimer desde;
        auto conexion = QObject::connect(VistaPreliminar->Visor, &PrintPreview::pagePainted, [&](int numero) {
            if (numero == 1 && t < 0) {
                t = ms(desde);
                QTimer::singleShot(0, [] { VistaPreliminar->Salir1Click(); });
            }
        });
        QTimer seguridad;
        seguridad.setSingleShot(true);
        QObject::connect(&seguridad, &QTimer::timeout, [] { VistaPreliminar->Salir1Click(); });
        seguridad.start(300000);
        desde.start();
        // Closed at its first page, the ledger may still be drawn: it stops there.
        Protege([] { ListadoMayorConceptosGastos(); });
        QObject::disconnect(conexion);
        if (t < 0) {
            std::printf("la vista no pintó su primera página\n");
            return 1;
        }
        primera.push_back(t);

        db::closeAll();
        const QString diario = RutaDatos + QStringLiteral("ASIENTOS.DB");
        crudo.push_back(LecturaCruda(diario, "SELECT * FROM ASIENTOS WHERE PARTIDA LIKE 'G%' OR PARTIDA2 LIKE 'G%' "
                                             "ORDER BY PARTIDA, FECHAA", 3)
                        + LecturaCruda(RutaDatos + QStringLiteral("PRESUPUESTOG.DB"),
                                       "SELECT * FROM PRESUPUESTOG ORDER BY GRUPO, SUBCONCEPTO", 5));
    }
    const double b = mediana(construccion), p = mediana(primera), c = mediana(crudo);
    std::printf("mayor de gastos construido: %d páginas, mediana %8.1f ms (/ lectura cruda = %.1f)\n", paginas, b, b / c);
    std::printf("primera página en la vista:  mediana %8.1f ms (/ lectura cruda = %.1f)\n", p, p / c);
    std::printf("las mismas filas con sqlite3 crudo: mediana %8.1f ms\n", c);
    VistaPreliminar.libera();
    return 0;
}
