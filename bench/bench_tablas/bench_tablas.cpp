// Times the list of third parties (TMuestraTablas, letter "T") on a year of
// 20,000 third parties (200,000 from the command line): from show to the
// first page painted, and a type-ahead key to the nearest name. Beside
// them, from the same run: the first page the list rests on (through the
// same layer), raw sqlite3 seeking a name on the name index and reading the
// rows around it (the floor of a key), and reading the whole table with raw
// sqlite3, which a list loaded eagerly would pay at least. Last, the list
// scrolled page by page from its first row to its last: the rows the model
// holds at the end and the resident memory the walk added.
//
//   bench_tablas [third parties] [runs]     (e.g. 20000 and 200000)
#include "bench/Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwTablas.h"
#include "engine/TblUtils.h"
#include "engine/Ui.h"
#include "platform/db/Database.h"
#include "platform/db/EsCi.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const char* kApellidos[] = {"GARCÍA", "FERNÁNDEZ", "GONZÁLEZ", "RODRÍGUEZ", "LÓPEZ", "MARTÍNEZ", "SÁNCHEZ",
                            "PÉREZ", "GÓMEZ", "MARTÍN", "JIMÉNEZ", "RUIZ", "HERNÁNDEZ", "DÍAZ", "MORENO",
                            "MUÑOZ", "ÁLVAREZ", "ROMERO", "ALONSO", "NÚÑEZ", "IBÁÑEZ", "ZAPATA", "OCHOA"};

void creaTerceros(int n)
{
    db::Transaction t(RutaDatos);
    db::Query q(RutaDatos, QStringLiteral("INSERT INTO TERCEROS (CODIGO, NOMBRE, DOCUMENTO, DIRECCION, "
                                          "POBLACION, INGRESOS, GASTOS) VALUES (?, ?, ?, ?, ?, '0', '0')"));
    for (int i = 0; i < n; ++i) {
        q.clearBindings();
        q.addBind(FormatoCodigo10(i + 1));
        q.addBind(QStringLiteral("%1 %2, %3").arg(QString::fromUtf8(kApellidos[i % 23]),
                                                  QString::fromUtf8(kApellidos[(i / 23) % 23]))
                      .arg(i));
        q.addBind(QStringLiteral("%1X").arg(10000000 + i));
        q.addBind(QStringLiteral("CALLE MAYOR %1").arg(i % 200));
        q.addBind(QStringLiteral("VALDORIA"));
        q.exec();
    }
    t.commit();
}

int esCi(void*, int na, const void* a, int nb, const void* b)
{
    return db::detail::esCiCompareUtf8(static_cast<const char*>(a), na, static_cast<const char*>(b), nb);
}

// Raw sqlite3 opening the table, seeking the first name at or after
// `nombre` on the name index and reading the rows a list shows around it.
double BusquedaCruda(const QString& fichero, const char* nombre)
{
    QElapsedTimer r;
    r.start();
    sqlite3* s = nullptr;
    sqlite3_open_v2(QFile::encodeName(fichero).constData(), &s, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_create_collation_v2(s, "ES_CI", SQLITE_UTF8, nullptr, esCi, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "SELECT CODIGO, NOMBRE FROM TERCEROS WHERE NOMBRE COLLATE ES_CI >= ? "
                          "ORDER BY NOMBRE COLLATE ES_CI, CODIGO LIMIT 160", -1, &st, nullptr);
    sqlite3_bind_text(st, 1, nombre, -1, SQLITE_STATIC);
    long bytes = 0;
    while (sqlite3_step(st) == SQLITE_ROW)
        bytes += sqlite3_column_bytes(st, 1);
    sqlite3_finalize(st);
    sqlite3_close(s);
    (void)bytes;
    return ms(r);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program runs the engine without its count of memory; this
    // benchmark reports the engine's share, so it counts again.
    sqlite3_shutdown();
    sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 1);
    sqlite3_initialize();
    QApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int vueltas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    // The shared year fixture: a program folder from the built BASES and a
    // checked year folder, with scripted answers to anything it asks.
    AnioPrueba anio(QStringLiteral("2026"));
    creaTerceros(filas);
    std::printf("third parties: %d\n", filas);

    // The list, from show to its first page painted, on a fresh session each run.
    std::vector<double> abrir, tecla, consultas, crudo, busqueda;
    for (int v = 0; v < vueltas; ++v) {
        db::closeAll();
        QElapsedTimer t;
        t.start();
        MuestraTablas->Tipo = QStringLiteral("T");
        MuestraTablas->show();
        MuestraTablas->Browse->viewport()->repaint();
        abrir.push_back(ms(t));

        // Type-ahead: one letter, to the nearest name, painted.
        const char* letras = "MNGZ";
        for (int k = 0; k < 4; ++k) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_A + (letras[k] - 'A'), Qt::NoModifier, QString(QChar(letras[k])));
            QElapsedTimer u;
            u.start();
            QApplication::sendEvent(MuestraTablas->Browse, &e);
            QApplication::processEvents();   // the rows the grid reads before the window
            MuestraTablas->Browse->viewport()->repaint();
            tecla.push_back(ms(u));
            QKeyEvent b(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
            QApplication::sendEvent(MuestraTablas->Browse, &b);
        }
        MuestraTablas->reject();

        // The first page the list rests on, through the same layer, fresh session.
        db::closeAll();
        QElapsedTimer c;
        c.start();
        {
            db::Query p(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE FROM TERCEROS ORDER BY (NOMBRE) "
                                                  "COLLATE ES_CI, CODIGO LIMIT 513"));
            int k = 0;
            for (p.open(); !p.eof(); p.next())
                k += p.asString(1).size();
            (void)k;
        }
        consultas.push_back(ms(c));

        // Raw sqlite3 seeking each of the letters: the floor of a key.
        for (const char* l : {"M", "N", "G", "Z"})
            busqueda.push_back(BusquedaCruda(RutaDatos + QStringLiteral("TERCEROS.DB"), l));

        // Reading every row with raw sqlite3: the floor of an eager list.
        crudo.push_back(
            LecturaCruda(RutaDatos + QStringLiteral("TERCEROS.DB"), "SELECT CODIGO, NOMBRE FROM TERCEROS ORDER BY NOMBRE", 1));
    }
    const double a = mediana(abrir), k = mediana(tecla), q = mediana(consultas), c = mediana(crudo),
                 b = mediana(busqueda);
    std::printf("list shown with its first page:        median %7.2f ms (goal < 150 ms)\n", a);
    std::printf("type-ahead key to the nearest name:    median %7.2f ms (goal < 20 ms; / seek floor = %.1f)\n", k, k / b);
    std::printf("first page through the layer:          median %7.2f ms  (list / query = %.1f)\n", q, a / q);
    std::printf("name seek + rows around it, raw:       median %7.2f ms\n", b);
    std::printf("every row read with raw sqlite3:       median %7.2f ms  (list / eager floor = %.2f)\n", c, a / c);

    // The whole list walked to its end as the user drags down a page at a
    // time: the grid fetches as it reaches the bottom.
    db::closeAll();
    MuestraTablas->Tipo = QStringLiteral("T");
    MuestraTablas->show();
    QApplication::processEvents();
    QTableView* rejilla = MuestraTablas->Browse;
    QAbstractItemModel* modelo = rejilla->model();
    const long antesPaseo = ResidenteKb();
    const long long sqliteAntes = sqlite3_memory_used();
    QElapsedTimer w;
    w.start();
    int pasos = 0;
    for (; modelo->canFetchMore({}) && pasos < 4 * filas; ++pasos) {
        rejilla->verticalScrollBar()->setValue(rejilla->verticalScrollBar()->maximum());
        QApplication::processEvents();
    }
    const double paseo = ms(w);
    const long despuesPaseo = ResidenteKb();
    std::printf("walked to the last row: %d steps, %.0f ms; rows held %d; resident memory added %ld kB "
                "(of which SQLite's own %lld kB)\n",
                pasos, paseo, modelo->rowCount(), despuesPaseo - antesPaseo, (sqlite3_memory_used() - sqliteAntes) / 1024);
    MuestraTablas->reject();
    db::closeAll();
    return 0;
}
