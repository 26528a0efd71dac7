#include "platform/print/PrintFonts.h"
#include <QFontInfo>
#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <vector>

namespace PrintFonts {

namespace {

// The shaper measures in 1/64 of a unit: widths are sums of whole 64ths.
constexpr double Fixed = 64.0;

// Latin-1 characters that shape on their own: no controls, no soft hyphen.
bool simple(char16_t u) { return u < 0x100 && u >= 0x20 && (u < 0x7F || u >= 0xA0) && u != 0xAD; }

// Past this many texts a font's recent generation becomes the older one and
// the older is forgotten: texts still in use move back on their next call,
// and a long listing of unique texts cannot grow the cache without bound.
constexpr qsizetype MaxAdvances = 16384;

struct Entry {
    QFont font;
    std::unique_ptr<QFontMetricsF> metrics;
    double ascent = 0, descent = 0;
    QHash<QString, double> recent, older;
    // Advance of each Latin-1 character in 64ths; Unknown until measured,
    // Unusable when it does not shape on its own or the shaper does not
    // give it in whole 64ths.
    static constexpr int Unknown = -1, Unusable = -2;
    std::array<int, 256> chars;
    // Whether two simple characters side by side measure the sum of their
    // advances (no ligature, no kerning, no positioning): 0 unknown, 1 yes,
    // 2 no. Only texts whose every pair is known to add up are summed.
    std::vector<unsigned char> pairs = std::vector<unsigned char>(256 * 256, 0);
    Entry()
    {
        for (int u = 0; u < 256; ++u)
            chars[static_cast<size_t>(u)] = simple(static_cast<char16_t>(u)) ? Unknown : Unusable;
    }
};

// The measuring, out of the loop below: each character and pair is
// measured once per font.
[[gnu::noinline]] int measureChar(Entry& e, char16_t u)
{
    const double w = e.metrics->horizontalAdvance(QString(QChar(u))) * Fixed;
    return e.chars[u] = w >= 0 && w < 1e9 && w == std::floor(w) ? static_cast<int>(w) : Entry::Unusable;
}

[[gnu::noinline]] bool measurePair(Entry& e, char16_t a, char16_t b)
{
    const QChar both[2] = {QChar(a), QChar(b)};
    const double w = e.metrics->horizontalAdvance(QString(both, 2));
    const bool adds = w == (e.chars[a] + e.chars[b]) / Fixed;
    e.pairs[a * 256u + b] = adds ? 1 : 2;
    return adds;
}

// The width of a text of simple characters as the sum of their advances,
// exactly what the shaper gives when no pair interacts; false otherwise.
// Listings measure every figure and date they draw: the loop only looks
// the two tables up.
bool summedAdvance(Entry& e, const QString& text, double& width)
{
    const char16_t* p = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    qint64 sum = 0;
    unsigned before = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        if (u >= 0x100)
            return false;
        int a = e.chars[u];
        if (a < 0 && (a == Entry::Unusable || (a = measureChar(e, u)) < 0))
            return false;
        if (i > 0) {
            const unsigned char q = e.pairs[before * 256u + u];
            if (q != 1 && (q == 2 || !measurePair(e, static_cast<char16_t>(before), u)))
                return false;
        }
        sum += a;
        before = u;
    }
    width = static_cast<double>(sum) / Fixed;
    return true;
}

bool sameFont(const CanvasFont& a, const CanvasFont& b)
{
    return a.size == b.size && (a.style & 15) == (b.style & 15) && sameFontName(a, b);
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
    // The fonts asked for last: a page's heading goes from one to another of
    // a few, and building a key for each change costs more than drawing the
    // text. The one found last is tried first.
    struct Reciente {
        CanvasFont spec;
        Entry* entry = nullptr;
    };
    static auto& recientes = *new std::array<Reciente, 8>;
    static size_t ultima = 0, siguiente = 0;
    if (recientes[ultima].entry && sameFont(spec, recientes[ultima].spec))
        return *recientes[ultima].entry;
    for (size_t i = 0; i < recientes.size() && recientes[i].entry; ++i)
        if (sameFont(spec, recientes[i].spec)) {
            ultima = i;
            return *recientes[i].entry;
        }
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
        e->ascent = e->metrics->ascent();
        e->descent = e->metrics->descent();
        it = cache.insert(key, e);
    }
    ultima = siguiente;
    siguiente = (siguiente + 1) % recientes.size();
    recientes[ultima] = {spec, it->get()};
    return *recientes[ultima].entry;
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

double ascent(const CanvasFont& spec) { return entry(spec).ascent; }

double descent(const CanvasFont& spec) { return entry(spec).descent; }

void verticalMetrics(const CanvasFont& spec, double& ascent, double& descent)
{
    const Entry& e = entry(spec);
    ascent = e.ascent;
    descent = e.descent;
}

namespace {

// The width of a text that is not summed: shaped once and remembered.
double shapedOrRemembered(Entry& e, const QString& text)
{
    auto it = e.recent.constFind(text);
    if (it != e.recent.constEnd())
        return *it;
    it = e.older.constFind(text);
    const double w = it != e.older.constEnd() ? *it : e.metrics->horizontalAdvance(text);
    if (e.recent.size() >= MaxAdvances) {
        e.older = std::move(e.recent);
        e.recent = QHash<QString, double>();
    }
    e.recent.insert(text, w);
    return w;
}

} // namespace

double advance(const CanvasFont& spec, const QString& text)
{
    Entry& e = entry(spec);
    // A text is mostly measured twice in a row, to see that it fits and to
    // draw it. The last one's characters are kept (a copy, so no storage is
    // held or taken for another's) and a text equal to them is answered again.
    static Entry* lastEntry = nullptr;
    static std::vector<char16_t>& lastText = *new std::vector<char16_t>;
    static double lastWidth = 0;
    const auto n = static_cast<size_t>(text.size());
    if (lastEntry == &e && n == lastText.size()
        && std::equal(lastText.begin(), lastText.end(), reinterpret_cast<const char16_t*>(text.constData())))
        return lastWidth;
    double w = 0;
    if (!summedAdvance(e, text, w))
        w = shapedOrRemembered(e, text);
    lastEntry = &e;
    lastText.assign(reinterpret_cast<const char16_t*>(text.constData()),
                    reinterpret_cast<const char16_t*>(text.constData()) + n);
    lastWidth = w;
    return w;
}

double shapedAdvance(const CanvasFont& spec, const QString& text)
{
    return entry(spec).metrics->horizontalAdvance(text);
}

} // namespace PrintFonts
