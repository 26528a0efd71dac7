/*
 * Fills in the PDF's document information and leaves the writing to PageRenderer::writePdf.
 */
#include "core/print/CreaPDF.h"
#include "platform/print/PageRenderer.h"
#include <QFileInfo>

void CreaPDFDeEMF(const QList<const PageSource*>& Paginas, const QString& Fichero, const QString& Titulo)
{
    PageRenderer::PdfInfo info;
    // completeBaseName drops just the last suffix: a file "a.b.pdf" with a blank title gives
    // "a.b".
    info.title = Titulo.trimmed().isEmpty() ? QFileInfo(Fichero).completeBaseName() : Titulo.trimmed();
    info.creator = QStringLiteral("Norvanta S.L.");
    info.author = QStringLiteral("Valdoria Brisel");
    info.subject = QStringLiteral("Listado exportado a formato Pdf");
    PageRenderer::writePdf(Paginas, Fichero, info);
}
