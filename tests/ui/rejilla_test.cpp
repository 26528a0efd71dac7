#include "Modal.h"
#include "platform/widgets/ThemeDBGrid.h"

#include <QStandardItemModel>
#include <QTest>

namespace {

struct Rejilla {
    QStandardItemModel modelo{4, 3};
    TDBGrid grid;
    Rejilla()
    {
        modelo.setHorizontalHeaderLabels({"CODIGO", "NOMBRE", "IMPORTE"});
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 3; ++c)
                modelo.setItem(r, c, new QStandardItem(QStringLiteral("%1-%2").arg(r).arg(c)));
        grid.setModel(&modelo);
        grid.resize(400, 200);
        testui::activa(&grid);
    }
    QPoint centroTitulo(int col)
    {
        QHeaderView* h = grid.horizontalHeader();
        return QPoint(h->sectionViewportPosition(col) + h->sectionSize(col) / 2, h->height() / 2);
    }
};

} // namespace

TEST(ThemeDBGrid, HotAndPressedTitles)
{
    Rejilla r;
    QWidget* titulos = r.grid.horizontalHeader()->viewport();
    EXPECT_EQ(r.grid.hotColumn(), -1);
    QTest::mouseMove(titulos, r.centroTitulo(1));
    EXPECT_EQ(r.grid.hotColumn(), 1);
    QTest::mousePress(titulos, Qt::LeftButton, Qt::NoModifier, r.centroTitulo(2));
    EXPECT_EQ(r.grid.pressedColumn(), 2);
    QTest::mouseRelease(titulos, Qt::LeftButton, Qt::NoModifier, r.centroTitulo(2));
    EXPECT_EQ(r.grid.pressedColumn(), -1);
    // Leaving the grid clears them.
    QEvent salida(QEvent::Leave);
    QCoreApplication::sendEvent(&r.grid, &salida);
    EXPECT_EQ(r.grid.hotColumn(), -1);
}

TEST(ThemeDBGrid, IndicatorFollowsTheCurrentRecordAndScrollBarIsAlwaysOn)
{
    Rejilla r;
    EXPECT_EQ(r.grid.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    r.grid.setCurrentIndex(r.modelo.index(2, 0));
    EXPECT_EQ(r.grid.indicatorHeader()->indicatorRow(), 2);
    EXPECT_EQ(r.grid.currentRow(), 2);
    EXPECT_EQ(r.grid.verticalHeader()->sizeHint().width(), 12);
    // Painting with the arrow works offscreen.
    EXPECT_FALSE(r.grid.grab().isNull());
}

TEST(ThemeDBGrid, RemembersTheCellUnderTheMouse)
{
    Rejilla r;
    const QRect celda = r.grid.visualRect(r.modelo.index(1, 2));
    QTest::mouseMove(r.grid.viewport(), celda.center());
    // The view receives the move through its viewport.
    EXPECT_EQ(r.grid.lastCell(), QPoint(2, 1));
}
