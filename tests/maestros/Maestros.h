#pragma once
// A year folder with the scripted services and a modal handler that drives
// the cards the list opens, for the tests of the master-data forms.
#include "common/UiGuionada.h"
#include "core/services/Formas.h"
#include "common/AnioPrueba.h"

#include <QApplication>
#include <QDialog>
#include <functional>
#include <gtest/gtest.h>

class Maestros : public ::testing::Test {
protected:
    AnoPrueba ano;
    UiGuionada ui;
    // What the next modal forms do, in order; each gets the form shown
    // (not modally) and returns its result. A form with no action queued is cancelled.
    std::deque<std::function<int(QDialog*)>> acciones;
    QStringList abiertas;   // objectName of every form shown modally

    Maestros()
    {
        previo_ = EstableceManejadorModal([this](QDialog* d) {
            abiertas << d->objectName();
            d->show();
            QApplication::processEvents();
            int r = QDialog::Rejected;
            if (!acciones.empty()) {
                auto a = std::move(acciones.front());
                acciones.pop_front();
                r = a(d);
            }
            if (d->isVisible())
                d->done(r);
            return d->result();
        });
    }
    ~Maestros() override { EstableceManejadorModal(previo_); }

    static void tercero(const QString& codigo, const QString& nombre)
    {
        AnoPrueba::fila("TERCEROS", {{"CODIGO", codigo}, {"NOMBRE", nombre}});
    }

private:
    ManejadorModal previo_;
};
