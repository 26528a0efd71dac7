// Helper of the crash test: posts entries into a year folder, one after the
// other, printing each number written, until it is killed (or fails, as on a
// full disk: the error goes to the error stream). With "comprueba" it runs
// the table check of the year instead.
//   posting_hijo <program folder> <year> [comprueba]
#include "ApunteDePrueba.h"
#include "engine/Globales.h"
#include "core/ServiciosConsola.h"
#include "engine/TblUtils.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    ServiciosConsola ui;
    EstableceUi(&ui);
    PonRutaPrograma(QString::fromLocal8Bit(argv[1]));
    PonEjercicio(QString::fromLocal8Bit(argv[2]));
    Vinculacion = QStringLiteral("4");
    try {
        if (argc > 3 && QByteArray(argv[3]) == "comprueba") {
            CompruebaTablas();
            return 0;
        }
        db::Query q(RutaDatos, QStringLiteral("SELECT MAX(REGISTRO) FROM ASIENTOS"));
        q.open();
        int n = q.isNull(0) ? 1 : int(q.asInteger(0)) + 1;
        q.close();
        for (;; ++n) {
            const int r = PasaALibros(ApunteDePrueba(n));
            if (r != n)
                return 3;
            std::printf("%d\n", r);
            std::fflush(stdout);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
