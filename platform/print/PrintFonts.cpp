#include "platform/print/PrintFonts.h"
#include <QFontInfo>
#include <QHash>
#include <cmath>
#include <memory>

namespace PrintFonts {

namespace {

struct Entry {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    QHash<QString, double> advances;
};

// Past this many texts a font forgets them and starts again, so a long
// listing of unique texts cannot grow the cache without bound.
constexpr qsizetype MaxAdvances = 8192;

bool sameFont(const CanvasFont& a, const CanvasFont& b)
{
    return a.size == b.size && (a.style & 15) == (b.style & 15) && a.name == b.name;
}

QString keyOf(const CanvasFont& spec)
{
    // The colour does not change the glyphs.
    return spec.name.toLower() + QLatin1Char('|') + QString::number(spec.size)
        + QLatin1Char('|') + QString::number(spec.style & 15);
}

Entry& entry(const CanvasFont& spec)
{
    // Never destroyed: fonts must not outlive the application's font cache
    // at exit.
    static auto& cache = *new QHash<QString, std::shared_ptr<Entry>>;
    static CanvasFont& lastSpec = *new CanvasFont;
    static Entry* last = nullptr;
    // Most calls ask for the font of the call before: no key built then.
    if (last && sameFont(spec, lastSpec))
        return *last;
    const QString key = keyOf(spec);
    auto it = cache.find(key);
    if (it == cache.end()) {
        installSubstitutes();
        auto e = std::make_shared<Entry>();
        QFont f(spec.name);
        f.setPixelSize(std::max(1, static_cast<int>(std::lround(emUnits(spec.size)))));
        f.setBold(spec.style & CanvasFont::Bold);
        f.setItalic(spec.style & CanvasFont::Italic);
        f.setUnderline(spec.style & CanvasFont::Underline);
        f.setStrikeOut(spec.style & CanvasFont::StrikeOut);
        f.setKerning(false);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setStyleStrategy(QFont::PreferOutline);
        e->font = f;
        e->metrics = std::make_unique<QFontMetricsF>(f);
        it = cache.insert(key, e);
    }
    lastSpec = spec;
    last = it->get();
    return *last;
}

} // namespace

void installSubstitutes()
{
    static const bool done = [] {
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        QFont::insertSubstitution(QStringLiteral("Times New Roman"), QStringLiteral("Liberation Serif"));
        QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
        QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)done;
}

QString resolvedFamily(const QString& name)
{
    CanvasFont spec;
    spec.name = name;
    return QFontInfo(font(spec)).family();
}

double emUnits(int points) { return points * 2540.0 / 72.0; }

const QFont& font(const CanvasFont& spec) { return entry(spec).font; }

const QFontMetricsF& metrics(const CanvasFont& spec) { return *entry(spec).metrics; }

double advance(const CanvasFont& spec, const QString& text)
{
    Entry& e = entry(spec);
    auto it = e.advances.constFind(text);
    if (it != e.advances.constEnd())
        return *it;
    if (e.advances.size() >= MaxAdvances)
        e.advances.clear();
    const double w = e.metrics->horizontalAdvance(text);
    e.advances.insert(text, w);
    return w;
}

} // namespace PrintFonts
