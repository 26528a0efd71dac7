// The Spanish, case- and accent-insensitive order of secondary indexes
// ("ES_CI"): letters fold to their base letter in lower case, Ñ is a letter
// of its own between N and O, and every letter sorts after blanks, digits and
// punctuation. Strings equal under it compare 0 (ties go by the key columns).
//
// Compiled into the program and into the loadable extension the program
// folder ships for outside tools: both must order alike, or an index written
// by one would be corrupt for the other.
#include "platform/db/EsCi.h"
#include <QChar>
#include <QString>
#include <array>

namespace db::detail {
namespace {

constexpr int kLatinEnd = 0x250;
constexpr quint32 kLetterBase = 0x1000;
constexpr quint32 kOtherBase = 0x20000;

quint32 letterWeight(char32_t base) { return kLetterBase + 2 * quint32(base - U'a'); }

struct WeightTable {
    std::array<quint32, kLatinEnd> w{};
    WeightTable()
    {
        for (char32_t cp = 0; cp < char32_t(kLatinEnd); ++cp) {
            const QChar c{char16_t(cp)};
            if (cp == U'ñ' || cp == U'Ñ') {
                w[cp] = letterWeight(U'n') + 1;
                continue;
            }
            if (cp == U'ß') {
                w[cp] = letterWeight(U's');
                continue;
            }
            QChar base = c;
            const QString dec = c.decomposition();
            if (!dec.isEmpty() && dec.at(0).isLetter())
                base = dec.at(0);
            base = base.toLower();
            const char16_t b = base.unicode();
            if (b >= u'a' && b <= u'z')
                w[cp] = letterWeight(b);
            else if (c.isLetter())
                w[cp] = kOtherBase + c.toCaseFolded().unicode();
            else
                w[cp] = cp;   // blanks, digits, punctuation: code order, before letters
        }
        // Letters whose decomposition does not lead to a Latin base letter.
        w[U'æ'] = w[U'Æ'] = letterWeight(U'a');
        w[U'ø'] = w[U'Ø'] = letterWeight(U'o');
        w[U'đ'] = w[U'Đ'] = letterWeight(U'd');
        w[U'ł'] = w[U'Ł'] = letterWeight(U'l');
    }
};

const WeightTable& table()
{
    static const WeightTable t;
    return t;
}

inline quint32 weight(char32_t cp)
{
    if (cp < char32_t(kLatinEnd))
        return table().w[cp];
    if (cp < 0x10000)
        return kOtherBase + QChar(char16_t(cp)).toCaseFolded().unicode();
    return kOtherBase + cp;
}

// Next code point of UTF-8 text; malformed bytes count as themselves.
inline char32_t nextUtf8(const unsigned char*& p, const unsigned char* end)
{
    const unsigned char c = *p++;
    if (c < 0x80)
        return c;
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (extra == 0 || end - p < extra)
        return c;
    char32_t cp = c & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return c;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    p += extra;
    return cp;
}

} // namespace

int esCiCompareUtf8(const char* a, int na, const char* b, int nb)
{
    auto pa = reinterpret_cast<const unsigned char*>(a);
    auto pb = reinterpret_cast<const unsigned char*>(b);
    const auto ea = pa + na, eb = pb + nb;
    const auto& t = table().w;
    while (pa < ea && pb < eb) {
        // Fast path: both plain ASCII.
        if (*pa < 0x80 && *pb < 0x80) {
            const quint32 wa = t[*pa++], wb = t[*pb++];
            if (wa != wb)
                return wa < wb ? -1 : 1;
            continue;
        }
        const quint32 wa = weight(nextUtf8(pa, ea));
        const quint32 wb = weight(nextUtf8(pb, eb));
        if (wa != wb)
            return wa < wb ? -1 : 1;
    }
    if (pa < ea)
        return 1;
    if (pb < eb)
        return -1;
    return 0;
}

std::string esCiFoldUtf8(const char* a, int na)
{
    std::string r;
    r.reserve(size_t(na));
    auto p = reinterpret_cast<const unsigned char*>(a);
    const auto e = p + na;
    while (p < e) {
        const quint32 w = weight(nextUtf8(p, e));
        // Back from the weight to one character that has it.
        char32_t cp;
        if (w >= kOtherBase)
            cp = char32_t(w - kOtherBase);
        else if (w >= kLetterBase)
            cp = (w - kLetterBase) % 2 ? U'ñ' : char32_t(U'a' + (w - kLetterBase) / 2);
        else
            cp = char32_t(w);
        if (cp < 0x80) {
            r += char(cp);
        } else if (cp < 0x800) {
            r += char(0xC0 | (cp >> 6));
            r += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            r += char(0xE0 | (cp >> 12));
            r += char(0x80 | ((cp >> 6) & 0x3F));
            r += char(0x80 | (cp & 0x3F));
        } else {
            r += char(0xF0 | (cp >> 18));
            r += char(0x80 | ((cp >> 12) & 0x3F));
            r += char(0x80 | ((cp >> 6) & 0x3F));
            r += char(0x80 | (cp & 0x3F));
        }
    }
    return r;
}

} // namespace db::detail
