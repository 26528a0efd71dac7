// The ledgers of concepts of a large year: 400 expense and 100 income lines,
// a journal of every kind of row the ledgers read. Measures, for each of
// the seven ledgers (and the seven run one after the other, as the books'
// wizard runs them):
//   - the book built whole on the preview, and the peak resident memory it
//     adds (VmHWM, its peak started anew before each book, the free heap
//     handed back first so the memory of what ran before does not hide it),
//   - for the expense, income and non-budgetary ledgers, the time from the
//     command to the first page painted in the preview, whether the book was still being
//     built then, and how soon the command returns once the window closes,
// beside the floor of the same run: raw sqlite3 reading the rows the book is
// made of, every column it reads, in the book's order (the budget lines and
// the journal rows of each line column by line, date and entry; the
// closed-budget rows by year and line; the non-budgetary rows by entry).
// And the books' wizard printing its seven ledgers (the bank book skipped,
// the last step cancelled), beside the same sum of floors; then the wizard
// printing all nine of its books (the bank book of the cash account and 30
// banks, and the formalisation account, too) beside the sum of the nine
// floors (for the two treasury books, each account's rows read as the bank
// book reads them).
// The benchmark uses the books' commands only, so the same source measures
// an older build too.
// Usage: bench_mayores [journal rows ...] [runs | --runs N]: a number from
// 1000 up is a size, a smaller one the runs; with several sizes each is
// measured in a fresh process, then the growth of each figure and of its
// floor from one size to the next is printed. TM_BENCH_LIBRO=text runs only the
// books whose name holds it ("asistente": none, only the seven one after the
// other and the wizard);
// TM_BENCH_DATOS=folder keeps the year made for each size there and starts
// from it on later runs; TM_BENCH_NP_DESDE=bytes moves the journal size from
// which the non-budgetary ledger reads it once.
#include "../Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/print/ShwPreview.h"
#include "books/WizardPrn.h"
#include "books/prnLibrosMayores.h"
#include "engine/LibrosMayores.h"
#include "engine/Tesoreria.h"
#include "books/prnlibrobancos.h"
#include "core/services/Comandos.h"
#include "core/services/Formas.h"
#include "platform/db/Database.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>

namespace {

struct Azar {
    unsigned long long s = 88172645463325252ull;
    unsigned siguiente() { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return static_cast<unsigned>(s >> 11); }
    int hasta(int n) { return static_cast<int>(siguiente() % static_cast<unsigned>(n)); }
};

// Milliseconds for raw sqlite3 to step through each query on its file,
// touching the bytes of every column of every row.
double Cruda(const std::vector<std::pair<QString, QByteArray>>& consultas)
{
    QElapsedTimer r;
    r.start();
    long bytes = 0;
    for (const auto& [fichero, sql] : consultas) {
        sqlite3* s = nullptr;
        sqlite3_open_v2(QFile::encodeName(RutaDatos + fichero).constData(), &s, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(s, sql.constData(), -1, &st, nullptr) != SQLITE_OK)
            std::printf("consulta cruda no válida: %s (%s)\n", sql.constData(), sqlite3_errmsg(s));
        while (sqlite3_step(st) == SQLITE_ROW)
            for (int c = 0, n = sqlite3_column_count(st); c < n; ++c)
                bytes += sqlite3_column_bytes(st, c);
        sqlite3_finalize(st);
        sqlite3_close(s);
    }
    (void)bytes;
    return ms(r);
}

// The journal rows of a current-budget ledger: for each line column, the
// entries whose line there is of the ledger's side, by that line, date and
// entry, with the columns the ledger reads; the spread entries alone for
// PARTIDA3..9.
std::vector<std::pair<QString, QByteArray>> CrudasCorrientes(const char* desde, const char* hasta,
                                                            const char* presupuesto, const char* repartida)
{
    std::vector<std::pair<QString, QByteArray>> c;
    c.emplace_back(QLatin1String(presupuesto) + QStringLiteral(".DB"),
                   QByteArray("SELECT * FROM ") + presupuesto + " ORDER BY CAPITULO, SUBCONCEPTO");
    c.emplace_back(QStringLiteral("TERCEROS.DB"), "SELECT CODIGO, NOMBRE FROM TERCEROS");
    for (int n = 1; n <= 9; ++n) {
        const QByteArray col = n == 1 ? QByteArray("PARTIDA") : "PARTIDA" + QByteArray::number(n);
        QByteArray sql = "SELECT REGISTRO, OPERACION, FECHAA, DESCRIPCION, TERCERO, " + col
                         + ", IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, IMPORTEIRPF"
                         + (n >= 2 ? ", IMPORTE" + QByteArray::number(n) : QByteArray()) + " FROM ASIENTOS WHERE "
                         + col + " >= '" + desde + "' AND " + col + " < '" + hasta + "'";
        if (n >= 3)
            sql += QByteArray(" AND OPERACION = '") + repartida + "'";
        c.emplace_back(QStringLiteral("ASIENTOS.DB"), sql + " ORDER BY " + col + ", FECHAA, REGISTRO");
    }
    return c;
}

std::vector<std::pair<QString, QByteArray>> CrudasCerrados(const char* codigos)
{
    return {{QStringLiteral("ASIENTOS.DB"),
             QByteArray("SELECT EJERCICIO, PARTIDA, FECHAA, OPERACION, REGISTRO, IMPORTEA, IMPORTEIVA, IMPORTESS, "
                        "IMPORTEIRPF, NOMBREPARTIDA, DESCRIPCION FROM ASIENTOS WHERE OPERACION IN (")
                 + codigos + ") ORDER BY EJERCICIO, PARTIDA, FECHAA, REGISTRO"}};
}

// The treasury books read each account's rows by date and entry.
std::vector<std::pair<QString, QByteArray>> CrudasTesoreria(const QStringList& cuentas)
{
    std::vector<std::pair<QString, QByteArray>> c;
    c.emplace_back(QStringLiteral("BANCOS.DB"), "SELECT CODIGO, NOMBRE, DEBE FROM BANCOS ORDER BY CODIGO");
    for (const QString& k : cuentas)
        c.emplace_back(QStringLiteral("ASIENTOS.DB"),
                       "SELECT OPERACION, TESORERIA, TERCERO, IMPORTEA, IMPORTEB, FECHAA, DESCRIPCION FROM ASIENTOS "
                       "WHERE TESORERIA = '" + k.toLatin1() + "' OR TERCERO = '" + k.toLatin1()
                           + "' ORDER BY FECHAA, REGISTRO");
    return c;
}

std::vector<std::pair<QString, QByteArray>> CrudasNoPresupuestarias()
{
    return {{QStringLiteral("SUBCONNP.DB"), "SELECT * FROM SUBCONNP ORDER BY CODIGO"},
            {QStringLiteral("ASIENTOS.DB"),
             "SELECT REGISTRO, OPERACION, PARTIDA2, FECHAA, DESCRIPCION, IMPORTEA, IMPORTEB, IMPORTEIVA, "
             "IMPORTESS, IMPORTEIRPF FROM ASIENTOS WHERE OPERACION IN ('PCTEGRO','PCTEGPO','PCTEGRP','PCTEGAM',"
             "'PCTEGAO','PCTEGRE','PCTEGAD','PCDOGPO','PCTEIRD','PCTEICD','PCTEIRC','PCTEIAM','PCTEIBD','PCTEIDR',"
             "'PCTEIDP','PCTEIDV','PCTEIAD','PCDOIRD','PCDOIDE','NPINGRE','NPGASTO','NPMODIF','NPINIVA','NPPAIVA',"
             "'NPLQIVA','NPGPAAF','NPGPAMS','NPGPARF','NPIPAIF','NPIPAMS','NPINDEU','NPPADEU','NPMVINT') "
             "ORDER BY REGISTRO"}};
}

struct Libro {
    const char* nombre;
    std::function<void()> orden;
    std::deque<QString> clasificaciones;
    std::vector<std::pair<QString, QByteArray>> crudas;
    bool primera;   // measured to its first page too
};

struct Cifras {
    std::vector<double> entero, crudo, pico, primera, cierre;
    int paginas = 0, hechasAlVer = 0;
    bool construyendoAlVer = false;
    QString panel;   // the window's page count when page 1 was painted
};

// A size's figures, each book's or sequence's median time, its floor's and
// its peak, sent to the parent as one "= " line: name|time|floor|peak, the
// fields joined by spaces (no name holds a "|" or a space).
struct Figuras {
    QList<QByteArray> campos;
    void pon(const QByteArray& nombre, double t, double suelo, double pico)
    {
        campos << QByteArray(nombre).trimmed().replace(' ', '_') + '|' + QByteArray::number(t, 'f', 1) + '|'
                      + QByteArray::number(suelo, 'f', 1) + '|' + QByteArray::number(pico, 'f', 1);
    }
    void envia() const { std::printf("= %s\n", campos.join(' ').constData()); }
};

// Each size in a fresh process (what one leaves in memory does not weigh on
// the next), then how each figure grew from one size to the next beside how
// its floor grew.
int VariosTamanos(const QList<int>& tamanos, int nVeces)
{
    std::vector<QList<QByteArray>> porTamano;
    for (const int n : tamanos) {
        porTamano.push_back(EnProcesoNuevo({QString::number(n), QStringLiteral("--runs"), QString::number(nVeces),
                                            QStringLiteral("--hijo")}));
        if (porTamano.back().isEmpty()) {
            std::printf("el tamaño %d no dio sus cifras\n", n);
            return 1;
        }
    }
    for (size_t k = 1; k < porTamano.size(); ++k) {
        std::printf("crecimiento de %d a %d apuntes (x %.1f): tiempo (suelo), pico\n", tamanos[k - 1], tamanos[k],
                    double(tamanos[k]) / tamanos[k - 1]);
        for (const QByteArray& campo : porTamano[k]) {
            const QList<QByteArray> v = campo.split('|');
            for (const QByteArray& antes : porTamano[k - 1]) {
                const QList<QByteArray> u = antes.split('|');
                if (v.size() != 4 || u.size() != 4 || u[0] != v[0])
                    continue;
                const QByteArray nombre = QByteArray(v[0]).replace('_', ' ');
                if (u[2].toDouble() > 0)
                    std::printf("  %-34s x %5.1f (suelo x %5.1f), pico +%.1f -> +%.1f MB\n", nombre.constData(),
                                v[1].toDouble() / u[1].toDouble(), v[2].toDouble() / u[2].toDouble(), u[3].toDouble(),
                                v[3].toDouble());
                else
                    std::printf("  %-34s %.1f -> %.1f ms\n", nombre.constData(), u[1].toDouble(), v[1].toDouble());
            }
        }
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QList<int> tamanos;
    int nVeces = 3;
    bool hijo = false;   // one size of several: its figures go back to the parent too
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a == "--runs" && i + 1 < argc)
            nVeces = std::max(1, std::atoi(argv[++i]));
        else if (a == "--hijo")
            hijo = true;
        else if (const int n = a.toInt(); n >= 1000)
            tamanos << n;
        else if (n > 0)
            nVeces = n;
    }
    if (tamanos.isEmpty())
        tamanos << 100000;
    if (tamanos.size() > 1)
        return VariosTamanos(tamanos, nVeces);
    const int nFilas = tamanos.front();
    // TM_BENCH_NP_DESDE=bytes: the journal size from which the non-budgetary
    // ledger reads the journal once (to compare its two ways at one size).
    if (qEnvironmentVariableIsSet("TM_BENCH_NP_DESDE"))
        FijaLecturaUnicaNoPresupuestaria(qEnvironmentVariable("TM_BENCH_NP_DESDE").toLongLong());

    AnioPrueba anio(QStringLiteral("2024"));
    QStringList gastos, ingresos, tesorerias;
    QElapsedTimer reloj;
    reloj.start();
    // TM_BENCH_DATOS=folder: the year made once for each size is kept there
    // and copied back on later runs (the same rows: the generator is fixed).
    const QString guardados = qEnvironmentVariable("TM_BENCH_DATOS");
    const QString guardado = guardados.isEmpty() ? QString() : guardados + QStringLiteral("/%1/").arg(nFilas);
    const bool copiado = !guardado.isEmpty() && QFileInfo::exists(guardado + QStringLiteral("ASIENTOS.DB"));
    auto copia = [](const QString& de, const QString& a) {
        QDir().mkpath(a);
        for (const QFileInfo& f : QDir(de).entryInfoList(QDir::Files | QDir::Hidden)) {
            QFile::remove(a + f.fileName());
            QFile::copy(f.filePath(), a + f.fileName());
        }
    };
    if (copiado) {
        db::closeAll();
        copia(guardado, RutaDatos);
    }
    tesorerias << CuentaCaja;   // the cash and formalisation accounts come with the year
    for (int i = 1; i <= 30; ++i)
        tesorerias << QStringLiteral("57200000%1").arg(i, 2, 10, QLatin1Char('0'));
    if (!copiado) {
        AnioPrueba::Relleno relleno;
        anio.tercero("0000000001", "PROVEEDOR DE PRUEBA SL");
        for (int i = 1; i <= 30; ++i)
            AnioPrueba::tesoreria(tesorerias[i], QStringLiteral("BANCO NUMERO %1 DE LA PRUEBA").arg(i));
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
                              // One in 64 on the formalisation account.
                              {"TESORERIA", i % 64 == 63 ? CuentaFormalizacion : tesorerias[azar.hasta(31)]},
                              {"IMPORTEA", Importe::desdeCentimos(100 + azar.hasta(90000)).aTexto()},
                              {"IMPORTEB", Importe::desdeCentimos(100 + azar.hasta(90000)).aTexto()},
                              {"IMPORTEIVA", Importe::desdeCentimos(azar.hasta(2000)).aTexto()},
                              {"DESCRIPCION", QStringLiteral("Movimiento número %1").arg(i + 1)}});
        }
        relleno.termina();
        if (!guardado.isEmpty()) {
            db::closeAll();
            copia(RutaDatos, guardado);
        }
    }
    std::printf("datos: 500 partidas, 31 cuentas de tesorería y la de formalización, %d apuntes (%.0f ms para crearlos)\n",
                nFilas, ms(reloj));

    const auto gastosCrudas = CrudasCorrientes("G", "H", "PRESUPUESTOG", "PCTEGAM");
    const auto ingresosCrudas = CrudasCorrientes("I ", "I!", "PRESUPUESTOI", "PCTEIAM");
    std::vector<Libro> libros = {
        {"mayor de gastos        ", [] { ListadoMayorConceptosGastos(); }, {"A", "A"}, gastosCrudas, true},
        {"auxiliar de gastos     ", [] { ListadoAuxiliarMayorGastos(); }, {"A", "A"}, gastosCrudas, false},
        {"gastos cerrados        ", [] { ListadoMayorGastosCerrados(); }, {},
         CrudasCerrados("'PCDOGAP','PCDOGPO','PCDOGRS','PCDOGBO'"), false},
        {"mayor de ingresos      ", [] { ListadoMayorConceptosIngresos(); }, {"A"}, ingresosCrudas, true},
        {"auxiliar de ingresos   ", [] { ListadoAuxiliarMayorIngresos(); }, {"A"}, ingresosCrudas, false},
        {"ingresos cerrados      ", [] { ListadoMayorIngresosCerrados(); }, {},
         CrudasCerrados("'PCDOIAP','PCDOIRD','PCDOIRS','PCDOIBD'"), false},
        {"no presupuestarios     ", [] { ListadoMayorNoPresupuestarios(); }, {}, CrudasNoPresupuestarias(), true},
    };
    // The wizard's two treasury books (as its steps, and each alone).
    const std::vector<Libro> tesoreria = {
        {"libro de bancos        ", [] { ListadoLibroBancos(); }, {}, CrudasTesoreria(tesorerias), false},
        {"formalización          ", [] { ListadoFormalizacion(); }, {}, CrudasTesoreria({CuentaFormalizacion}), false},
    };
    // Each book alone: the seven, then the two treasury books.
    std::vector<const Libro*> solos;
    for (const Libro& l : libros)
        solos.push_back(&l);
    for (const Libro& l : tesoreria)
        solos.push_back(&l);
    std::vector<Cifras> cifras(solos.size());
    std::vector<double> seguidos, seguidosPico, seguidosCrudo, asistente, asistentePico, nueve, nuevePico, nueveCrudo;
    // TM_BENCH_LIBRO: only the books whose name holds it, and no wizard (to
    // look at one book, under a profiler say); "asistente", the seven one after
    // the other and the wizard alone.
    const QString solo = qEnvironmentVariable("TM_BENCH_LIBRO");
    const bool soloAsistente = solo == QLatin1String("asistente");
    for (int vez = 0; vez < nVeces; ++vez) {
        for (size_t k = 0; k < solos.size(); ++k) {
            const Libro& l = *solos[k];
            Cifras& c = cifras[k];
            if (!solo.isEmpty() && (soloAsistente || !QString::fromUtf8(l.nombre).contains(solo)))
                continue;
            // The whole book on the preview, the window not shown; the
            // treasury books over the whole year.
            anio.ui.clasificaciones = l.clasificaciones;
            anio.ui.fechas.clear();
            if (k >= libros.size())
                anio.ui.fechas.push_back(QPair<QString, QString>(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024")));
            VistaPreliminar->muestraModal = [] { return 0; };
            VistaPreliminar->Visor->clear();
            malloc_trim(0);
            const double base = MemoriaMB("VmRSS:");
            ReiniciaPico();
            reloj.restart();
            l.orden();
            c.entero.push_back(ms(reloj));
            c.pico.push_back(MemoriaMB("VmHWM:") - base);
            VistaPreliminar->muestraModal = nullptr;
            c.paginas = VistaPreliminar->Visor->pageCount();
            VistaPreliminar->Visor->clear();

            if (l.primera) {
                // The real modal preview, closed at its first page.
                anio.ui.clasificaciones = l.clasificaciones;
                double t = -1;
                QElapsedTimer desde;
                auto conexion = QObject::connect(VistaPreliminar->Visor, &PrintPreview::pagePainted, [&](int numero) {
                    if (numero == 1 && t < 0) {
                        t = ms(desde);
                        c.construyendoAlVer = VistaPreliminar->Visor->isBuilding();
                        c.hechasAlVer = VistaPreliminar->Visor->pageCount();
                        c.panel = VistaPreliminar->Panel(0);
                        QTimer::singleShot(0, [] { VistaPreliminar->Salir1Click(); });
                        desde.restart();
                    }
                });
                QTimer seguridad;
                seguridad.setSingleShot(true);
                QObject::connect(&seguridad, &QTimer::timeout, [] { VistaPreliminar->Salir1Click(); });
                seguridad.start(900000);
                desde.start();
                // Closed at its first page, the ledger may still be drawn: it stops there.
                Protege([&] { l.orden(); });
                QObject::disconnect(conexion);
                if (t < 0) {
                    std::printf("la vista no pintó su primera página\n");
                    return 1;
                }
                c.primera.push_back(t);
                c.cierre.push_back(ms(desde));
                VistaPreliminar->Visor->clear();
            }
            anio.ui.fechas.clear();   // the formalisation account asks for none
            db::closeAll();
            c.crudo.push_back(Cruda(l.crudas));
        }

        if (!solo.isEmpty() && !soloAsistente)
            continue;
        // The seven one after the other, as the books' wizard runs them.
        VistaPreliminar->muestraModal = [] { return 0; };
        VistaPreliminar->Visor->clear();
        malloc_trim(0);
        const double base = MemoriaMB("VmRSS:");
        ReiniciaPico();
        reloj.restart();
        for (const Libro& l : libros) {
            anio.ui.clasificaciones = l.clasificaciones;
            VistaPreliminar->Visor->clear();
            l.orden();
        }
        seguidos.push_back(ms(reloj));
        seguidosPico.push_back(MemoriaMB("VmHWM:") - base);
        VistaPreliminar->Visor->clear();

        // The wizard: each of its showings answered by a button; with
        // todos, every book printed, else the bank book skipped and the last
        // step cancelled.
        auto asistenteDeLibros = [&](bool todos, std::vector<double>& tiempos, std::vector<double>& picos) {
            std::deque<QString> clasificaciones;
            for (const Libro& l : libros)
                clasificaciones.insert(clasificaciones.end(), l.clasificaciones.begin(), l.clasificaciones.end());
            anio.ui.clasificaciones = clasificaciones;
            if (todos)
                anio.ui.fechas.push_back(QPair<QString, QString>(QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024")));
            int vista = 0;
            const ManejadorModal previo = EstableceManejadorModal([&](QDialog* d) {
                auto* w = qobject_cast<TFrmWizardPrn*>(d);
                if (!w)
                    return d->exec();
                const int n = vista++;
                (todos ? w->BtnPrn : n == 0 ? w->BtnSig : n <= 7 ? w->BtnPrn : w->BtnCancel)->click();
                return w->result();
            });
            VistaPreliminar->muestraModal = [] { return 0; };
            VistaPreliminar->Visor->clear();
            malloc_trim(0);
            const double baseAsistente = MemoriaMB("VmRSS:");
            ReiniciaPico();
            reloj.restart();
            EjecutaComando(QStringLiteral("ImprimirtodoslibrosClick"));
            tiempos.push_back(ms(reloj));
            if (todos && (!anio.ui.fechas.empty() || vista != 9))
                std::printf("el asistente no imprimió sus nueve libros (%d vistas)\n", vista);
            picos.push_back(MemoriaMB("VmHWM:") - baseAsistente);
            EstableceManejadorModal(previo);
            VistaPreliminar->muestraModal = nullptr;
            VistaPreliminar->Visor->clear();
            db::closeAll();
        };
        asistenteDeLibros(false, asistente, asistentePico);
        asistenteDeLibros(true, nueve, nuevePico);
        double suma = 0;
        for (const Libro& l : libros)
            suma += Cruda(l.crudas);
        double sumaTesoreria = 0;
        for (const Libro& l : tesoreria)
            sumaTesoreria += Cruda(l.crudas);
        nueveCrudo.push_back(suma + sumaTesoreria);
        seguidosCrudo.push_back(suma);
    }

    std::printf("%d apuntes, medianas de %d veces (picos: el mayor); suelo: sqlite3 crudo leyendo las mismas filas "
                "en el mismo orden\n",
                nFilas, nVeces);
    Figuras figuras;
    for (size_t k = 0; k < solos.size(); ++k) {
        const Cifras& c = cifras[k];
        if (c.entero.empty())
            continue;
        const double e = mediana(c.entero), s = mediana(c.crudo);
        figuras.pon(solos[k]->nombre, e, s, *std::max_element(c.pico.begin(), c.pico.end()));
        if (solos[k]->primera)
            figuras.pon(QByteArray(solos[k]->nombre).trimmed() + ", primera página", mediana(c.primera), 0, 0);
        const double me = *std::min_element(c.entero.begin(), c.entero.end());
        const double ms_ = *std::min_element(c.crudo.begin(), c.crudo.end());
        std::printf("%s entero %9.1f ms, suelo %8.1f ms (x %.2f; mínimos %.1f / %.1f ms, x %.2f), %6d páginas, "
                    "pico +%.1f MB\n",
                    solos[k]->nombre, e, s, e / s, me, ms_, me / ms_, c.paginas,
                    *std::max_element(c.pico.begin(), c.pico.end()));
        if (solos[k]->primera)
            std::printf("%s primera página %8.1f ms (x %.2f del suelo entero), %s (%d páginas hechas, \"%s\"); "
                        "cerrada, la orden vuelve en %.1f ms\n",
                        solos[k]->nombre, mediana(c.primera), mediana(c.primera) / s,
                        c.construyendoAlVer ? "aún en construcción" : "ya construido", c.hechasAlVer,
                        qPrintable(c.panel), mediana(c.cierre));
    }
    if (!solo.isEmpty() && !soloAsistente) {
        if (hijo)
            figuras.envia();
        VistaPreliminar.libera();
        return 0;
    }
    const double w = mediana(seguidos), ws = mediana(seguidosCrudo);
    std::printf("los siete seguidos       %9.1f ms, suma de suelos %8.1f ms (x %.2f), pico +%.1f MB\n", w, ws, w / ws,
                *std::max_element(seguidosPico.begin(), seguidosPico.end()));
    const double a = mediana(asistente);
    std::printf("asistente de libros      %9.1f ms, suma de suelos %8.1f ms (x %.2f), pico +%.1f MB\n", a, ws, a / ws,
                *std::max_element(asistentePico.begin(), asistentePico.end()));
    const double n9 = mediana(nueve), n9s = mediana(nueveCrudo);
    std::printf("asistente, nueve pasos   %9.1f ms, suma de suelos %8.1f ms (x %.2f), pico +%.1f MB\n", n9, n9s,
                n9 / n9s, *std::max_element(nuevePico.begin(), nuevePico.end()));
    if (hijo) {
        figuras.pon("los siete seguidos", w, ws, *std::max_element(seguidosPico.begin(), seguidosPico.end()));
        figuras.pon("asistente de libros", a, ws, *std::max_element(asistentePico.begin(), asistentePico.end()));
        figuras.pon("asistente, nueve pasos", n9, n9s, *std::max_element(nuevePico.begin(), nuevePico.end()));
        figuras.envia();
    }
    VistaPreliminar.libera();
    return 0;
}
