// Every form, card and dialog as the eye reads it: the focus goes through
// the fields top to bottom and left to right; the first field a window
// gives the focus to, a number or a date, has its whole text selected when
// the window becomes active; a field the user cannot change looks so, is
// passed over by Tab and Enter, and a click into it takes the keys away from
// the field that had them.
#include "Recorrido.h"

#include "core/forms/FichaMaestra.h"
#include "core/controls/NumEdit.h"
#include "core/controls/Teclado.h"
#include "masterdata/FichaProyectos.h"
#include "masterdata/ShwBancos.h"
#include "platform/widgets/LineEdit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

std::string Nombre(QWidget* w)
{
    QString n = QString::fromLatin1(w->metaObject()->className());
    if (!w->objectName().isEmpty())
        n += QLatin1Char(' ') + w->objectName();
    const QString e = EtiquetaDe(w);
    if (!e.isEmpty())
        n += QStringLiteral(" «") + e + QStringLiteral("»");
    return n.toStdString();
}

// The controls Tab goes through in `ventana`, in the order of its focus
// chain: shown, taking the focus by Tab (enabled or not: another mode
// enables them); the edit inside a combo or spin box is the box.
QList<QWidget*> Cadena(QWidget* ventana)
{
    QList<QWidget*> l;
    QWidget* w = ventana;
    for (int i = 0; i < 2000; ++i) {
        w = w->nextInFocusChain();
        if (!w || w == ventana)
            break;
        if (w->window() != ventana || !w->isVisibleTo(ventana) || !(w->focusPolicy() & Qt::TabFocus) || w->focusProxy())
            continue;
        QWidget* p = w->parentWidget();
        if (p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)))
            continue;
        l << w;
    }
    return l;
}

// `b`, later in the focus order than `a`, is read before it: compared as
// the two boxes they sit in side by side (a group box is read as a whole),
// b lies above a, or on a's row and to its left.
bool SeLeeAntes(QWidget* b, QWidget* a)
{
    QWidget* comun = a->parentWidget();
    while (comun && !comun->isAncestorOf(b))
        comun = comun->parentWidget();
    if (!comun)
        return false;
    auto hijo = [comun](QWidget* w) {
        while (w->parentWidget() != comun)
            w = w->parentWidget();
        return w;
    };
    const QRect ra = hijo(a)->geometry(), rb = hijo(b)->geometry();
    if (ra.intersects(rb))
        return false;
    const int solape = qMin(ra.bottom(), rb.bottom()) - qMax(ra.top(), rb.top());
    const bool mismaFila = solape > qMin(ra.height(), rb.height()) / 2;
    if (mismaFila)
        return rb.right() < ra.left();
    return rb.bottom() < ra.top();
}

// The focus order of a window against the places of its fields.
void OrdenDeLectura(QWidget* ventana)
{
    const QList<QWidget*> cadena = Cadena(ventana);
    int fallos = 0;
    for (int i = 0; i < cadena.size() && fallos < 6; ++i)
        for (int j = i + 1; j < cadena.size() && fallos < 6; ++j)
            if (SeLeeAntes(cadena[j], cadena[i])) {
                ++fallos;
                ADD_FAILURE() << ventana->windowTitle().toStdString() << ": " << Nombre(cadena[j])
                              << " is read before " << Nombre(cadena[i]) << " but comes after it";
            }
}

bool EsCifraOFecha(QWidget* w)
{
    return qobject_cast<NumericEdit*>(w) || qobject_cast<TGetDate*>(w) || qobject_cast<TNumEdit*>(w);
}

// The field the window gave the focus to, a number or a date, is all
// selected; every read-only edit looks so and is left out of Tab.
void PrimerCampoYSoloLectura(QWidget* ventana)
{
    QWidget* f = QApplication::focusWidget();
    auto* e = qobject_cast<QLineEdit*>(f);
    if (e && f->window() == ventana && EsCifraOFecha(f) && !e->isReadOnly())
        EXPECT_EQ(e->selectedText(), e->text()) << ventana->windowTitle().toStdString() << ": " << Nombre(f);
    for (QLineEdit* l : ventana->findChildren<QLineEdit*>()) {
        if (!l->isReadOnly() || l->window() != ventana || !l->isVisibleTo(ventana))
            continue;
        QWidget* p = l->parentWidget();
        if (p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)))
            continue;
        // Drawn on the window's colour, as a disabled field is.
        EXPECT_EQ(l->palette().color(QPalette::Base), l->palette().color(QPalette::Window)) << ventana->windowTitle().toStdString() << ": " << Nombre(l);
        // Unless it is typed on other records: then it keeps its place in the run.
        if (!isReadOnlyStop(l))
            EXPECT_FALSE(l->focusPolicy() & Qt::TabFocus) << ventana->windowTitle().toStdString() << ": " << Nombre(l);
        // A click into it, then a key: nothing changes anywhere.
        auto* antes = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        const QString textoAntes = antes ? antes->text() : QString();
        const QString propio = l->text();
        QTest::mouseClick(l, Qt::LeftButton);
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : ventana, Qt::Key_9);
        EXPECT_EQ(l->text(), propio) << ventana->windowTitle().toStdString() << ": " << Nombre(l);
        if (antes && antes != l)
            EXPECT_EQ(antes->text(), textoAntes) << ventana->windowTitle().toStdString() << ": a click into "
                                                 << Nombre(l) << " left the keys going into " << Nombre(antes);
    }
}

// Shown and active as the user sees it, every page of its tabs.
void Revisa(QWidget* ventana)
{
    SCOPED_TRACE(ventana->metaObject()->className());
    PrimerCampoYSoloLectura(ventana);
    OrdenDeLectura(ventana);
    for (QTabWidget* t : ventana->findChildren<QTabWidget*>()) {
        const int antes = t->currentIndex();
        for (int i = 0; i < t->count(); ++i) {
            if (i == antes || !t->isTabEnabled(i))
                continue;
            t->setCurrentIndex(i);
            QApplication::processEvents();
            OrdenDeLectura(ventana);
        }
        t->setCurrentIndex(antes);
    }
}

void MuestraActiva(QWidget* w)
{
    w->show();
    QApplication::processEvents();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

struct Ventanas : AnoFormas {
    Ventanas()
    {
        InstalaTeclado();
        fila("AFECTADOS", {{"CODIGO", "0000000001"}, {"NOMBRE", "OBRA"}, {"INICIO", "2012"}, {"FIN", "2014"}});
    }
    ~Ventanas() { DesinstalaTeclado(); }
};

} // namespace

TEST(Orden, CadaVentanaSeRecorreComoSeLee)
{
    Ventanas ano;
    int vistas = 0;
    const VentanasRecorridas r = RecorreVentanas(
        ano,
        [](QDialog* d, const QString& donde) {
            SCOPED_TRACE(donde.toStdString());
            auto* f = qobject_cast<TFormaAsiento*>(d);
            if (!f)
                return;
            MuestraActiva(f);
            f->FormActivate();
            Revisa(f);
        },
        [&vistas](QWidget* w) {
            MuestraActiva(w);
            if (w->isVisible()) {
                ++vistas;
                Revisa(w);
            }
        });
    EXPECT_GE(r.clases, 20);
    // the other pre-created forms and the seven dialogs made for one use
    EXPECT_GE(vistas, 32);
}

// The project card's amounts are the journal's: shown, never typed.
TEST(Orden, LosImportesDelProyectoNoSeTecleanNiSeLlevanElNombre)
{
    Ventanas ano;
    AnoPrueba::fila("PROYECTO", {{"CODIGO", "0000000004"}, {"NOMBRE", "OBRA CUATRO"}, {"INGRESOS", "1234,5"}});
    TFichaProyecto& f = *FichaProyecto;
    f.Modo = "M";
    f.Clave = "0000000004";
    MuestraActiva(&f);
    ASSERT_TRUE(f.Nombre->hasFocus());
    EXPECT_EQ(f.Nombre->selectedText(), "OBRA CUATRO");
    QTest::mouseClick(f.Ingresos, Qt::LeftButton);
    QTest::keyClicks(QApplication::focusWidget(), "77");
    EXPECT_EQ(f.Nombre->text(), "OBRA CUATRO");
    EXPECT_EQ(f.Ingresos->text(), "1.234,50");
    // Tab from the dates goes on to the buttons.
    f.FechaFin->setFocus(Qt::TabFocusReason);
    QTest::keyClick(f.FechaFin, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), f.BtnAceptar);
    f.hide();
}
