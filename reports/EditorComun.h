#pragma once
// What the editor's units share: the merge-field runs of a document, the
// decimal and margin texts, the pixels a millimetre takes on a device.
#include <QPaintDevice>
#include <QString>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

namespace editor {

// The resolution the pages are counted and written at.
constexpr int PuntosPorPulgada = 300;

// A margin text as written in the first line: "." decimals, at most two.
QString MargenFichero(double mm);
// A decimal text with "," or "."; false for anything else.
bool LeeDecimal(QString t, double* v);

// Whether f marks a merge field, and which (id).
bool MismaCampo(const QTextCharFormat& f, int* id);

// Calls `f`(fragment, id) for every fragment of a field run, in document order.
template <typename F>
void RecorreTrozosDeCampo(const QTextDocument& doc, F f)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            int id = 0;
            if (fr.isValid() && MismaCampo(fr.charFormat(), &id))
                f(fr, id);
        }
}

inline double PxPorMm(const QPaintDevice* d) { return d->logicalDpiX() / 25.4; }

} // namespace editor
