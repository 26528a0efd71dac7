/*
 * Turns drawing calls into items appended to the current page, using the pen, brush, font and
 * alignment in force at the time of the call. Text is measured through PrintFonts, and longer text
 * is first wrapped into lines and then placed line by line. A stretch of items can be taken from
 * the page and added again later, together with the canvas state. Without a page nothing is drawn,
 * but the state and the measuring still work.
 */
#include "platform/print/PageCanvas.h"
#include "platform/print/PrintFonts.h"
#include <QTextLayout>

// The page stays attached and keeps its items; just the drawing state goes back.
void PageCanvas::reset()
{
    pen = CanvasPen{};
    brush = CanvasBrush{};
    font = CanvasFont{};
    textAlign = TextAlign::Left;
    penPos_ = {};
}

qsizetype PageCanvas::itemCount() const { return page_ ? page_->items().size() : 0; }

// from should be an itemCount() taken earlier on the same page; with nothing added since, the list
// is empty but the state is still recorded.
PageCanvas::Stretch PageCanvas::since(qsizetype from) const
{
    Stretch s;
    if (page_)
        s.items = page_->items().mid(from);
    s.pen = pen;
    s.brush = brush;
    s.font = font;
    s.textAlign = textAlign;
    s.penPos = penPos_;
    return s;
}

// The items keep their coordinates, so they land in the same place on whichever page is set now.
// The state is taken over even without a page, so later calls go on as after the first drawing.
void PageCanvas::replay(const Stretch& s)
{
    if (page_)
        for (const PageItem& item : s.items)
            page_->add(item);
    pen = s.pen;
    brush = s.brush;
    font = s.font;
    textAlign = s.textAlign;
    penPos_ = s.penPos;
}

void PageCanvas::lineTo(double x, double y)
{
    const QPointF to(x, y);
    if (page_)
        page_->add(LineItem{penPos_, to, pen});
    // The position moves even without a page, so a chain of lines continues from the right point.
    penPos_ = to;
}

// Normalizing turns a rectangle given with negative width or height into the same area with
// positive ones.
void PageCanvas::rectangle(const QRectF& r)
{
    if (page_)
        page_->add(BoxItem{r.normalized(), pen, brush, true});
}

void PageCanvas::fillRect(const QRectF& r)
{
    if (page_ && brush.style != CanvasBrush::Clear)
        page_->add(BoxItem{r.normalized(), pen, brush, false});
}

QSizeF PageCanvas::textExtent(const QString& text) const
{
    return {PrintFonts::advance(font, text), PrintFonts::ascent(font) + PrintFonts::descent(font)};
}

TextItem PageCanvas::makeText(const QString& text, double left, double top) const
{
    return makeText(text, left, top, PrintFonts::advance(font, text));
}

// Puts the current font and brush into the item; a solid brush makes the text cell opaque. Anchor,
// alignment and clip are left to the caller.
TextItem PageCanvas::makeText(const QString& text, double left, double top, double width) const
{
    TextItem t;
    t.text = text;
    t.font = font;
    t.origin = {left, top};
    t.width = width;
    PrintFonts::verticalMetrics(font, t.ascent, t.descent);
    t.opaque = brush.style == CanvasBrush::Solid;
    t.background = brush.color;
    return t;
}

void PageCanvas::textOut(double x, double y, const QString& text)
{
    if (!page_ || text.isEmpty())
        return;
    TextItem t = makeText(text, x, y);
    // The anchor keeps the point the caller gave, while the origin becomes the left end. With x =
    // 1000 and a width of 300, the origin is 1000 for left, 700 for right and 850 for centre.
    t.anchor = {x, y};
    t.align = textAlign;
    if (textAlign == TextAlign::Right)
        t.origin.rx() = x - t.width;
    else if (textAlign == TextAlign::Center)
        t.origin.rx() = x - t.width / 2;
    page_->add(std::move(t));
}

namespace {

// A text the wrapping could only leave on one line: nothing that breaks a
// line or changes the layout of what follows.
bool plainLine(const QString& text)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0xAD || u == 0x85)
            return false;
        // Nothing before the Hebrew block breaks a line or runs right to left.
        if (u < 0x0590)
            continue;
        // Half of a surrogate pair says nothing about the direction of the whole character, so
        // such text goes to the full layout.
        if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator || c.isHighSurrogate())
            return false;
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return false;
    }
    return true;
}

} // namespace

QStringList PageCanvas::wrapLines(const QString& text, double width) const
{
    QStringList out;
    if (text.isEmpty())
        return out;
    // Text that is not plain gets the full width here, which fails the next test and sends it to
    // the layout. The margin of 1.0 does the same for near fits: in a width of 5000, a text of
    // 4998 takes the short way and one of 4999 does not.
    const double whole = plainLine(text) ? PrintFonts::advance(font, text) : width;
    if (whole < width - 1.0) {
        qsizetype n = text.size();
        while (n > 0 && text.at(n - 1).isSpace())
            --n;
        if (n > 0)
            out.append(text.left(n));
        return out;
    }
    QString flat = text;
    // Pairs are replaced before single characters, or one CRLF would become two breaks.
    flat.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    flat.replace(QLatin1String("\n\r"), QString(QChar::LineSeparator));
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    flat.replace(QLatin1Char('\r'), QChar::LineSeparator);

    QTextLayout layout(flat, PrintFonts::font(font));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        QString part = flat.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator))
            part.chop(1);
        out.append(part);   // an empty line still takes its height
    }
    layout.endLayout();
    // Blank lines at the end are dropped and those in between stay: "A\n\nB\n" gives "A", "" and
    // "B". Text of blanks alone gives no lines, as in the short way above.
    while (!out.isEmpty() && out.back().isEmpty())
        out.removeLast();
    return out;
}

double PageCanvas::lineHeight() const
{
    return PrintFonts::ascent(font) + PrintFonts::descent(font);
}

void PageCanvas::textRect(const QRectF& rect, const QString& text)
{
    if (!page_ || text.isEmpty())
        return;
    const QRectF r = rect.normalized();
    if (r.top() >= r.bottom())
        return;
    const QStringList lines = wrapLines(text, r.width());
    const double height = lineHeight();
    // Only whole lines are drawn: a line whose foot would pass the bottom is
    // left out with all that follow. The first line is drawn whole even in
    // a rectangle lower than a line (the clip grows to hold it).
    QRectF clip = r;
    if (clip.height() < height)
        clip.setHeight(height);
    double top = r.top();
    for (qsizetype i = 0; i < lines.size(); ++i, top += height) {
        if (i > 0 && top + height > r.bottom() + 0.5)
            break;
        const QString& part = lines[i];
        // A blank line adds no item, but the loop step still moves top down by its height.
        if (part.isEmpty())
            continue;
        TextItem t = lines.size() == 1 && part.size() == text.size()
                         ? makeText(part, r.left(), top, PrintFonts::advance(font, part))
                         : makeText(part, r.left(), top);
        t.anchor = {r.left(), top};
        t.align = TextAlign::Left;
        t.clip = clip;
        page_->add(std::move(t));
    }
}

// A null image adds nothing, so a missing picture leaves its area as it was.
void PageCanvas::drawPicture(const QRectF& r, const QImage& image)
{
    if (page_ && !image.isNull())
        page_->add(PictureItem{r.normalized(), image});
}
