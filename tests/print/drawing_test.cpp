// The millimetre drawing methods, read back from the page's display list.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include "common/Golden.h"
#include "common/UiGuionada.h"
#include "core/print/prnComunes.h"
#include "core/print/ShwPreview.h"
#include "platform/print/PageRenderer.h"
#include "platform/print/PrintFonts.h"
#include "platform/values/Importe.h"
#include "print/PrintTestUtil.h"

namespace {

constexpr double Tol = 0.02;   // mm

class Drawing : public ::testing::Test {
protected:
    void SetUp() override { v.beginDoc(); }
    PreviewPage page() const { return v.page(v.pageCount() - 1); }

    UiGuionada ui;
    TVistaPreliminar vista;
    TVisor& v = *vista.Visor;
};

TEST_F(Drawing, TextAlignmentPlacesTheTextAroundX)
{
    for (int align : {0, 1, 2, 5}) {
        SCOPED_TRACE(align);
        v.beginDoc();
        v.PintaTexto(196, 40, "Total Obligaciones", "Arial", 10, 1, 0, align);
        const auto t = page().findText("Total Obligaciones");
        ASSERT_TRUE(t);
        const QRectF b = t->boundsMm;
        EXPECT_GT(b.width(), 20);
        EXPECT_NEAR(b.top(), 40, Tol);               // y is the top of the text
        EXPECT_GT(t->baselineMm, 40 + 2);            // baseline = top + ascent
        EXPECT_LT(t->baselineMm, b.bottom());
        EXPECT_EQ(t->anchorMm, QPointF(196, 40));
        const double edge = align == 1 ? b.right() : align == 2 ? b.center().x() : b.left();
        EXPECT_NEAR(edge, 196, Tol);
    }
}

TEST_F(Drawing, TextCarriesFontAndGivesTheCanvasFontBack)
{
    PageCanvas& c = v.canvas();
    c.font.name = "Courier New";
    c.font.size = 12;
    c.font.style = CanvasFont::Italic;
    const CanvasFont before = c.font;

    v.PintaTexto(20, 20, "Entidad Local:", "Arial", 10, 5, 0x0000FF, 1);
    EXPECT_EQ(c.font, before);
    EXPECT_EQ(c.textAlign, TextAlign::Right);        // the alignment stays
    v.PintaTextoAjustado(20, 30, 100, 60, "Texto ajustado", "Arial", 8, 0, 0);
    EXPECT_EQ(c.font, before);
    EXPECT_EQ(c.textAlign, TextAlign::Left);

    const auto t = page().findText("Entidad Local:");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->font.name, "Arial");
    EXPECT_EQ(t->font.size, 10);
    EXPECT_EQ(t->font.style, CanvasFont::Bold | CanvasFont::Underline);
    EXPECT_EQ(t->font.color, QColor(255, 0, 0));     // 0x0000FF is red in BGR
}

TEST(Colors, TColorIsBgr)
{
    EXPECT_EQ(colorFromTColor(0x000000), QColor(0, 0, 0));
    EXPECT_EQ(colorFromTColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(colorFromTColor(0x00FF00), QColor(0, 255, 0));
    EXPECT_EQ(colorFromTColor(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(colorFromTColor(0x123456), QColor(0x56, 0x34, 0x12));
}

TEST(Fonts, ArialIsDrawnWithItsMetricTwin)
{
    EXPECT_EQ(PrintFonts::resolvedFamily("Arial"), "Liberation Sans");
    // Arial's advances: H 0.722, o 0.556, l 0.222, a 0.556 em; 10 pt = 3.528 mm.
    CanvasFont f;
    f.name = "Arial";
    f.size = 10;
    const double widthMm = PrintFonts::metrics(f).horizontalAdvance("Hola") / 100.0;
    EXPECT_NEAR(widthMm, 2.056 * 3.5278, 0.05);
}

TEST_F(Drawing, EmptyWrappedTextDrawsNothing)
{
    const qsizetype before = page().items().size();
    v.PintaTextoAjustado(20, 20, 100, 60, "", "Arial", 10, 0, 0);
    EXPECT_EQ(page().items().size(), before);
}

TEST_F(Drawing, LongTextWrapsAtBlanksInsideTheRectangle)
{
    const QString text = "Modificaciones de credito aprobadas por el Pleno de la Corporacion "
                         "en sesion ordinaria celebrada el dia quince de marzo";
    v.PintaTextoAjustado(20, 50, 80, 100, text, "Arial", 10, 0, 0);
    const QList<PageText> lines = page().texts();
    ASSERT_GE(lines.size(), 3);
    QStringList words;
    double lastTop = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const PageText& l = lines[i];
        SCOPED_TRACE(l.text.toStdString());
        EXPECT_TRUE(l.wrapped);
        EXPECT_EQ(l.clipMm, QRectF(20, 50, 60, 50));
        EXPECT_NEAR(l.boundsMm.left(), 20, Tol);
        EXPECT_LE(l.boundsMm.right(), 80 + Tol);
        const double expectedTop = i == 0 ? 50 : lastTop + lines[0].boundsMm.height();
        EXPECT_NEAR(l.boundsMm.top(), expectedTop, Tol);
        lastTop = l.boundsMm.top();
        EXPECT_FALSE(l.text.startsWith(' '));
        words += l.text.split(' ');
    }
    EXPECT_EQ(words.join(' '), text);   // broken only between words, nothing lost
}

TEST_F(Drawing, OnlyWholeWrappedLinesAreDrawn)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += "palabra ";
    // Lines of 3.94 mm: the second would end at 57.9 mm, past the rectangle.
    v.PintaTextoAjustado(20, 50, 60, 57, text, "Arial", 10, 0, 0);
    QList<PageText> lines = page().texts();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_LE(lines.back().boundsMm.bottom(), 57);
    // A rectangle lower than a line still shows its first line, whole.
    v.beginDoc();
    v.PintaTextoAjustado(20, 50, 60, 53, text, "Arial", 10, 0, 0);
    lines = page().texts();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_GE(lines[0].clipMm.bottom(), lines[0].boundsMm.bottom() - Tol);
}

// Texts that fit their rectangle take a short road; what is drawn must be
// what the wrapping gives, also a hair either side of the width.
TEST_F(Drawing, WrappedTextThatFitsIsOneLineAndAHairNarrowerWraps)
{
    PageCanvas& c = v.canvas();
    c.font = CanvasFont{};
    c.font.size = 8;
    const struct { QString text, drawn; } cases[] = {
        {"Movimiento de tesoreria 1", "Movimiento de tesoreria 1"},
        {" Y para que asi conste   ", " Y para que asi conste"},
        {"Pago de la nómina de marzo", "Pago de la nómina de marzo"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text.toStdString());
        const double w = c.textExtent(k.text).width();
        const double trimmed = c.textExtent(k.drawn).width();
        for (double width : {w + 2.0, w + 0.5, trimmed - 1.0}) {
            SCOPED_TRACE(width);
            v.beginDoc();
            c.textRect(QRectF(1000, 2000, width, 1200), k.text);
            const QStringList drawn = page().textStrings();
            if (width >= trimmed) {
                EXPECT_EQ(drawn, QStringList{k.drawn});
            } else {
                ASSERT_GE(drawn.size(), 2);
                EXPECT_EQ(drawn.join(' ').simplified(), k.drawn.simplified());
            }
        }
    }
}

TEST_F(Drawing, LineUsesABlackPenOfTheGivenWidthAndStyle)
{
    v.canvas().pen.color = Qt::red;
    v.PintaLinea(17, 60, 281, 60, 5, 2);
    const QList<LineItem> l = page().lines();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l[0].from, QPointF(1700, 6000));
    EXPECT_EQ(l[0].to, QPointF(28100, 6000));
    EXPECT_EQ(l[0].pen.color, QColor(Qt::black));
    EXPECT_EQ(l[0].pen.width, 5);
    EXPECT_EQ(l[0].pen.style, CanvasPen::Dot);
}

TEST_F(Drawing, BoxWithoutShadowIsFourSides)
{
    v.PintaCaja(58, 10, 238, 27, 10, 1, 0);
    EXPECT_TRUE(page().boxes().isEmpty());
    const QList<LineItem> l = page().lines();
    ASSERT_EQ(l.size(), 4);
    const QList<QPair<QPointF, QPointF>> sides = {
        {{5800, 1000}, {23800, 1000}}, {{23800, 1000}, {23800, 2700}},
        {{23800, 2700}, {5800, 2700}}, {{5800, 2700}, {5800, 1000}}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(l[i].from, sides[i].first);
        EXPECT_EQ(l[i].to, sides[i].second);
        EXPECT_EQ(l[i].pen.width, 10);
        EXPECT_EQ(l[i].pen.style, CanvasPen::Solid);
    }
    EXPECT_EQ(v.canvas().brush.style, CanvasBrush::Clear);
}

TEST_F(Drawing, ShadowReachesOneAndAHalfMillimetresRightAndDown)
{
    v.canvas().brush.color = QColor(10, 20, 30);
    v.PintaCaja(17, 14, 196, 34, 5, 0, 1);
    EXPECT_EQ(page().lines().size(), 4);
    const QList<BoxItem> b = page().boxes();
    ASSERT_EQ(b.size(), 2);
    EXPECT_EQ(b[0].rect, QRectF(QPointF(1850, 3400), QPointF(19750, 3550)));   // below
    EXPECT_EQ(b[1].rect, QRectF(QPointF(19600, 1550), QPointF(19750, 3550)));  // right
    for (const BoxItem& s : b) {
        EXPECT_EQ(s.brush.style, CanvasBrush::Solid);
        EXPECT_EQ(s.brush.color, QColor(Qt::black));
    }
    // Afterwards: clear brush with the earlier colour, pen width 2.
    EXPECT_EQ(v.canvas().brush.style, CanvasBrush::Clear);
    EXPECT_EQ(v.canvas().brush.color, QColor(10, 20, 30));
    EXPECT_EQ(v.canvas().pen.width, 2);
}

TEST_F(Drawing, TextIsOpaqueOnlyWhileTheBrushIsSolid)
{
    struct Case { int relleno, sombra; bool opaque; };
    const Case cases[] = {{0, 0, true}, {1, 0, false}, {0, 1, false}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.relleno << "/" << c.sombra);
        v.beginDoc();
        v.PintaCaja(10, 10, 100, 30, 5, c.relleno, c.sombra);
        v.PintaTexto(12, 12, "Dentro", "Arial", 10, 0, 0, 0);
        const auto t = page().findText("Dentro");
        ASSERT_TRUE(t);
        EXPECT_EQ(t->opaque, c.opaque);
        if (c.opaque) {
            EXPECT_EQ(t->background, QColor(Qt::white));
        }
    }
}

TEST_F(Drawing, EveryPageStartsWithAHalfMillimetreBlackPenAndNoFill)
{
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const PageCanvas& c = v.canvas();
        EXPECT_EQ(c.pen.color, QColor(Qt::black));
        EXPECT_EQ(c.pen.width, 50);
        EXPECT_EQ(c.brush.style, CanvasBrush::Clear);
        v.PintaCaja(10, 10, 50, 50, 5, 0, 0);   // leaves a solid brush and a thin pen
        v.newPage();
    }
    EXPECT_GE(ui.eventosProcesados, 3);         // windows kept painted between pages
}

TEST_F(Drawing, DocumentPagesAndOrientation)
{
    EXPECT_EQ(v.pageCount(), 1);                 // the first page exists at once
    EXPECT_TRUE(v.isBuilding());
    EXPECT_EQ(v.page(0).pageSize(), QSize(21000, 29700));
    v.endDoc();
    EXPECT_FALSE(v.isBuilding());
    v.newPage();                                 // outside a document: ignored
    v.PintaTexto(10, 10, "fuera", "Arial", 10, 0, 0, 0);
    EXPECT_EQ(v.pageCount(), 1);
    EXPECT_TRUE(v.page(0).isEmpty());

    v.setOrientation(QPageLayout::Landscape);
    v.beginDoc();
    v.PintaTexto(10, 10, "uno", "Arial", 10, 0, 0, 0);
    v.newPage();
    v.PintaTexto(10, 10, "dos", "Arial", 10, 0, 0, 0);
    v.newPage();
    v.PintaTexto(281, 200, "tres", "Arial", 10, 0, 0, 1);
    v.endDoc();
    ASSERT_EQ(v.pageCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(v.page(i).pageSize(), QSize(29700, 21000));
        EXPECT_TRUE(v.page(i).isLandscape());
    }
    EXPECT_EQ(v.page(0).textStrings(), QStringList{"uno"});
    EXPECT_EQ(v.page(1).textStrings(), QStringList{"dos"});
    EXPECT_EQ(v.page(2).textStrings(), QStringList{"tres"});
    EXPECT_EQ(v.currentPageNumber(), 1);

    v.setOrientation(QPageLayout::Portrait);     // what every landscape report does after
    v.beginDoc();
    v.endDoc();
    EXPECT_EQ(v.pageCount(), 1);
    EXPECT_EQ(v.page(0).pageSize(), QSize(21000, 29700));
}

TEST(Gray, LuminanceContrastAndBrightness)
{
    EXPECT_EQ(PageRenderer::toGray(Qt::white, 0, 0), QColor(255, 255, 255));
    EXPECT_EQ(PageRenderer::toGray(Qt::black, 0, 0), QColor(0, 0, 0));
    EXPECT_EQ(PageRenderer::toGray(QColor(255, 0, 0), 0, 0), QColor(76, 76, 76));
    EXPECT_EQ(PageRenderer::toGray(QColor(255, 0, 0), -100, 0), QColor(128, 128, 128));
    EXPECT_EQ(PageRenderer::toGray(QColor(255, 0, 0), 0, 100), QColor(255, 255, 255));
    EXPECT_EQ(PageRenderer::toGray(QColor(255, 0, 0), 0, -100), QColor(0, 0, 0));
    EXPECT_EQ(PageRenderer::toGray(QColor(0, 0, 255), 100, 0), QColor(0, 0, 0));
}


// Widths summed character by character must be the shaper's to the last bit
// in every report font: ligatures (fi, ffl), kerning pairs, accents, blanks,
// characters outside Latin-1 and the texts of an amount column.
TEST(PrintFontsWidths, SummedWidthsAreTheShapersToTheLastBit)
{
    QStringList texts = {"fi", "ffl", "office", "AVATAR", "Wa To Yo", "LT", " ", "   a  ", "x",
                         "Movimiento de tesorería número 12345", "Pago de la nómina de marzo",
                         "ÁÉÍÓÚ ÑñÜü ºª ¿¡ «»", "Fecha de Impresión: 31/12/2024", "SALDOS ANTERIORES...",
                         "Página: 17", "1.234.567,89 €", "a\u00ADb", "tab\there", "\u05D0\u05D1 mixed",
                         "A\u0301cute", "ﬁn", "-0,01", "Total Obligaciones", "(%) [x] {y} @#&*"};
    for (qint64 c : {0LL, 1LL, -1LL, 99LL, 100000LL, -98765432LL, 123456789012LL, 5000050LL})
        texts << Importe::desdeCentimos(c).formato();
    unsigned s = 12345;
    for (int i = 0; i < 200; ++i) {
        s = s * 1103515245u + 12345u;
        texts << Importe::desdeCentimos(static_cast<qint64>(s % 100000000u) - 50000000).formato();
    }
    // DejaVu Serif has fi, fl and ff ligatures; the Liberation fonts do not.
    for (const char* name : {"Arial", "Times New Roman", "Courier New", "DejaVu Serif"})
        for (int size : {6, 8, 10, 12})
            for (int style : {0, int(CanvasFont::Bold), int(CanvasFont::Italic),
                              CanvasFont::Bold | CanvasFont::Underline}) {
                CanvasFont f;
                f.name = name;
                f.size = size;
                f.style = style;
                for (const QString& t : texts) {
                    SCOPED_TRACE((QString(name) + ' ' + QString::number(size) + ' ' + QString::number(style) +
                                  " |" + t).toStdString());
                    const double shaped = PrintFonts::shapedAdvance(f, t);
                    EXPECT_EQ(PrintFonts::advance(f, t), shaped);
                    EXPECT_EQ(PrintFonts::advance(f, t), shaped);   // the same when remembered
                }
            }
}

// Texts the shaper must measure are remembered within bounds: once more
// texts went through than a font keeps, the widths are still right.
TEST(PrintFontsWidths, ShapedTextsPastTheCacheStayRight)
{
    CanvasFont f;
    const QString kept = QStringLiteral("\u20AC 1 fi"), other = QStringLiteral("\u20AC 1 ffl");
    PrintFonts::advance(f, other);
    for (int i = 0; i < 40000; ++i) {
        PrintFonts::advance(f, QStringLiteral("\u20AC%1").arg(i));
        if (i % 1000 == 0) {
            EXPECT_EQ(PrintFonts::advance(f, kept), PrintFonts::shapedAdvance(f, kept)) << i;
        }
    }
    EXPECT_EQ(PrintFonts::advance(f, other), PrintFonts::shapedAdvance(f, other));
}

// The text measured last is answered again without measuring: never for
// another text, whether in the same font or another, nor for characters that
// changed in storage the text does not own.
TEST(PrintFontsWidths, TheLastTextMeasuredIsNotTakenForAnother)
{
    CanvasFont small, large;
    large.size = 14;
    QString t = QStringLiteral("1.234,56");
    t.detach();
    const double w = PrintFonts::advance(small, t);
    EXPECT_EQ(PrintFonts::advance(large, t), PrintFonts::shapedAdvance(large, t));
    EXPECT_EQ(PrintFonts::advance(small, t), w);
    // Changed in place: a text of its own now, measured afresh.
    t[0] = QLatin1Char('W');
    EXPECT_EQ(PrintFonts::advance(small, t), PrintFonts::shapedAdvance(small, t));
    EXPECT_NE(PrintFonts::advance(small, t), w);

    QChar raw[4] = {u'i', u'i', u'i', u'i'};
    const QString view = QString::fromRawData(raw, 4);
    const double narrow = PrintFonts::advance(small, view);
    std::fill(std::begin(raw), std::end(raw), QChar(u'W'));
    const QString again = QString::fromRawData(raw, 4);
    EXPECT_EQ(PrintFonts::advance(small, again), PrintFonts::shapedAdvance(small, QStringLiteral("WWWW")));
    EXPECT_GT(PrintFonts::advance(small, again), narrow);
}

// A stretch every page draws alike, added again as it stands, leaves each
// page as drawing it anew would: the same items in the same order, and the
// canvas as it left it (a solid box's brush makes the next text opaque; the
// pen and the font go on as they were left).
TEST(TrozoFijo, PagesGivenTheStretchAgainAreThePagesDrawnAnew)
{
    UiGuionada ui;
    TVisor& v = *VistaPreliminar->Visor;
    const auto documento = [&](bool repetido) {
        Listado::TTrozoFijo trozo;
        v.beginDoc();
        for (int n = 1; n <= 3; ++n) {
            if (n > 1)
                v.newPage();
            const auto dibujo = [&] {
                CabeceraEntidad(FormaCabecera::Vertical);
                v.PintaCaja(20, 40, 190, 50, 7, 0, 0);
                v.PintaLinea(20, 60, 190, 60, 12, 2);
                v.canvas().font.size = 13;
            };
            repetido ? trozo.Dibuja(dibujo) : dibujo();
            v.PintaTexto(30, 42, QStringLiteral("Página %1").arg(n), "Arial", 8, 0, 0, 0);
            v.canvas().lineTo(100, 100);
        }
        v.endDoc();
        std::vector<QStringList> paginas;
        for (int i = 0; i < v.pageCount(); ++i) {
            QStringList l = golden::Lineas(v.page(i), i + 1);
            l << v.page(i).textStrings();   // in the order drawn
            paginas.push_back(l);
        }
        return paginas;
    };
    const auto nuevo = documento(false), repetido = documento(true);
    ASSERT_EQ(repetido.size(), 3u);
    EXPECT_EQ(repetido, nuevo);
    EXPECT_TRUE(repetido[2].join('\n').contains(QStringLiteral("fondo"))) << repetido[2].join('\n').toStdString();
    VistaPreliminar->Visor->clear();
}

} // namespace
