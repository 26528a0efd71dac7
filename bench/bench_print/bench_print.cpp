// Printing benchmark (not a test): how fast report pages are built, saved as
// PDF and first shown in the preview window.
//
//   bench_print [--pages N] [--repeat R] [--keep FOLDER] [case ...]
//
// Each case is a named function in `casos` below; add a report's case there
// (it draws through VistaPreliminar like the report itself) and it is timed
// the same way. With no case names every case runs.
#include "core/print/ShwPreview.h"
#include "core/services/ServiciosConsola.h"
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

struct Ajustes {
    int paginas = 200;
    int repeticiones = 3;
    QString carpeta;             // where PDFs are written
};

// One measure of a run: a name, a value and its unit.
struct Medida {
    QString nombre;
    double valor;
    QString unidad;
};

struct Caso {
    const char* nombre;
    const char* descripcion;
    std::function<std::vector<Medida>(const Ajustes&)> corre;
};


// A landscape listing as the budget reports draw it: the entity header, a
// title, a framed grid of 8 columns and 37 body rows of 4 mm on every page.
void dibujaListadoDenso(TVisor& v, int paginas)
{
    v.setOrientation(QPageLayout::Landscape);
    v.beginDoc();
    const int cols[] = {10, 30, 120, 150, 180, 210, 240, 287};
    for (int p = 0; p < paginas; ++p) {
        if (p > 0)
            v.newPage();
        v.PintaCaja(58, 10, 238, 27, 5, 1, 1);
        v.PintaTexto(60, 12, "Entidad Local:", "Arial", 10, 0, 0, 0);
        v.PintaTexto(97, 12, "AYUNTAMIENTO DE VILLANUEVA DEL CAMPO DE ABAJO", "Arial", 10, 1, 0, 0);
        v.PintaTexto(60, 17, "Provincia:", "Arial", 10, 0, 0, 0);
        v.PintaTexto(97, 17, "VALLADOLID", "Arial", 10, 1, 0, 0);
        v.PintaTexto(208, 17, "N.I.F.:", "Arial", 10, 0, 0, 1);
        v.PintaTexto(210, 17, "P4712345A", "Arial", 10, 1, 0, 0);
        v.PintaTexto(60, 22, "Comunidad Autónoma:", "Arial", 10, 0, 0, 0);
        v.PintaTexto(97, 22, "CASTILLA Y LEON", "Arial", 10, 1, 0, 0);
        v.PintaTexto(208, 22, "Ejercicio:", "Arial", 10, 0, 0, 1);
        v.PintaTexto(210, 22, "2013", "Arial", 10, 1, 0, 0);
        v.PintaTexto(148, 31, "LIQUIDACION DEL PRESUPUESTO DE GASTOS", "Arial", 14, 5, 0, 2);
        v.PintaCaja(10, 38, 287, 200, 5, 1, 1);
        v.PintaLinea(10, 46, 287, 46, 5, 0);
        for (int c = 1; c < 7; ++c)
            v.PintaLinea(cols[c], 38, cols[c], 200, 5, 0);
        const char* heads[] = {"Partida", "Descripción", "Créditos Iniciales", "Modificaciones",
                               "Créditos Definitivos", "Obligaciones", "Pagos"};
        for (int c = 0; c < 7; ++c)
            v.PintaTexto((cols[c] + cols[c + 1]) / 2, 40, heads[c], "Arial", 7, 1, 0, 2);
        for (int r = 0; r < 37; ++r) {
            const int y = 48 + r * 4;
            v.PintaTexto(12, y, QStringLiteral("%1.%2.00").arg(1 + r % 9).arg(100 + r * 7), "Arial", 8, 0, 0, 0);
            v.PintaTexto(32, y, QStringLiteral("Retribuciones básicas del personal funcionario %1").arg(p * 37 + r),
                         "Arial", 8, 0, 0, 0);
            for (int c = 2; c < 7; ++c)
                v.PintaTexto(cols[c + 1] - 2, y, QStringLiteral("%1.%2,%3").arg(1 + (r * c) % 900)
                                                      .arg(100 + p % 900).arg(10 + r % 90), "Arial", 8, 0, 0, 1);
        }
    }
    v.endDoc();
}

double segundos(const QElapsedTimer& t) { return t.nsecsElapsed() / 1e9; }

std::vector<Medida> casoListadoDenso(const Ajustes& a)
{
    TVistaPreliminar& vista = *VistaPreliminar;
    std::vector<Medida> m;

    QElapsedTimer t;
    t.start();
    dibujaListadoDenso(*vista.Visor, a.paginas);
    const double construir = segundos(t);
    m.push_back({"construir", a.paginas / construir, "páginas/s"});

    const QString pdf = a.carpeta + "/listado_denso.pdf";
    t.restart();
    const bool ok = vista.GuardaComoPDF(pdf);
    const double guardar = segundos(t);
    m.push_back({"guardar PDF", ok ? a.paginas / guardar : 0, "páginas/s"});
    m.push_back({"tamaño PDF", QFileInfo(pdf).size() / 1024.0, "KiB"});

    // Time to the first page painted in the window, from show().
    vista.resize(1200, 850);
    bool pintada = false;
    auto c = QObject::connect(vista.Visor, &PrintPreview::pagePainted, [&] { pintada = true; });
    t.restart();
    vista.show();
    while (!pintada && t.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    m.push_back({"primera página en pantalla", segundos(t) * 1000, "ms"});
    QObject::disconnect(c);

    // Repainting the current page (scrolling, zoom).
    constexpr int vueltas = 20;
    t.restart();
    for (int i = 0; i < vueltas; ++i)
        vista.Visor->viewport()->repaint();
    m.push_back({"repintar página", segundos(t) * 1000 / vueltas, "ms"});
    vista.hide();
    return m;
}

const std::vector<Caso> casos = {
    {"listado_denso", "listado apaisado de líneas densas (37 filas x 7 columnas por página)", casoListadoDenso},
};

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ServiciosConsola ui;
    EstableceUi(&ui);

    Ajustes a;
    QStringList elegidos;
    QString conservar;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--pages" && i + 1 < args.size())
            a.paginas = std::max(1, args[++i].toInt());
        else if (args[i] == "--repeat" && i + 1 < args.size())
            a.repeticiones = std::max(1, args[++i].toInt());
        else if (args[i] == "--keep" && i + 1 < args.size())
            conservar = args[++i];
        else
            elegidos << args[i];
    }
    QTemporaryDir tmp;
    a.carpeta = conservar.isEmpty() ? tmp.path() : conservar;
    QDir().mkpath(a.carpeta);

    std::printf("bench_print: %d páginas, %d repeticiones (mejor / mediana)\n", a.paginas, a.repeticiones);
    for (const Caso& caso : casos) {
        if (!elegidos.isEmpty() && !elegidos.contains(caso.nombre))
            continue;
        std::printf("\n%s: %s\n", caso.nombre, caso.descripcion);
        std::vector<std::vector<Medida>> vueltas;
        for (int r = 0; r < a.repeticiones; ++r)
            vueltas.push_back(caso.corre(a));
        for (size_t i = 0; i < vueltas[0].size(); ++i) {
            std::vector<double> v;
            for (const auto& vu : vueltas)
                v.push_back(vu[i].valor);
            std::sort(v.begin(), v.end());
            const bool mayorEsMejor = vueltas[0][i].unidad.endsWith("/s");
            const double mejor = mayorEsMejor ? v.back() : v.front();
            std::printf("  %-28s %10.1f  %10.1f  %s\n", qPrintable(vueltas[0][i].nombre), mejor,
                        v[v.size() / 2], qPrintable(vueltas[0][i].unidad));
        }
    }
    VistaPreliminar.libera();
    EstableceUi(nullptr);
    return 0;
}
