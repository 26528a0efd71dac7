// Helper of the crash test: posts entries into a year folder, one after the
// other, printing each number written, until it is killed.
//   posting_hijo <program folder> <year>
#include "ApunteDePrueba.h"
#include "core/Globales.h"
#include "core/ServiciosConsola.h"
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
