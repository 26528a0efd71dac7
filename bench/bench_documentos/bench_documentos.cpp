// A run of payment orders by date range: 1,000 entries of the year printed
// one page each and saved as PDF through the preview. Measures
//   - building the pages (selection, look-ups, drawing) as pages per second,
//     beside raw SQLite reading the same journal rows,
//   - the whole run with the PDF, beside QPdfWriter writing the same texts
//     at the same places with no lookup, no display list and no preview:
//     the floor of a PDF of those pages.
// Usage: bench_documentos [entries] [runs]
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "core/print/ShwPreview.h"
#include "reports/PrnDocumentos.h"
#include "platform/db/Query.h"
#include "platform/print/PreviewPage.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Takes its own copy, so sorting leaves the caller's vector in run order. An even count gives the
// upper of the two middle values: with 4 runs it is the third smallest. The vector must not be
// empty.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// The texts of every page of the preview, written again with a bare painter.
void PdfDirecto(const QString& fichero)
{
    // Reads whatever pages the preview holds, so it has to run after DocumentosEntreFechas has
    // filled it.
    const TVisor& v = *VistaPreliminar->Visor;
    QPdfWriter w(fichero);
    w.setPageSize(QPageSize(QPageSize::A4));
    w.setResolution(600);
    QPainter p(&w);
    // Device units per millimetre at 600 dpi, about 23.6. It has to change together with
    // setResolution above.
    const double escala = 600 / 25.4;
    for (int i = 0; i < v.pageCount(); ++i) {
        // QPdfWriter already starts on a first page, so asking for one at i = 0 would leave a
        // blank sheet in front.
        if (i > 0)
            w.newPage();
        for (const PageText& t : v.page(i).texts()) {
            QFont f(QStringLiteral("Liberation Sans"));
            // Qt rejects point sizes of zero or less, hence the 10 pt fallback.
            f.setPointSizeF(t.font.size > 0 ? t.font.size : 10);
            p.setFont(f);
            // drawText takes y as the baseline, so 3 mm are added: an anchor at 20 mm is drawn at
            // 23 mm, about 543 units.
            p.drawText(QPointF(t.anchorMm.x() * escala, (t.anchorMm.y() + 3) * escala), t.text);
        }
        // Unlike the text anchors, line ends are divided by 100, so they count hundredths of a
        // millimetre: 2100 is 21 mm, about 496 units.
        for (const auto& l : v.page(i).lines())
            p.drawLine(l.from * escala / 100, l.to * escala / 100);
    }
}

} // namespace

int main(int argc, char** argv)
{
    // The platform plugin is chosen when QApplication is built, so the variable must be set before
    // it.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int nAsientos = argc > 1 ? std::atoi(argv[1]) : 1000;
    const int nVeces = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;

    AnioPrueba anio(QStringLiteral("2024"));
    {
        AnioPrueba::Relleno relleno;
        const QString g = AnioPrueba::gasto("1", "221.00", "Energía eléctrica");
        AnioPrueba::tercero("0000000001", "SUMINISTROS DEL CAMPO SL", "B47000001");
        AnioPrueba::tesoreria("5710000001", "BANCO DEL CAMPO C/C");
        const char* codigos[] = {"PCTEGRP", "PCTEGPO", "PCTEGRO", "PCDOGPO", "NPGASTO"};
        for (int i = 0; i < nAsientos; ++i) {
            AnioPrueba::Apunte a;
            a.operacion = QString::fromLatin1(codigos[i % 5]);
            a.partida = g;
            a.importeA = a.importeB = QString::number(100 + i) + ",25";
            a.iva = "21";
            a.ss = "5";
            a.irpf = "15";
            // 2024 has 366 days: i = 365 falls on 31/12/2024 and i = 366 wraps to 01/01/2024, so
            // each entry stays inside the range printed below.
            a.fecha = QDate(2024, 1, 1).addDays(i % 366).toString(QStringLiteral("dd/MM/yyyy"));
            a.descripcion = QStringLiteral("Factura %1 del suministro eléctrico de las dependencias municipales").arg(i + 1);
            // The number returned here is the REGISTRO that the UPDATE uses to complete the same
            // row.
            const int r = AnioPrueba::anota(a);
            AnioPrueba::sql(QStringLiteral("UPDATE ASIENTOS SET TERCERO = '0000000001', TESORERIA = '5710000001', "
                                           "TIPOPAGO = '2', PARTIDA2 = '4200001' WHERE REGISTRO = ?"),
                            {r});
        }
        relleno.termina();
    }

    const QString pdf = anio.programa() + QStringLiteral("mandamientos.pdf");
    const QString directo = anio.programa() + QStringLiteral("directo.pdf");
    std::vector<double> lectura, paginas, conPdf, floor;
    int n = 0;
    for (int i = 0; i < nVeces; ++i) {
        QElapsedTimer t;
        t.start();
        {
            db::Query q(RutaDatos, QStringLiteral("SELECT * FROM ASIENTOS WHERE FECHAA BETWEEN ? AND ? ORDER BY FECHAA"));
            q.addBind(QStringLiteral("2024-01-01"));
            q.addBind(QStringLiteral("2024-12-31"));
            int filas = 0;
            for (q.open(); !q.eof(); q.next())
                filas += q.asString("DESCRIPCION").size() > 0;
            // A different row count would mean the two sides are not measured on the same entries,
            // so the run stops with exit code 1.
            if (filas != nAsientos)
                return 1;
        }
        lectura.push_back(Ms(t));

        t.restart();
        DocumentosEntreFechas(RunDocumentos::Pagos, false, QStringLiteral("01/01/2024"), QStringLiteral("31/12/2024"),
                              false);
        paginas.push_back(Ms(t));
        n = VistaPreliminar->Visor->pageCount();
        if (!VistaPreliminar->GuardaComoPDF(pdf))
            return 1;
        // The timer was not restarted after the pages were built, so this figure covers building
        // plus PDF.
        conPdf.push_back(Ms(t));

        // The floor starts from pages already in the preview, so it holds no selection or look-up
        // time.
        t.restart();
        PdfDirecto(directo);
        floor.push_back(Ms(t));
    }
    const double tPaginas = Mediana(paginas), tPdf = Mediana(conPdf), tFloor = Mediana(floor);
    std::printf("%d mandamientos de pago (%d páginas), mediana de %d\n", nAsientos, n, nVeces);
    // Pages per second come from milliseconds: 1,000 pages in 500 ms print as 2,000.
    std::printf("páginas: %.1f ms, %.0f páginas/s; SQLite leyendo las mismas filas: %.1f ms (x%.1f)\n", tPaginas,
                n * 1000.0 / tPaginas, Mediana(lectura), tPaginas / Mediana(lectura));
    std::printf("páginas + PDF: %.1f ms, %.0f páginas/s, %lld bytes\n", tPdf, n * 1000.0 / tPdf,
                static_cast<long long>(QFileInfo(pdf).size()));
    std::printf("QPdfWriter con los mismos textos y líneas: %.1f ms, %.0f páginas/s (el run x%.2f)\n", tFloor,
                n * 1000.0 / tFloor, tPdf / tFloor);
    VistaPreliminar.libera();
    return 0;
}
