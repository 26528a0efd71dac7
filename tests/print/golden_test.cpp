// The golden-file helpers the printout and export tests compare with.
#include "common/Golden.h"
#include "common/TestUtil.h"

#include "platform/print/PreviewPage.h"

#include <gtest/gtest.h>

namespace {

TEST(Golden, PageLinesSortedByPositionWithWhatEachItemDraws)
{
    // The items go in as figure, code, rule and shadow, so the expected order below can only come
    // from sorting. Coordinates are hundredths of a millimetre: the anchor (12000, 6700) is dumped
    // as 67.00 120.00, the height first.
    PreviewPage p(A4Landscape);
    TextItem cifra;
    cifra.text = "1.000,00";
    cifra.font.size = 8;
    cifra.font.style = CanvasFont::Bold | CanvasFont::Italic;
    cifra.anchor = QPointF(12000, 6700);
    cifra.align = TextAlign::Right;
    p.add(cifra);
    TextItem codigo = cifra;
    codigo.text = "1.120.00";
    codigo.font.style = 0;
    codigo.anchor = QPointF(1100, 6700);   // same row, left: sorts before the figure
    codigo.align = TextAlign::Left;
    p.add(codigo);
    LineItem regla{QPointF(1000, 900), QPointF(29000, 900), {}};
    regla.pen.width = 5;
    p.add(regla);
    BoxItem sombra{QRectF(QPointF(1150, 20300), QPointF(29150, 20450)), {}, {}};
    sombra.pen.width = 2;
    sombra.brush.style = CanvasBrush::Solid;
    sombra.brush.color = Qt::black;
    p.add(sombra);

    // Sorted by y and then by x: 9.00 comes first, then the two texts at 67.00 with 11.00 before
    // 120.00, and 203.00 last. Lines and boxes also give their far corner after the "a", here
    // 291.50 204.50 for the shadow.
    EXPECT_EQ(golden::Lineas(p, 2), QStringList({
                  "  2   9.00  10.00 linea  a 290.00   9.00 pluma 5 0",
                  "  2  67.00  11.00 texto  Arial 8 N izq |1.120.00",
                  "  2  67.00 120.00 texto  Arial 8 BI der |1.000,00",
                  "  2 203.00  11.50 caja   a 291.50 204.50 pluma 2 0 relleno 0 #000000",
              }));
}

TEST(Golden, DiffShowsOnlyChangedLinesWithTheirContext)
{
    const QStringList antes = {"a", "b", "c", "d", "e", "f", "g", "h"};
    QStringList despues = antes;
    despues[4] = "E";
    EXPECT_EQ(golden::Diferencias(antes, antes), QString());
    EXPECT_EQ(golden::Diferencias(antes, despues, 1), "  d\n- e\n+ E\n  f\n");
    despues = antes;
    // Two changes at opposite ends: the seven lines they share, b to h, are left out with a
    // context of 0 and show as a single "...".
    despues.removeAt(0);
    despues.append("i");
    EXPECT_EQ(golden::Diferencias(antes, despues, 0), "- a\n...\n+ i\n");
}

TEST(Golden, BytesComparedExactlyWithLineEndsVisible)
{
    testutil::TempFolder tmp;
    const QString fichero = testutil::writeFile(tmp.file("ayuda.xml"), "<a>\r\n<b>1</b>\r\n</a>\r\n");
    // Taken out of the environment so that the comparisons run with it unset, and put back at the
    // end for the tests that follow.
    const QByteArray actualiza = qgetenv("TM_GOLDEN_ACTUALIZA");
    qunsetenv("TM_GOLDEN_ACTUALIZA");
    EXPECT_TRUE(golden::CoincideBytes(fichero, "<a>\r\n<b>1</b>\r\n</a>\r\n"));
    // Only the first line end differs. "<a>" fills bytes 0 to 2, so the first difference is at
    // byte 3, where the file has a carriage return and the other text a line feed.
    const auto r = golden::CoincideBytes(fichero, "<a>\n<b>1</b>\r\n</a>\r\n");
    EXPECT_FALSE(r);
    EXPECT_NE(std::string(r.message()).find("desde el byte 3"), std::string::npos) << r.message();
    EXPECT_NE(std::string(r.message()).find("- <a>\\r\n+ <a>\n"), std::string::npos) << r.message();
    EXPECT_FALSE(golden::Coincide(tmp.file("no_existe.txt"), "x"));
    if (!actualiza.isEmpty())
        qputenv("TM_GOLDEN_ACTUALIZA", actualiza);
}

} // namespace
