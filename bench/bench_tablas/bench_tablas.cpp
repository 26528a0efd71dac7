// Times the list of third parties (TMuestraTablas, letter "T") on a year of
// 20,000 third parties: from show to the first page painted, and a
// type-ahead key to the nearest name. Beside them, from the same run: the
// two queries the list rests on (count and first page, through the same
// layer) and reading the whole table with raw sqlite3, which a list loaded
// eagerly would pay at least.
//
//   bench_tablas [third parties] [runs]
#include "bench/Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "core/ModeloTabla.h"
#include "masterdata/ShwTablas.h"
#include "engine/TblUtils.h"
#include "engine/Ui.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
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

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int filas = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int vueltas = argc > 2 ? std::max(1, std::atoi(argv[2])) : 15;
    // The shared year fixture: a program folder from the built BASES and a
    // checked year folder, with scripted answers to anything it asks.
    AnioPrueba anio(QStringLiteral("2026"));
    creaTerceros(filas);
    std::printf("third parties: %d\n", filas);

    // The list, from show to its first page painted, on a fresh session each run.
    std::vector<double> abrir, tecla, consultas, crudo;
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
            MuestraTablas->Browse->viewport()->repaint();
            tecla.push_back(ms(u));
            QKeyEvent b(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b"));
            QApplication::sendEvent(MuestraTablas->Browse, &b);
        }
        MuestraTablas->reject();

        // The queries the list rests on, through the same layer, fresh session.
        db::closeAll();
        QElapsedTimer c;
        c.start();
        {
            db::Query n(RutaDatos, QStringLiteral("SELECT COUNT(*) FROM TERCEROS"));
            n.open();
            db::Query p(RutaDatos, QStringLiteral("SELECT CODIGO, NOMBRE FROM TERCEROS ORDER BY (NOMBRE) "
                                                  "COLLATE ES_CI, CODIGO LIMIT 128 OFFSET 0"));
            int k = 0;
            for (p.open(); !p.eof(); p.next())
                k += p.asString(1).size();
            (void)k;
        }
        consultas.push_back(ms(c));

        // Reading every row with raw sqlite3: the floor of an eager list.
        crudo.push_back(
            LecturaCruda(RutaDatos + QStringLiteral("TERCEROS.DB"), "SELECT CODIGO, NOMBRE FROM TERCEROS ORDER BY NOMBRE", 1));
    }
    const double a = mediana(abrir), k = mediana(tecla), q = mediana(consultas), c = mediana(crudo);
    std::printf("list shown with its first page:        median %7.2f ms (goal < 150 ms)\n", a);
    std::printf("type-ahead key to the nearest name:    median %7.2f ms (goal < 20 ms)\n", k);
    std::printf("count + first page through the layer:  median %7.2f ms  (list / queries = %.1f)\n", q, a / q);
    std::printf("every row read with raw sqlite3:       median %7.2f ms  (list / eager floor = %.2f)\n", c, a / c);
    db::closeAll();
    return 0;
}
