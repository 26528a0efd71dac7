#pragma once
// Joining preview pages into one PDF file.
#include "platform/print/PreviewPage.h"
#include <QList>
#include <QString>

// Writes `Paginas`, in order, into the PDF `Fichero`: each page keeps its
// own size and orientation (higher than wide is portrait, else landscape);
// the document's title is `Titulo` (the report's own, as its window shows
// it; the file's base name when blank), with the program's fixed creator,
// author and subject. Throws Error naming the file when it cannot be
// written; an earlier file of that name is then left as it was.
void CreaPDFDeEMF(const QList<const PageSource*>& Paginas, const QString& Fichero, const QString& Titulo = {});
