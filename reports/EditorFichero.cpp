// The editor's document file: its first line (the margins), the HTML, the
// safe save.
#include "reports/Editor.h"
#include "reports/EditorComun.h"

#include "reports/HtmlDocumento.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextCursor>
#include <cmath>

using namespace editor;

namespace {

// Both the mark LeeDocumento looks for and the start of what SerializaDocumento writes. The
// expression in LeeDocumento repeats this text, so a change here must be made there too.
const QString Cabecera = QStringLiteral("<!-- TESMAR-DOCUMENTO 1 MARGENES-MM ");
// A dossier document is a few pages of text; anything far larger is not one.
constexpr qint64 TamanoMaximo = 16 * 1024 * 1024;

} // namespace

QString editor::MargenFichero(double mm)
{
    // Two decimals are written and then the idle zeros go, with the point if nothing follows it:
    // 25 is "25.00" and ends as "25", 12.5 is "12.50" and ends as "12.5". The zeros of "100" stay,
    // since the match must reach the end of the text.
    return QString::number(std::round(mm * 100) / 100, 'f', 2).remove(QRegularExpression("\\.?0+$"));
}

// ---- The file format ----------------------------------------------------------

QString ReescribeMarcaAntigua(const QString& html)
{
    // Turns <a name="campo:17"> into <a href="campo:17">, since MismaCampo looks only at the href.
    // The \1 asks for the same quote at both ends, and a tag with further attributes is left
    // alone.
    static const QRegularExpression antigua(
        QStringLiteral("<a\\s+name\\s*=\\s*([\"'])campo:(\\d+)\\1\\s*>"), QRegularExpression::CaseInsensitiveOption);
    QString r = html;
    r.replace(antigua, QStringLiteral("<a href=\"campo:\\2\">"));
    return r;
}

// Checks run from cheap to costly: existence, size, bytes, encoding, margins, then the HTML. On
// failure *error has the full message. *margenes is set only on success; without a header line it
// gets the defaults of MargenesMm.
bool LeeDocumento(const QString& ruta, QString* html, MargenesMm* margenes, QString* error)
{
    QFile f(ruta);
    if (!f.exists()) {
        *error = QStringLiteral("No existe el documento %1.").arg(ruta);
        return false;
    }
    const auto rechaza = [&](const QString& causa) {
        *error = QStringLiteral("El documento %1 no se puede abrir: %2.").arg(ruta, causa);
        return false;
    };
    if (!f.open(QIODevice::ReadOnly))
        return rechaza(f.errorString());
    // Asked before readAll(), so a huge file is not brought into memory just to be refused.
    if (f.size() > TamanoMaximo)
        return rechaza(QStringLiteral("es demasiado grande"));
    const QByteArray datos = f.readAll();
    // A zero byte is valid UTF-8, so the decoder below would let it through.
    if (datos.contains('\0'))
        return rechaza(QStringLiteral("no es un documento de texto"));
    // Stateless makes a sequence cut off at the end of the file an error, instead of keeping it
    // for a next call.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoding takes place in this conversion to QString; hasError() means nothing before it.
    QString texto = utf8(datos);
    if (utf8.hasError())
        return rechaza(QStringLiteral("no está en UTF-8"));
    MargenesMm m;
    if (texto.startsWith(Cabecera)) {
        const qsizetype fin = texto.indexOf(QLatin1Char('\n'));
        // Without a line break the whole text is the header and the body is empty. trimmed() also
        // drops the CR of a file with CRLF line ends.
        const QString linea = texto.left(fin < 0 ? texto.size() : fin).trimmed();
        static const QRegularExpression forma(QStringLiteral(
            "^<!-- TESMAR-DOCUMENTO 1 MARGENES-MM (\\S+) (\\S+) (\\S+) (\\S+) -->$"));
        const QRegularExpressionMatch c = forma.match(linea);
        int mal = 0;
        QString causa;
        // Once the mark is there, a bad margin refuses the document rather than falling back to
        // the defaults.
        if (!c.hasMatch() || !ValidaMargenes({c.captured(1), c.captured(2), c.captured(3), c.captured(4)}, &m,
                                             &mal, &causa))
            return rechaza(QStringLiteral("tiene unos márgenes no válidos"));
        texto = fin < 0 ? QString() : texto.mid(fin + 1);
    }
    QString causa;
    if (!DepuraHtml(ReescribeMarcaAntigua(texto), html, &causa))
        return rechaza(causa);
    *margenes = m;
    return true;
}

QByteArray SerializaDocumento(const QTextDocument& doc, const MargenesMm& m)
{
    const QString linea = Cabecera + MargenFichero(m.izquierdo) + ' ' + MargenFichero(m.superior) + ' ' +
                          MargenFichero(m.derecho) + ' ' + MargenFichero(m.inferior) + QStringLiteral(" -->\n");
    return SoloCaracteresAdmitidos(linea + doc.toHtml()).toUtf8();
}

bool GuardaDocumento(const QString& ruta, const QTextDocument& doc, const MargenesMm& m, QString* error)
{
    const QFileInfo info(ruta);
    // The rename below would replace a file the user marked read-only.
    if (info.exists() && !(info.permissions() & QFileDevice::WriteOwner)) {
        *error = QStringLiteral("No se pudo guardar el documento %1: el fichero es de sólo lectura.").arg(ruta);
        return false;
    }
    // Only what the loader opens again is written.
    const QByteArray datos = SerializaDocumento(doc, m);
    // A trial read of the very bytes to be written. limpio is discarded; only causa matters, and
    // nothing on disk has been touched yet.
    QString limpio, causa;
    if (datos.size() > TamanoMaximo)
        causa = QStringLiteral("es demasiado grande");
    else
        DepuraHtml(QString::fromUtf8(datos), &limpio, &causa);
    if (!causa.isEmpty()) {
        *error = QStringLiteral("El documento %1 no se puede guardar: %2.").arg(ruta, causa);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure
    // before that leaves the old document whole.
    QSaveFile f(ruta);
    if (!f.open(QIODevice::WriteOnly)) {
        *error = QStringLiteral("No se pudo guardar el documento %1: %2.").arg(ruta, f.errorString());
        return false;
    }
    // A short write skips commit(). The message is taken before cancelWriting().
    if (f.write(datos) != datos.size() || !f.commit()) {
        *error = QStringLiteral("No se pudo guardar el documento %1: %2.").arg(ruta, f.errorString());
        f.cancelWriting();
        return false;
    }
    return true;
}

void QuitaAspectoEnlace(QTextDocument& doc)
{
    // One walk over the fragments: each of a field keeps its own format, less
    // the link look. A walk per field would go over its paragraph each time.
    struct Trozo {
        int inicio, fin;
        QTextCharFormat formato;
    };
    std::vector<Trozo> trozos;
    // The changes are collected first and applied afterwards, because setting formats during the
    // walk could split or join the fragments being visited. The positions stay good, as a format
    // change moves no text.
    RecorreTrozosDeCampo(doc, [&](const QTextFragment& fr, int) {
        QTextCharFormat f = fr.charFormat();
        // Fragments without the link look are left out, so a second call finds nothing to change.
        if (!f.hasProperty(QTextFormat::ForegroundBrush) && !f.hasProperty(QTextFormat::TextUnderlineStyle) &&
            !f.hasProperty(QTextFormat::FontUnderline))
            return;
        f.clearForeground();
        f.clearProperty(QTextFormat::TextUnderlineStyle);
        f.clearProperty(QTextFormat::FontUnderline);
        trozos.push_back({fr.position(), fr.position() + fr.length(), f});
    });
    QTextCursor c(&doc);
    c.beginEditBlock();
    for (const Trozo& t : trozos) {
        c.setPosition(t.inicio);
        c.setPosition(t.fin, QTextCursor::KeepAnchor);
        // setCharFormat() replaces the whole format; a merge could not take a property away. The
        // anchor and its href are still in the copy, so the run remains a field.
        c.setCharFormat(t.formato);
    }
    c.endEditBlock();
}
