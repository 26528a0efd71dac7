#pragma once
// The device every PDF of the program is written through. Qt's PDF writer
// maps each glyph back to the lowest code point the font draws with it, and
// the fonts draw the tab with the blank's glyph: left alone, every blank of
// the text layer reads as a tab in the readers that take the ToUnicode map
// as it stands (copy, search, text export). Bytes pass through to the file
// as they come; each CMap is held until its end and mended code for code of
// the same length, so no offset of the file moves.
#include <QByteArray>
#include <QIODevice>

class PdfTextMender final : public QIODevice {
public:
    // Opens itself for writing; `out` must be open for writing already.
    explicit PdfTextMender(QIODevice& out);
    bool isSequential() const override { return true; }
    // Writes what is still held: call it once the PDF writer is gone. False
    // when `out` refused some bytes (its errorString() tells why).
    bool finish();

    // A CMap with each code a control stands for (tab to carriage return)
    // in its bfchar and bfrange destinations turned into the blank.
    static QByteArray blanksAsBlanks(QByteArray cmap);

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override;

private:
    void pass(qsizetype n);
    QIODevice& out_;
    QByteArray held_;
    bool inCmap_ = false;
    bool ok_ = true;
};
