#pragma once
// One table of refusals per form: from a filled form that is accepted, each
// case spoils what it names; the form must stay open with the focus on the
// field the check names, write nothing and show only the messages listed.
#include "Formas.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

struct Rechazo {
    const char* que;
    std::function<void()> estropea;
    std::function<QWidget*()> foco;
    QStringList mensajes = {};
};

inline void CompruebaRechazos(AnoFormas& ano, TFormaAsiento* f, const QString& subtipo,
                              const std::function<void()>& rellena, const std::vector<Rechazo>& casos)
{
    {
        SCOPED_TRACE("sin estropear");
        FechaBloqueo.clear();
        AnoFormas::muestra(f, "A", subtipo);
        rellena();
        AnoFormas::acepta(f);
        ASSERT_FALSE(f->isVisible()) << "the filled form must be accepted";
    }
    for (const Rechazo& c : casos) {
        SCOPED_TRACE(c.que);
        FechaBloqueo.clear();
        AnoFormas::muestra(f, "A", subtipo);
        rellena();
        c.estropea();
        ano.ui.vistos.clear();
        const int antes = AnoPrueba::cuenta("ASIENTOS");
        AnoFormas::acepta(f);
        EXPECT_TRUE(f->isVisible());
        EXPECT_EQ(f->FocoRechazo(), c.foco());
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), antes);
        EXPECT_EQ(ano.mensajes(), c.mensajes);
        f->hide();
    }
    FechaBloqueo.clear();
}
