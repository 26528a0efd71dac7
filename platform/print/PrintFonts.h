#pragma once
// Fonts of the printed pages. A font is sized in pixels of the page's logical
// unit (hundredths of a millimetre), never in points: point sizes follow the
// device's resolution, not the painter's transform, and millimetre layouts
// must hold on the screen, the printer and the PDF alike.
#include "platform/print/PreviewPage.h"
#include <QFont>
#include <QFontMetricsF>

namespace PrintFonts {

// Installs the substitutes for the Windows report fonts ("Arial" ->
// "Liberation Sans", its metric-compatible twin, and the like). Idempotent;
// called by every function below.
void installSubstitutes();

// The family actually used for `name`.
QString resolvedFamily(const QString& name);

// Em size in hundredths of a millimetre of a font of `points` points.
double emUnits(int points);

// The QFont for a canvas font, sized in page units. Kerning is off, as in the
// original drawing calls, so widths add up character by character.
const QFont& font(const CanvasFont& spec);
const QFontMetricsF& metrics(const CanvasFont& spec);
// metrics(spec).ascent() and descent(), remembered: the metrics look the
// font engine up on every call.
double ascent(const CanvasFont& spec);
double descent(const CanvasFont& spec);
// Both at once, with one look-up of the font.
void verticalMetrics(const CanvasFont& spec, double& ascent, double& descent);

// horizontalAdvance of `text` in the font, to the last bit, without shaping
// where it can: a text of Latin-1 characters whose neighbours never interact
// in the font is the sum of its characters' advances (amounts, dates,
// descriptions); any other text is shaped once and remembered, as reports
// draw the same headings and labels on every page.
double advance(const CanvasFont& spec, const QString& text);
// The same, always through the shaper (what advance must agree with).
double shapedAdvance(const CanvasFont& spec, const QString& text);

} // namespace PrintFonts
