#include "platform/print/PageStore.h"
#include "platform/sys/Files.h"
#include "platform/sys/Memory.h"
#include "platform/values/Errores.h"
#include <QDataStream>
#include <QIODevice>
#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <unistd.h>

namespace {

qint64 gBudget = 16LL * 1024 * 1024;

void keepBlock(QByteArray& b);

enum Tag : quint8 { TagLine = 0, TagBox = 1, TagText = 2, TagPicture = 3 };

// Text flags.
constexpr quint8 AlignMask = 0x03;
constexpr quint8 OriginXShift = 2;        // 2 bits: how origin.x follows from the anchor
constexpr quint8 OriginXAnchor = 0, OriginXRight = 1, OriginXCentre = 2, OriginXOwn = 3;
constexpr quint8 OriginYAnchor = 0x10;
constexpr quint8 HasClip = 0x20;
constexpr quint8 Latin1 = 0x40;

// Into a std::string kept at its full size while a page is written: room
// for a whole item is made once before it, so its bytes go in with no check
// each; the string keeps its room between pages, and finish() cuts it to
// what was written.
class Writer {
public:
    explicit Writer(std::string& out) : out_(out)
    {
        out_.resize(out_.capacity());
        p_ = out_.data();
        end_ = p_ + out_.size();
    }
    void room(size_t n)
    {
        if (static_cast<size_t>(end_ - p_) < n)
            grow(n);
    }
    void finish() { out_.resize(static_cast<size_t>(p_ - out_.data())); }
    void byte(quint8 b) { *p_++ = static_cast<char>(b); }
    void varint(quint64 v)
    {
        while (v >= 0x80) {
            byte(static_cast<quint8>(v | 0x80));
            v >>= 7;
        }
        byte(static_cast<quint8>(v));
    }
    // Whole values as zig-zag integers (low bit 0), any other as its 8 bytes
    // after the marker 1: the value read back is the same double.
    void number(double d)
    {
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15 && !(d == 0 && std::signbit(d))) {
            const auto i = static_cast<qint64>(d);
            const quint64 zz = (static_cast<quint64>(i) << 1) ^ static_cast<quint64>(i >> 63);
            varint(zz << 1);
            return;
        }
        byte(1);
        std::memcpy(p_, &d, sizeof d);
        p_ += sizeof d;
    }
    void rect(const QRectF& r)
    {
        number(r.x());
        number(r.y());
        number(r.width());
        number(r.height());
    }
    void bytes(const char* p, qsizetype n)
    {
        std::memcpy(p_, p, static_cast<size_t>(n));
        p_ += n;
    }
    // Each character as its one Latin-1 byte.
    void latin1(const QChar* c, qsizetype n)
    {
        for (qsizetype i = 0; i < n; ++i)
            p_[i] = static_cast<char>(c[i].unicode());
        p_ += n;
    }

    // The most one item writes besides its text: a tag, flags, an id, nine
    // numbers and a length.
    static constexpr size_t ItemRoom = 1 + 1 + 10 + 9 * 9 + 10;

private:
    void grow(size_t n)
    {
        const size_t used = static_cast<size_t>(p_ - out_.data());
        out_.resize(std::max(out_.size() * 2, used + n));
        p_ = out_.data() + used;
        end_ = out_.data() + out_.size();
    }
    std::string& out_;
    char* p_;
    char* end_;
};

class Reader {
public:
    Reader(const QByteArray& in) : p_(in.constData()), end_(in.constData() + in.size()) {}
    quint8 byte()
    {
        need(1);
        return static_cast<quint8>(*p_++);
    }
    quint64 varint()
    {
        quint64 v = 0;
        for (int shift = 0; shift < 64; shift += 7) {
            const quint8 b = byte();
            v |= static_cast<quint64>(b & 0x7F) << shift;
            if (!(b & 0x80))
                return v;
        }
        damaged();
    }
    double number()
    {
        const quint64 v = varint();
        if (v & 1) {
            if (v != 1)
                damaged();
            need(sizeof(double));
            double d;
            std::memcpy(&d, p_, sizeof d);
            p_ += sizeof d;
            return d;
        }
        const quint64 zz = v >> 1;
        const auto i = static_cast<qint64>((zz >> 1) ^ (~(zz & 1) + 1));
        return static_cast<double>(i);
    }
    QRectF rect()
    {
        const double x = number(), y = number(), w = number(), h = number();
        return {x, y, w, h};
    }
    const char* take(qsizetype n)
    {
        need(n);
        const char* at = p_;
        p_ += n;
        return at;
    }
    [[noreturn]] static void damaged()
    {
        throw Error(QStringLiteral("Una página guardada del listado no se puede leer: el archivo temporal de "
                                   "páginas está dañado."));
    }

private:
    void need(qsizetype n)
    {
        if (n < 0 || end_ - p_ < n)
            damaged();
    }
    const char* p_;
    const char* end_;
};

bool sameBits(double a, double b) { return std::bit_cast<quint64>(a) == std::bit_cast<quint64>(b); }

// Equal colours are painted alike, but a colour must come back with its own
// colour model and components: compared as QDataStream writes them.
QByteArray colorBytes(const QColor& c)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << c;
    return b;
}

bool sameColor(const QColor& a, const QColor& b)
{
    if (a.spec() != b.spec())
        return false;
    if (a.spec() == QColor::Rgb)
        return a.rgba64() == b.rgba64();
    return colorBytes(a) == colorBytes(b);
}

bool samePen(const CanvasPen& a, const CanvasPen& b)
{
    return a.width == b.width && a.style == b.style && sameColor(a.color, b.color);
}

bool same(const CanvasPen& a, const CanvasPen& b) { return samePen(a, b); }
template <typename T, typename V>
bool same(const T& a, const V& b) { return a == b; }

// `value` is what the table holds, or what make() turns into it.
template <typename T, typename V, typename K, typename M, size_t N>
int findOrAdd(std::vector<T>& table, QHash<QByteArray, int>& lookup, int (&recent)[N], const V& value, K key,
              M make)
{
    // The styles used last first: pages repeat them row after row.
    for (const int id : recent)
        if (id >= 0 && same(table[static_cast<size_t>(id)], value))
            return id;
    const QByteArray k = key();
    const auto it = lookup.constFind(k);
    int id = 0;
    if (it != lookup.constEnd()) {
        id = *it;
    } else {
        id = static_cast<int>(table.size());
        table.push_back(make());
        lookup.insert(k, id);
    }
    std::move_backward(recent, recent + N - 1, recent + N);
    recent[0] = id;
    return id;
}

// Exact key bytes: QDataStream writes a colour's model and raw
// components, so two colours share a key only when they are equal.
template <typename F>
QByteArray keyOf(char kind, F fill)
{
    QByteArray k;
    QDataStream s(&k, QIODevice::WriteOnly);
    s << static_cast<qint8>(kind);
    fill(s);
    return k;
}

void putPen(QDataStream& s, const CanvasPen& p) { s << p.color << qint32(p.width) << qint32(p.style); }

} // namespace

bool PageStore::TextStyle::operator==(const TextItem& t) const
{
    // The cheap fields first.
    return font.size == t.font.size && font.style == t.font.style && opaque == t.opaque
        && sameBits(ascent, t.ascent) && sameBits(descent, t.descent) && sameFontName(font, t.font)
        && sameColor(font.color, t.font.color) && sameColor(background, t.background);
}

bool PageStore::BoxStyle::operator==(const BoxStyle& o) const
{
    return samePen(pen, o.pen) && brush.style == o.brush.style && sameColor(brush.color, o.brush.color)
        && outline == o.outline;
}

PageStore::PageStore() : budget_(gBudget) {}

PageStore::~PageStore()
{
    keepBlock(memory_);
    if (fd_ >= 0)
        ::close(fd_);
}

void PageStore::setMemoryBudget(qint64 bytes) { gBudget = std::max<qint64>(0, bytes); }
qint64 PageStore::memoryBudget() { return gBudget; }

void PageStore::clear()
{
    index_.clear();
    index_.shrink_to_fit();
    keepBlock(memory_);
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    fileFailed_ = false;
    fileSize_ = 0;
    pagesInFile_ = 0;
    budget_ = gBudget;
    pens_.clear();
    textStyles_.clear();
    boxStyles_.clear();
    images_.clear();
    lookup_.clear();
    imageLookup_.clear();
    std::fill(std::begin(recentPens_), std::end(recentPens_), -1);
    std::fill(std::begin(recentTexts_), std::end(recentTexts_), -1);
    std::fill(std::begin(recentBoxes_), std::end(recentBoxes_), -1);
}

int PageStore::penId(const CanvasPen& pen)
{
    return findOrAdd(pens_, lookup_, recentPens_, pen,
                     [&] { return keyOf('P', [&](QDataStream& s) { putPen(s, pen); }); }, [&] { return pen; });
}

int PageStore::textStyleId(const TextItem& t)
{
    return findOrAdd(textStyles_, lookup_, recentTexts_, t, [&] {
        return keyOf('T', [&](QDataStream& s) {
            s << t.font.name << qint32(t.font.size) << qint32(t.font.style) << t.font.color << t.ascent
              << t.descent << t.opaque << t.background;
        });
    }, [&] { return TextStyle{t.font, t.ascent, t.descent, t.opaque, t.background}; });
}

int PageStore::boxStyleId(const BoxStyle& b)
{
    return findOrAdd(boxStyles_, lookup_, recentBoxes_, b, [&] {
        return keyOf('B', [&](QDataStream& s) {
            putPen(s, b.pen);
            s << b.brush.color << qint32(b.brush.style) << b.outline;
        });
    }, [&] { return b; });
}

int PageStore::imageId(const QImage& image)
{
    const auto it = imageLookup_.constFind(image.cacheKey());
    if (it != imageLookup_.constEnd())
        return *it;
    const int id = static_cast<int>(images_.size());
    images_.push_back(image);
    imageLookup_.insert(image.cacheKey(), id);
    return id;
}

void PageStore::encode(const PreviewPage& page, std::string& out)
{
    Writer w(out);
    w.room(10);
    w.varint(static_cast<quint64>(page.items().size()));
    for (const PageItem& item : page.items()) {
        const auto* t = std::get_if<TextItem>(&item);
        w.room(Writer::ItemRoom + (t ? static_cast<size_t>(t->text.size()) * 2 : 0));
        if (const auto* l = std::get_if<LineItem>(&item)) {
            w.byte(TagLine);
            w.varint(static_cast<quint64>(penId(l->pen)));
            w.number(l->from.x());
            w.number(l->from.y());
            w.number(l->to.x());
            w.number(l->to.y());
        } else if (const auto* b = std::get_if<BoxItem>(&item)) {
            w.byte(TagBox);
            w.varint(static_cast<quint64>(boxStyleId({b->pen, b->brush, b->outline})));
            w.rect(b->rect);
        } else if (t) {
            quint8 flags = static_cast<quint8>(t->align) & AlignMask;
            quint8 ox = OriginXOwn;
            const double ax = t->anchor.x();
            if (sameBits(t->origin.x(), ax))
                ox = OriginXAnchor;
            else if (sameBits(t->origin.x(), ax - t->width))
                ox = OriginXRight;
            else if (sameBits(t->origin.x(), ax - t->width / 2))
                ox = OriginXCentre;
            flags |= static_cast<quint8>(ox << OriginXShift);
            const bool sameY = sameBits(t->origin.y(), t->anchor.y());
            if (sameY)
                flags |= OriginYAnchor;
            if (t->clip)
                flags |= HasClip;
            bool latin1 = true;
            for (const QChar c : t->text)
                if (c.unicode() > 0xFF) {
                    latin1 = false;
                    break;
                }
            if (latin1)
                flags |= Latin1;
            w.byte(TagText);
            w.byte(flags);
            w.varint(static_cast<quint64>(textStyleId(*t)));
            w.number(t->anchor.x());
            w.number(t->anchor.y());
            w.number(t->width);
            if (ox == OriginXOwn)
                w.number(t->origin.x());
            if (!sameY)
                w.number(t->origin.y());
            if (t->clip)
                w.rect(*t->clip);
            const qsizetype n = t->text.size();
            w.varint(static_cast<quint64>(n));
            if (latin1) {
                w.latin1(t->text.constData(), n);
            } else {
                w.bytes(reinterpret_cast<const char*>(t->text.constData()), n * 2);
            }
        } else if (const auto* pic = std::get_if<PictureItem>(&item)) {
            w.byte(TagPicture);
            w.varint(static_cast<quint64>(imageId(pic->image)));
            w.rect(pic->rect);
        }
    }
    w.finish();
}

PreviewPage PageStore::decode(const QByteArray& bytes, QSize size) const
{
    Reader r(bytes);
    PreviewPage page(size);
    const quint64 n = r.varint();
    if (n > static_cast<quint64>(bytes.size()))
        Reader::damaged();
    page.reserve(static_cast<qsizetype>(n));
    auto pick = [](const auto& table, quint64 id) -> const auto& {
        if (id >= table.size())
            Reader::damaged();
        return table[static_cast<size_t>(id)];
    };
    for (quint64 i = 0; i < n; ++i) {
        switch (r.byte()) {
        case TagLine: {
            LineItem l;
            l.pen = pick(pens_, r.varint());
            const double fx = r.number(), fy = r.number(), tx = r.number(), ty = r.number();
            l.from = {fx, fy};
            l.to = {tx, ty};
            page.add(std::move(l));
            break;
        }
        case TagBox: {
            const BoxStyle& s = pick(boxStyles_, r.varint());
            page.add(BoxItem{r.rect(), s.pen, s.brush, s.outline});
            break;
        }
        case TagText: {
            const quint8 flags = r.byte();
            const TextStyle& s = pick(textStyles_, r.varint());
            TextItem t;
            t.font = s.font;
            t.ascent = s.ascent;
            t.descent = s.descent;
            t.opaque = s.opaque;
            t.background = s.background;
            t.align = static_cast<TextAlign>(std::min<int>(flags & AlignMask, 2));
            const double ax = r.number(), ay = r.number();
            t.anchor = {ax, ay};
            t.width = r.number();
            double ox = ax;
            switch ((flags >> OriginXShift) & 3) {
            case OriginXRight: ox = ax - t.width; break;
            case OriginXCentre: ox = ax - t.width / 2; break;
            case OriginXOwn: ox = r.number(); break;
            default: break;
            }
            const double oy = (flags & OriginYAnchor) ? ay : r.number();
            t.origin = {ox, oy};
            if (flags & HasClip)
                t.clip = r.rect();
            const quint64 len = r.varint();
            if (len > static_cast<quint64>(bytes.size()))
                Reader::damaged();
            const auto chars = static_cast<qsizetype>(len);
            if (flags & Latin1) {
                t.text = QString::fromLatin1(r.take(chars), chars);
            } else {
                const char* p = r.take(chars * 2);
                t.text = QString(chars, Qt::Uninitialized);
                std::memcpy(t.text.data(), p, static_cast<size_t>(chars) * 2);
            }
            page.add(std::move(t));
            break;
        }
        case TagPicture: {
            const QImage& img = pick(images_, r.varint());
            page.add(PictureItem{r.rect(), img});
            break;
        }
        default:
            Reader::damaged();
        }
    }
    return page;
}

namespace {

// The pages kept in memory are one block written once, in order: it is
// reserved whole (the budget, up to 16 MB, at first), since appends alone reallocate and
// copy it more often, and asked to be backed by huge pages where the system
// gives them on request, since first touching fresh memory a small page at
// a time costs far more than writing it.
constexpr qint64 kFirstBlock = 16LL * 1024 * 1024;

// The block of the store cleared last, kept for the next one: pages
// written into memory touched before cost no fresh memory, so the books of
// the wizard, or a user's printouts one after another, fill one block.
// Only a block of the first size is kept: a larger one is given back. Made
// once and never destroyed, so a store that goes at the program's end, after
// the statics, still finds it.
struct Spare {
    std::mutex mutex;
    QByteArray block;
};
Spare& spare()
{
    static Spare* s = new Spare;
    return *s;
}

void keepBlock(QByteArray& b)
{
    if (b.isDetached() && b.capacity() > 0 && b.capacity() <= kFirstBlock) {
        b.truncate(0);   // the block stays, empty
        Spare& s = spare();
        const std::lock_guard<std::mutex> l(s.mutex);
        if (s.block.capacity() < b.capacity())
            std::swap(s.block, b);
    }
    b = QByteArray();
}

// The kept block into b, when it has the room.
bool takeBlock(QByteArray& b, qsizetype capacity)
{
    Spare& s = spare();
    const std::lock_guard<std::mutex> l(s.mutex);
    if (s.block.capacity() < capacity)
        return false;
    std::swap(b, s.block);
    s.block = QByteArray();
    return true;
}

void grow(QByteArray& b, qsizetype capacity)
{
    if (b.isEmpty() && takeBlock(b, capacity))
        return;
    b.reserve(capacity);
    sys::AdviseHugePages(b.constData(), static_cast<std::size_t>(b.capacity()));
}

} // namespace

bool PageStore::writeToFile(const std::string& bytes, qint64& offset)
{
    if (fileFailed_)
        return false;
    if (fd_ < 0) {
        // No end of the program leaves the file behind.
        fd_ = Files::openUnnamedTemp(QStringLiteral("tesmar-paginas-"));
        if (fd_ < 0) {
            fileFailed_ = true;
            return false;
        }
    }
    if (Files::writeAt(fd_, bytes.data(), static_cast<qint64>(bytes.size()), fileSize_) != 0) {
        // A full disk: the rest stays in memory, the pages written are kept.
        fileFailed_ = true;
        return false;
    }
    offset = fileSize_;
    fileSize_ += static_cast<qint64>(bytes.size());
    return true;
}

void PageStore::append(const PreviewPage& page)
{
    encode(page, scratch_);
    Entry e;
    e.size = page.pageSize();
    e.length = static_cast<quint32>(scratch_.size());
    const auto n = static_cast<qsizetype>(scratch_.size());
    if (memory_.size() + n > budget_ && writeToFile(scratch_, e.offset)) {
        e.inFile = true;
        ++pagesInFile_;
    } else {
        e.offset = memory_.size();
        if (memory_.capacity() < memory_.size() + n)
            grow(memory_, std::max({memory_.capacity() * 2, memory_.size() + n, std::min(budget_, kFirstBlock)}));
        memory_.append(scratch_.data(), n);
    }
    index_.push_back(e);
    // A large page must not keep its scratch buffer for the whole book.
    if (scratch_.capacity() > 1024 * 1024)
        std::string().swap(scratch_);
}

PreviewPage PageStore::page(int index) const
{
    const Entry& e = index_.at(static_cast<size_t>(index));
    if (!e.inFile)
        return decode(QByteArray::fromRawData(memory_.constData() + e.offset, static_cast<qsizetype>(e.length)),
                      e.size);
    QByteArray bytes(static_cast<qsizetype>(e.length), Qt::Uninitialized);
    errno = 0;
    if (!Files::readAt(fd_, bytes.data(), e.length, e.offset)) {
        const int causa = errno;   // taken at once: what follows may change it
        throw Error(QStringLiteral("No se ha podido leer la página %1 del listado de su archivo temporal: %2.")
                        .arg(index + 1)
                        .arg(causa ? QString::fromLocal8Bit(std::strerror(causa))
                                   : QStringLiteral("el archivo temporal es más corto de lo que se escribió")));
    }
    return decode(bytes, e.size);
}
