#pragma once
// The finished pages of a preview document, kept compactly: each page is
// encoded into bytes when it is closed (fonts, pens, brushes, colours and
// pictures stored once per document, numbers that are whole as short
// integers), the bytes kept in memory up to a budget and beyond it in a
// temporary file that has no name on disk, so a book of thousands of pages
// holds little more than its index in memory and leaves no file behind,
// whatever way the program ends. Decoding gives back every value bit for
// bit, so what is painted, printed or saved does not change.
#include "platform/print/PreviewPage.h"
#include <QByteArray>
#include <QHash>
#include <QList>
#include <string>
#include <vector>

class PageStore {
public:
    PageStore();
    ~PageStore();
    PageStore(const PageStore&) = delete;
    PageStore& operator=(const PageStore&) = delete;

    // Drops every page and the file.
    void clear();
    int count() const { return static_cast<int>(index_.size()); }
    // Encodes and keeps the page; the caller may drop it afterwards.
    void append(const PreviewPage& page);
    // 0-based. Throws Error when the temporary file cannot be read back.
    PreviewPage page(int index) const;
    QSize pageSize(int index) const { return index_.at(static_cast<size_t>(index)).size; }

    // Bytes of encoded pages kept in memory before the file is used; every
    // store made afterwards takes it (tests set 0 to send every page there).
    static void setMemoryBudget(qint64 bytes);
    static qint64 memoryBudget();
    // Pages whose bytes are in the file, and the bytes in memory.
    int pagesInFile() const { return pagesInFile_; }
    qint64 bytesInMemory() const { return memory_.size(); }

private:
    struct Entry {
        qint64 offset = 0;       // in memory_ or in the file
        quint32 length = 0;
        bool inFile = false;
        QSize size;
    };
    struct TextStyle {
        CanvasFont font;
        double ascent = 0;
        double descent = 0;
        bool opaque = false;
        QColor background;
        bool operator==(const TextItem&) const;   // the item's style, bit for bit
    };
    struct BoxStyle {
        CanvasPen pen;
        CanvasBrush brush;
        bool outline = true;
        bool operator==(const BoxStyle&) const;
    };

    void encode(const PreviewPage& page, std::string& out);
    PreviewPage decode(const QByteArray& bytes, QSize size) const;
    bool writeToFile(const std::string& bytes, qint64& offset);
    int penId(const CanvasPen& pen);
    int textStyleId(const TextItem& item);
    int boxStyleId(const BoxStyle& style);
    int imageId(const QImage& image);

    std::vector<Entry> index_;
    QByteArray memory_;
    qint64 budget_;
    int fd_ = -1;                // the temporary file, -1 until needed
    bool fileFailed_ = false;    // could not be made or written: memory only
    qint64 fileSize_ = 0;
    int pagesInFile_ = 0;
    std::string scratch_;

    // What pages share, in order of first use.
    std::vector<CanvasPen> pens_;
    std::vector<TextStyle> textStyles_;
    std::vector<BoxStyle> boxStyles_;
    std::vector<QImage> images_;
    QHash<QByteArray, int> lookup_;   // a style's key bytes -> its id
    QHash<qint64, int> imageLookup_;  // cacheKey -> id
    int recentPens_[4] = {-1, -1, -1, -1};
    // A listing's row goes through more text styles than pens or boxes.
    int recentTexts_[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    int recentBoxes_[4] = {-1, -1, -1, -1};
};
