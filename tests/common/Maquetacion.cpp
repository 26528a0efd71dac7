/*
 * Looks for text that overlaps other text, is cut, leaves the sheet or runs through a rule. Limpia
 * gathers the faults of the whole document from the page version of Faltas, which takes text boxes
 * from Cajas and rules from LeeReglas and tests them against each other. Coordinates are
 * hundredths of a millimetre, and Holgura is the common tolerance. Nothing is kept between calls.
 */
#include "Maquetacion.h"

#include "platform/print/PreviewPage.h"
#include "platform/print/PrintFonts.h"
#include "platform/print/PrintPreview.h"

#include <algorithm>
#include <cmath>

namespace maquetacion {

namespace {

// What the eye does not tell apart: a tenth of a millimetre.
constexpr double Holgura = 10.0;

QString mm(double u) { return QString::number(u / 100.0, 'f', 1); }

// Only the last literal goes through arg, so a "%1" inside the quoted text is left as it is.
QString Cita(const Caja& c)
{
    return QStringLiteral("«") + c.texto + QStringLiteral("» (%1 pt)").arg(c.puntos);
}

QString Donde(const QRectF& r)
{
    return QStringLiteral("(%1, %2)-(%3, %4)").arg(mm(r.left()), mm(r.top()), mm(r.right()), mm(r.bottom()));
}

// A straight rule: at `en` (x of a vertical one, y of a horizontal one),
// from `desde` to `hasta` along it.
struct Regla {
    double en, desde, hasta;
};

// Kept apart because `en` is an x in one list and a y in the other.
struct Reglas {
    QList<Regla> verticales, horizontales;
};

Reglas LeeReglas(const PreviewPage& p)
{
    Reglas r;
    // Orders the two ends, as a line may be drawn in either direction and Cruza needs `desde` not
    // above `hasta`.
    const auto anade = [](QList<Regla>& a, double en, double uno, double otro) {
        a.append({en, std::min(uno, otro), std::max(uno, otro)});
    };
    for (const PageItem& item : p.items()) {
        if (const auto* l = std::get_if<LineItem>(&item)) {
            if (l->pen.style == CanvasPen::Clear)
                continue;
            // A line from (1000, 2000) to (1000, 5000) has dx 0 and dy 3000: a vertical rule at
            // 1000. Slanted lines and strokes of 10 units or less match neither branch and are
            // left out.
            const double dx = std::abs(l->from.x() - l->to.x()), dy = std::abs(l->from.y() - l->to.y());
            if (dx < 1.0 && dy > Holgura)
                anade(r.verticales, l->from.x(), l->from.y(), l->to.y());
            else if (dy < 1.0 && dx > Holgura)
                anade(r.horizontales, l->from.y(), l->from.x(), l->to.x());
        } else if (const auto* b = std::get_if<BoxItem>(&item)) {
            // An outlined box counts as four rules, one per side. One that is 10 units or less in
            // either direction gives none.
            if (b->outline && b->pen.style != CanvasPen::Clear && b->rect.height() > Holgura
                && b->rect.width() > Holgura) {
                anade(r.verticales, b->rect.left(), b->rect.top(), b->rect.bottom());
                anade(r.verticales, b->rect.right(), b->rect.top(), b->rect.bottom());
                anade(r.horizontales, b->rect.top(), b->rect.left(), b->rect.right());
                anade(r.horizontales, b->rect.bottom(), b->rect.left(), b->rect.right());
            }
        }
    }
    return r;
}

// The first rule that runs through the ink (between its two edges across
// the rule, over more than a tenth along it); nullptr when none.
const Regla* Cruza(const QList<Regla>& reglas, double antes, double despues, double desde, double hasta)
{
    // The result points into the caller's list, so it is valid only while that list lives
    // unchanged.
    for (const Regla& r : reglas) {
        // Negative when the two stretches lie apart. For ink from 1000 to 3000 across the rule, a
        // rule at 2000 crosses, while one at 2995 counts as touching the edge.
        const double solape = std::min(hasta, r.hasta) - std::max(desde, r.desde);
        if (solape > Holgura && r.en > antes + Holgura && r.en < despues - Holgura)
            return &r;
    }
    return nullptr;
}

} // namespace

QList<Caja> Cajas(const PreviewPage& pagina)
{
    QList<Caja> out;
    for (const PageItem& item : pagina.items()) {
        const auto* t = std::get_if<TextItem>(&item);
        if (!t)
            continue;
        // [a, b) narrows to the text without its outer blanks; a text of blanks alone has no ink
        // and is skipped.
        qsizetype a = 0, b = t->text.size();
        while (a < b && t->text.at(a).isSpace())
            ++a;
        while (b > a && t->text.at(b - 1).isSpace())
            --b;
        if (a == b)
            continue;
        // The leading blanks still move the ink to the right, so their width is added to the
        // origin.
        const double izquierda = t->origin.x() + PrintFonts::advance(t->font, t->text.left(a));
        const double ancho = PrintFonts::advance(t->font, t->text.mid(a, b - a));
        const double em = PrintFonts::emUnits(t->font.size);
        const double base = t->origin.y() + t->ascent;
        Caja c;
        c.texto = t->text;
        c.puntos = t->font.size;
        // With an em of 400 units the box goes from 288 above the baseline to 84 below it.
        c.tinta = QRectF(QPointF(izquierda, base - 0.72 * em), QPointF(izquierda + ancho, base + 0.21 * em));
        if (t->clip) {
            // Ink 2000 wide counts as cut at 1980 but not at 1995. The visible part then replaces
            // the full box, so hidden glyphs cause no overlap or crossing.
            const QRectF visto = c.tinta.intersected(*t->clip);
            c.cortada = visto.width() < c.tinta.width() - Holgura || visto.height() < c.tinta.height() - Holgura;
            c.tinta = visto;
        }
        // Text lying wholly outside its clip leaves an empty rectangle and is not listed, so it
        // gives no fault.
        if (!c.tinta.isEmpty())
            out.append(c);
    }
    return out;
}

QStringList Faltas(const PreviewPage& pagina, int numero)
{
    QStringList f;
    const QString p = QStringLiteral("p. %1: ").arg(numero);
    const QList<Caja> cajas = Cajas(pagina);
    const Reglas reglas = LeeReglas(pagina);
    const QRectF hoja(QPointF(0, 0), QSizeF(pagina.pageSize()));
    for (qsizetype i = 0; i < cajas.size(); ++i) {
        const Caja& c = cajas[i];
        if (c.cortada)
            f << p + Cita(c) + QStringLiteral(" cortado por su rectángulo ") + Donde(c.tinta);
        // The sheet is widened by the tolerance on each side, so ink may pass the edge by a tenth
        // of a millimetre.
        if (!hoja.adjusted(-Holgura, -Holgura, Holgura, Holgura).contains(c.tinta))
            f << p + Cita(c) + QStringLiteral(" fuera de la página ") + Donde(c.tinta);
        const QRectF& t = c.tinta;
        // Across a vertical rule the ink's edges are left and right, and along it top and bottom.
        // The call for horizontal rules swaps the pairs. Each call reports one rule at most.
        if (const Regla* r = Cruza(reglas.verticales, t.left(), t.right(), t.top(), t.bottom()))
            f << p + Cita(c) + QStringLiteral(" cruza la raya de x = ") + mm(r->en) + u' ' + Donde(t);
        if (const Regla* r = Cruza(reglas.horizontales, t.top(), t.bottom(), t.left(), t.right()))
            f << p + Cita(c) + QStringLiteral(" cruza la raya de y = ") + mm(r->en) + u' ' + Donde(t);
        // Starting at i + 1 reports a pair once and never sets a box against itself.
        for (qsizetype j = i + 1; j < cajas.size(); ++j) {
            const QRectF s = c.tinta.intersected(cajas[j].tinta);
            // Both sides of the overlap must exceed the tolerance: a shared strip of 500 by 8
            // passes.
            if (s.width() > Holgura && s.height() > Holgura)
                f << p + Cita(c) + QStringLiteral(" sobre ") + Cita(cajas[j]) + u' ' + Donde(s);
        }
    }
    return f;
}

QStringList Faltas(const PrintPreview& documento)
{
    QStringList f;
    for (int i = 0; i < documento.pageCount(); ++i)
        f << Faltas(documento.page(i), i + 1);
    return f;
}

::testing::AssertionResult Limpia(const PrintPreview& documento)
{
    const QStringList f = Faltas(documento);
    if (f.isEmpty())
        return ::testing::AssertionSuccess();
    // Keeps a bad page from flooding the log: 40 faults print 25 lines and then the total, while
    // 25 or fewer print without it.
    QStringList primeras = f.mid(0, 25);
    if (f.size() > primeras.size())
        primeras << QStringLiteral("… %1 faltas en total").arg(f.size());
    return ::testing::AssertionFailure() << primeras.join(u'\n').toStdString();
}

} // namespace maquetacion
