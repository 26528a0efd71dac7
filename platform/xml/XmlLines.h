#pragma once
// The line writer of every XML and XBRL file we produce. No DOM: the caller
// builds the document line by line, in memory, and saves it in one piece.
//
// - Every line is held as given; `open`, `value`, `close`, `empty` and
//   `comment` build the usual kinds of line from an indentation prefix (any
//   mix of tabs and blanks: some official layouts need odd ones), a name and
//   attributes in the order given.
// - Texts and attribute values are escaped here: "&", "<", ">" always, and
//   '"' inside attributes. Control characters (tab, CR, LF included) become
//   blanks, so a value never breaks its line nor the document's
//   well-formedness; so does every other character XML 1.0 refuses or a
//   validator rejects (a surrogate outside a pair, U+FFFE, U+FFFF and the
//   other non-characters). Element and attribute names are the caller's
//   constants and are written as they stand.
// - The file holds only such characters: `bytes` puts a blank for any other
//   in a raw line too.
// - `save` writes UTF-8 with a byte-order mark, CR LF after every line (the
//   last one too), through a temporary file renamed over the target, so a
//   failure leaves the earlier file as it was.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class XmlLines {
public:
    // An attribute: name and unescaped value.
    using Attr = std::pair<QString, QString>;
    using Attrs = std::vector<Attr>;

    // `depth` tab characters.
    static QString tabs(int depth);
    // Text content: "&" "<" ">" escaped, control characters as blanks.
    static QString escapeText(const QString& text);
    // Attribute value: as escapeText, and '"' as "&quot;".
    static QString escapeAttribute(const QString& value);
    // `text` with a blank for every character an XML file may not hold (tab,
    // CR and LF kept), nothing escaped: for a text another writer escapes
    // (the spreadsheet's cells).
    static QString allowedOnly(const QString& text);

    // A line exactly as given (the caller has escaped what needs it).
    void raw(const QString& line);
    // <?xml version="1.0" encoding="utf-8"?>
    void declaration();
    // indent<name a="v" ...>
    void open(const QString& indent, const QString& name, const Attrs& attrs = {});
    // indent<name a="v" ...>text</name>
    void value(const QString& indent, const QString& name, const Attrs& attrs, const QString& text);
    // indent<name a="v" .../>
    void empty(const QString& indent, const QString& name, const Attrs& attrs = {});
    // indent</name>
    void close(const QString& indent, const QString& name);
    // indent<!-- text --> with the inner blanks, or indent<!--text--> without.
    // The text is the caller's constant; a "--" inside it is split ("- -"),
    // which XML forbids in a comment.
    void comment(const QString& indent, const QString& text, bool innerBlanks = true);

    const QStringList& lines() const { return lines_; }
    bool isEmpty() const { return lines_.isEmpty(); }
    void clear() { lines_.clear(); }

    // The file's bytes: BOM, then each line in UTF-8 followed by CR LF.
    QByteArray bytes() const;
    // Writes bytes() to `path` atomically. Raises Error ("No se puede
    // escribir el fichero <path>: <cause>") when the folder is missing or
    // the file cannot be written; the earlier file is then untouched.
    void save(const QString& path) const;

private:
    static QString startTag(const QString& name, const Attrs& attrs);
    QStringList lines_;
};
