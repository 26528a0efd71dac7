// Expense liquidation of a large year: 500 budget lines and 100,000 journal
// rows. Measures
//   - the recomputation of the execution columns alone,
//   - the recomputation of both budget tables up to 30 June, beside raw
//     sqlite3 scanning the journal columns it reads (the floor of anything
//     that must look at every entry), as a ratio from the same run,
//   - building the report (recomputation included) and saving it as PDF
//     through the preview, as pages per second,
//   - the time from the menu command to the first page painted in the
//     preview window.
// Usage: bench_liquidacion [lines] [journal rows] [runs] [solo-recalculo]
// With a fourth argument "recalculo" only the recomputations are timed.
#include "../Cronometro.h"
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "core/services/Mensajes.h"
#include "core/print/ShwPreview.h"
#include "platform/db/Database.h"
#include "reports/prnLiquidacionPpto.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {


struct Azar {
    unsigned long long s = 88172645463325252ull;
    unsigned siguiente() { s ^= s << 13; s ^= s >> 7; s ^= s << 17; return static_cast<unsigned>(s >> 11); }
    int hasta(int n) { return static_cast<int>(siguiente() % static_cast<unsigned>(n)); }
};

QString TextoImporte(int centimos)
{
    return Importe::desdeCentimos(centimos).aTexto();
}

// 500 lines spread over five areas and every chapter but 5.
std::vector<QString> CreaPresupuesto(int lineas)
{
    std::vector<QString> claves;
    const char areas[] = {'1', '2', '3', '4', '9'};
    const char capitulos[] = {'1', '2', '3', '4', '6', '7', '8', '9'};
    for (int i = 0; i < lineas; ++i) {
        const QChar area = QLatin1Char(areas[i % 5]);
        const int resto = i / 5;
        const QChar capitulo = QLatin1Char(capitulos[resto % 8]);
        const int k = resto / 8;   // 0..12
        const QString concepto = QString(capitulo) + QString::number(k % 10) + QString::number(k / 10);
        const QString sub = concepto + QStringLiteral(".") + QStringLiteral("%1").arg(i % 100, 2, 10, QLatin1Char('0'));
        claves.push_back(AnioPrueba::gasto(
            area, sub, QStringLiteral("Aplicación presupuestaria número %1 de la prueba de rendimiento").arg(i + 1),
            TextoImporte(1000000 + 137 * i)));
    }
    return claves;
}

void CreaDiario(const std::vector<QString>& claves, int filas)
{
    Azar azar;
    const int ejercicio = Ejercicio.toInt();
    auto clave = [&] { return claves[static_cast<size_t>(azar.hasta(static_cast<int>(claves.size())))]; };
    for (int i = 0; i < filas; ++i) {
        AnioPrueba::Apunte x;
        x.fecha = QDate(ejercicio, 1, 1).addDays(azar.hasta(365)).toString(QStringLiteral("dd/MM/yyyy"));
        x.descripcion = QStringLiteral("Movimiento %1").arg(i + 1);
        x.partida = clave();
        const int a = 100 + azar.hasta(500000);
        switch (i % 10) {
        case 0: case 1: case 2: x.operacion = QStringLiteral("PCTEGRO"); break;
        case 3: case 4:
            x.operacion = QStringLiteral("PCTEGPO");
            x.importeB = TextoImporte(a);
            x.iva = TextoImporte(a / 21);
            x.ss = TextoImporte(a / 20);
            x.irpf = TextoImporte(a / 15);
            break;
        case 5: x.operacion = QStringLiteral("PCTEGCO"); break;
        case 6: x.operacion = QStringLiteral("PCTEGAC"); break;
        case 7:
            x.operacion = QStringLiteral("MCTRFCR");
            x.partida2 = clave();
            break;
        case 8:
            x.operacion = QStringLiteral("PCTEGAM");
            for (int n = 2; n <= 4; ++n)
                x.multi.append({clave(), TextoImporte(100 + azar.hasta(10000))});
            break;
        default: x.operacion = QStringLiteral("PCTEGAD"); break;
        }
        x.importeA = TextoImporte(a);
        AnioPrueba::anota(x);
    }
}

double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Raw sqlite3 stepping through the journal columns the budget figures read
// (the operation, the lines, the amounts and the date), touching every value.
double ScanCrudo()
{
    const QString fichero = db::resolveTableFile(RutaDatos, QStringLiteral("ASIENTOS.DB"));
    sqlite3* c = nullptr;
    sqlite3_open_v2(QFile::encodeName(fichero).constData(), &c, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(c, "SELECT OPERACION, PARTIDA, PARTIDA2, PARTIDA3, PARTIDA4, PARTIDA5, PARTIDA6, "
                          "PARTIDA7, PARTIDA8, PARTIDA9, IMPORTEA, IMPORTEB, IMPORTEIVA, IMPORTESS, "
                          "IMPORTEIRPF, IMPORTE2, IMPORTE3, IMPORTE4, IMPORTE5, IMPORTE6, IMPORTE7, "
                          "IMPORTE8, IMPORTE9, FECHAA FROM ASIENTOS", -1, &s, nullptr);
    QElapsedTimer r;
    r.start();
    size_t bytes = 0;
    while (sqlite3_step(s) == SQLITE_ROW)
        for (int i = 0; i < 24; ++i)
            bytes += size_t(sqlite3_column_bytes(s, i)) + (sqlite3_column_text(s, i) ? 1 : 0);
    const double t = double(r.nsecsElapsed()) / 1e6;
    sqlite3_finalize(s);
    sqlite3_close(c);
    if (bytes == 0)
        std::fprintf(stderr, "empty scan\n");
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int nLineas = argc > 1 ? std::atoi(argv[1]) : 500;
    const int nFilas = argc > 2 ? std::atoi(argv[2]) : 100000;
    const int nVeces = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
    const bool soloRecalculo = argc > 4 && QByteArray(argv[4]) == "recalculo";

    AnioPrueba anio(QStringLiteral("2024"));
    const QString programa = anio.programa();

    QElapsedTimer reloj;
    reloj.start();
    {
        AnioPrueba::Relleno relleno;
        CreaDiario(CreaPresupuesto(nLineas), nFilas);
        relleno.termina();
    }
    std::printf("datos: %d partidas, %d apuntes (%.0f ms para crearlos)\n", nLineas, nFilas,
                static_cast<double>(reloj.elapsed()));

    // Up to 30 June, both tables, beside the raw scan, alternating.
    std::vector<double> junio, crudo;
    for (int i = 0; i < nVeces; ++i) {
        reloj.restart();
        RecalculaPresupuestoGastos(true);
        RecalculaPresupuestoIngresos(true);
        junio.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
        db::closeAll();
        crudo.push_back(ScanCrudo());
    }
    std::printf("recálculo hasta el 30 de junio, gastos e ingresos: %.1f ms   raw sqlite3 scan of the journal "
                "%.1f ms   ratio %.2f (aim: 3)\n",
                Mediana(junio), Mediana(crudo), Mediana(junio) / Mediana(crudo));

    std::vector<double> recalculo, construccion, pdf;
    int paginas = 0;
    const QString fichero = programa + QStringLiteral("liquidacion.pdf");
    for (int i = 0; i < nVeces; ++i) {
        reloj.restart();
        RecalculaPresupuestoGastos(false);
        recalculo.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
        if (soloRecalculo)
            continue;

        reloj.restart();
        ListaLiquidacionGastos(false);
        construccion.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
        paginas = VistaPreliminar->Visor->pageCount();

        reloj.restart();
        if (!VistaPreliminar->GuardaComoPDF(fichero))
            return 1;
        pdf.push_back(static_cast<double>(reloj.nsecsElapsed()) / 1e6);
    }
    if (soloRecalculo) {
        std::printf("recálculo de PRESUPUESTOG.DB: %.1f ms (mediana de %d)\n", Mediana(recalculo), nVeces);
        VistaPreliminar.libera();
        return 0;
    }
    const double tConstruccion = Mediana(construccion);
    const double tPdf = Mediana(pdf);
    std::printf("recálculo de PRESUPUESTOG.DB: %.1f ms (mediana de %d)\n", Mediana(recalculo), nVeces);
    std::printf("listado (recálculo incluido): %d páginas en %.1f ms\n", paginas, tConstruccion);
    std::printf("PDF: %.1f ms, %lld bytes\n", tPdf, static_cast<long long>(QFileInfo(fichero).size()));
    std::printf("listado + PDF: %.1f ms, %.1f páginas/s\n", tConstruccion + tPdf,
                paginas * 1000.0 / (tConstruccion + tPdf));

    // Time to the first page shown: the real modal preview, closed as soon
    // as its first page has been painted.
    std::vector<double> primera;
    for (int i = 0; i < nVeces; ++i) {
        double ms = -1;
        QElapsedTimer desde;
        auto conexion = QObject::connect(VistaPreliminar->Visor, &PrintPreview::pagePainted, [&](int numero) {
            if (numero == 1 && ms < 0) {
                ms = static_cast<double>(desde.nsecsElapsed()) / 1e6;
                QTimer::singleShot(0, [] { VistaPreliminar->Salir1Click(); });
            }
        });
        QTimer seguridad;
        seguridad.setSingleShot(true);
        QObject::connect(&seguridad, &QTimer::timeout, [] { VistaPreliminar->Salir1Click(); });
        seguridad.start(120000);
        desde.start();
        // Closed at its first page, the printout may still be drawn: it stops there.
        Protege([] { ListaLiquidacionGastos(true); });
        QObject::disconnect(conexion);
        if (ms < 0) {
            std::printf("la vista no pintó su primera página\n");
            return 1;
        }
        primera.push_back(ms);
    }
    std::printf("primera página en la vista: %.1f ms (mediana de %d)\n", Mediana(primera), nVeces);

    VistaPreliminar.libera();
    return 0;
}
