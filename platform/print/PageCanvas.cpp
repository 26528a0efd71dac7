#include "platform/print/PageCanvas.h"
#include "platform/print/PrintFonts.h"
#include <QTextLayout>

void PageCanvas::reset()
{
    pen = CanvasPen{};
    brush = CanvasBrush{};
    font = CanvasFont{};
    textAlign = TextAlign::Left;
    penPos_ = {};
}

void PageCanvas::lineTo(double x, double y)
{
    const QPointF to(x, y);
    if (page_)
        page_->add(LineItem{penPos_, to, pen});
    penPos_ = to;
}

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
        if (u == QChar::LineSeparator || u == QChar::ParagraphSeparator || c.isHighSurrogate())
            return false;
        const QChar::Direction d = c.direction();
        if (d == QChar::DirR || d == QChar::DirAL)
            return false;
    }
    return true;
}

} // namespace

void PageCanvas::textRect(const QRectF& rect, const QString& text)
{
    if (!page_ || text.isEmpty())
        return;
    const QRectF r = rect.normalized();
    // Most wrapped texts of a listing (descriptions in a column) fit their
    // rectangle whole: one line, the text as given less its trailing
    // blanks, as the layout below would give. Only texts clearly inside the
    // width take this road, so rounding in the layout cannot break them.
    const double whole = plainLine(text) ? PrintFonts::advance(font, text) : r.width();
    if (whole < r.width() - 1.0) {
        if (r.top() >= r.bottom())
            return;
        qsizetype n = text.size();
        while (n > 0 && text.at(n - 1).isSpace())
            --n;
        if (n == 0)
            return;
        TextItem t = n == text.size() ? makeText(text, r.left(), r.top(), whole)
                                      : makeText(text.left(n), r.left(), r.top());
        t.anchor = {r.left(), r.top()};
        t.align = TextAlign::Left;
        t.clip = r;
        page_->add(std::move(t));
        return;
    }
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    flat.replace(QLatin1String("\n\r"), QString(QChar::LineSeparator));
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    flat.replace(QLatin1Char('\r'), QChar::LineSeparator);

    const double lineHeight = PrintFonts::ascent(font) + PrintFonts::descent(font);
    QTextLayout layout(flat, PrintFonts::font(font));
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    double top = r.top();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(r.width());
        if (top >= r.bottom())
            continue;   // wholly clipped
        QString part = flat.mid(line.textStart(), line.textLength());
        while (!part.isEmpty() && (part.back().isSpace() || part.back() == QChar::LineSeparator))
            part.chop(1);
        if (!part.isEmpty()) {
            TextItem t = makeText(part, r.left(), top);
            t.anchor = {r.left(), top};
            t.align = TextAlign::Left;
            t.clip = r;
            page_->add(std::move(t));
        }
        top += lineHeight;
    }
    layout.endLayout();
}

void PageCanvas::drawPicture(const QRectF& r, const QImage& image)
{
    if (page_ && !image.isNull())
        page_->add(PictureItem{r.normalized(), image});
}
