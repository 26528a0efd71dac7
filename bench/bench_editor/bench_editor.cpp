// The dossier editor and the budget workbook. Measures
//   - opening a 50-page document with 200 merge fields and filling it, up to
//     the first paint of the window, beside QTextDocument::setHtml of the
//     same file with nothing else;
//   - its PDF (pages per second) beside QTextDocument::print of the same
//     document to a QPdfWriter, in the same run;
//   - the export of 2,000 expense and 800 income lines beside a bare
//     libxlsxwriter write of the same cells;
//   - filling 1,000, 4,000 and 16,000 merge fields (the cleaning of the
//     link look and the fill, as a showing does them) beside a plain string
//     replace of the same placeholders in the document's HTML: the ratio
//     stays level when the fill is linear in the document.
// Usage: bench_editor [runs]
#include "common/AnioPrueba.h"
#include "engine/Globales.h"
#include "reports/Editor.h"
#include "reports/HtmlDocumento.h"
#include "reports/ExportaPresupuesto.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPdfWriter>
#include <QTextDocument>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// Sorts a copy and takes the element at size / 2, so 5 runs give the third value and 4 runs also
// the third. An empty vector is not allowed; the minimum of one run in main guarantees that.
double Mediana(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Goes through nanoseconds to keep fractions of a millisecond, which the small text replacements
// need.
double Ms(const QElapsedTimer& t) { return static_cast<double>(t.nsecsElapsed()) / 1e6; }

// 50 pages of paragraphs with 200 fields spread over them.
QByteArray Documento()
{
    static const int ids[] = {1, 2, 3, 5, 7, 17, 18, 32, 48, 96, 97, 98, 102};
    QString html = QStringLiteral("<html><body style=\"font-family: 'Arial'; font-size: 11pt;\">");
    int campo = 0;
    for (int p = 0; p < 720; ++p) {
        html += QStringLiteral("<p>Párrafo %1 del expediente del presupuesto general, con el texto que el "
                               "secretario completa para la entidad ").arg(p);
        // Every third paragraph is a candidate, 240 in all, and the counter stops at 200: the last
        // field lands in paragraph 597 and the rest have plain text.
        if (campo < 200 && p % 3 == 0) {
            html += QStringLiteral("<a href=\"campo:%1\">[campo]</a>").arg(ids[campo % 13]);
            ++campo;
        }
        html += QStringLiteral(" y la firma del alcalde, las cifras de los capítulos y las bases de ejecución del "
                               "presupuesto de este ejercicio, que se aprueban con él.</p>");
    }
    html += QStringLiteral("</body></html>");
    // The marker line ends in the first newline of the file. The setHtml measurement in main cuts
    // everything up to it, so the marker must stay on one line.
    return "<!-- TESMAR-DOCUMENTO 1 MARGENES-MM 25 25 25 25 -->\n" + html.toUtf8();
}

// `campos` fields, 1,000 to a paragraph, and the placeholder each starts with.
QString DocumentoCampos(int campos)
{
    static const int ids[] = {1, 2, 3, 5, 7, 17, 18, 32, 48, 96, 97, 98, 102};
    QString html = QStringLiteral("<html><body>");
    for (int i = 0; i < campos; ++i) {
        // At i = 0 a paragraph is only opened; at 1000, 2000 and so on the previous one is closed
        // first. The return closes the last, so 16,000 fields make 16 paragraphs.
        if (i % 1000 == 0)
            html += i ? QStringLiteral("</p><p>") : QStringLiteral("<p>");
        html += QStringLiteral("texto <a href=\"campo:%1\">[campo]</a> ").arg(ids[i % 13]);
    }
    return html + QStringLiteral("</p></body></html>");
}

// Writes the cells with no formats, the header in row 0 and data from row 1. It receives sheets
// already read, so its time holds no database work.
bool EscribeDirecto(const std::vector<HojaPresupuesto>& hojas, const QByteArray& ruta)
{
    lxw_workbook* libro = workbook_new(ruta.constData());
    for (const HojaPresupuesto& h : hojas) {
        lxw_worksheet* hoja = workbook_add_worksheet(libro, h.nombre.toUtf8().constData());
        for (int c = 0; c < int(h.cabecera.size()); ++c)
            worksheet_write_string(hoja, 0, lxw_col_t(c), h.cabecera[c].toUtf8().constData(), nullptr);
        lxw_row_t f = 1;
        for (const auto& fila : h.filas) {
            // The variant's type decides the cell: a double is written as a number, and anything
            // else as its text.
            for (size_t c = 0; c < fila.size(); ++c)
                if (fila[c].typeId() == QMetaType::Double)
                    worksheet_write_number(hoja, f, lxw_col_t(c), fila[c].toDouble(), nullptr);
                else
                    worksheet_write_string(hoja, f, lxw_col_t(c), fila[c].toString().toUtf8().constData(), nullptr);
            ++f;
        }
    }
    // libxlsxwriter assembles and saves the file on closing and frees the workbook there too, so
    // write errors show up only in this result.
    return workbook_close(libro) == LXW_NO_ERROR;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // atoi returns 0 for text that is not a number; the minimum of 1 keeps the vectors from being
    // empty when their medians are taken.
    const int nVeces = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;

    AnioPrueba anio(QStringLiteral("2024"));
    const QByteArray documento = Documento();
    {
        // Index 5 has to match the TipoDocumento given to each editor below. The inner block
        // closes the file, flushing it to disk before anything opens it.
        QFile f(RutaDatos + QString::fromUtf8(DocumentosDossier[5].fichero));
        if (!f.open(QIODevice::WriteOnly) || f.write(documento) != documento.size())
            return 1;
    }
    CamposTexto.Entidad = QStringLiteral("AYUNTAMIENTO DE VILLAPRUEBA DEL CAMPO");
    CamposTexto.Ejercicio = QStringLiteral("2024");

    std::vector<double> abrir, abrirSolo, pdf, pdfQt, excel, excelDirecto;
    int paginas = 0;
    const QString rutaPdf = anio.programa() + QStringLiteral("documento.pdf");
    const QString rutaQt = anio.programa() + QStringLiteral("qt.pdf");
    for (int i = 0; i < nVeces; ++i) {
        // A new editor in each pass, so that every opening is measured from nothing rather than on
        // a window already filled.
        TEditor editor;
        editor.TipoDocumento = 5;
        QElapsedTimer t;
        t.start();
        if (!editor.Prepara())
            return 1;
        editor.show();
        // repaint paints at once instead of waiting for the event loop, which puts the first paint
        // inside the measured time.
        editor.repaint();
        abrir.push_back(Ms(t));

        t.restart();
        {
            QTextDocument solo;
            solo.setHtml(QString::fromUtf8(documento.mid(documento.indexOf('\n') + 1)));
            // setHtml alone leaves the layout pending; asking for the size forces it.
            solo.size();   // laid out, as a paint would need
        }
        abrirSolo.push_back(Ms(t));

        t.restart();
        // Counting the pages is part of the measured PDF time, because the count is the last page
        // passed to EscribePdf.
        paginas = CuentaPaginas(*editor.Texto->document(), editor.Margenes);
        QString error;
        if (!EscribePdf(*editor.Texto->document(), editor.Margenes, 1, paginas, rutaPdf, &error))
            return 1;
        pdf.push_back(Ms(t));

        // The inner block destroys the writer, which finishes the file, before the time is taken.
        t.restart();
        {
            QPdfWriter w(rutaQt);
            w.setPageSize(QPageSize(QPageSize::A4));
            w.setResolution(300);
            editor.Texto->document()->print(&w);
        }
        pdfQt.push_back(Ms(t));
    }
    // A short document only raises a warning: the timings remain valid but no longer describe
    // about 50 pages.
    if (paginas < 45)
        std::fprintf(stderr, "aviso: el documento tiene %d páginas\n", paginas);

    // The workbook: 2,000 expense and 800 income lines with their figures.
    {
        AnioPrueba::Relleno relleno;
        // The code is built from i so that none repeats: 0 gives 100.00, 101 gives 101.01 and 1999
        // gives 119.99. Amounts carry a decimal comma, from 1000,25 to 2999,25.
        for (int i = 0; i < 2000; ++i)
            AnioPrueba::gasto(QString::number(1 + i % 9), QStringLiteral("%1.%2").arg(100 + i / 100).arg(i % 100, 2, 10, QLatin1Char('0')),
                              QStringLiteral("Línea de gasto %1").arg(i), QStringLiteral("%1,25").arg(1000 + i));
        // The same scheme for income, from 100.00 to 107.99.
        for (int i = 0; i < 800; ++i)
            AnioPrueba::ingreso(QStringLiteral("%1.%2").arg(100 + i / 100).arg(i % 100, 2, 10, QLatin1Char('0')),
                                QStringLiteral("Línea de ingreso %1").arg(i), QStringLiteral("%1,5").arg(500 + i));
        relleno.termina();
    }
    const QString rutaXlsx = anio.programa() + QStringLiteral("Presupuesto2024.xlsx");
    const QByteArray rutaDirecta = QFile::encodeName(anio.programa() + QStringLiteral("directo.xlsx"));
    for (int i = 0; i < nVeces; ++i) {
        QElapsedTimer t;
        t.start();
        // Reading the sheets counts in the workbook's time but not in the direct write, which
        // reuses the result; the printed ratio therefore includes the reading.
        const std::vector<HojaPresupuesto> hojas = LeeHojasPresupuesto();
        QString error;
        if (!EscribeLibroExcel(hojas, rutaXlsx, &error))
            return 1;
        excel.push_back(Ms(t));
        t.restart();
        if (!EscribeDirecto(hojas, rutaDirecta))
            return 1;
        excelDirecto.push_back(Ms(t));
    }

    // Merge fields: the same work at three sizes, each beside its floor.
    struct Medida {
        int campos;
        double rellenar, suelo;
    };
    std::vector<Medida> medidas;
    // Each size is four times the previous one, so a linear fill takes about four times as long at
    // each step.
    for (int n : {1000, 4000, 16000}) {
        const QString html = DocumentoCampos(n);
        std::vector<double> rellenar, suelo;
        for (int i = 0; i < nVeces; ++i) {
            // Filling changes the document, so each pass loads a fresh one, and does so before the
            // timer starts.
            DocumentoSeguro doc;
            doc.setHtml(html);
            QElapsedTimer t;
            t.start();
            QuitaAspectoEnlace(doc);
            RellenaCampos(doc, CamposTexto);
            rellenar.push_back(Ms(t));
            t.restart();
            // QString shares its data until it is modified, so the real copy is paid inside
            // replace and counts in the floor.
            QString copia = html;
            copia.replace(QStringLiteral("[campo]"), CamposTexto.Entidad);
            suelo.push_back(Ms(t));
            // The entity name is longer than the placeholder, so a shorter result means the
            // replacement went wrong.
            if (copia.size() < html.size())
                return 1;
        }
        medidas.push_back({n, Mediana(rellenar), Mediana(suelo)});
    }

    std::printf("documento de %d páginas con 200 campos, mediana de %d\n", paginas, nVeces);
    std::printf("abrir y rellenar hasta pintar: %.1f ms; setHtml y maquetar solos: %.1f ms (x%.2f)\n",
                Mediana(abrir), Mediana(abrirSolo), Mediana(abrir) / Mediana(abrirSolo));
    std::printf("PDF: %.1f ms, %.0f páginas/s; QTextDocument::print a QPdfWriter: %.1f ms, %.0f páginas/s (x%.2f)\n",
                Mediana(pdf), paginas * 1000.0 / Mediana(pdf), Mediana(pdfQt), paginas * 1000.0 / Mediana(pdfQt),
                Mediana(pdf) / Mediana(pdfQt));
    std::printf("hoja de cálculo de 2.000 + 800 líneas: %.1f ms (lectura incluida); libxlsxwriter solo con las mismas "
                "celdas: %.1f ms (x%.2f)\n",
                Mediana(excel), Mediana(excelDirecto), Mediana(excel) / Mediana(excelDirecto));
    for (const Medida& m : medidas)
        std::printf("%d campos: quitar el aspecto de enlace y rellenar %.1f ms; reemplazo de texto en el HTML: "
                    "%.2f ms (x%.0f)\n",
                    m.campos, m.rellenar, m.suelo, m.rellenar / m.suelo);
    return 0;
}
