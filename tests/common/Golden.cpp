/*
 * Turns drawn pages into sorted text and compares text or bytes with stored reference files.
 * Volcado runs Lineas over the pages, and Lineas builds its lines with the small formatting
 * helpers below it. Coincide and CoincideBytes both hand their bytes to compara, which rewrites
 * the file, reports it missing, or passes the stored bytes to the caller's lambda. A mismatch is
 * explained through Diferencias, whose empty result means equal to Coincide. Outside the
 * arguments, the outcome depends on the environment variable and the files on disk.
 */
#include "Golden.h"
#include "TestUtil.h"

#include "platform/print/PreviewPage.h"
#include "platform/print/PrintPreview.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <algorithm>
#include <vector>

namespace golden {

namespace {

// Fixed width so that plain text order is numeric order.
QString mm(double centesimas) { return QString::asprintf("%6.2f", centesimas / 100.0); }

// Black adds nothing, which keeps ordinary lines short; pure red gives " color #ff0000".
QString color(const QColor& c)
{
    return c == QColor(Qt::black) ? QString() : QStringLiteral(" color ") + c.name();
}

// The bits of `s` give letters in a fixed order, so bold plus underline is "BU". "N" stands for no
// bit set, which keeps the field from being empty.
QString estilo(int s)
{
    QString r;
    if (s & CanvasFont::Bold) r += u'B';
    if (s & CanvasFont::Italic) r += u'I';
    if (s & CanvasFont::Underline) r += u'U';
    if (s & CanvasFont::StrikeOut) r += u'S';
    return r.isEmpty() ? QStringLiteral("N") : r;
}

QString alineacion(TextAlign a)
{
    switch (a) {
    case TextAlign::Left: return QStringLiteral("izq");
    case TextAlign::Right: return QStringLiteral("der");
    case TextAlign::Center: return QStringLiteral("cen");
    }
    // Reached only by a value outside the three enumerators.
    return {};
}

// The prefix is the sort key. Page 1 with a point at x 12000, y 6700 gives "  1  67.00 120.00 ".
// Text order matches numeric order up to page 999 and 999.99 mm, for positions that are not
// negative.
QString linea(int pagina, QPointF en, const QString& resto)
{
    return QString::asprintf("%3d ", pagina) + mm(en.y()) + u' ' + mm(en.x()) + u' ' + resto;
}

} // namespace

QStringList Lineas(const PreviewPage& pagina, int numero)
{
    QStringList l;
    for (const PageItem& item : pagina.items()) {
        if (const auto* t = std::get_if<TextItem>(&item)) {
            QString r = QStringLiteral("texto  ") + t->font.name + u' ' + QString::number(t->font.size) + u' '
                        + estilo(t->font.style) + u' ' + alineacion(t->align) + color(t->font.color);
            // The left and top of the clip are not written, so a change in those two alone does
            // not show.
            if (t->clip)
                r += QStringLiteral(" en ") + mm(t->clip->right()) + u' ' + mm(t->clip->bottom());
            if (t->opaque)
                r += QStringLiteral(" fondo ") + t->background.name();
            // The bar marks where the text starts, so leading blanks stay visible.
            l << linea(numero, t->anchor, r + QStringLiteral(" |") + t->text);
        } else if (const auto* s = std::get_if<LineItem>(&item)) {
            // The start point places the line in the order; the same stroke drawn from its other
            // end gives a different text.
            l << linea(numero, s->from,
                       QStringLiteral("linea  a ") + mm(s->to.x()) + u' ' + mm(s->to.y()) + QStringLiteral(" pluma ")
                           + QString::number(s->pen.width) + u' ' + QString::number(int(s->pen.style))
                           + color(s->pen.color));
        } else if (const auto* b = std::get_if<BoxItem>(&item)) {
            QString r = QStringLiteral("caja   a ") + mm(b->rect.right()) + u' ' + mm(b->rect.bottom());
            // Pen details appear only for an outlined box, and the brush colour only for a brush
            // that is not Clear, so settings that draw nothing cannot cause a difference.
            if (b->outline)
                r += QStringLiteral(" pluma ") + QString::number(b->pen.width) + u' '
                     + QString::number(int(b->pen.style)) + color(b->pen.color);
            r += QStringLiteral(" relleno ") + QString::number(int(b->brush.style));
            if (b->brush.style != CanvasBrush::Clear)
                r += u' ' + b->brush.color.name();
            l << linea(numero, b->rect.topLeft(), r);
        } else if (const auto* p = std::get_if<PictureItem>(&item)) {
            // Frame and pixel dimensions stand for the picture; its pixels are not part of the
            // text.
            l << linea(numero, p->rect.topLeft(),
                       QStringLiteral("imagen a ") + mm(p->rect.right()) + u' ' + mm(p->rect.bottom())
                           + QStringLiteral(" %1x%2").arg(p->image.width()).arg(p->image.height()));
        }
    }
    // Sorting drops the drawing order: the same items drawn in another sequence give the same
    // lines. Items at one point fall back on the rest of their text.
    l.sort();
    return l;
}

QString Volcado(const PrintPreview& documento)
{
    QString s;
    for (int i = 0; i < documento.pageCount(); ++i) {
        const PreviewPage& p = documento.page(i);
        // The heading is added before the page's sorted lines, so it stays on top of them. Pages
        // are fetched from 0 but numbered from 1.
        s += QString::asprintf("%3d pagina %s\n", i + 1, p.isLandscape() ? "apaisada" : "vertical");
        for (const QString& l : Lineas(p, i + 1))
            s += l + u'\n';
    }
    return s;
}

QString Ruta(const QString& nombre)
{
    if (QFileInfo(nombre).isAbsolute())
        return nombre;
    // TM_SOURCE_DIR is joined to the next literal at compile time, so the build must define it as
    // a quoted string.
    return QStringLiteral(TM_SOURCE_DIR "/tests/golden/") + nombre;
}

namespace {

// An unset or non-numeric variable reads as 0, so it leaves the comparison on.
bool actualizar() { return qEnvironmentVariableIntValue("TM_GOLDEN_ACTUALIZA") == 1; }

bool escribe(const QString& ruta, const QByteArray& bytes)
{
    // The result of mkpath is not looked at: if the folder cannot be made, the open below fails
    // and reports it.
    QDir().mkpath(QFileInfo(ruta).absolutePath());
    // QSaveFile writes to a temporary file and replaces the target at commit. When the open or the
    // write fails, the chain stops before commit and the old reference stays whole.
    QSaveFile f(ruta);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

// Shared by both comparisons: rewrite on request, a missing file, then the
// caller's comparison.
template <class Compara>
::testing::AssertionResult compara(const QString& nombre, const QByteArray& bytes, Compara comparaCon)
{
    const QString ruta = Ruta(nombre);
    // Tested before the file is opened, so that a reference that does not exist yet can be
    // created. In this mode a successful write counts as a pass and nothing is compared.
    if (actualizar()) {
        if (!escribe(ruta, bytes))
            return ::testing::AssertionFailure() << "no se pudo escribir " << ruta.toStdString();
        return ::testing::AssertionSuccess();
    }
    // Opened without the Text flag, so "\r\n" reaches the byte comparison unchanged.
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        return ::testing::AssertionFailure() << "falta el fichero de referencia " << ruta.toStdString()
                                             << " (créelo con TM_GOLDEN_ACTUALIZA=1)";
    return comparaCon(f.readAll());
}

QStringList lineasDe(const QString& texto)
{
    QStringList l = texto.split(u'\n');
    // A final "\n" leaves an empty last piece: "a\nb\n" becomes a, b, the same as "a\nb". An empty
    // text becomes an empty list.
    if (!l.isEmpty() && l.last().isEmpty())
        l.removeLast();
    return l;
}

} // namespace

QString Diferencias(const QStringList& a, const QStringList& b, int contexto)
{
    // Longest common subsequence on the lines; the files are a few thousand
    // lines at most.
    const int n = int(a.size()), m = int(b.size());
    // lcs[i][j] is the common length of the tails a[i..] and b[j..]. The extra row and column of
    // zeros stand for empty tails. Filling from the end lets the walk below go forward. Time and
    // memory grow with n times m.
    std::vector<std::vector<int>> lcs(size_t(n + 1), std::vector<int>(size_t(m + 1), 0));
    for (int i = n - 1; i >= 0; --i)
        for (int j = m - 1; j >= 0; --j)
            lcs[size_t(i)][size_t(j)] = a[i] == b[j] ? lcs[size_t(i + 1)][size_t(j + 1)] + 1
                                                     : std::max(lcs[size_t(i + 1)][size_t(j)], lcs[size_t(i)][size_t(j + 1)]);
    struct Op { char tipo; QString texto; };
    std::vector<Op> ops;
    int i = 0, j = 0;
    // Walks both lists once. On a tie the old line goes first: A B C against A X C gives " A",
    // "-B", "+X", " C". The `j == m` test comes before the table lookup because column j + 1 would
    // then lie outside the row.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            ops.push_back({' ', a[i++]});
            ++j;
        } else if (i < n && (j == m || lcs[size_t(i + 1)][size_t(j)] >= lcs[size_t(i)][size_t(j + 1)])) {
            ops.push_back({'-', a[i++]});
        } else {
            ops.push_back({'+', b[j++]});
        }
    }
    // Changed lines with `contexto` lines around them; "..." between runs.
    std::vector<bool> muestra(ops.size(), false);
    bool alguna = false;
    for (size_t k = 0; k < ops.size(); ++k)
        if (ops[k].tipo != ' ') {
            alguna = true;
            // The start is clamped because size_t would wrap below zero: with k = 1 and two lines
            // of context, the range is 0 to 3.
            for (size_t c = k >= size_t(contexto) ? k - size_t(contexto) : 0;
                 c < ops.size() && c <= k + size_t(contexto); ++c)
                muestra[c] = true;
        }
    if (!alguna)
        return {};
    QString s;
    int lineas = 0;
    bool saltado = false;
    for (size_t k = 0; k < ops.size(); ++k) {
        if (!muestra[k]) {
            saltado = true;
            continue;
        }
        // Lines skipped before the first run give no "...", since `s` is still empty; nor do those
        // after the last run, because the loop ends first.
        if (saltado && !s.isEmpty())
            s += QStringLiteral("...\n");
        saltado = false;
        // At most 200 lines are shown, context included and "..." not counted; the next one is
        // replaced by the closing note.
        if (++lineas > 200) {
            s += QStringLiteral("... (más diferencias)\n");
            break;
        }
        s += QChar::fromLatin1(ops[k].tipo) + QStringLiteral(" ") + ops[k].texto + u'\n';
    }
    return s;
}

::testing::AssertionResult Coincide(const QString& nombre, const QString& texto)
{
    return compara(nombre, texto.toUtf8(), [&](const QByteArray& guardado) {
        // Compared as lines, not bytes, so lineasDe's rule for the final "\n" applies here.
        const QString d = Diferencias(lineasDe(QString::fromUtf8(guardado)), lineasDe(texto));
        if (d.isEmpty())
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << "difiere de " << Ruta(nombre).toStdString() << " (- esperado, + obtenido):\n"
               << d.toStdString();
    });
}

::testing::AssertionResult CoincideBytes(const QString& nombre, const QByteArray& bytes)
{
    return compara(nombre, bytes, [&](const QByteArray& guardado) {
        if (guardado == bytes)
            return ::testing::AssertionSuccess();
        // Stops at the first differing byte or at the end of the shorter array: "abc" against
        // "abcd" gives 3.
        qsizetype k = 0;
        while (k < guardado.size() && k < bytes.size() && guardado[k] == bytes[k])
            ++k;
        // Line ends and stray bytes visible in the diff.
        auto visible = [](const QByteArray& b) {
            // A copy, because replace works in place. "\n" is left alone since it still separates
            // the lines, so a stored "a\r\n" shows as a\r on its own line.
            QByteArray v = b;
            v.replace("\r", "\\r");
            v.replace("\t", "\\t");
            return lineasDe(QString::fromUtf8(v));
        };
        return ::testing::AssertionFailure()
               << "difiere de " << Ruta(nombre).toStdString() << " desde el byte " << k << " ("
               << guardado.size() << " bytes esperados, " << bytes.size() << " obtenidos):\n"
               << Diferencias(visible(guardado), visible(bytes)).toStdString();
    });
}

} // namespace golden
