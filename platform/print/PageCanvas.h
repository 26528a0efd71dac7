#pragma once
// The drawing surface of the page being built, with the state semantics of
// the Windows canvas the reports were written for: the pen, brush, font and
// text alignment are properties that stay set until changed, the text cell
// is filled with the brush colour while the brush is solid, and every call
// appends primitives to the page's display list. Coordinates and widths are
// hundredths of a millimetre.
#include "platform/print/PreviewPage.h"

class PageCanvas {
public:
    CanvasPen pen;
    CanvasBrush brush;
    CanvasFont font;
    TextAlign textAlign = TextAlign::Left;

    // The page the calls draw on; nullptr draws nothing.
    void setPage(PreviewPage* page) { page_ = page; }
    PreviewPage* page() const { return page_; }

    // Back to the state of a fresh canvas: black pen of width 1, solid white
    // brush, the default font, left alignment, pen position at the origin.
    void reset();

    void moveTo(double x, double y) { penPos_ = {x, y}; }
    void lineTo(double x, double y);
    QPointF penPos() const { return penPos_; }

    // Outlined with the pen, filled with the brush (when not clear).
    void rectangle(const QRectF& r);
    // Filled with the brush, no outline.
    void fillRect(const QRectF& r);

    // One line of text whose top is at y; x is its left end, right end or
    // middle by `textAlign`. An empty text draws nothing.
    void textOut(double x, double y, const QString& text);
    // Word-wrapped left-aligned text from the top of `r`, clipped to it;
    // words are broken only at blanks (a longer word is clipped). CR/LF breaks
    // a line. Only whole lines are drawn: a line that would pass the bottom
    // is left out with the rest (the first line is always drawn whole).
    void textRect(const QRectF& r, const QString& text);
    // The lines textRect makes of `text` in a width, in the current font,
    // trailing blanks cut; an empty line stands for a blank line.
    QStringList wrapLines(const QString& text, double width) const;
    // Height of one line of text in the current font.
    double lineHeight() const;

    void drawPicture(const QRectF& r, const QImage& image);

    // Width and height (ascent + descent) of `text` in the current font.
    QSizeF textExtent(const QString& text) const;

    // A stretch of drawing kept to be drawn again: the items it added and
    // the canvas as it left it.
    struct Stretch {
        QList<PageItem> items;
        CanvasPen pen;
        CanvasBrush brush;
        CanvasFont font;
        TextAlign textAlign = TextAlign::Left;
        QPointF penPos;
    };
    // Items on the page so far (0 with no page).
    qsizetype itemCount() const;
    // The items added since the page held `from`, with the canvas as it is now.
    Stretch since(qsizetype from) const;
    // The stretch again: its items added as they stand, the canvas left as
    // drawing them left it.
    void replay(const Stretch& s);

private:
    TextItem makeText(const QString& text, double left, double top) const;
    TextItem makeText(const QString& text, double left, double top, double width) const;

    PreviewPage* page_ = nullptr;
    QPointF penPos_;
};
