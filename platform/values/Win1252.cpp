#include "platform/values/Win1252.h"

#include <QStringDecoder>

namespace Win1252 {

namespace {

const char16_t kAltos[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80-87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88-8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90-97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98-9F
};

// Byte for a character, or -1 when the code page lacks it.
int byteDe(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return c;
    for (int i = 0; i < 32; ++i)
        if (kAltos[i] == c)
            return 0x80 + i;
    return -1;
}

} // namespace

QString decodifica(const char* datos, int longitud)
{
    QString r;
    r.resize(longitud);
    QChar* out = r.data();
    for (int i = 0; i < longitud; ++i) {
        const unsigned char b = static_cast<unsigned char>(datos[i]);
        out[i] = QChar(b >= 0x80 && b <= 0x9F ? kAltos[b - 0x80] : char16_t(b));
    }
    return r;
}

QString decodifica(const QByteArray& bytes) { return decodifica(bytes.constData(), int(bytes.size())); }

QByteArray codifica(const QString& texto, char sustituto, bool* completo)
{
    QByteArray r;
    r.reserve(texto.size());
    bool ok = true;
    for (int i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        const int b = byteDe(c.unicode());
        if (b >= 0) {
            r.append(static_cast<char>(b));
        } else {
            ok = false;
            r.append(sustituto);
            if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
                ++i;  // one character, one substitute
        }
    }
    if (completo)
        *completo = ok;
    return r;
}

bool cabe(const QString& texto)
{
    for (QChar c : texto)
        if (byteDe(c.unicode()) < 0)
            return false;
    return true;
}

bool esUtf8(const QByteArray& bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString s = dec.decode(bytes);
    (void)s;
    return !dec.hasError();
}

} // namespace Win1252
