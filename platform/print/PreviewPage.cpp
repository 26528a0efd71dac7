#include "platform/print/PreviewPage.h"
#include "platform/print/PageRenderer.h"

QColor colorFromTColor(quint32 tcolor)
{
    return QColor(static_cast<int>(tcolor & 0xFF), static_cast<int>((tcolor >> 8) & 0xFF),
                  static_cast<int>((tcolor >> 16) & 0xFF));
}

CanvasPen::Style CanvasPen::styleFromInt(int value)
{
    return value >= Solid && value <= InsideFrame ? static_cast<Style>(value) : Solid;
}

CanvasBrush::Style CanvasBrush::styleFromInt(int value)
{
    return value >= Solid && value <= DiagCross ? static_cast<Style>(value) : Clear;
}

void PreviewPage::paint(QPainter& painter, const Options& options) const
{
    PageRenderer::paint(painter, *this, options);
}

namespace {

QRectF toMm(const QRectF& r)
{
    return {unitsToMm(r.x()), unitsToMm(r.y()), unitsToMm(r.width()), unitsToMm(r.height())};
}

} // namespace

QList<PageText> PreviewPage::texts() const
{
    QList<PageText> out;
    for (const PageItem& item : items_) {
        const auto* t = std::get_if<TextItem>(&item);
        if (!t)
            continue;
        PageText pt;
        pt.text = t->text;
        pt.anchorMm = {unitsToMm(t->anchor.x()), unitsToMm(t->anchor.y())};
        pt.align = t->align;
        pt.boundsMm = toMm(t->cell());
        pt.baselineMm = unitsToMm(t->origin.y() + t->ascent);
        pt.font = t->font;
        pt.opaque = t->opaque;
        pt.background = t->background;
        pt.wrapped = t->clip.has_value();
        if (t->clip)
            pt.clipMm = toMm(*t->clip);
        out.append(pt);
    }
    return out;
}

QStringList PreviewPage::textStrings() const
{
    QStringList out;
    for (const PageItem& item : items_)
        if (const auto* t = std::get_if<TextItem>(&item))
            out.append(t->text);
    return out;
}

std::optional<PageText> PreviewPage::findText(const QString& text) const
{
    for (const PageText& t : texts())
        if (t.text == text)
            return t;
    return std::nullopt;
}

QList<LineItem> PreviewPage::lines() const
{
    QList<LineItem> out;
    for (const PageItem& item : items_)
        if (const auto* l = std::get_if<LineItem>(&item))
            out.append(*l);
    return out;
}

QList<BoxItem> PreviewPage::boxes() const
{
    QList<BoxItem> out;
    for (const PageItem& item : items_)
        if (const auto* b = std::get_if<BoxItem>(&item))
            out.append(*b);
    return out;
}
