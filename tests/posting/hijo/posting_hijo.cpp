// Helper of the crash test: posts entries into a year folder, one after the
// other, printing each number written, until it is killed.
//   posting_hijo <program folder> <year>
#include "ApunteDePrueba.h"
#include "core/Globales.h"
#include "core/Ui.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <cstdio>

namespace {
class SinVentanas final : public Servicios {
public:
    int mensaje(const QString& t, int, Botones) override { std::fprintf(stderr, "%s\n", qPrintable(t)); return mrOk; }
    void aviso(const QString& t, const QString&, bool) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    void error(const QString& t) override { std::fprintf(stderr, "%s\n", qPrintable(t)); }
    std::unique_ptr<Espera> espera(const QString&, const QString&) override
    {
        struct E final : Espera { void ponTexto(const QString&) override {} };
        return std::make_unique<E>();
    }
    bool pideTexto(const QString&, const QString&, QString&) override { return false; }
    QString seleccionaCarpeta(const QString&) override { return {}; }
    void procesaEventos() override {}
};
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3)
        return 2;
    SinVentanas ui;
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
