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
    const QFontMetricsF& fm = PrintFonts::metrics(font);
    return {fm.horizontalAdvance(text), fm.ascent() + fm.descent()};
}

TextItem PageCanvas::makeText(const QString& text, double left, double top) const
{
    const QFontMetricsF& fm = PrintFonts::metrics(font);
    TextItem t;
    t.text = text;
    t.font = font;
    t.origin = {left, top};
    t.width = fm.horizontalAdvance(text);
    t.ascent = fm.ascent();
    t.descent = fm.descent();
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

void PageCanvas::textRect(const QRectF& rect, const QString& text)
{
    if (!page_ || text.isEmpty())
        return;
    const QRectF r = rect.normalized();
    QString flat = text;
    flat.replace(QLatin1String("\r\n"), QString(QChar::LineSeparator));
    flat.replace(QLatin1String("\n\r"), QString(QChar::LineSeparator));
    flat.replace(QLatin1Char('\n'), QChar::LineSeparator);
    flat.replace(QLatin1Char('\r'), QChar::LineSeparator);

    const QFontMetricsF& fm = PrintFonts::metrics(font);
    const double lineHeight = fm.ascent() + fm.descent();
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
