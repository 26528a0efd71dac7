#pragma once
// One page of a preview document: its size and a display list of drawing
// primitives, all in hundredths of a millimetre from the page's top-left
// corner. Texts are laid out when they are recorded (position, width and
// ascent are known), so every renderer draws them at the same place and tests
// can read the page back in millimetres.
#include <QColor>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

class QPainter;

// Page sizes in hundredths of a millimetre.
inline constexpr QSize A4Portrait{21000, 29700};
inline constexpr QSize A4Landscape{29700, 21000};

// Hundredths of a millimetre to millimetres.
inline constexpr double unitsToMm(double units) { return units / 100.0; }

// A TColor value (0x00BBGGRR) as a QColor.
QColor colorFromTColor(quint32 tcolor);

struct CanvasPen {
    // The canvas pen styles, in their numeric order.
    enum Style { Solid, Dash, Dot, DashDot, DashDotDot, Clear, InsideFrame };
    QColor color = Qt::black;
    int width = 1;               // hundredths of a millimetre
    Style style = Solid;
    static Style styleFromInt(int value);   // out of range: Solid
    bool operator==(const CanvasPen&) const = default;
};

struct CanvasBrush {
    // The canvas brush styles, in their numeric order.
    enum Style { Solid, Clear, Horizontal, Vertical, FDiagonal, BDiagonal, Cross, DiagCross };
    QColor color = Qt::white;
    Style style = Solid;
    static Style styleFromInt(int value);   // out of range: Clear
    bool operator==(const CanvasBrush&) const = default;
};

struct CanvasFont {
    enum StyleBit { Bold = 1, Italic = 2, Underline = 4, StrikeOut = 8 };
    QString name = QStringLiteral("Arial");
    int size = 8;                // points
    int style = 0;               // StyleBit set
    QColor color = Qt::black;
    bool operator==(const CanvasFont&) const = default;
};

// Whether two fonts have the same family name. Pages pass one name along
// from item to item: a shared text is told equal without comparing its
// characters, on the paths that match every text drawn.
inline bool sameFontName(const CanvasFont& a, const CanvasFont& b)
{
    return a.name.size() == b.name.size() && (a.name.constData() == b.name.constData() || a.name == b.name);
}

// Horizontal placement of a text run relative to its reference point.
enum class TextAlign { Left, Right, Center };

struct LineItem {
    QPointF from, to;
    CanvasPen pen;
};

// A rectangle: outlined with the pen (unless `outline` is false) and filled
// with the brush (unless the brush is clear).
struct BoxItem {
    QRectF rect;
    CanvasPen pen;
    CanvasBrush brush;
    bool outline = true;
};

// One line of text, already laid out.
struct TextItem {
    QString text;
    CanvasFont font;
    QPointF anchor;              // the reference point the caller gave
    TextAlign align = TextAlign::Left;
    QPointF origin;              // top-left corner of the text cell
    double width = 0;
    double ascent = 0;           // baseline = origin.y + ascent
    double descent = 0;
    bool opaque = false;         // cell filled with `background`
    QColor background;
    std::optional<QRectF> clip;  // set for word-wrapped text
    QRectF cell() const { return {origin, QSizeF(width, ascent + descent)}; }
};

struct PictureItem {
    QRectF rect;
    QImage image;
};

using PageItem = std::variant<LineItem, BoxItem, TextItem, PictureItem>;

// A text as a test or a caller reads it back, in millimetres.
struct PageText {
    QString text;
    QPointF anchorMm;            // the point given to the drawing call
    TextAlign align = TextAlign::Left;
    QRectF boundsMm;             // the text cell (top = y of the text)
    double baselineMm = 0;
    CanvasFont font;
    bool opaque = false;
    QColor background;
    bool wrapped = false;
    QRectF clipMm;               // the wrapping rectangle, when wrapped
};

// Anything that can be painted as one page: our pages, or pages painted by
// other code (the document editor), for the PDF writer and the printer.
class PageSource {
public:
    virtual ~PageSource() = default;
    // Size in hundredths of a millimetre; higher than wide is portrait.
    virtual QSize pageSize() const = 0;
    // Paints the page; the painter's coordinates are hundredths of a
    // millimetre from the page's top-left corner.
    struct Options {
        bool grayscale = false;
        int contrast = 0;        // -100..100
        int brightness = 0;      // -100..100
    };
    virtual void paint(QPainter& painter, const Options& options) const = 0;
};

class PreviewPage final : public PageSource {
public:
    explicit PreviewPage(QSize size = A4Portrait) : size_(size) {}

    QSize pageSize() const override { return size_; }
    bool isLandscape() const { return size_.width() >= size_.height(); }
    void paint(QPainter& painter, const Options& options) const override;

    void add(PageItem item) { items_.emplaceBack(std::move(item)); }
    // Room for `count` items: pages of one report hold about as many as the
    // page before, and growing the list item by item moves every item.
    void reserve(qsizetype count) { items_.reserve(count); }
    const QList<PageItem>& items() const { return items_; }
    bool isEmpty() const { return items_.isEmpty(); }

    // Reading back.
    QList<PageText> texts() const;
    QStringList textStrings() const;
    // The first text equal to `text`, if any.
    std::optional<PageText> findText(const QString& text) const;
    QList<LineItem> lines() const;
    QList<BoxItem> boxes() const;

private:
    QSize size_;
    QList<PageItem> items_;
};
