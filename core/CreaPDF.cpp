#include "core/CreaPDF.h"
#include "platform/print/PageRenderer.h"
#include <QFileInfo>

void CreaPDFDeEMF(const QList<const PageSource*>& Paginas, const QString& Fichero)
{
    PageRenderer::PdfInfo info;
    info.title = QFileInfo(Fichero).fileName();
    info.creator = QStringLiteral("Norvanta S.L.");
    info.author = QStringLiteral("Valdoria Brisel");
    info.subject = QStringLiteral("Listado exportado a formato Pdf");
    PageRenderer::writePdf(Paginas, Fichero, info);
}
