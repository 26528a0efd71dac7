// The Spanish of every window as the user reads it: the entry forms in each
// of their kinds, every other pre-created form and the dialogs made for one
// use, shown and read widget by widget; and the main window's menus and side
// bars from their tables. A word without its accent, a doubled blank or "::"
// fails, naming the window.
#include "Recorrido.h"

#include "common/Ortografia.h"
#include "core/shell/MenuPrincipal.h"

#include <gtest/gtest.h>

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
    const VentanasRecorridas r = RecorreVentanas(
        ano,
        [&](QDialog* d, const QString& donde) {
            ++vistas;
            faltas += Faltas(d, donde);
        },
        [&](QWidget* w) { faltas += Faltas(w); });
    EXPECT_GE(vistas, 20);
    EXPECT_GE(r.precreadas, 25);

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
