// PDF files and printing, read back with the poppler tools.
#include <gtest/gtest.h>
#include "common/TestUtil.h"
#include "common/UiGuionada.h"
#include "core/print/CreaPDF.h"
#include "core/print/ShwPreview.h"
#include "platform/print/PdfTextMender.h"
#include "print/PrintTestUtil.h"
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolButton>
#include <csignal>
#include <sys/resource.h>

using namespace printtest;

namespace {

// A page painted by other code, of any size.
class PaintedPage final : public PageSource {
public:
    PaintedPage(QSize size, QString text) : size_(size), text_(std::move(text)) {}
    QSize pageSize() const override { return size_; }
    void paint(QPainter& p, const Options&) const override
    {
        QFont f("Liberation Sans");
        // Pixel sizes and positions here are page units, hundredths of a millimetre: letters of 5
        // mm, starting 10 mm from the left with their baseline 20 mm down.
        f.setPixelSize(500);
        p.setFont(f);
        p.drawText(QPointF(1000, 2000), text_);
    }
private:
    QSize size_;
    QString text_;
};

// Strictly wider than high, so a square is not landscape for this helper, although PageRenderer
// counts it as such.
bool isLandscape(QSizeF s) { return s.width() > s.height(); }

TEST(Pdf, SavedFromTheWindowWithItsPagesAndTexts)
{
    UiGuionada ui;
    testutil::TempFolder tmp;
    const QString path = tmp.file("Liquidacion.pdf");
    TVistaPreliminar vista;
    vista.setWindowTitle("Liquidación del Presupuesto de Gastos");
    vista.Visor->setOrientation(QPageLayout::Landscape);
    drawPages(*vista.Visor, {"Página primera", "Segunda hoja", "Tercera ñandú"});
    // The chooser's answer has to be queued before the click, since the click asks for the name
    // and saves in one go.
    ui.ficheros.push_back(path);

    vista.btnSavePDF->click();
    ASSERT_EQ(ui.ficherosPedidos.size(), 1);
    EXPECT_TRUE(ui.ficherosPedidos[0].guardar);
    EXPECT_EQ(ui.ficherosPedidos[0].titulo, "Guardar como PDF");
    EXPECT_EQ(ui.ficherosPedidos[0].filtro, "Archivos PDF (*.pdf);;Todos (*.*)");

    EXPECT_TRUE(ui.vistos.isEmpty()) << ui.textosVistos().join("\n").toStdString();
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(pdfPages(path), 3);
    const QList<QSizeF> sizes = pdfPageSizes(path);
    ASSERT_EQ(sizes.size(), 3);
    for (const QSizeF& s : sizes) {
        // 297 mm / 25.4 * 72 = 841.89 points, and 210 mm gives 595.28. The half point of tolerance
        // leaves room for rounding in the writer.
        EXPECT_NEAR(s.width(), 841.89, 0.5);     // A4 landscape in points
        EXPECT_NEAR(s.height(), 595.28, 0.5);
    }
    const QString text = pdfText(path);
    EXPECT_TRUE(text.contains("Página primera"));
    EXPECT_TRUE(text.contains("Segunda hoja"));
    EXPECT_TRUE(text.contains("Tercera ñandú"));
    // The report's title, not the name the file was saved under.
    EXPECT_EQ(pdfField(path, "Title"), "Liquidación del Presupuesto de Gastos");
    EXPECT_EQ(pdfField(path, "Creator"), "Norvanta S.L.");
    // Nothing but the PDF is left in the folder.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"Liquidacion.pdf"});
}

TEST(Pdf, CancelledChooserWritesNothing)
{
    UiGuionada ui;
    TVistaPreliminar vista;
    drawPages(*vista.Visor, {"uno"});
    // No answer was queued in ui.ficheros, which the scripted chooser takes as a cancel: it is
    // asked once, and neither a file nor a message follows.
    vista.btnSavePDF->click();
    EXPECT_EQ(ui.ficherosPedidos.size(), 1);
    EXPECT_TRUE(ui.vistos.isEmpty());
}

TEST(Pdf, EachPageKeepsItsOrientation)
{
    testutil::TempFolder tmp;
    const QString path = tmp.file("mixto.pdf");
    const PaintedPage portrait(A4Portrait, "vertical"), landscape(A4Landscape, "apaisada"),
        square(QSize(20000, 20000), "cuadrada");
    // The pages are passed as pointers to the locals above, and each one sets the size of its own
    // PDF page instead of taking that of the first.
    CreaPDFDeEMF({&portrait, &landscape, &square}, path);

    const QList<QSizeF> sizes = pdfPageSizes(path);
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_FALSE(isLandscape(sizes[0]));
    EXPECT_TRUE(isLandscape(sizes[1]));
    EXPECT_NEAR(sizes[2].width(), 566.9, 0.5);   // 200 mm
    EXPECT_NEAR(sizes[2].height(), 566.9, 0.5);
    EXPECT_FALSE(PageRenderer::isPortrait(QSize(20000, 20000)));   // a square counts as landscape
    const QString text = pdfText(path);
    EXPECT_LT(text.indexOf("vertical"), text.indexOf("apaisada"));
    EXPECT_LT(text.indexOf("apaisada"), text.indexOf("cuadrada"));
}

TEST(Pdf, UnwritablePathIsReportedNamingTheFile)
{
    UiGuionada ui;
    testutil::TempFolder tmp;
    TVistaPreliminar vista;
    drawPages(*vista.Visor, {"uno"});
    // Two different failures: a folder that does not exist, and a path that is itself a folder.
    for (const QString& path : {tmp.file("no/existe/listado.pdf"), tmp.path()}) {
        SCOPED_TRACE(path.toStdString());
        // Cleared on each turn, so that the count of one message below belongs to this path alone.
        ui.vistos.clear();
        EXPECT_FALSE(vista.GuardaComoPDF(path));
        ASSERT_EQ(ui.vistos.size(), 1);
        EXPECT_TRUE(ui.vistos[0].texto.contains(QDir::toNativeSeparators(path)))
            << ui.vistos[0].texto.toStdString();
    }
    // A failed save must not create the missing folders on its way.
    EXPECT_FALSE(QFile::exists(tmp.file("no")));
}

// A write that fails midway (the disk full): the earlier file survives.
TEST(Pdf, FailedWriteLeavesTheEarlierFile)
{
    UiGuionada ui;
    testutil::TempFolder tmp;
    const QString path = tmp.file("listado.pdf");
    testutil::writeFile(path, "PDF anterior");
    TVistaPreliminar vista;
    drawPages(*vista.Visor, {"uno", "dos", "tres"});

    // Every write beyond 2 KB fails with EFBIG, as on a full disk.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    // Only the soft limit goes down. The hard one stays as it was, which lets the process raise
    // the soft limit again without privileges. The three pages must need more than these 2048
    // bytes for the save to fail.
    small.rlim_cur = 2048;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool ok = vista.GuardaComoPDF(path);
    // Restored before any check, because the limit holds for the whole process and would also cut
    // short the files of later tests.
    setrlimit(RLIMIT_FSIZE, &old);

    EXPECT_FALSE(ok);
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_TRUE(ui.vistos[0].texto.contains(path));
    EXPECT_EQ(testutil::readFile(path), "PDF anterior");
    // The earlier file must be alone in the folder: a partly written file under another name would
    // show up here.
    EXPECT_EQ(QDir(tmp.path()).entryList(QDir::Files), QStringList{"listado.pdf"});
}

TEST(Printing, RangeIsPrintedOncePerCopyWithTheCaptionAsTitle)
{
    UiGuionada ui;
    testutil::TempFolder tmp;
    const QString path = tmp.file("impreso.pdf");
    TVistaPreliminar vista;
    vista.setWindowTitle("Acta de Arqueo");
    drawPages(*vista.Visor, {"Hoja1", "Hoja2", "Hoja3", "Hoja4"});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);

    // Pages count from 1: from page 2 to page 3, in two copies, makes the four PDF pages expected
    // below.
    vista.ImprimePaginas(printer, 2, 3, 2);

    EXPECT_EQ(pdfPages(path), 4);
    const QString text = pdfText(path).simplified();
    EXPECT_EQ(text.count("Hoja2"), 2);
    EXPECT_EQ(text.count("Hoja3"), 2);
    EXPECT_FALSE(text.contains("Hoja1"));
    EXPECT_FALSE(text.contains("Hoja4"));
    EXPECT_LT(text.indexOf("Hoja2"), text.indexOf("Hoja3"));
    EXPECT_EQ(pdfField(path, "Title"), "Acta de Arqueo");
    // At least one round of events for each of the four pages printed, so the windows keep
    // responding meanwhile.
    EXPECT_GE(ui.eventosProcesados, 4);
    EXPECT_TRUE(vista.Panel(5).isEmpty());
}

TEST(Printing, LandscapePagesPrintLandscape)
{
    UiGuionada ui;
    testutil::TempFolder tmp;
    const QString path = tmp.file("apaisado.pdf");
    TVistaPreliminar vista;
    vista.Visor->setOrientation(QPageLayout::Landscape);
    drawPages(*vista.Visor, {"A", "B"});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    // A last page of 0 means up to the end, so both pages come out. The printer is given no
    // orientation here; it has to come from the pages.
    vista.ImprimePaginas(printer, 1, 0, 1);
    const QList<QSizeF> sizes = pdfPageSizes(path);
    ASSERT_EQ(sizes.size(), 2);
    EXPECT_TRUE(isLandscape(sizes[0]));
    EXPECT_TRUE(isLandscape(sizes[1]));
}

TEST(Printing, IgnoredWhileThePagesAreBeingBuilt)
{
    UiGuionada ui;
    testutil::TempFolder tmp;
    const QString path = tmp.file("nada.pdf");
    TVistaPreliminar vista;
    // The document stays open until the end of the test, and that is the state in which both
    // printing and saving must do nothing.
    vista.Visor->beginDoc();
    vista.Visor->PintaTexto(10, 10, "a medias", "Arial", 10, 0, 0, 0);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    vista.ImprimePaginas(printer, 1, 0, 1);
    // An answer is ready, so the save could go ahead if the chooser opened. That ficherosPedidos
    // stays empty shows it stopped before asking.
    ui.ficheros.push_back(tmp.file("otro.pdf"));
    vista.btnSavePDF->click();
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_TRUE(ui.ficherosPedidos.isEmpty());
    vista.Visor->endDoc();
}

} // namespace

// Every accented capital and sign of the printouts, in each size and style
// they are drawn in (down to the 6 pt a crowded cell shrinks to), reads back
// from the PDF as the Spanish it shows: what a reader copies or searches.
TEST(Pdf, AccentedTextsReadBackInEverySizeAndStyle)
{
    if (QStandardPaths::findExecutable("pdftotext").isEmpty())
        GTEST_SKIP() << "poppler-utils no está instalado";
    // Short enough for a line of 20 pt Courier inside the page.
    const QStringList muestras = {"CRÉDITO AÑO ÍNDICE", "ACCIÓN ÚLTIMO PINGÜINO", "1ª 2º 3,50 € éñíóúüá"};
    const int tamanos[] = {6, 7, 8, 9, 10, 11, 12, 14, 16, 20};
    // Style flags added up; 5, for instance, is bold with underline.
    const int estilos[] = {0, 1, 2, 3, 4, 5};
    const QStringList fuentes = {"Arial", "Times New Roman", "Courier New"};
    testutil::TempFolder tmp;
    const QString path = tmp.file("acentos.pdf");
    TVistaPreliminar vista;
    TVisor& v = *vista.Visor;
    QStringList esperadas;
    v.beginDoc();
    int y = 10;
    for (const QString& fuente : fuentes)
        for (int tamano : tamanos)
            for (int estilo : estilos)
                for (const QString& muestra : muestras) {
                    // In millimetres on a portrait page 297 mm high: a line that starts at 275
                    // still has room for the largest size.
                    if (y > 275) {
                        v.newPage();
                        y = 10;
                    }
                    // The prefix makes each line unique, as in "A6/0 CRÉDITO...", so a variant
                    // that reads back wrongly cannot hide behind the same sample in another size.
                    // The letter in front also keeps "A6/0" from matching inside "A16/0".
                    const QString linea =
                        QStringLiteral("%1%2/%3 %4").arg(fuente.left(1)).arg(tamano).arg(estilo).arg(muestra);
                    v.PintaTexto(5, y, linea, fuente, tamano, estilo, 0, 0);
                    esperadas << linea;
                    // Integer division: 6 pt advances 6 mm and 20 pt advances 13 mm, more than the
                    // height of the line, so neighbouring lines do not overlap and get mixed up
                    // when extracted.
                    y += tamano / 2 + 3;
                }
    v.endDoc();
    UiGuionada ui;
    ASSERT_TRUE(vista.GuardaComoPDF(path)) << ui.textosVistos().join("\n").toStdString();

    const QString texto = run("pdftotext", {path, "-"});
    ASSERT_FALSE(texto.isEmpty());
    // The missing lines are gathered so that one failure lists them all, font, size and style
    // included.
    QString faltan;
    for (const QString& e : esperadas)
        if (!texto.contains(e))
            faltan += e + QLatin1Char('\n');
    EXPECT_EQ(faltan.toStdString(), "");

    // The blank's glyph reads as a blank, not as the tab the fonts also
    // draw with it.
    const QStringList codigos = pdfGlyphCodes(path);
    EXPECT_TRUE(codigos.contains("<0020>"));
    for (const char* control : {"<0009>", "<000A>", "<000D>"})
        EXPECT_FALSE(codigos.contains(control)) << control;
}

// The mending of the maps in each form they may take: only a destination a
// control stands for changes, never a glyph's own code nor a run's start; and
// the same whatever pieces the writer hands the bytes over in.
TEST(Pdf, TextMapsMendOnlyTheCodesAControlStandsFor)
{
    // In "<0009> <0009>" the first code is the glyph's and stays, while the second is what it
    // reads as and becomes <0020>. A range of several codes with a single start is left alone:
    // <0005> <0006> <0009> gives 9 and 10, and a start of <0020> would turn the second into
    // <0021>, an exclamation mark. A range of just one code has no second to shift, so its <000D>
    // does change.
    const struct {
        const char* mapa;
        const char* mendado;
    } casos[] = {
        {"beginbfrange\n<0001> <0003> [<0041> <0009> <00C9>]\nendbfrange",
         "beginbfrange\n<0001> <0003> [<0041> <0020> <00C9>]\nendbfrange"},
        {"beginbfchar\n<0009> <0009>\n<000A> <00D1>\nendbfchar", "beginbfchar\n<0009> <0020>\n<000A> <00D1>\nendbfchar"},
        {"beginbfrange\n<0005> <0005> <000D>\nendbfrange", "beginbfrange\n<0005> <0005> <0020>\nendbfrange"},
        {"beginbfrange\n<0005> <0006> <0009>\nendbfrange", "beginbfrange\n<0005> <0006> <0009>\nendbfrange"},
        {"beginbfrange\n<0009> <0009> <0041>\n<000A> <000B> [<000A> <0020>]\nendbfrange",
         "beginbfrange\n<0009> <0009> <0041>\n<000A> <000B> [<0020> <0020>]\nendbfrange"},
        {"<0009> (no map)", "<0009> (no map)"},
    };
    for (const auto& c : casos)
        EXPECT_EQ(PdfTextMender::blanksAsBlanks(c.mapa).toStdString(), c.mendado) << c.mapa;

    // Only the <0009> inside the map may change. The one after endstream lies outside, and the
    // text ends in "begincm", an unfinished marker that must still reach the output.
    const QByteArray antes = "stream\nbegincmap\n2 beginbfrange\n<0000> <0000> <0000>\n<0001> <0002> [<0009> <0041>]\n"
                             "endbfrange\nendcmap\nendstream <0009> begincm";
    QByteArray esperado = antes;
    esperado.replace("[<0009>", "[<0020>");
    // Pieces of 1, 3 and 7 bytes split markers and codes between writes, whereas 1000 takes the
    // whole text at once.
    for (int trozo : {1, 3, 7, 1000}) {
        QBuffer salida;
        salida.open(QIODevice::WriteOnly);
        PdfTextMender m(salida);
        // Each write must report the full length of its piece, the shorter last one included, even
        // if part of it has not reached the device yet.
        for (qsizetype i = 0; i < antes.size(); i += trozo)
            ASSERT_EQ(m.write(antes.mid(i, trozo)), std::min<qsizetype>(trozo, antes.size() - i));
        // The output is complete only after finish, so it has to come before the buffer is
        // compared.
        ASSERT_TRUE(m.finish());
        EXPECT_EQ(salida.data().toStdString(), esperado.toStdString()) << trozo;
    }
}
