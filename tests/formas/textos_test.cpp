// The Spanish of every window as the user reads it: the entry forms in each
// of their kinds, every other pre-created form and the dialogs made for one
// use, shown and read widget by widget; and the main window's menus and side
// bars from their tables. A word without its accent, a doubled blank or "::"
// fails, naming the window.
#include "Formas.h"

#include "budget/FichaAfectado.h"
#include "budget/FichaLineaAfectado.h"
#include "budget/FichaMultiGasto.h"
#include "common/Ortografia.h"
#include "core/shell/FichaConfiguracion.h"
#include "core/forms/FichaMaestra.h"
#include "core/shell/MenuPrincipal.h"
#include "core/controls/PideDatas.h"
#include "core/controls/PideNum.h"
#include "core/services/Precreado.h"
#include "core/forms/RegistroFormas.h"
#include "journal/ShwAsientos.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

QString Faltas(QWidget* w, const QString& donde = {})
{
    w->show();
    QApplication::processEvents();
    const QString f = ortografia::Faltas(ortografia::TextosDe(w));
    w->hide();
    if (f.isEmpty())
        return {};
    return (donde.isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : donde) + QStringLiteral(":\n") + f;
}

} // namespace

TEST(Textos, CadaVentanaSeLeeEnBuenEspanol)
{
    AnoFormas ano;
    ano.fila("AFECTADOS", {{"CODIGO", "0000000001"}, {"NOMBRE", "OBRA"}, {"INICIO", "2012"}, {"FIN", "2014"}});
    QString faltas;
    int vistas = 0;

    // The entry forms in each of their kinds, through the openers the
    // journal browser uses: their captions and labels change with the kind.
    std::set<QString> hechos;
    for (const auto& [codigo, letra] : TablaSubtipos()) {
        const FormaAsientoRegistrada* r = FormaDeOperacion(codigo);
        if (!r || !hechos.insert(r->familia + "|" + letra).second)
            continue;
        const QString donde = r->familia + " " + letra;
        ano.alModal = [&](QDialog* d) {
            ++vistas;
            faltas += Faltas(d, donde);
            return int(QDialog::Rejected);
        };
        PeticionFamilia p;
        p.modo = "A";
        p.subtipo = letra;
        r->abre(p);
    }
    ano.alModal = [](QDialog*) { return int(QDialog::Rejected); };
    EXPECT_GE(vistas, 20);

    // Every other pre-created form, a card as for a new record.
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
        ++vistas;
        faltas += Faltas(w);
        QApplication::processEvents();
    }
    EXPECT_GE(vistas, 45);

    // The dialogs made for one use.
    std::vector<std::unique_ptr<QWidget>> propios;
    propios.emplace_back(new TPideNumero);
    propios.emplace_back(new TPideFechas);
    propios.emplace_back(new TIngAfectado);
    propios.emplace_back(new TGastoAfectado);
    propios.emplace_back(new TPartidaMulti(true));
    propios.emplace_back(new TPartidaMulti(false));
    propios.emplace_back(new TPreferencias);
    for (auto& w : propios)
        faltas += Faltas(w.get());

    // The menus, pop-ups and side bars of the main window, captions and hints.
    QStringList menus;
    auto entradas = [&menus](const std::vector<EntradaMenu>& tabla) {
        for (const EntradaMenu& e : tabla) {
            menus << QString::fromUtf8(e.titulo).remove(u'&');
            if (e.pista)
                menus << QString::fromUtf8(e.pista);
        }
    };
    for (Modulo m : {Modulo::Sistema, Modulo::Presupuesto, Modulo::Contabilidad})
        entradas(MenuDeModulo(m));
    entradas(MenuTextosPpto());
    entradas(MenuPlantillaPersonal());
    for (const BarraLateral& b : BarrasLaterales()) {
        menus << QString::fromUtf8(b.titulo) << QString::fromUtf8(b.pista);
        for (const FilaBarra& f : b.filas)
            menus << QString::fromUtf8(f.titulo);
    }
    if (const QString f = ortografia::Faltas(menus); !f.isEmpty())
        faltas += QStringLiteral("menús:\n") + f;

    EXPECT_EQ(faltas.toStdString(), "");
}

// The checker itself, on the faults it is there for and on what is right.
TEST(Textos, LoQueSeTienePorFalta)
{
    const struct {
        const char* texto;
        bool falta;
    } casos[] = {
        {"Pagina 1 de 2", true},         {"Página 1 de 2", false},
        {"1. LIQUIDACION DEL PRESUPUESTO", true}, {"1. LIQUIDACIÓN DEL PRESUPUESTO", false},
        {"CL. ECONOMICA:", true},        {"Area del Presupuesto", true},
        {"Tipo::", true},                {"Tipo:", false},
        {"de  Cuenta General", true},    {"INICIO EN: 2023   FINALIZACIÓN EN: 2025", false},
        {"A 0,00Euros.", true},          {"A 0,00 Euros.", false},
        {"PRESPUESTOS CERRADOS", true},  {"Si responde No, se le volverá a preguntar", false},
        {"Codigos de Areas", true},      {"CÓDIGO", false},
        {"Si", true},                    {"Sí", false},
        {"Si/No", true},                 {"DEL PRESPUESTO CORRIENTE", true},
        {"Si no se reiniciase, inténtelo de nuevo", false},
        {"CR\xC3\x83\xC2\x89" "DITOS", true},      {"DESCRIPCI\xC3\x83\xC2\x93N", true},
        {"ÑANDÚ, PINGÜINO, 1ª, 2º, 3 €, ¿Sí? ¡No!", false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(!ortografia::Falta(QString::fromUtf8(c.texto)).isEmpty(), c.falta) << c.texto;
}
