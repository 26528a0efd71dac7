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

static QString escapa(const QString& s, bool comillas)
{
    QString r;
    r.reserve(s.size() + 8);
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '&': r += QLatin1String("&amp;"); break;
        case '<': r += QLatin1String("&lt;"); break;
        case '>': r += QLatin1String("&gt;"); break;
        case '"':
            if (comillas)
                r += QLatin1String("&quot;");
            else
                r += c;
            break;
        default:
            // XML 1.0 admits no control character but tab, CR and LF, and
            // those three would split the line we promise.
            r += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? QChar(u' ') : c;
        }
    }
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
    for (const QString& l : lines_) {
        r += l.toUtf8();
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
