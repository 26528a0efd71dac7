#include "platform/xml/XmlLines.h"

#include "platform/values/Errores.h"
#include "platform/values/MotivoSistema.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cerrno>

QString XmlLines::tabs(int depth)
{
    return QString(qMax(depth, 0), QLatin1Char('\t'));
}

namespace {

// What XML 1.0 admits as a character, less what it discourages and
// validators refuse: the controls (C0 but tab, LF and CR; DEL; C1), a
// surrogate outside a pair, and the non-characters (U+FDD0 to U+FDEF and the
// last two code points of every plane, U+FFFE and U+FFFF among them).
bool admitido(char32_t c)
{
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c >= 0x7F && c <= 0x9F)
        return false;
    if (c >= 0xFDD0 && c <= 0xFDEF)
        return false;
    if ((c & 0xFFFE) == 0xFFFE)
        return false;
    return c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
}

// Walks `s` by code point: `uno(position, length, code point)` for each;
// a surrogate outside a pair comes as itself, one unit long.
template <class F>
void porCaracter(const QString& s, F uno)
{
    const qsizetype n = s.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < n && s.at(i + 1).isLowSurrogate()) {
            uno(i, 2, QChar::surrogateToUcs4(c, s.at(i + 1)));
            ++i;
        } else {
            uno(i, 1, char32_t(c.unicode()));
        }
    }
}

QString escapa(const QString& s, bool comillas)
{
    QString r;
    r.reserve(s.size() + 8);
    porCaracter(s, [&](qsizetype i, qsizetype largo, char32_t c) {
        switch (c) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '"':
            if (comillas)
                r += QLatin1String("&quot;");
            else
                r += QLatin1Char('"');
            break;
        default:
            // Tab, CR and LF are admitted, but they would split the line
            // we promise: blanks, as every character XML refuses.
            if (c < 0x20 || !admitido(c))
                r += QLatin1Char(' ');
            else
                r += QStringView(s).mid(i, largo);
        }
    });
    return r;
}

} // namespace

QString XmlLines::allowedOnly(const QString& text)
{
    bool limpio = true;
    porCaracter(text, [&](qsizetype, qsizetype, char32_t c) { limpio = limpio && admitido(c); });
    if (limpio)
        return text;
    QString r;
    r.reserve(text.size());
    porCaracter(text, [&](qsizetype i, qsizetype largo, char32_t c) {
        if (admitido(c))
            r += QStringView(text).mid(i, largo);
        else
            r += QLatin1Char(' ');
    });
    return r;
}

QString XmlLines::escapeText(const QString& text) { return escapa(text, false); }
QString XmlLines::escapeAttribute(const QString& value) { return escapa(value, true); }

QString XmlLines::startTag(const QString& name, const Attrs& attrs)
{
    QString r = QLatin1Char('<') + name;
    for (const auto& [n, v] : attrs)
        r += QLatin1Char(' ') + n + QLatin1String("=\"") + escapeAttribute(v) + QLatin1Char('"');
    return r;
}

void XmlLines::raw(const QString& line) { lines_.append(line); }

void XmlLines::declaration()
{
    lines_.append(QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>"));
}

void XmlLines::open(const QString& indent, const QString& name, const Attrs& attrs)
{
    lines_.append(indent + startTag(name, attrs) + QLatin1Char('>'));
}

void XmlLines::value(const QString& indent, const QString& name, const Attrs& attrs, const QString& text)
{
    lines_.append(indent + startTag(name, attrs) + QLatin1Char('>') + escapeText(text) + QLatin1String("</")
                  + name + QLatin1Char('>'));
}

void XmlLines::empty(const QString& indent, const QString& name, const Attrs& attrs)
{
    lines_.append(indent + startTag(name, attrs) + QLatin1String("/>"));
}

void XmlLines::close(const QString& indent, const QString& name)
{
    lines_.append(indent + QLatin1String("</") + name + QLatin1Char('>'));
}

void XmlLines::comment(const QString& indent, const QString& text, bool innerBlanks)
{
    QString t = text;
    while (t.contains(QLatin1String("--")))
        t.replace(QLatin1String("--"), QLatin1String("- -"));
    if (t.endsWith(QLatin1Char('-')) && !innerBlanks)
        t += QLatin1Char(' ');
    const QString b = innerBlanks ? QStringLiteral(" ") : QString();
    lines_.append(indent + QLatin1String("<!--") + b + t + b + QLatin1String("-->"));
}

QByteArray XmlLines::bytes() const
{
    QByteArray r("\xEF\xBB\xBF");
    // Raw lines too: whatever a caller put there, the file is XML.
    for (const QString& l : lines_) {
        r += allowedOnly(l).toUtf8();
        r += "\r\n";
    }
    return r;
}

void XmlLines::save(const QString& path) const
{
    auto falla = [&path](int codigo) {
        throw Error(QStringLiteral("No se puede escribir el fichero %1: %2").arg(path, MotivoSistema(codigo)));
    };
    if (!QFileInfo(path).absoluteDir().exists())
        falla(ENOENT);
    const QByteArray datos = bytes();
    QSaveFile f(path);
    errno = 0;
    if (!f.open(QIODevice::WriteOnly))
        falla(errno ? errno : EACCES);
    // commit() does not notice a failed flush of the buffer (disk full):
    // flush and check first, or a cut file would replace the good one.
    errno = 0;
    if (f.write(datos) != datos.size() || !f.flush() || f.error() != QFileDevice::NoError) {
        const int codigo = errno ? errno : EIO;
        f.cancelWriting();
        falla(codigo);
    }
    errno = 0;
    if (!f.commit())
        falla(errno ? errno : EIO);
}
