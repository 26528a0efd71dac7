#pragma once
// One table of refusals per form: from a filled form that is accepted, each
// case spoils what it names; the form must stay open with the focus on the
// field the check names, write nothing and show only the messages listed,
// or, where the check has none of its own, one that names that field.
#include "Formas.h"
#include "core/controls/Rechazo.h"

#include <gtest/gtest.h>
#include <functional>
#include <vector>

struct Rechazo {
    const char* que;
    std::function<void()> estropea;
    std::function<QWidget*()> foco;
    QStringList mensajes = {};
};

inline const QStringList MensajeBloqueo{QStringLiteral("Movimientos bloqueados por fecha")};

// The date checks of the forms that test the lock before the year, in that
// order: blank, locked (told even for a date of another year), another year.
inline std::vector<Rechazo> RechazosFecha(TGetDate* f)
{
    auto foco = [f] { return static_cast<QWidget*>(f); };
    return {
        {"fecha vacia", [f] { f->SetText(QString()); }, foco},
        {"dia del bloqueo", [] { FechaBloqueo = "15/03/2013"; }, foco, MensajeBloqueo},
        {"bloqueo en otro ejercicio",
         [f] {
             FechaBloqueo = "31/12/2012";
             f->SetText("15/12/2012");
         },
         foco, MensajeBloqueo},
        {"otro ejercicio", [f] { f->SetText("15/12/2012"); }, foco},
        {"ejercicio siguiente", [f] { f->SetText("01/01/2014"); }, foco},
    };
}

// A refused accept: the form stays open with the focus on `foco`, nothing is
// written and only `mensajes` are shown. The lock date is cleared after it.
inline void Rehusa(AnoFormas& ano, TFormaAsiento* f, QWidget* foco, const QStringList& mensajes = {})
{
    ano.ui.vistos.clear();
    const int antes = AnoPrueba::cuenta("ASIENTOS");
    AnoFormas::acepta(f);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->FocoRechazo(), foco);
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), antes);
    if (mensajes.isEmpty() && foco) {
        // A check without a message of its own: one box that names the field.
        ASSERT_EQ(ano.mensajes().size(), 1) << ano.mensajes().join("|").toStdString();
        EXPECT_TRUE(ano.mensajes()[0].startsWith(EtiquetaDe(foco)))
            << ano.mensajes()[0].toStdString() << " / " << EtiquetaDe(foco).toStdString();
    } else {
        EXPECT_EQ(ano.mensajes(), mensajes);
    }
    f->hide();
    FechaBloqueo.clear();
}

inline void CompruebaRechazos(AnoFormas& ano, TFormaAsiento* f, const QString& subtipo,
                              const std::function<void()>& rellena,
                              std::initializer_list<std::vector<Rechazo>> partes)
{
    std::vector<Rechazo> casos;
    for (const auto& p : partes)
        casos.insert(casos.end(), p.begin(), p.end());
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
        Rehusa(ano, f, c.foco(), c.mensajes);
    }
}
