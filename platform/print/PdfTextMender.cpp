#include "platform/print/PdfTextMender.h"

#include <algorithm>

namespace {

// A map is a few kilobytes: anything far longer is passed on as it is.
constexpr qsizetype MaxCmap = 1 << 20;

} // namespace

PdfTextMender::PdfTextMender(QIODevice& out) : out_(out) { open(QIODevice::WriteOnly); }

QByteArray PdfTextMender::blanksAsBlanks(QByteArray cmap)
{
    const auto mend = [&cmap](qsizetype at) {
        if (at + 6 > cmap.size() || cmap[at] != '<' || cmap[at + 5] != '>')
            return;
        bool ok = false;
        const uint u = cmap.mid(at + 1, 4).toUInt(&ok, 16);
        if (ok && u >= 0x09 && u <= 0x0D)
            cmap.replace(at, 6, "<0020>");
    };
    // Destinations: each second code of a bfchar entry, each third one of a
    // bfrange entry, or every code of a bfrange's array.
    for (const bool ranges : {false, true}) {
        const QByteArray open = ranges ? "beginbfrange" : "beginbfchar";
        const QByteArray close = ranges ? "endbfrange" : "endbfchar";
        for (qsizetype from = cmap.indexOf(open); from >= 0; from = cmap.indexOf(open, from)) {
            const qsizetype end = cmap.indexOf(close, from);
            if (end < 0)
                break;
            // Where each code of the entry read so far starts.
            qsizetype codes[3] = {};
            int token = 0;
            bool inArray = false;
            for (qsizetype i = from + open.size(); i < end; ++i) {
                const char c = cmap[i];
                if (c == '[') {
                    inArray = true;
                } else if (c == ']') {
                    inArray = false;
                    token = 0;
                } else if (c == '<' && inArray) {
                    mend(i);
                } else if (c == '<') {
                    codes[token++] = i;
                    if (token == (ranges ? 3 : 2)) {
                        // A range of more than one code maps them to a run
                        // that starts at its third: only a single code is mended.
                        if (!ranges || cmap.mid(codes[0], 6) == cmap.mid(codes[1], 6))
                            mend(i);
                        token = 0;
                    }
                }
            }
            from = end;
        }
    }
    return cmap;
}

qint64 PdfTextMender::writeData(const char* data, qint64 len)
{
    held_.append(data, len);
    static const QByteArray begin = "begincmap", end = "endcmap";
    for (;;) {
        if (!inCmap_) {
            const qsizetype at = held_.indexOf(begin);
            if (at < 0) {
                // The last bytes may be the start of the next "begincmap".
                pass(std::max<qsizetype>(0, held_.size() - begin.size() + 1));
                break;
            }
            pass(at);
            inCmap_ = true;
        }
        const qsizetype at = held_.indexOf(end);
        if (at < 0) {
            if (held_.size() > MaxCmap) {
                pass(held_.size());
                inCmap_ = false;
            }
            break;
        }
        held_ = blanksAsBlanks(held_.left(at + end.size())) + held_.mid(at + end.size());
        pass(at + end.size());
        inCmap_ = false;
    }
    return ok_ ? len : -1;
}

bool PdfTextMender::finish()
{
    if (!held_.isEmpty())
        pass(held_.size());
    return ok_;
}

void PdfTextMender::pass(qsizetype n)
{
    if (n <= 0)
        return;
    if (ok_ && out_.write(held_.constData(), n) != n)
        ok_ = false;
    held_.remove(0, n);
}
