#pragma once
// The layout check of a drawn document, read from its display lists: what
// a reader of the printed page would see as a fault.
//
//   EXPECT_TRUE(maquetacion::Limpia(*VistaPreliminar->Visor));
//
// Each text stands for the ink of its glyphs: from the width of the text
// without its outer blanks at its point and alignment, and from the cap
// height above the baseline to the descenders under it; a wrapped line is
// what its wrapping rectangle lets through. A page is at fault when
//  - two texts' boxes overlap,
//  - a text crosses a rule (a line or a box side) beside it, vertical or
//    horizontal (a row run past the foot of its frame),
//  - a text leaves the page,
//  - a wrapped line is only partly drawn (its rectangle cuts it).
#include <QRectF>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

class PreviewPage;
class PrintPreview;

namespace maquetacion {

// The box of every text of the page, in hundredths of a millimetre, in
// display-list order.
struct Caja {
    QString texto;
    int puntos = 0;
    QRectF tinta;
    bool cortada = false;    // a wrapping rectangle cuts its ink
};
QList<Caja> Cajas(const PreviewPage& pagina);

// The faults of one page, one line each ("" pages: none).
QStringList Faltas(const PreviewPage& pagina, int numero = 1);
// The faults of every page.
QStringList Faltas(const PrintPreview& documento);
// Success when the document has no fault; else the first faults and their count.
::testing::AssertionResult Limpia(const PrintPreview& documento);

} // namespace maquetacion
