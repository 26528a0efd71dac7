// The preview window offscreen: navigation, zoom, grey scale, thumbnails,
// modal showing.
#include <gtest/gtest.h>
#include "common/UiGuionada.h"
#include "core/print/ShwPreview.h"
#include "print/PrintTestUtil.h"
#include <QAction>
#include <QMenu>
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

using namespace printtest;

namespace {

struct Nav { bool first, prior, next, last; };

Nav navOf(const TVistaPreliminar& v)
{
    return {v.btnFirstPage->isEnabled(), v.btnPriorPage->isEnabled(), v.btnNextPage->isEnabled(),
            v.btnLastPage->isEnabled()};
}

#define EXPECT_NAV(v, f, p, n, l)                                                                 \
    do {                                                                                          \
        const Nav got = navOf(v);                                                                 \
        EXPECT_EQ(got.first, f); EXPECT_EQ(got.prior, p); EXPECT_EQ(got.next, n);                 \
        EXPECT_EQ(got.last, l);                                                                   \
    } while (0)

class Window : public ::testing::Test {
protected:
    void SetUp() override { vista.resize(1000, 800); }
    UiGuionada ui;
    TVistaPreliminar vista;
};

TEST_F(Window, OnePageDisablesEveryPageButton)
{
    drawPages(*vista.Visor, {"sola"});
    EXPECT_NAV(vista, false, false, false, false);
    EXPECT_EQ(vista.Panel(0), "Página 1 de 1");
}

TEST_F(Window, PageButtonsFollowTheCurrentPage)
{
    drawPages(*vista.Visor, {"1", "2", "3"});
    EXPECT_EQ(vista.Panel(0), "Página 1 de 3");
    EXPECT_NAV(vista, false, false, true, true);

    vista.btnNextPage->click();
    EXPECT_EQ(vista.Visor->currentPageNumber(), 2);
    EXPECT_EQ(vista.Panel(0), "Página 2 de 3");
    EXPECT_NAV(vista, true, true, true, true);

    vista.btnLastPage->click();
    EXPECT_EQ(vista.Panel(0), "Página 3 de 3");
    EXPECT_NAV(vista, true, true, false, false);

    vista.btnPriorPage->click();
    EXPECT_EQ(vista.Visor->currentPageNumber(), 2);
    vista.btnFirstPage->click();
    EXPECT_EQ(vista.Panel(0), "Página 1 de 3");
    EXPECT_NAV(vista, false, false, true, true);

    // A new document starts again at its first page.
    vista.btnLastPage->click();
    drawPages(*vista.Visor, {"a", "b"});
    EXPECT_EQ(vista.Panel(0), "Página 1 de 2");
    EXPECT_NAV(vista, false, false, true, true);
}

TEST_F(Window, ZoomButtonCyclesAndNamesItsNextStep)
{
    drawPages(*vista.Visor, {"1"});
    vista.show();
    TVisor& v = *vista.Visor;
    using M = PrintPreview::ZoomMode;
    EXPECT_EQ(v.zoom(), 100);
    EXPECT_EQ(vista.Panel(1), "100%");
    EXPECT_TRUE(vista.ZoomPredeterminado->isChecked());

    struct Step { M mode; QString hint; QAction* marked; };
    const Step steps[] = {
        {M::Actual, "Zoom a ancho de página", vista.ZoomPredeterminado},
        {M::PageWidth, "Zoom a largo de página", vista.ZoomAnchoPagina},
        {M::PageHeight, "Zoom a página entera", vista.ZoomAltoPagina},
        {M::WholePage, "Zoom Predeterminado", vista.ZoomPaginaEntera},
        {M::Actual, "Zoom a ancho de página", vista.ZoomPredeterminado},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.hint.toStdString());
        EXPECT_EQ(v.zoomMode(), s.mode);
        EXPECT_EQ(vista.btnZoom->toolTip(), s.hint);
        EXPECT_TRUE(s.marked->isChecked());
        EXPECT_EQ(vista.Panel(1), QString::number(v.zoom()) + "%");
        vista.btnZoom->click();
    }
    // The page fits: width mode is wider than whole-page mode.
    v.setZoomMode(M::PageWidth);
    const int width = v.zoom();
    v.setZoomMode(M::WholePage);
    EXPECT_LT(v.zoom(), width);

    v.setZoom(150);
    EXPECT_EQ(vista.Panel(1), "150%");
    EXPECT_EQ(vista.btnZoom->toolTip(), "Zoom Predeterminado");
    for (QAction* a : vista.ZoomMenu->actions())
        EXPECT_FALSE(a->isChecked());
    vista.btnZoom->click();
    EXPECT_EQ(v.zoom(), 100);

    vista.ZoomAltoPagina->trigger();
    EXPECT_EQ(v.zoomMode(), M::PageHeight);
}

TEST_F(Window, ZoomStepsStopAtTheLimits)
{
    drawPages(*vista.Visor, {"1"});
    TVisor& v = *vista.Visor;
    vista.btnZoomIn->click();
    EXPECT_EQ(v.zoom(), 100 + v.zoomStep());
    vista.btnZoomOut->click();
    vista.btnZoomOut->click();
    EXPECT_EQ(v.zoom(), 100 - v.zoomStep());

    v.setZoom(v.zoomMax());
    EXPECT_FALSE(vista.btnZoomIn->isEnabled());
    EXPECT_TRUE(vista.btnZoomOut->isEnabled());
    v.zoomIn();
    EXPECT_EQ(v.zoom(), v.zoomMax());
    v.setZoom(v.zoomMin());
    EXPECT_FALSE(vista.btnZoomOut->isEnabled());
    EXPECT_TRUE(vista.btnZoomIn->isEnabled());
}

TEST_F(Window, GrayScaleSwitchesThePanelAndTheRendering)
{
    drawPages(*vista.Visor, {"1"});
    vista.show();
    EXPECT_FALSE(vista.GrayscaleOptionsPanel->isVisible());
    vista.btnGrayscale->click();
    EXPECT_TRUE(vista.Visor->grayscale());
    EXPECT_TRUE(vista.Grayscale1->isChecked());
    EXPECT_TRUE(vista.GrayscaleOptionsPanel->isVisible());

    vista.Contrast->setValue(40);
    vista.Brightness->setValue(-30);
    EXPECT_EQ(vista.Visor->renderOptions().contrast, 40);
    EXPECT_EQ(vista.Visor->renderOptions().brightness, -30);
    vista.btnGrayReset->click();
    EXPECT_EQ(vista.Visor->grayContrast(), 0);
    EXPECT_EQ(vista.Visor->grayBrightness(), 0);

    vista.Grayscale1->trigger();
    EXPECT_FALSE(vista.Visor->grayscale());
    EXPECT_FALSE(vista.btnGrayscale->isChecked());
    EXPECT_FALSE(vista.GrayscaleOptionsPanel->isVisible());
}

TEST_F(Window, ThumbnailsShowEveryPageAndPickOne)
{
    drawPages(*vista.Visor, {"1", "2", "3"});
    vista.show();
    EXPECT_FALSE(vista.MiniVisor->isVisible());
    vista.Thumbnails1->trigger();
    EXPECT_TRUE(vista.MiniVisor->isVisible());
    ASSERT_EQ(vista.MiniVisor->count(), 3);
    vista.MiniVisor->setCurrentRow(2);
    EXPECT_EQ(vista.Visor->currentPageNumber(), 3);
    vista.btnFirstPage->click();
    EXPECT_EQ(vista.MiniVisor->currentRow(), 0);

    const QImage img = vista.MiniVisor->thumbnail(1);
    EXPECT_EQ(img.size(), vista.MiniVisor->thumbnailSize(1));
    vista.MiniVisor->zoomIn();
    EXPECT_GT(vista.MiniVisor->thumbnailSize(1).width(), img.width());

    vista.MiniVisorMenu->aboutToShow();
    EXPECT_TRUE(vista.ReduceVistas->isEnabled());
    EXPECT_TRUE(vista.GrisesComoPreview->isChecked());
    vista.MiniVisor->setZoom(1);
    vista.MiniVisorMenu->aboutToShow();
    EXPECT_FALSE(vista.ReduceVistas->isEnabled());

    vista.Thumbnails1->trigger();
    EXPECT_FALSE(vista.MiniVisor->isVisible());
}

TEST_F(Window, ImageExportEntriesAreHidden)
{
    vista.show();
    EXPECT_FALSE(vista.btnSaveTIF->isVisibleTo(&vista));
    EXPECT_FALSE(vista.SavePDF1->isVisible());
    EXPECT_FALSE(vista.SaveTIF1->isVisible());
    EXPECT_TRUE(vista.btnSavePDF->isVisibleTo(&vista));
}

TEST_F(Window, ShownModallyUntilSalir)
{
    drawPages(*vista.Visor, {"1", "2"});
    vista.setWindowTitle("Libro de Bancos");
    QSignalSpy painted(vista.Visor, &PrintPreview::pagePainted);
    bool wasShown = false;
    QTimer::singleShot(0, &vista, [&] {
        wasShown = vista.isVisible() && vista.isModal();
        QTimer::singleShot(50, &vista, [&] { vista.BtnSalir->click(); });
    });
    vista.exec();
    EXPECT_TRUE(wasShown);
    EXPECT_FALSE(vista.isVisible());
    EXPECT_GE(painted.count(), 1);
    EXPECT_EQ(vista.windowTitle(), "Libro de Bancos");
}

TEST_F(Window, ModalShowingCanBeReplacedForTests)
{
    drawPages(*vista.Visor, {"1"});
    int shown = 0;
    vista.muestraModal = [&] { ++shown; return 7; };
    EXPECT_EQ(vista.exec(), 7);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(vista.isVisible());
}

TEST(GlobalWindow, CreatedOnFirstUseAndKept)
{
    UiGuionada ui;
    VistaPreliminar.libera();
    EXPECT_FALSE(VistaPreliminar.existe());
    TVistaPreliminar* first = &*VistaPreliminar;
    EXPECT_TRUE(VistaPreliminar.existe());
    VistaPreliminar->Visor->setZoom(120);          // the user's settings stay
    EXPECT_EQ(VistaPreliminar.operator->(), first);
    drawPages(*VistaPreliminar->Visor, {"x"});
    EXPECT_EQ(VistaPreliminar->Visor->zoom(), 120);
    VistaPreliminar.libera();
    EXPECT_FALSE(VistaPreliminar.existe());
}

} // namespace

TEST_F(Window, ZoomButtonsShowTheirCaptions)
{
    vista.show();
    for (QToolButton* b : {vista.btnZoomOut, vista.btnZoom, vista.btnZoomIn}) {
        SCOPED_TRACE(b->text().toStdString());
        EXPECT_NE(b->toolButtonStyle(), Qt::ToolButtonIconOnly);
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()));
    }
    EXPECT_EQ(vista.btnZoomOut->text(), QStringLiteral("Disminuir Zoom"));
    EXPECT_EQ(vista.btnZoomIn->text(), QStringLiteral("Aumentar"));
}

TEST_F(Window, PageSetupShowsTheOrientationOfTheReport)
{
    for (const auto orientacion : {QPageLayout::Landscape, QPageLayout::Portrait}) {
        SCOPED_TRACE(int(orientacion));
        vista.Visor->setOrientation(orientacion);
        bool apaisada = !(orientacion == QPageLayout::Landscape);
        QTimer::singleShot(0, &vista, [&] {
            auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(d, nullptr);
            auto* radio = d->findChild<QRadioButton*>(QStringLiteral("landscape"));
            ASSERT_NE(radio, nullptr);
            apaisada = radio->isChecked();
            d->reject();
        });
        vista.ConfigurarPagina();
        EXPECT_EQ(apaisada, orientacion == QPageLayout::Landscape);
    }
}

// A new report opens at the top of its first page, wherever the last one
// was left scrolled.
TEST_F(Window, ANewReportOpensAtTheTopOfItsFirstPage)
{
    vista.show();
    drawPages(*vista.Visor, {"1", "2"});
    vista.Visor->setZoom(300);
    QScrollBar* v = vista.Visor->verticalScrollBar();
    QScrollBar* h = vista.Visor->horizontalScrollBar();
    ASSERT_GT(v->maximum(), 0);
    v->setValue(v->maximum());
    h->setValue(h->maximum());
    drawPages(*vista.Visor, {"otro"});
    EXPECT_EQ(vista.Visor->currentPageNumber(), 1);
    EXPECT_EQ(v->value(), 0);
    EXPECT_EQ(h->value(), 0);
}
