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
};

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
    static QString& lastKey = *new QString;
    static Entry* last = nullptr;
    const QString key = keyOf(spec);
    if (last && key == lastKey)
        return *last;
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
    lastKey = key;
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

} // namespace PrintFonts
