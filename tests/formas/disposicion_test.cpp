// How two forms lay out what they show: a commitment's date and amount keep
// the width of an edit, and the non-budgetary accounts picker shows every
// account's name whole.
#include "Formas.h"

#include "budget/FichaGastoPpto.h"
#include "masterdata/ShwSubNP.h"
#include "core/forms/ModeloTabla.h"

#include <QGroupBox>
#include <QScrollBar>
#include <QTableView>
#include <gtest/gtest.h>

TEST(Disposicion, CompromisoNoEstiraFechaNiImporte)
{
    AnoFormas ano;
    TGastoPpto& g = *GastoPpto;
    for (const char* subtipo : {"C", "G"}) {
        SCOPED_TRACE(subtipo);
        AnoFormas::muestra(&g, "A", subtipo);
        g.resize(1000, g.height());
        QApplication::processEvents();
        for (QWidget* w : {static_cast<QWidget*>(g.FechaReconoc), static_cast<QWidget*>(g.nReconocido)}) {
            EXPECT_LE(w->width(), w->sizeHint().width() + 40) << w->metaObject()->className();
            EXPECT_LT(w->width(), g.width() / 3);
        }
        g.hide();
    }
}

TEST(Disposicion, ConceptosNoPresupuestariosConElNombreEntero)
{
    AnoFormas ano;
    TMuestraSubNP& l = *MuestraSubNP;
    l.Modo.clear();
    l.Cuentas.clear();
    l.show();
    QApplication::processEvents();
    int largo = 0;
    QString nombre;
    for (int i = 0; i < l.Modelo()->rowCount(); ++i) {
        const QString n = l.Modelo()->Valor(i, 1);
        if (l.Browse->fontMetrics().horizontalAdvance(n) > largo) {
            largo = l.Browse->fontMetrics().horizontalAdvance(n);
            nombre = n;
        }
    }
    EXPECT_TRUE(nombre.startsWith("Deudas a corto plazo por operaciones de")) << nombre.toStdString();
    EXPECT_GE(l.Browse->columnWidth(1), largo);
    // The column shows whole in the window, with the balance beside it.
    EXPECT_LE(l.Browse->columnViewportPosition(2) + 60, l.Browse->viewport()->width());
    l.reject();
}
