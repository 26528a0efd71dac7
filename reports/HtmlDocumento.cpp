#include "reports/HtmlDocumento.h"

#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QSet>
#include <QTextDocumentFragment>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <vector>

namespace {

constexpr char16_t Sustituto = 0xFFFD;

bool CaracterRechazado(char32_t c)
{
    return c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF;
}

// Qt reads the character references 128..159 as Windows-1252.
constexpr char16_t Ventana1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A named entity as Qt resolves it; a null character when Qt knows no such name.
QChar EntidadConNombre(QStringView nombre)
{
    for (QChar c : nombre)
        if (!c.isLetterOrNumber() || c.unicode() > 0x7f)
            return {};
    static QHash<QString, QChar> conocidas;
    const QString clave = nombre.toString();
    const auto it = conocidas.constFind(clave);
    if (it != conocidas.constEnd())
        return *it;
    // Qt's own table, asked with a text that is one entity and nothing else.
    const QString t = QTextDocumentFragment::fromHtml(QLatin1Char('&') + clave + QLatin1Char(';')).toPlainText();
    const QChar r = t.size() == 1 ? t.at(0) : QChar();
    conocidas.insert(clave, r);
    return r;
}

// The reading of QTextHtmlParser, step for step where it decides what is a
// tag, an attribute or a character reference.
struct Lector {
    explicit Lector(const QString& t) : txt(t), len(t.size()) {}
    const QString& txt;
    qsizetype pos = 0;
    const qsizetype len;
    bool malaReferencia = false;   // the last reference named a refused character

    bool hay(QChar c, int adelante = 0) const { return pos + adelante < len && txt.at(pos + adelante) == c; }
    void saltaBlancos()
    {
        while (pos < len && txt.at(pos).isSpace() && txt.at(pos) != QChar::ParagraphSeparator)
            ++pos;
    }

    // After "&": the characters of the reference, or "&" when it is none.
    QString entidad()
    {
        malaReferencia = false;
        const qsizetype inicio = pos;
        int largo = 0;
        bool error = false;
        while (pos < len) {
            const QChar c = txt.at(pos++);
            if (c.isSpace() || pos - inicio > 9) {
                error = true;
                break;
            }
            if (c == u';')
                break;
            ++largo;
        }
        if (!error && largo) {
            QStringView e = QStringView(txt).mid(inicio, largo);
            const QChar nombrada = EntidadConNombre(e);
            if (!nombrada.isNull())
                return QString(nombrada);
            if (largo > 1 && e.at(0) == u'#') {
                e = e.mid(1);
                int base = 10;
                if (e.at(0).toLower() == u'x') {
                    e = e.mid(1);
                    base = 16;
                }
                bool ok = false;
                char32_t uc = e.toUInt(&ok, base);
                if (ok) {
                    if (uc >= 0x80 && uc < 0xA0)
                        uc = Ventana1252[uc - 0x80];
                    if (CaracterRechazado(uc)) {
                        malaReferencia = true;
                        return QString(QChar(Sustituto));
                    }
                    return QString::fromUcs4(&uc, 1);
                }
            }
        }
        pos = inicio;
        return QStringLiteral("&");
    }

    QString palabra()
    {
        QString w;
        if (hay(u'"')) {
            ++pos;
            while (pos < len) {
                const QChar c = txt.at(pos++);
                if (c == u'"')
                    break;
                w += c == u'&' ? entidad() : QString(c);
            }
        } else if (hay(u'\'')) {
            ++pos;
            while (pos < len) {
                const QChar c = txt.at(pos++);
                if (c == u'\'' && (txt.size() > 1 && txt.at(pos - 2) != u'\\'))
                    break;
                w += c;
            }
        } else {
            while (pos < len) {
                const QChar c = txt.at(pos++);
                if (c == u'>' || (c == u'/' && hay(u'>')) || c == u'<' || c == u'=' || c.isSpace()) {
                    --pos;
                    break;
                }
                w += c == u'&' ? entidad() : QString(c);
            }
        }
        return w;
    }

    QList<std::pair<QString, QString>> atributos()
    {
        QList<std::pair<QString, QString>> r;
        while (pos < len) {
            saltaBlancos();
            if (hay(u'>') || hay(u'/'))
                break;
            const QString clave = palabra().toLower();
            QString valor = QStringLiteral("1");
            if (clave.isEmpty())
                break;
            saltaBlancos();
            if (hay(u'=')) {
                ++pos;
                saltaBlancos();
                valor = palabra();
            }
            if (valor.isEmpty())
                continue;
            r.append({clave, valor});
        }
        return r;
    }

    // To just past the next ">"; true when a "/" came before it.
    bool hastaCierre()
    {
        bool cerrada = false;
        while (pos < len && txt.at(pos) != u'>') {
            if (txt.at(pos) == u'/')
                cerrada = true;
            ++pos;
        }
        ++pos;
        return cerrada;
    }
};

// Qt's style sheet scanner turns "\" and hex digits into the character before
// it reads anything; done here alike, so the check sees what Qt will.
QString SinEscapesCss(QString s)
{
    qsizetype i = 0;
    while (i < s.size()) {
        if (s.at(i) != u'\\') {
            ++i;
            continue;
        }
        ++i;
        int cifras = 0;
        const qsizetype inicio = i;
        while (i < s.size() && isxdigit(s.at(i).toLatin1()) && cifras < 7) {
            ++cifras;
            ++i;
        }
        if (cifras == 0)
            continue;
        bool ok = false;
        const char16_t c = QStringView(s).mid(inicio, std::min(cifras, 6)).toUShort(&ok, 16);
        if (ok)
            s.replace(inicio - 1, std::min(cifras, 6) + 1, QChar(c));
        i = inicio;
    }
    return SoloCaracteresAdmitidos(s);
}

// Style text that can name no resource: no URL, no image, no @ rule, and no
// escape left for Qt to read differently.
bool CssSinRecursos(const QString& css)
{
    const QString l = css.toLower();
    // "display" too: it changes which elements Qt's parser takes as blocks.
    return !l.contains(QLatin1String("url")) && !l.contains(QLatin1String("image")) && !l.contains(u'@') &&
           !l.contains(u'\\') && !l.contains(QLatin1String("display"));
}

// A length of five digits or more (a colour's hex digits aside): Qt's layout
// walks a margin of ten million pixels a page at a time and never ends.
bool MedidaDesmedida(const QString& texto)
{
    static const QRegularExpression larga(QStringLiteral("(?<![#0-9A-Za-z])[0-9]{5,}"));
    return larga.match(texto).hasMatch();
}

QString DeclaracionesSinRecursos(const QString& estilo)
{
    QStringList quedan;
    for (const QString& d : SinEscapesCss(estilo).split(u';'))
        if (!d.trimmed().isEmpty() && CssSinRecursos(d) && !MedidaDesmedida(d))
            quedan << d.trimmed();
    return quedan.join(QStringLiteral("; "));
}

QString Escapa(const QString& t)
{
    QString r;
    r.reserve(t.size());
    for (QChar c : t) {
        switch (c.unicode()) {
        case u'&': r += QLatin1String("&amp;"); break;
        case u'<': r += QLatin1String("&lt;"); break;
        case u'>': r += QLatin1String("&gt;"); break;
        case u'"': r += QLatin1String("&quot;"); break;
        default: r += c;
        }
    }
    return r;
}

// The elements Qt lays out that read nothing from outside.
const QSet<QString>& ElementosAdmitidos()
{
    static const QSet<QString> s = [] {
        QSet<QString> r;
        for (const char* e : {"html", "head", "body", "title", "meta", "style", "p", "div", "span", "a", "b",
                              "strong", "i", "em", "u", "s", "strike", "del", "ins", "big", "small", "font", "code",
                              "tt", "kbd", "samp", "var", "cite", "dfn", "address", "pre", "br", "hr", "h1", "h2",
                              "h3", "h4", "h5", "h6", "ul", "ol", "li", "dl", "dt", "dd", "table", "thead", "tbody",
                              "tfoot", "tr", "td", "th", "caption", "center", "blockquote", "nobr", "qt", "sub", "sup",
                              "q", "mark"})
            r.insert(QLatin1String(e));
        return r;
    }();
    return s;
}

// Their attributes that name no resource; "href" and "style" are looked at one by one.
const QSet<QString>& AtributosAdmitidos()
{
    static const QSet<QString> s = [] {
        QSet<QString> r;
        for (const char* a : {"align", "valign", "width", "height", "border", "cellspacing", "cellpadding", "colspan",
                              "rowspan", "bgcolor", "color", "face", "size", "type", "start", "value", "class", "dir",
                              "lang", "title", "name", "nowrap", "id", "content", "charset"})
            r.insert(QLatin1String(a));
        return r;
    }();
    return s;
}

// The elements Qt's parser takes as blocks (its DisplayBlock); the others it
// lets a new paragraph close.
bool EsBloque(const QString& e)
{
    static const QSet<QString> s = [] {
        QSet<QString> r;
        for (const char* b : {"blockquote", "body", "qt", "caption", "center", "dd", "div", "dl", "dt", "h1", "h2",
                              "h3", "h4", "h5", "h6", "hr", "li", "ol", "p", "pre", "td", "th", "ul"})
            r.insert(QLatin1String(b));
        return r;
    }();
    return s.contains(e);
}

bool Vacio(const QString& e)
{
    return e == QLatin1String("br") || e == QLatin1String("hr") || e == QLatin1String("meta");
}

// "9.999", "1.000.000": every group of thousands marked, as the program's figures are.
QString Numero(qint64 n)
{
    QString s = QString::number(n);
    for (qsizetype i = s.size() - 3; i > (n < 0 ? 1 : 0); i -= 3)
        s.insert(i, u'.');
    return s;
}

// A table as Qt lays out its grid: each cell at the first column of its row
// that no cell above still spans.
struct Tabla {
    int fila = -1;
    int columna = 0;
    qint64 filas = 0, columnas = 0;
    std::vector<qint64> ocupadaHasta;   // per column, the first row no earlier cell spans
    qint64 celdas() const { return filas * columnas; }
};

class Revision {
public:
    explicit Revision(const QString& html) : l_(html) {}

    bool revisa(QString* limpio, QString* causa)
    {
        out_.reserve(l_.len);
        while (l_.pos < l_.len && causa_.isEmpty()) {
            const QChar c = l_.txt.at(l_.pos++);
            if (c == u'<') {
                etiqueta();
            } else if (c == u'&') {
                const qsizetype inicio = l_.pos - 1;
                const QString leido = l_.entidad();
                out_ += l_.malaReferencia ? QStringLiteral("&#xFFFD;") : l_.txt.mid(inicio, l_.pos - inicio);
                for (QChar x : leido)
                    caracter(x);
            } else {
                out_ += c;
                caracter(c);
            }
        }
        while (causa_.isEmpty() && !pila_.empty())
            cierra();
        if (!causa_.isEmpty()) {
            *causa = causa_;
            return false;
        }
        *limpio = out_;
        return true;
    }

private:
    void falla(const QString& causa)
    {
        if (causa_.isEmpty())
            causa_ = causa;
    }

    void texto(qint64 n)
    {
        caracteres_ += n;
        if (caracteres_ > LimitesDocumento::Caracteres)
            falla(QStringLiteral("tiene más de %1 caracteres de texto").arg(Numero(LimitesDocumento::Caracteres)));
    }

    // A character of text, as Qt's layout will take it: a word it cannot
    // break and a letter that gathers marks cost it time past proportion.
    void caracter(QChar c)
    {
        texto(1);
        char32_t u = c.unicode();
        if (c.isHighSurrogate()) {
            alta_ = c.unicode();
            return;
        }
        if (c.isLowSurrogate() && alta_) {
            u = QChar::surrogateToUcs4(alta_, c.unicode());
        }
        alta_ = 0;
        const QChar::Category cat = QChar::category(u);
        const bool rompe = (c.isSpace() || cat == QChar::Separator_Space) && u != 0xA0 && u != 0x2007 && u != 0x202F;
        palabra_ = rompe ? 0 : palabra_ + (u > 0xFFFF ? 2 : 1);
        if (palabra_ > LimitesDocumento::Palabra)
            falla(QStringLiteral("tiene una palabra de más de %1 caracteres sin espacios")
                      .arg(Numero(LimitesDocumento::Palabra)));
        // What joins the character before into one cluster: marks, joiners,
        // format characters, Hangul jamo, and whatever follows a joiner.
        const bool une = cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining ||
                         cat == QChar::Mark_Enclosing || cat == QChar::Other_Format || (u >= 0x1100 && u <= 0x11FF) ||
                         (u >= 0xA960 && u <= 0xA97F) || (u >= 0xD7B0 && u <= 0xD7FF) || trasUnion_;
        marcas_ = une ? marcas_ + 1 : 0;
        trasUnion_ = u == 0x200D;
        if (marcas_ > LimitesDocumento::Marcas)
            falla(QStringLiteral("tiene un carácter con más de %1 acentos o marcas").arg(LimitesDocumento::Marcas));
    }

    // A tag that starts or ends a block or a line: the text either side is
    // laid out apart.
    void corte(const QString& nombre)
    {
        static const QSet<QString> tabla = {QStringLiteral("table"), QStringLiteral("tr"), QStringLiteral("thead"),
                                            QStringLiteral("tbody"), QStringLiteral("tfoot")};
        if (EsBloque(nombre) || Vacio(nombre) || tabla.contains(nombre))
            palabra_ = marcas_ = 0, trasUnion_ = false;
    }

    void etiqueta()
    {
        l_.saltaBlancos();
        if (l_.hay(u'!')) {   // a comment or a declaration: left out
            ++l_.pos;
            if (l_.hay(u'-') && l_.hay(u'-', 1)) {
                const qsizetype fin = l_.txt.indexOf(QLatin1String("-->"), l_.pos + 2);
                l_.pos = fin >= 0 ? fin + 3 : l_.len;
            } else {
                l_.hastaCierre();
            }
            return;
        }
        if (l_.hay(u'/')) {
            ++l_.pos;
            const QString nombre = l_.palabra().toLower().trimmed();
            l_.hastaCierre();
            if (ElementosAdmitidos().contains(nombre))
                corte(nombre);
            cierraHasta(nombre);
            return;
        }
        const QString nombre = l_.palabra().toLower();
        QList<std::pair<QString, QString>> atributos;
        if (l_.pos < l_.len && l_.txt.at(l_.pos).isSpace())
            atributos = l_.atributos();
        l_.hastaCierre();
        if (nombre == QLatin1String("script")) {   // left out with what it holds
            const qsizetype fin = l_.txt.indexOf(QLatin1String("</script"), l_.pos, Qt::CaseInsensitive);
            l_.pos = fin >= 0 ? fin : l_.len;
            return;
        }
        if (!ElementosAdmitidos().contains(nombre))
            return;
        if (++elementos_ > LimitesDocumento::Elementos) {
            falla(QStringLiteral("tiene más de %1 elementos").arg(Numero(LimitesDocumento::Elementos)));
            return;
        }
        corte(nombre);
        abre(nombre, atributos);
    }

    void abre(const QString& nombre, const QList<std::pair<QString, QString>>& atributos)
    {
        coloca(nombre);
        if (!causa_.isEmpty())
            return;

        int columnas = 1, filas = 1;
        out_ += u'<' + nombre;
        for (const auto& [clave, valor] : atributos) {
            QString v = SoloCaracteresAdmitidos(valor);
            if (clave == QLatin1String("style")) {
                v = DeclaracionesSinRecursos(v);
            } else if (clave == QLatin1String("href")) {
                static const QRegularExpression campo(QStringLiteral("^campo:[0-9]{1,9}$"));
                if (nombre != QLatin1String("a") || !campo.match(v).hasMatch())
                    continue;
            } else if (clave == QLatin1String("colspan") || clave == QLatin1String("rowspan")) {
                bool ok = false;
                const int n = v.toInt(&ok);
                if (!ok)
                    continue;
                if (n > LimitesDocumento::Expansion) {
                    falla(QStringLiteral("tiene una celda que abarca %1 %2 (el máximo es %3)")
                              .arg(Numero(n), clave == QLatin1String("colspan") ? QStringLiteral("columnas")
                                                                                 : QStringLiteral("filas"))
                              .arg(LimitesDocumento::Expansion));
                    return;
                }
                (clave == QLatin1String("colspan") ? columnas : filas) = std::max(1, n);
            } else if (!AtributosAdmitidos().contains(clave) || MedidaDesmedida(v)) {
                continue;
            }
            if (!v.isEmpty())
                out_ += u' ' + clave + QLatin1String("=\"") + Escapa(v) + u'"';
        }
        out_ += u'>';

        if (nombre == QLatin1String("style")) {
            // Qt reads the text up to the next tag as the style sheet.
            qsizetype fin = l_.txt.indexOf(u'<', l_.pos);
            if (fin < 0)
                fin = l_.len;
            QString css;
            Lector dentro(l_.txt);
            for (dentro.pos = l_.pos; dentro.pos < fin;) {
                const QChar c = dentro.txt.at(dentro.pos++);
                css += c == u'&' ? dentro.entidad() : QString(c);
            }
            texto(fin - l_.pos);
            l_.pos = fin;
            css = SinEscapesCss(css);
            if (CssSinRecursos(css) && !MedidaDesmedida(css))
                out_ += Escapa(css);
            out_ += QLatin1String("</style>");
            return;
        }
        if (Vacio(nombre))
            return;
        entra(nombre, columnas, filas);
    }

    // `nombre` opened (its tag written): on the stack, and in its table's grid.
    void entra(const QString& nombre, int columnas = 1, int filas = 1)
    {
        pila_.push_back(nombre);
        if (pila_.size() > size_t(LimitesDocumento::Profundidad)) {
            falla(QStringLiteral("tiene elementos anidados a más de %1 niveles").arg(LimitesDocumento::Profundidad));
            return;
        }
        if (nombre == QLatin1String("table")) {
            tablas_.emplace_back();
            if (tablas_.size() > size_t(LimitesDocumento::TablasAnidadas))
                falla(QStringLiteral("tiene tablas anidadas a más de %1 niveles").arg(LimitesDocumento::TablasAnidadas));
        } else if (!tablas_.empty() && nombre == QLatin1String("tr")) {
            Tabla& t = tablas_.back();
            ++t.fila;
            t.columna = 0;
            t.filas = std::max<qint64>(t.filas, t.fila + 1);
        } else if (!tablas_.empty() && (nombre == QLatin1String("td") || nombre == QLatin1String("th"))) {
            ponCelda(tablas_.back(), columnas, filas);
        }
    }

    void ponCelda(Tabla& t, int ancho, int alto)
    {
        if (t.fila < 0) {
            t.fila = 0;
            t.columna = 0;
        }
        qint64 col = t.columna;
        while (col < qint64(t.ocupadaHasta.size()) && t.ocupadaHasta[size_t(col)] > t.fila)
            ++col;
        const qint64 columnas = std::max(t.columnas, col + ancho);
        const qint64 filas = std::max(t.filas, t.fila + qint64(alto));
        qint64 total = celdasCerradas_ + filas * columnas - t.celdas();
        for (const Tabla& o : tablas_)
            total += o.celdas();
        if (total > LimitesDocumento::Celdas) {
            falla(QStringLiteral("tiene más de %1 celdas en sus tablas").arg(Numero(LimitesDocumento::Celdas)));
            return;
        }
        t.columnas = columnas;
        t.filas = filas;
        if (qint64(t.ocupadaHasta.size()) < col + ancho)
            t.ocupadaHasta.resize(size_t(col + ancho), 0);
        for (qint64 i = col; i < col + ancho; ++i)
            t.ocupadaHasta[size_t(i)] = t.fila + alto;
        t.columna = int(col + ancho);
    }

    void cierra()
    {
        if (pila_.back() == QLatin1String("table")) {
            celdasCerradas_ += tablas_.back().celdas();
            tablas_.pop_back();
        }
        out_ += QLatin1String("</") + pila_.back() + u'>';
        pila_.pop_back();
    }

    // An end tag closes up to the nearest element of its name; Qt ignores one
    // that closes nothing open.
    void cierraHasta(const QString& nombre)
    {
        const auto it = std::find(pila_.rbegin(), pila_.rend(), nombre);
        if (it == pila_.rend())
            return;
        const size_t quedan = size_t(pila_.rend() - it) - 1;
        while (pila_.size() > quedan)
            cierra();
    }

    // The index in pila_ of the nearest open element of one of `nombres`; -1: none.
    int abierto(std::initializer_list<const char*> nombres) const
    {
        for (size_t i = pila_.size(); i-- > 0;)
            for (const char* n : nombres)
                if (pila_[i] == QLatin1String(n))
                    return int(i);
        return -1;
    }

    void cierraHastaNivel(int nivel)   // leaves pila_[0..nivel] open
    {
        while (int(pila_.size()) > nivel + 1)
            cierra();
    }

    // A table about to open in a table but in none of its cells: Qt's import
    // puts each such table inside the one before it, so tables side by side
    // there would nest without end. The table round it is closed first; the
    // new one then stands after it.
    void sacaDeLaTabla()
    {
        const int tabla = abierto({"table"});
        if (tabla >= 0 && abierto({"td", "th"}) < tabla)
            cierraHastaNivel(tabla - 1);
    }

    // An element Qt builds by itself, written out so that what Qt reads
    // next is the structure seen here.
    void abreImplicito(const QString& nombre)
    {
        if (++elementos_ > LimitesDocumento::Elementos) {
            falla(QStringLiteral("tiene más de %1 elementos").arg(Numero(LimitesDocumento::Elementos)));
            return;
        }
        out_ += u'<' + nombre + u'>';
        entra(nombre);
    }

    // Where Qt's parser puts a new element, done here alike: what it closes
    // first and the tables and rows it makes for a cell or a row outside one
    // (QTextHtmlParser::resolveParent). Each of them is then written out, so
    // the cleaned text holds the tree explicitly and Qt's parser keeps it as it is.
    void coloca(const QString& nombre)
    {
        const bool celda = nombre == QLatin1String("td") || nombre == QLatin1String("th");
        if (nombre == QLatin1String("table")) {
            sacaDeLaTabla();
            return;
        }
        if (celda) {
            const int fila = abierto({"tr"});
            if (fila < 0) {
                sacaDeLaTabla();
                abreImplicito(QStringLiteral("table"));
                if (causa_.isEmpty())
                    abreImplicito(QStringLiteral("tr"));
            } else {
                cierraHastaNivel(fila);
            }
            return;
        }
        if (nombre == QLatin1String("tr")) {
            if (abierto({"table"}) < 0)
                abreImplicito(QStringLiteral("table"));
            else
                cierraHastaNivel(abierto({"table", "thead", "tbody", "tfoot"}));
            return;
        }
        if (nombre == QLatin1String("thead") || nombre == QLatin1String("tbody") || nombre == QLatin1String("tfoot") ||
            nombre == QLatin1String("caption")) {
            cierraHastaNivel(abierto({"table"}));
            return;
        }
        if (nombre == QLatin1String("dt")) {
            cierraHastaNivel(abierto({"dl"}));
            return;
        }
        if (nombre == QLatin1String("dd")) {
            cierraHastaNivel(abierto({"dl", "dt"}));
            return;
        }
        if (nombre == QLatin1String("body") || nombre == QLatin1String("qt")) {
            const int cabecera = abierto({"head"});
            if (cabecera >= 0)
                cierraHastaNivel(cabecera - 1);
            return;
        }
        if (nombre == QLatin1String("p")) {
            // A paragraph closes the inline elements round it up to a paragraph it is in.
            for (size_t i = pila_.size(); i-- > 0;) {
                if (!EsBloque(pila_[i]))
                    continue;
                if (pila_[i] == QLatin1String("p"))
                    cierraHastaNivel(int(i) - 1);
                break;
            }
            return;
        }
        if (nombre == QLatin1String("li") && !pila_.empty() && pila_.back() == nombre)
            cierra();
    }

    Lector l_;
    QString out_;
    QString causa_;
    std::vector<QString> pila_;
    std::vector<Tabla> tablas_;
    qint64 celdasCerradas_ = 0, elementos_ = 0, caracteres_ = 0;
    int palabra_ = 0, marcas_ = 0;   // the word and the cluster the text is in
    bool trasUnion_ = false;
    char16_t alta_ = 0;
};

} // namespace

bool DepuraHtml(const QString& html, QString* limpio, QString* causa)
{
    return Revision(html).revisa(limpio, causa);
}

QString SoloCaracteresAdmitidos(QString texto)
{
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isNull() || c.isSurrogate())
            texto[i] = QChar(Sustituto);
    }
    return texto;
}

QVariant RecursoVacio(int tipo)
{
    if (tipo == QTextDocument::ImageResource) {
        // An image Qt can draw, so it does not go and look for the file itself.
        QImage vacia(1, 1, QImage::Format_ARGB32);
        vacia.fill(Qt::transparent);
        return vacia;
    }
    if (tipo == QTextDocument::StyleSheetResource)
        return QString();
    return QByteArray();
}

QVariant DocumentoSeguro::loadResource(int type, const QUrl&)
{
    return RecursoVacio(type);
}
