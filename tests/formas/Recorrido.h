#pragma once
// Every window a user meets, handed over one at a time: the entry forms in
// each of their kinds, through the openers the journal browser uses (their
// captions and labels change with the kind); every other pre-created form,
// a card as for a new record; and the dialogs made for one use.
#include "Formas.h"

#include "budget/FichaAfectado.h"
#include "budget/FichaLineaAfectado.h"
#include "budget/FichaMultiGasto.h"
#include "core/forms/FichaMaestra.h"
#include "core/forms/RegistroFormas.h"
#include "core/controls/PideDatas.h"
#include "core/controls/PideNum.h"
#include "core/services/Precreado.h"
#include "core/shell/FichaConfiguracion.h"
#include "journal/ShwAsientos.h"

#include <memory>
#include <set>

struct VentanasRecorridas {
    int clases = 0;      // entry-form kinds opened
    int precreadas = 0;  // other pre-created forms handed over
};

// `enAsiento` gets each modal dialog an entry-form opener shows, with the
// kind it was opened as; the dialog is rejected after it. `enVentana` gets
// each other window, hidden after it. The year must hold project
// 0000000001, which the project card is opened on.
inline VentanasRecorridas RecorreVentanas(AnoFormas& ano,
                                          const std::function<void(QDialog*, const QString&)>& enAsiento,
                                          const std::function<void(QWidget*)>& enVentana)
{
    VentanasRecorridas r;
    std::set<QString> hechos;
    for (const auto& [codigo, letra] : TablaSubtipos()) {
        const FormaAsientoRegistrada* f = FormaDeOperacion(codigo);
        if (!f || !hechos.insert(f->familia + "|" + letra).second)
            continue;
        const QString donde = f->familia + " " + letra;
        ano.alModal = [&](QDialog* d) {
            enAsiento(d, donde);
            return int(QDialog::Rejected);
        };
        PeticionFamilia p;
        p.modo = "A";
        p.subtipo = letra;
        f->abre(p);
    }
    ano.alModal = [](QDialog*) { return int(QDialog::Rejected); };
    r.clases = int(hechos.size());

    for (const auto& crea : TodosLosPrecreados()) {
        QWidget* w = crea();
        if (qobject_cast<TFormaAsiento*>(w))
            continue;
        if (auto* c = qobject_cast<TFichaMaestra*>(w))
            c->Modo = "A";
        if (auto* a = qobject_cast<TFAfectado*>(w)) {
            a->Modo = "M";
            a->Afectado = "0000000001";
        }
        ++r.precreadas;
        enVentana(w);
        w->hide();
        QApplication::processEvents();
    }

    std::vector<std::unique_ptr<QWidget>> propios;
    propios.emplace_back(new TPideNumero);
    propios.emplace_back(new TPideFechas);
    propios.emplace_back(new TIngAfectado);
    propios.emplace_back(new TGastoAfectado);
    propios.emplace_back(new TPartidaMulti(true));
    propios.emplace_back(new TPartidaMulti(false));
    propios.emplace_back(new TPreferencias);
    for (auto& w : propios) {
        enVentana(w.get());
        w->hide();
    }
    return r;
}
