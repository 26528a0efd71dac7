#pragma once
// Unit HtmlDocumento: what a dossier document's HTML goes through before Qt
// parses it. A document comes from the year folder or a restored archive, so
// it is hostile until checked: its structure is bounded (Qt's layout recurses
// into nested tables, allocates a table's whole grid and slows with every
// element), and nothing in it may make the program read a file: images, style
// sheets, links, backgrounds and URLs of every kind are taken out here, and
// the documents the editor makes answer every resource with nothing.
#include <QString>
#include <QTextDocument>
#include <QVariant>

class QUrl;

// Bounds far above a budget document (the shipped ones are a few pages with
// one table of some fifty cells), well below what makes Qt crash or stall.
struct LimitesDocumento {
    static constexpr int Profundidad = 100;          // elements open inside each other
    static constexpr int TablasAnidadas = 8;         // tables inside tables
    static constexpr int Expansion = 64;             // colspan, rowspan
    static constexpr int Celdas = 10000;             // table grid cells, all tables
    static constexpr int Elementos = 100000;         // tags
    static constexpr int Caracteres = 1000000;       // text
    static constexpr int Palabra = 1000;             // characters between two spaces (or blocks)
    static constexpr int Marcas = 30;                // marks and joiners on one character
};

// Checks `html` and gives it back in *limpio with every outside resource
// taken out: <img>, <link>, <script> go, and so do background and source
// attributes, links other than the merge fields' "campo:<id>", style
// declarations naming a URL or an image, lengths of five digits or more, and
// style sheets with any of these or an @ rule; character references to U+0000, surrogates or beyond U+10FFFF become
// U+FFFD. Tags and attributes are read as Qt's HTML parser reads them, so what
// is checked is what Qt sees. False, with the cause in Spanish in *causa
// ("tiene tablas anidadas a más de 8 niveles"), when a bound is passed.
bool DepuraHtml(const QString& html, QString* limpio, QString* causa);

// `texto` with every character the document loader refuses (U+0000, a lone
// surrogate) replaced by U+FFFD.
QString SoloCaracteresAdmitidos(QString texto);

// What a document answers for any resource: an empty image, an empty style
// sheet, no data. Never read from anywhere.
QVariant RecursoVacio(int tipo);

// A document that loads no resource: Qt asks the document before it reads a
// file of its own, and this one answers first, with nothing.
class DocumentoSeguro : public QTextDocument {
    Q_OBJECT
public:
    using QTextDocument::QTextDocument;

protected:
    QVariant loadResource(int type, const QUrl& name) override;
};
