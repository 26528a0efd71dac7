#pragma once
// A year with budget lines, third parties, accounts and a project, and the
// helpers that drive an entry form offscreen: show it in a mode, type into
// its edits, leave a field as the user does, press its buttons.
#include "common/UiGuionada.h"
#include "core/controls/EditCodigo.h"
#include "core/forms/FormaAsiento.h"
#include "core/services/Formas.h"
#include "core/controls/Get.h"
#include "core/controls/Rechazo.h"
#include "engine/Globales.h"
#include "platform/widgets/NumericEdit.h"
#include "common/AnioPrueba.h"

#include <QApplication>
#include <QFocusEvent>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <deque>
#include <functional>

// What a refused accept showed: the check's own messages, or else one box
// that names the field the focus went to.
inline void EsperaAviso(const QStringList& vistos, QWidget* foco, const QStringList& propios = {})
{
    if (!propios.isEmpty()) {
        EXPECT_EQ(vistos, propios);
        return;
    }
    ASSERT_TRUE(foco);
    ASSERT_EQ(vistos.size(), 1) << vistos.join("|").toStdString();
    EXPECT_TRUE(vistos[0].startsWith(EtiquetaDe(foco))) << vistos[0].toStdString() << " / "
                                                        << EtiquetaDe(foco).toStdString();
}

struct AnoFormas : AnoPrueba {
    ManejadorModal previo;
    QStringList modales;             // captions of the dialogs shown modally
    std::function<int(QDialog*)> alModal = [](QDialog*) { return int(QDialog::Rejected); };

    AnoFormas()
    {
        FechaContable = QDate(2013, 3, 15);
        FechaBloqueo.clear();
        Pagos = QStringLiteral("1");
        IVA0.clear();
        IVA1 = QStringLiteral("4");
        IVA2 = QStringLiteral("10");
        IVA3 = QStringLiteral("21");
        for (const auto& [area, sub] : {std::pair{"1", "221.00"}, {"1", "222.00"}, {"3", "226.09"}})
            gasto(area, sub, QStringLiteral("Linea ") + sub);
        for (const char* sub : {"112.00", "113.00"})
            ingreso(sub, QStringLiteral("Linea ") + sub);
        fila("TERCEROS", {{"CODIGO", "0000000012"}, {"NOMBRE", "PROVEEDOR DOCE"}});
        fila("PROYECTO", {{"CODIGO", "0000000003"}, {"NOMBRE", "OBRA TRES"}});
        fila("BANCOS", {{"CODIGO", "5710000001"}, {"NOMBRE", "BANCO UNO"}});
        previo = EstableceManejadorModal([this](QDialog* d) {
            modales << d->metaObject()->className();
            return alModal(d);
        });
    }
    ~AnoFormas() { EstableceManejadorModal(previo); }

    // The next modal dialogs, once guionDeDialogos() is set: each is shown
    // and handed to its action in turn, and rejected if the action left it
    // open; with none queued a dialog is rejected unseen.
    std::deque<std::function<void(QDialog*)>> dialogos;
    void guionDeDialogos()
    {
        alModal = [this](QDialog* d) {
            if (dialogos.empty())
                return int(QDialog::Rejected);
            auto accion = std::move(dialogos.front());
            dialogos.pop_front();
            d->show();
            QApplication::processEvents();
            accion(d);
            if (d->isVisible())
                d->done(QDialog::Rejected);
            return d->result();
        };
    }

    // Shows a form in a mode and lets its activation run.
    static void muestra(TFormaAsiento* f, const QString& modo, const QString& subtipo = {}, int registro = -1)
    {
        f->Modo = modo;
        f->Subtipo = subtipo;
        f->Registro = registro;
        f->show();
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
        f->FormActivate();
    }
    // Leaves a field as Tab does.
    static void sal(QWidget* w)
    {
        QFocusEvent e(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w, &e);
    }
    // Replaces a line edit's text by typing, then leaves it.
    static void teclea(QLineEdit* w, const QString& texto)
    {
        w->setFocus();
        w->selectAll();
        QTest::keyClick(w, Qt::Key_Delete);
        QTest::keyClicks(w, texto);
        sal(w);
    }
    // A masked edit (budget line): typed over its blank mask, then left.
    static void teclea(TGetMasked* w, const QString& texto)
    {
        w->SetText(QString());
        w->setFocus();
        w->setCursorPosition(0);
        QTest::keyClicks(w, QString(texto).remove('.'));
        sal(w);
    }
    // A budget line typed as "A.CCC.SS" (expense) or "CCC.SS" (income).
    static void tecleaLinea(TEditPartida* l, const QString& linea)
    {
        if (l->nGetGrupo) {
            teclea(l->nGetGrupo, linea.left(1));
            teclea(l->nGetPartida, linea.mid(2));
        } else {
            teclea(l->nGetPartida, linea);
        }
    }
    static void tecleaFecha(TGetDate* f, const QString& texto)
    {
        f->SetText(QString());
        f->setFocus();
        f->setCursorPosition(0);
        QTest::keyClicks(f, QString(texto).remove('/'));
        sal(f);
    }
    // A click on a check box's indicator.
    static void pulsa(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2)); }
    static void acepta(TFormaAsiento* f) { QTest::mouseClick(f->BtnAceptar, Qt::LeftButton); }
    static void cancela(TFormaAsiento* f) { QTest::mouseClick(f->BtnCancelar, Qt::LeftButton); }

    // The text of every message box shown so far.
    QStringList mensajes() const
    {
        QStringList l;
        for (const auto& m : ui.vistos)
            l << m.texto;
        return l;
    }
    // What was shown but the questions.
    QStringList avisos() const
    {
        QStringList l;
        for (const auto& m : ui.vistos)
            if (m.tipo != TipoConfirmacion)
                l << m.texto;
        return l;
    }
};
