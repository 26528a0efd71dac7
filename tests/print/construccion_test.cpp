// A report's preview shown while its pages are still being drawn (real
// window, offscreen, real modal loop): the first page is up before the rest
// exists, paging forward waits only for the page asked, printing or saving
// asked meanwhile runs once the report is complete, and closing the window
// stops the drawing cleanly.
#include <gtest/gtest.h>
#include "common/UiGuionada.h"
#include "core/services/Mensajes.h"
#include "core/print/ShwPreview.h"
#include "print/PrintTestUtil.h"
#include "platform/values/Errores.h"
#include "core/print/prnComunes.h"
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <functional>

using namespace printtest;

namespace {

// What the report saw of the window when it began each page.
struct Vista {
    bool visible = false;
    bool construyendo = false;
    int actual = 0;
    int terminadas = 0;
    QString panel;
};

class Construccion : public ::testing::Test {
protected:
    void SetUp() override
    {
        VistaPreliminar->muestraModal = nullptr;
        VistaPreliminar->Visor->clear();
    }
    void TearDown() override
    {
        VistaPreliminar->Visor->clear();
        VistaPreliminar.libera();
    }

    // A report of `paginas` pages through the run every report uses. Before
    // page n is drawn, `antes(n)` runs; the window is closed once the report
    // is complete unless `cierraAlFinal` is false (the test closes it).
    void informe(int paginas, const std::function<void(int)>& antes, bool cierraAlFinal = true)
    {
        dibujadas = 0;
        vistas.clear();
        TEjecucionListado listado(QStringLiteral("Calculando..."));
        listado.Comienza(QStringLiteral("Informe de prueba"), false);
        TVistaPreliminar& v = *VistaPreliminar;
        for (int n = 1; n <= paginas; ++n) {
            if (n > 1)
                listado.NuevaPagina();
            vistas.push_back({v.isVisible(), v.Visor->isBuilding(), v.Visor->currentPageNumber(),
                              v.Visor->finishedPageCount(), v.Panel(0)});
            if (antes)
                antes(n);
            v.Visor->PintaTexto(20, 30, QStringLiteral("Página %1").arg(n), "Arial", 10, 0, 0, 0);
            ++dibujadas;
        }
        if (cierraAlFinal)
            QTimer::singleShot(0, &v, [&v] { v.Salir1Click(); });
        listado.Termina();
    }

    UiGuionada ui;
    int dibujadas = 0;
    std::vector<Vista> vistas;
};

TEST_F(Construccion, FirstPageIsShownWhileTheRestIsDrawn)
{
    int pintadaDuranteConstruccion = 0;
    QObject::connect(VistaPreliminar->Visor, &PrintPreview::pagePainted, VistaPreliminar->Visor, [&](int n) {
        if (VistaPreliminar->Visor->isBuilding() && !pintadaDuranteConstruccion)
            pintadaDuranteConstruccion = n;
    });
    informe(6, {});
    // The wait window came first, then the preview with page 1 only once
    // page 1 was complete, its count growing as pages were done.
    EXPECT_EQ(ui.esperas.size(), 1);
    EXPECT_FALSE(vistas[0].visible);
    EXPECT_TRUE(vistas[1].visible);
    EXPECT_EQ(vistas[1].panel, "Página 1 de 1...");
    EXPECT_EQ(vistas[4].panel, "Página 1 de 4...");
    EXPECT_EQ(pintadaDuranteConstruccion, 1);
    // Complete: the whole count, every page there, no error.
    EXPECT_EQ(VistaPreliminar->Panel(0), "Página 1 de 6");
    EXPECT_EQ(VistaPreliminar->Visor->pageCount(), 6);
    EXPECT_EQ(VistaPreliminar->Visor->page(5).textStrings(), QStringList{"Página 6"});
    EXPECT_TRUE(ui.vistos.isEmpty());
    EXPECT_FALSE(VistaPreliminar->isVisible());
}

// With the thumbnails open while the report is drawn, each finished page
// joins them at once with its picture; the page being drawn does not.
TEST_F(Construccion, ThumbnailsFillInAsPagesAreFinished)
{
    TVistaPreliminar& v = *VistaPreliminar;
    std::vector<int> miniaturas;
    std::vector<bool> conImagen, abiertaSinImagen;
    informe(6, [&](int n) {
        if (n == 2 && !v.MiniVisor->isVisible())
            v.Thumbnails1->trigger();
        miniaturas.push_back(v.MiniVisor->count());
        conImagen.push_back(n > 1 && !v.MiniVisor->thumbnail(n - 1).isNull());
        abiertaSinImagen.push_back(v.MiniVisor->thumbnail(n).isNull());
    });
    EXPECT_EQ(miniaturas, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(conImagen, (std::vector<bool>{false, true, true, true, true, true}));
    EXPECT_EQ(abiertaSinImagen, std::vector<bool>(6, true));
    // Complete: every page, the last one's picture that of its finished page.
    EXPECT_EQ(v.MiniVisor->count(), 6);
    EXPECT_EQ(v.MiniVisor->thumbnail(6).size(), v.MiniVisor->thumbnailSize(6));
}

TEST_F(Construccion, PagingForwardWaitsOnlyForThePageAsked)
{
    TVistaPreliminar& v = *VistaPreliminar;
    informe(8, [&](int n) {
        if (n == 2) {
            // Page 1 is up; page 2 is being drawn: next is offered and waits.
            EXPECT_TRUE(v.btnNextPage->isEnabled());
            EXPECT_TRUE(v.btnLastPage->isEnabled());
            v.btnNextPage->click();
            EXPECT_EQ(v.Visor->currentPageNumber(), 1);
            EXPECT_EQ(v.Visor->pendingPageNumber(), 2);
        }
        if (n == 5)
            v.btnLastPage->click();
    });
    // Page 2 came up as soon as it was closed, with the report going on.
    EXPECT_EQ(vistas[2].actual, 2);
    EXPECT_TRUE(vistas[2].construyendo);
    EXPECT_EQ(vistas[2].panel, "Página 2 de 2...");
    // The last page was asked while drawing page 5: shown at the end.
    EXPECT_EQ(vistas[6].actual, 2);
    EXPECT_EQ(v.Visor->currentPageNumber(), 8);
    EXPECT_EQ(v.Panel(0), "Página 8 de 8");
}

TEST_F(Construccion, ClosingTheWindowStopsTheReportCleanly)
{
    TVistaPreliminar& v = *VistaPreliminar;
    const bool sinError = Protege([&] {
        informe(1000, [&](int n) {
            if (n == 3)
                QTimer::singleShot(0, &v, [&v] { v.Salir1Click(); });
        });
        ADD_FAILURE() << "the report ran to its end";
    });
    // Stopped at the page after the close, silently, nothing kept.
    EXPECT_TRUE(sinError);
    EXPECT_TRUE(ui.vistos.isEmpty());
    EXPECT_LE(dibujadas, 5);
    EXPECT_FALSE(v.isVisible());
    EXPECT_FALSE(v.Visor->isBuilding());
    EXPECT_EQ(v.Visor->pageCount(), 0);
    EXPECT_EQ(v.Visor->orientation(), QPageLayout::Portrait);

    // The window is whole for the next report.
    informe(2, {});
    EXPECT_EQ(v.Visor->pageCount(), 2);
    EXPECT_EQ(v.Panel(0), "Página 1 de 2");
}

TEST_F(Construccion, ClosedAfterTheLastPageTheReportEndsWithoutShowingAgain)
{
    TVistaPreliminar& v = *VistaPreliminar;
    const bool sinError = Protege([&] {
        informe(
            3,
            [&](int n) {
                if (n == 3)
                    v.Salir1Click();   // while drawing the last page: no page follows
            },
            false);
    });
    EXPECT_TRUE(sinError);
    EXPECT_EQ(dibujadas, 3);
    EXPECT_FALSE(v.isVisible());
    EXPECT_FALSE(v.Visor->isBuilding());
}

TEST_F(Construccion, AFailurePartWayHidesTheWindowAndIsTold)
{
    TVistaPreliminar& v = *VistaPreliminar;
    const bool sinError = Protege([&] {
        informe(10, [&](int n) {
            if (n == 4)
                throw Error(QStringLiteral("No se ha podido leer la tabla ASIENTOS.DB."));
        });
    });
    EXPECT_FALSE(sinError);
    EXPECT_EQ(ui.textosVistos(), QStringList{"No se ha podido leer la tabla ASIENTOS.DB."});
    EXPECT_FALSE(v.isVisible());
    EXPECT_FALSE(v.Visor->isBuilding());
}

TEST_F(Construccion, PrintingOrSavingAskedMeanwhileRunsOnTheWholeReport)
{
    TVistaPreliminar& v = *VistaPreliminar;
    QTemporaryDir dir;
    const QString pdf = dir.filePath("informe.pdf");
    ui.ficheros.push_back(pdf);
    // Closed once the file is there (or after a minute, not to hang).
    QTimer espera;
    QElapsedTimer limite;
    limite.start();
    QObject::connect(&espera, &QTimer::timeout, &v, [&] {
        if (QFileInfo::exists(pdf) || limite.elapsed() > 60000)
            v.Salir1Click();
    });
    espera.start(10);
    informe(
        5,
        [&](int n) {
            if (n == 2) {
                v.btnSavePDF->click();
                EXPECT_EQ(v.Panel(5), "Se guardará en PDF cuando el listado esté completo...");
                EXPECT_TRUE(ui.ficherosPedidos.isEmpty());
            }
        },
        false);
    ASSERT_EQ(ui.ficherosPedidos.size(), 1);
    EXPECT_EQ(pdfPages(pdf), 5);
    EXPECT_TRUE(pdfText(pdf).contains("Página 5"));
    EXPECT_EQ(v.Panel(5), "");
}

} // namespace
