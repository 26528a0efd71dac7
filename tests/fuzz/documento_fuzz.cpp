// libFuzzer target for a dossier document: the bytes decoded as the editor
// reads them, checked and cleaned, set into a document that loads nothing,
// laid out on a page width; what was accepted must be accepted again as the
// editor saves it. Built by scripts/fuzz.sh.
#include "reports/HtmlDocumento.h"

#include <QAbstractTextDocumentLayout>
#include <QGuiApplication>
#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static QGuiApplication app(*argc, *argv);
    // The fonts found once, before the first input.
    DocumentoSeguro doc;
    doc.setHtml(QStringLiteral("<p>a <b>b</b> <i>c</i> <tt>d</tt></p><table><tr><td>e</td></tr></table>"));
    doc.documentLayout()->documentSize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString texto = utf8(QByteArrayView(data, qsizetype(size)));
    if (utf8.hasError())
        return 0;
    QString limpio, causa;
    if (!DepuraHtml(texto, &limpio, &causa))
        return 0;
    DocumentoSeguro doc;
    doc.setTextWidth(600);
    doc.setHtml(limpio);
    doc.documentLayout()->documentSize();
    QString otra;
    if (!DepuraHtml(SoloCaracteresAdmitidos(doc.toHtml()), &otra, &causa))
        __builtin_trap();   // it opened, and could not be saved
    return 0;
}
