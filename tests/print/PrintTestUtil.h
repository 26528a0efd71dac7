#pragma once
// Helpers of the printing tests: a preview window with a fresh document and
// the poppler tools to read a PDF back.
#include "core/print/ShwPreview.h"
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSize>
#include <QStringList>

namespace printtest {

// Output of a poppler tool ("pdfinfo", "pdftotext"); empty when it fails.
inline QString run(const QString& tool, const QStringList& args)
{
    QProcess p;
    p.start(tool, args);
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

inline QString pdfText(const QString& pdf) { return run("pdftotext", {"-layout", pdf, "-"}); }

inline int pdfPages(const QString& pdf)
{
    const auto m = QRegularExpression(R"(Pages:\s+(\d+))").match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

inline QString pdfField(const QString& pdf, const QString& field)
{
    const auto m = QRegularExpression("^" + field + R"(:\s+(.*)$)", QRegularExpression::MultilineOption)
                       .match(run("pdfinfo", {pdf}));
    return m.hasMatch() ? m.captured(1).trimmed() : QString();
}

// The codes the glyphs of every font map to in the PDF's ToUnicode maps
// ("<0020>", "<00C9>"...), as the arrays of their ranges list them.
inline QStringList pdfGlyphCodes(const QString& pdf)
{
    QFile f(pdf);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList codes;
    auto maps = QRegularExpression(R"(beginbfrange(.*?)endbfrange)", QRegularExpression::DotMatchesEverythingOption)
                    .globalMatch(QString::fromLatin1(f.readAll()));
    while (maps.hasNext()) {
        auto arrays = QRegularExpression(R"(\[([^\]]*)\])").globalMatch(maps.next().captured(1));
        while (arrays.hasNext())
            codes << arrays.next().captured(1).split(u' ', Qt::SkipEmptyParts);
    }
    return codes;
}

// Size in points of every page, in order.
inline QList<QSizeF> pdfPageSizes(const QString& pdf)
{
    QList<QSizeF> out;
    const QString info = run("pdfinfo", {"-f", "1", "-l", "9999", pdf});
    auto it = QRegularExpression(R"(Page\s+\d+\s+size:\s+([\d.]+)\s+x\s+([\d.]+))").globalMatch(info);
    while (it.hasNext()) {
        const auto m = it.next();
        out.append(QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble()));
    }
    return out;
}

// Draws `texts.size()` pages, one text per page at (20, 30) mm.
inline void drawPages(TVisor& v, const QStringList& texts)
{
    v.beginDoc();
    for (int i = 0; i < texts.size(); ++i) {
        if (i > 0)
            v.newPage();
        v.PintaCaja(10, 10, 100, 40, 5, 1, 1);
        v.PintaTexto(20, 30, texts[i], "Arial", 10, 1, 0, 0);
    }
    v.endDoc();
}

} // namespace printtest
