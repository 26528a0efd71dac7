// Entry as the treasury staff type it, through real key events with the
// keyboard conventions on: Enter from field to field over every entry form,
// card and dialog (buttons last), whole entries typed from the description
// to Alt+A or Ctrl+Enter with their codes kept, every spelling of a date in
// every kind of date edit, and refusals that say why with the focus on the
// field.
#include "Formas.h"

#include "budget/FichaGastoPpto.h"
#include "budget/FichaIngresoppto.h"
#include "budget/FichaMultiGasto.h"
#include "masterdata/ShwTablas.h"
#include "masterdata/ShwPresupuesto.h"
#include "masterdata/ShwClasificacion.h"
#include "masterdata/ShwSubNP.h"
#include "budget/ShwCerrados.h"
#include "masterdata/FichaBancos.h"
#include "masterdata/FichaCompromisoF.h"
#include "masterdata/FichaDeuda.h"
#include "masterdata/FichaPersonal.h"
#include "masterdata/FichaProyectos.h"
#include "masterdata/FichaTerceros.h"
#include "masterdata/FichaValores.h"
#include "core/services/Mensajes.h"
#include "core/controls/PideDatas.h"
#include "core/forms/RegistroFormas.h"
#include "core/print/ShwPreview.h"
#include "core/controls/Teclado.h"
#include "journal/FichaNoPptario.h"
#include "journal/ShwAsientos.h"
#include "platform/widgets/LineEdit.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QWindow>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// The year of the entry forms with the keyboard filter of the program.
struct Teclas : AnoFormas {
    Teclas()
    {
        InstalaTeclado();
        if (AnoPrueba::valor("SELECT COUNT(*) FROM SUBCONNP WHERE CODIGO = '5600'") == "0")
            fila("SUBCONNP", {{"CODIGO", "5600"}, {"NOMBRE", "FIANZAS RECIBIDAS"}});
    }
    ~Teclas() { DesinstalaTeclado(); }
};

// The control a key goes to: the focus widget, or the combo or spin box
// whose edit has it.
QWidget* foco()
{
    QWidget* w = QApplication::focusWidget();
    if (w && w->parentWidget()
        && (qobject_cast<QComboBox*>(w->parentWidget()) || qobject_cast<QAbstractSpinBox*>(w->parentWidget())))
        return w->parentWidget();
    return w;
}

void pulsa(int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_TRUE(w);
    QTest::keyClick(w, Qt::Key(tecla), mods);
    QApplication::processEvents();
}

void escribe(const QString& texto)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_TRUE(w);
    QTest::keyClicks(w, texto);
    QApplication::processEvents();
}

// A key that clicks a button (Ctrl+Enter animates the click).
void espera(const std::function<bool()>& hecho)
{
    QElapsedTimer t;
    t.start();
    while (!hecho() && t.elapsed() < 3000)
        QTest::qWait(10);
}

// Alt+letter with the focus where it is: a mnemonic animates its button's
// click, which is waited for.
void pulsaAlt(int tecla)
{
    QWidget* w = QApplication::focusWidget();
    ASSERT_TRUE(w);
    int pulsados = 0;
    QList<QMetaObject::Connection> c;
    for (QPushButton* b : w->window()->findChildren<QPushButton*>())
        c << QObject::connect(b, &QPushButton::clicked, [&] { ++pulsados; });
    QTest::keyClick(w, Qt::Key(tecla), Qt::AltModifier);
    espera([&] { return pulsados > 0; });
    for (const auto& x : c)
        QObject::disconnect(x);
    QApplication::processEvents();
    ASSERT_EQ(pulsados, 1);
}

// Enter from the first field until a button takes the focus: every input
// control of the window is passed on the way, and the button is `aceptar`.
void RecorreConEnter(QWidget* ventana, QPushButton* aceptar)
{
    QList<QWidget*> vistos;
    for (int i = 0; i < 80 && foco() && !qobject_cast<QPushButton*>(foco()); ++i) {
        vistos << foco();
        pulsa(Qt::Key_Return);
    }
    EXPECT_EQ(foco(), aceptar) << (foco() ? foco()->metaObject()->className() : "sin foco") << " "
                               << (foco() ? foco()->objectName().toStdString() : "");
    for (QWidget* w : ventana->findChildren<QWidget*>()) {
        if (w->window() != ventana || !w->isVisibleTo(ventana) || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)
            || qobject_cast<QAbstractButton*>(w) || w->focusProxy())
            continue;
        QWidget* p = w->parentWidget();
        if (p && (qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractSpinBox*>(p)))
            continue;
        if (!qobject_cast<QLineEdit*>(w) && !qobject_cast<QComboBox*>(w) && !qobject_cast<QAbstractSpinBox*>(w))
            continue;
        EXPECT_TRUE(vistos.contains(w)) << "not reached by Enter: " << w->metaObject()->className() << " "
                                        << w->objectName().toStdString();
    }
}

TEST(Teclado, EnterRecorreCadaFormaDeAsientoHastaAceptar)
{
    Teclas ano;
    std::set<QString> hechos;
    // Every code the browser reopens, through the form registered for it.
    for (const auto& [codigo, letra] : TablaSubtipos()) {
        const FormaAsientoRegistrada* registrada = FormaDeOperacion(codigo);
        if (!registrada)
            continue;
        const FormaAsientoRegistrada& r = *registrada;
        {
            if (!hechos.insert(r.familia + "|" + letra).second)
                continue;
            SCOPED_TRACE((r.familia + " " + letra).toStdString());
            bool visto = false;
            ano.alModal = [&](QDialog* d) {
                auto* f = qobject_cast<TFormaAsiento*>(d);
                if (!f)
                    return int(QDialog::Rejected);
                visto = true;
                f->show();
                QApplication::setActiveWindow(f);
                QApplication::processEvents();
                f->FormActivate();
                // The multi-application forms go on to their lines' buttons.
                auto* m = qobject_cast<TFormaMulti*>(f);
                RecorreConEnter(f, m ? m->BtnAniadir : f->BtnAceptar);
                f->hide();
                return int(QDialog::Rejected);
            };
            PeticionFamilia p;
            p.modo = "A";
            p.subtipo = letra;
            r.abre(p);
            EXPECT_TRUE(visto);
        }
    }
    EXPECT_GE(hechos.size(), 20u);
}

TEST(Teclado, EnterRecorreCadaFichaHastaAceptar)
{
    Teclas ano;
    std::vector<std::unique_ptr<TFichaMaestra>> fichas;
    fichas.emplace_back(new TFichaTercero);
    fichas.emplace_back(new TFichaBanco);
    fichas.emplace_back(new TFichaProyecto);
    fichas.emplace_back(new TDeuda);
    fichas.emplace_back(new TFichaValor);
    fichas.emplace_back(new TFichaCompromiso);
    fichas.emplace_back(new TFPersonalFuncionario);
    fichas.emplace_back(new TFPersonalLaboral);
    for (auto& f : fichas) {
        SCOPED_TRACE(f->metaObject()->className());
        f->Modo = "A";
        f->show();
        QApplication::setActiveWindow(f.get());
        QApplication::processEvents();
        ASSERT_TRUE(foco());
        RecorreConEnter(f.get(), f->BtnAceptar);
        f->hide();
    }
    // The dialogs that ask a line or a range.
    TPartidaMulti linea(true);
    TPideFechas fechas;
    for (auto [d, aceptar] : {std::pair<QDialog*, QPushButton*>{&linea, linea.BtnAceptar}, {&fechas, fechas.BtnAceptar}}) {
        SCOPED_TRACE(d->metaObject()->className());
        d->show();
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
        RecorreConEnter(d, aceptar);
        d->hide();
    }
}

// One step of a typed entry: the field Enter must have brought, what is
// typed there ("" only passes it).
struct Paso {
    std::function<QWidget*()> campo;
    QString texto;
};

void TecleaPasos(const std::vector<Paso>& pasos)
{
    for (size_t i = 0; i < pasos.size(); ++i) {
        SCOPED_TRACE(i);
        ASSERT_EQ(foco(), pasos[i].campo()) << (foco() ? foco()->metaObject()->className() : "sin foco");
        if (!pasos[i].texto.isEmpty())
            escribe(pasos[i].texto);
        if (i + 1 < pasos.size())
            pulsa(Qt::Key_Return);
    }
}

// The expense form's fields in Enter order, each with what is typed there;
// a case names only the ones it fills and where it stops.
std::vector<Paso> PasosGasto(TGastoPpto& g, const std::map<QString, QString>& texto, const QString& hasta)
{
    const std::vector<std::pair<QString, std::function<QWidget*()>>> campos = {
        {"descripcion", [&g] { return g.edDescripcion; }}, {"grupo", [&g] { return g.Linea->nGetGrupo; }},
        {"partida", [&g] { return g.Linea->nGetPartida; }}, {"proyecto", [&g] { return g.nGetProyecto; }},
        {"fechaA", [&g] { return g.FechaReconoc; }},       {"reconocido", [&g] { return g.nReconocido; }},
        {"fechaB", [&g] { return g.FechaLiquido; }},       {"liquido", [&g] { return g.nLiquido; }},
        {"iva", [&g] { return g.nIva; }},                  {"tipoiva", [&g] { return g.CbIVA; }},
        {"segsocial", [&g] { return g.nSegSocial; }},      {"irpf", [&g] { return g.nIrpf; }},
        {"tercero", [&g] { return g.nGetTercero; }},       {"tesoreria", [&g] { return g.nGetTesoreria; }},
        {"aceptar", [&g] { return g.BtnAceptar; }}};
    std::vector<Paso> pasos;
    for (const auto& [nombre, campo] : campos) {
        const auto t = texto.find(nombre);
        pasos.push_back({campo, t == texto.end() ? QString() : t->second});
        if (nombre == hasta)
            break;
    }
    return pasos;
}

TEST(Teclado, GastoIngresoYNoPresupuestarioTecleadosConservanSusCodigos)
{
    Teclas ano;
    TGastoPpto& g = *GastoPpto;
    TIngresoPpto& i = *IngresoPpto;
    TNoPresupuestario& n = *NoPresupuestario;
    struct Caso {
        const char* que;
        TFormaAsiento* forma;
        QString subtipo;
        std::vector<Paso> pasos;
        Qt::KeyboardModifiers acepta;   // Alt+A, or Enter on "Aceptar"
        std::map<QString, QString> fila;
    };
    const std::vector<Caso> casos = {
        {"gasto", &g, "G",
         PasosGasto(g,
                    {{"descripcion", "material de oficina"}, {"grupo", "3"}, {"partida", "22609"},
                     {"proyecto", "3"}, {"fechaA", "20/03/2013"}, {"reconocido", "1250,40"},
                     {"tercero", "12"}, {"tesoreria", "5711"}},
                    "aceptar"),
         Qt::AltModifier,
         {{"OPERACION", "PCTEGRP"}, {"PARTIDA", "G322609"}, {"PROYECTO", "0000000003"}, {"FECHAA", "20/03/2013"},
          {"IMPORTEA", "1250,4"}, {"FECHAB", "20/03/2013"}, {"IMPORTEB", "1250,4"}, {"TERCERO", "0000000012"},
          {"TESORERIA", "5710000001"}, {"DESCRIPCION", "MATERIAL DE OFICINA"}}},
        {"ingreso", &i, "I",
         {{[&] { return i.edDescripcion; }, "tasa"},
          {[&] { return i.Linea->nGetPartida; }, "11300"},
          {[&] { return i.nGetProyecto; }, ""},
          {[&] { return i.FechaReconoc; }, "1/4/2013"},
          {[&] { return i.nReconocido; }, "3400"},
          {[&] { return i.FechaLiquido; }, ""},
          {[&] { return i.nLiquido; }, ""},
          {[&] { return i.nIva; }, ""},
          {[&] { return i.CbIVA; }, ""},
          {[&] { return i.nGetTercero; }, "12"},
          {[&] { return i.nGetTesoreria; }, "5711"},
          {[&] { return i.BtnAceptar; }, ""}},
         Qt::NoModifier,
         {{"OPERACION", "PCTEIRC"}, {"PARTIDA", "I 11300"}, {"FECHAA", "01/04/2013"}, {"IMPORTEA", "3400"},
          {"FECHAB", "01/04/2013"}, {"IMPORTEB", "3400"}, {"TERCERO", "0000000012"}, {"TESORERIA", "5710000001"}}},
        {"no presupuestario", &n, "I",
         {{[&] { return n.edDescripcion; }, "fianza"},
          {[&] { return n.nGetConcepto; }, "5600"},
          {[&] { return n.nGetProyecto; }, ""},
          {[&] { return n.FechaLiquido; }, "31/3/13"},
          {[&] { return n.nLiquido; }, "75"},
          {[&] { return n.nIva; }, ""},
          {[&] { return n.CbIVA; }, ""},
          {[&] { return n.nGetTercero; }, "12"},
          {[&] { return n.nGetTesoreria; }, "5711"},
          {[&] { return n.BtnAceptar; }, ""}},
         Qt::AltModifier,
         {{"OPERACION", "NPINGRE"}, {"PARTIDA2", "5600"}, {"FECHAA", "31/03/2013"}, {"IMPORTEA", "75"},
          {"TERCERO", "0000000012"}, {"TESORERIA", "5710000001"}}},
    };
    int registro = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        AnoFormas::muestra(c.forma, "A", c.subtipo);
        TecleaPasos(c.pasos);
        ano.ui.vistos.clear();
        if (c.acepta == Qt::AltModifier)
            pulsaAlt(Qt::Key_A);
        else
            pulsa(Qt::Key_Return);
        espera([&] { return !c.forma->isVisible(); });
        ASSERT_FALSE(c.forma->isVisible()) << ano.mensajes().join("|").toStdString();
        EXPECT_EQ(ano.mensajes(), QStringList{"¿Guardar el Asiento en Libros Contables?"});
        ++registro;
        for (const auto& [columna, valor] : c.fila)
            EXPECT_EQ(AnoPrueba::asiento(registro, columna).trimmed(), valor) << columna.toStdString();
    }
}

TEST(Teclado, CtrlEnterEnLaDescripcionAcepta)
{
    Teclas ano;
    TNoPresupuestario& n = *NoPresupuestario;
    AnoFormas::muestra(&n, "A", "I");
    TecleaPasos({{[&] { return n.edDescripcion; }, "fianza"},
                 {[&] { return n.nGetConcepto; }, "5600"},
                 {[&] { return n.nGetProyecto; }, ""},
                 {[&] { return n.FechaLiquido; }, ""},
                 {[&] { return n.nLiquido; }, "10"},
                 {[&] { return n.nIva; }, ""},
                 {[&] { return n.CbIVA; }, ""},
                 {[&] { return n.nGetTercero; }, "12"},
                 {[&] { return n.nGetTesoreria; }, "5711"},
                 {[&] { return n.BtnAceptar; }, ""}});
    // Back to the description with Up, as the user goes.
    for (int i = 0; i < 12 && foco() != n.edDescripcion; ++i)
        pulsa(Qt::Key_Up);
    ASSERT_EQ(foco(), n.edDescripcion);
    pulsa(Qt::Key_Return, Qt::ControlModifier);
    espera([&] { return !n.isVisible(); });
    EXPECT_FALSE(n.isVisible());
    EXPECT_EQ(AnoPrueba::asiento(1, "IMPORTEA"), "10");
}

// The code typed right after the description's Enter reaches its field:
// the fault was the focus landing on "Aceptar" in between.
TEST(Teclado, ElCodigoTecleadoTrasEnterSeConserva)
{
    Teclas ano;
    struct Caso {
        const char* que;
        TFormaAsiento* forma;
        QString subtipo;
        QString codigo;
        std::function<QString()> leido;
    };
    const std::vector<Caso> casos = {
        {"area del gasto", GastoPpto.get(), "G", "3", [] { return GastoPpto->Linea->nGetGrupo->Text(); }},
        {"subconcepto del ingreso", IngresoPpto.get(), "I", "42000",
         [] { return IngresoPpto->Linea->nGetPartida->EditText(); }},
        {"cuenta no presupuestaria", NoPresupuestario.get(), "I", "5600",
         [] { return NoPresupuestario->nGetConcepto->text(); }},
    };
    const QStringList esperado = {"3", "420.00", "5600"};
    for (size_t k = 0; k < casos.size(); ++k) {
        const Caso& c = casos[k];
        SCOPED_TRACE(c.que);
        AnoFormas::muestra(c.forma, "A", c.subtipo);
        escribe("cobro");
        pulsa(Qt::Key_Return);
        escribe(c.codigo);
        pulsa(Qt::Key_Return);
        EXPECT_EQ(c.leido(), esperado[int(k)]);
        c.forma->hide();
    }
}

// Every spelling of one day gives that day, whatever the date edit.
const std::vector<std::pair<QString, QString>> kGrafias = {
    {"31/12/13", "31/12/2013"}, {"31/12/2013", "31/12/2013"}, {"31122013", "31/12/2013"},
    {"1/1/2013", "01/01/2013"}, {"01/01/2013", "01/01/2013"}, {"1/01/2013", "01/01/2013"},
    {"01/1/2013", "01/01/2013"}, {"5-3-2013", "05/03/2013"},
};

TEST(Teclado, CadaGrafiaDeUnaFechaEnCadaClaseDeEditDaElMismoDia)
{
    Teclas ano;
    // The entry form: the date stored with the entry.
    TNoPresupuestario& n = *NoPresupuestario;
    int registro = 0;
    for (const auto& [grafia, fecha] : kGrafias) {
        SCOPED_TRACE(grafia.toStdString() + " asiento");
        AnoFormas::muestra(&n, "A", "I");
        TecleaPasos({{[&] { return n.edDescripcion; }, "fianza"},
                     {[&] { return n.nGetConcepto; }, "5600"},
                     {[&] { return n.nGetProyecto; }, ""},
                     {[&] { return n.FechaLiquido; }, grafia},
                     {[&] { return n.nLiquido; }, "1"},
                     {[&] { return n.nIva; }, ""},
                     {[&] { return n.CbIVA; }, ""},
                     {[&] { return n.nGetTercero; }, "12"},
                     {[&] { return n.nGetTesoreria; }, "5711"},
                     {[&] { return n.BtnAceptar; }, ""}});
        pulsaAlt(Qt::Key_A);
        ASSERT_FALSE(n.isVisible()) << ano.mensajes().join("|").toStdString();
        EXPECT_EQ(AnoPrueba::asiento(++registro, "FECHAA"), fecha);
    }
    // A card: the date stored with the row.
    TFichaProyecto p;
    for (const auto& [grafia, fecha] : kGrafias) {
        SCOPED_TRACE(grafia.toStdString() + " ficha");
        auto* edit = p.findChild<TGetDate*>();
        ASSERT_TRUE(edit);
        p.Modo = "A";
        p.show();
        QApplication::setActiveWindow(&p);
        QApplication::processEvents();
        for (int i = 0; i < 20 && foco() != edit; ++i) {
            if (auto* l = qobject_cast<QLineEdit*>(foco()); l && l->text().isEmpty() && !qobject_cast<TGetDate*>(l))
                escribe("OBRA");
            pulsa(Qt::Key_Return);
        }
        ASSERT_EQ(foco(), edit);
        escribe(grafia);
        pulsaAlt(Qt::Key_A);
        ASSERT_FALSE(p.isVisible()) << ano.mensajes().join("|").toStdString();
        EXPECT_EQ(AnoPrueba::valor(QStringLiteral("SELECT %1 FROM PROYECTO WHERE CODIGO = ?").arg(edit->objectName()),
                                   {p.Clave}),
                  fecha);
    }
    // The date-range dialog and a date edit alone, with the year of the brief.
    const std::vector<std::pair<QString, QString>> anio2026 = {
        {"31/12/26", "31/12/2026"}, {"1/1/2026", "01/01/2026"}, {"31/12/2026", "31/12/2026"}, {"31122026", "31/12/2026"}};
    for (const auto& [grafia, fecha] : anio2026) {
        SCOPED_TRACE(grafia.toStdString() + " rango");
        TPideFechas d;
        d.ValidaEjercicio = true;
        d.Ejercicio = "2026";
        d.Fecha1->SetText("01/01/2026");
        d.Fecha2->SetText("31/12/2026");
        d.show();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        ASSERT_EQ(foco(), d.Fecha1);
        escribe(grafia);
        pulsa(Qt::Key_Return);
        ASSERT_EQ(foco(), d.Fecha2);
        escribe(grafia);
        pulsaAlt(Qt::Key_A);
        EXPECT_TRUE(d.Aceptado) << ano.mensajes().join("|").toStdString();
        EXPECT_EQ(d.Fecha1->Text(), fecha);
        EXPECT_EQ(d.Fecha2->Text(), fecha);
    }
}

// The date edit's own keys: "/" never moves the caret back, completes a part
// typed with one digit, and is passed over right after a jump.
TEST(Teclado, BarraEnElEditDeFecha)
{
    QDialog v;
    auto* f = new TGetDate(&v);
    auto* otro = new QLineEdit(&v);
    (void)otro;
    v.show();
    QApplication::setActiveWindow(&v);
    f->setFocus(Qt::TabFocusReason);
    const struct {
        const char* teclas;
        const char* texto;
        int caret;
    } casos[] = {
        {"/", "  /  /    ", 0},         {"3/", "03/  /    ", 3},     {"31/", "31/  /    ", 3},
        {"31//", "31/  /    ", 3},      {"31/1/", "31/01/    ", 6},  {"31/12/", "31/12/    ", 6},
        {"31/12/2026/", "31/12/2026", 10}, {"a", "  /  /    ", 0},   {"31/12/26", "31/12/26  ", 8},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.teclas);
        f->SetText(QString());
        f->setCursorPosition(0);
        QTest::keyClicks(f, QString::fromLatin1(c.teclas));
        EXPECT_EQ(f->QLineEdit::text(), QString::fromLatin1(c.texto));
        EXPECT_EQ(f->cursorPosition(), c.caret);
    }
    // Two digits of year: the window of fifty years back.
    EXPECT_EQ(f->Text(), "31/12/2026");
    EXPECT_EQ(AnioDeDosCifras(75, 2026), 2075);
    EXPECT_EQ(AnioDeDosCifras(76, 2026), 1976);
    EXPECT_EQ(AnioDeDosCifras(0, 2026), 2000);
    // Alt+letter is a button's, never typed over the date.
    f->SetText("15/03/2013");
    f->setCursorPosition(0);
    QTest::keyClick(f, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(f->Text(), "15/03/2013");
}

// Alt+A with something wrong: the reason is told and the focus is on the field.
TEST(Teclado, AceptarRehusadoDiceElMotivoYEnfocaElCampo)
{
    Teclas ano;
    TIngresoPpto& i = *IngresoPpto;
    TGastoPpto& g = *GastoPpto;
    struct Caso {
        const char* que;
        TFormaAsiento* forma;
        QString subtipo;
        std::vector<Paso> pasos;
        std::function<QWidget*()> campo;
        QString mensaje;
    };
    const std::vector<Caso> casos = {
        {"subconcepto que no existe", &i, "I",
         {{[&] { return i.edDescripcion; }, "tasa"}, {[&] { return i.Linea->nGetPartida; }, "00000"}},
         [&] { return i.Linea->nGetPartida; }, "Subconcepto: no existe la partida «000.00»."},
        {"subconcepto tecleado sin salir", &i, "I",
         {{[&] { return i.edDescripcion; }, "tasa"}, {[&] { return i.Linea->nGetPartida; }, ""}},
         [&] { return i.Linea->nGetPartida; }, "Subconcepto: falta el dato."},
        {"tercero que no existe", &g, "G",
         PasosGasto(g,
                    {{"descripcion", "luz"}, {"grupo", "1"}, {"partida", "221"}, {"reconocido", "10"},
                     {"tercero", "99"}},
                    "tercero"),
         [&] { return g.nGetTercero; }, "Tercero: no existe el código «99»."},
        {"fecha de otro ejercicio", &g, "G",
         PasosGasto(g, {{"descripcion", "luz"}, {"grupo", "1"}, {"partida", "221"}, {"fechaA", "31/12/12"}},
                    "fechaA"),
         [&] { return g.FechaReconoc; }, "Fecha: la fecha 31/12/2012 no es del ejercicio 2013."},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.que);
        AnoFormas::muestra(c.forma, "A", c.subtipo);
        TecleaPasos(c.pasos);
        ano.ui.vistos.clear();
        const int antes = AnoPrueba::cuenta("ASIENTOS");
        pulsaAlt(Qt::Key_A);
        EXPECT_TRUE(c.forma->isVisible());
        EXPECT_EQ(ano.mensajes(), QStringList{c.mensaje});
        EXPECT_EQ(foco(), c.campo());
        EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), antes);
        c.forma->hide();
    }
    // A card: the name left blank.
    TFichaTercero t;
    t.Modo = "A";
    t.show();
    QApplication::setActiveWindow(&t);
    QApplication::processEvents();
    ano.ui.vistos.clear();
    pulsaAlt(Qt::Key_A);
    EXPECT_TRUE(t.isVisible());
    EXPECT_EQ(ano.mensajes(), QStringList{"Nombre: falta el dato."});
    EXPECT_EQ(foco(), t.Nombre);
    // The date range: a date outside the year.
    TPideFechas d;
    d.ValidaEjercicio = true;
    d.Ejercicio = "2026";
    d.Label1->setText("Desde:");
    d.Fecha1->SetText("31/12/2025");
    d.Fecha2->SetText("31/12/2026");
    d.show();
    QApplication::setActiveWindow(&d);
    QApplication::processEvents();
    ano.ui.vistos.clear();
    pulsaAlt(Qt::Key_A);
    EXPECT_FALSE(d.Aceptado);
    EXPECT_EQ(ano.mensajes(), QStringList{"Desde: la fecha 31/12/2025 no es del ejercicio 2026."});
    EXPECT_EQ(foco(), d.Fecha1);
}

// Every button of a dialog shown has its own Alt+letter.
// The letters of a window's buttons, check boxes and labelled fields: each
// its own, so one Alt+letter reaches one control (a shared letter only moves
// the focus between them). Every button has one.
void LetrasPropias(QDialog* d)
{
    QMap<QString, QString> letras;
    auto anota = [&](const QString& texto, bool obligada) {
        const QKeySequence s = QKeySequence::mnemonic(texto);
        if (s.isEmpty()) {
            EXPECT_FALSE(obligada) << "no letter: " << texto.toStdString();
            return;
        }
        const QString l = s.toString().section(u'+', -1).toLower();
        EXPECT_FALSE(letras.contains(l)) << letras.value(l).toStdString() << " / " << texto.toStdString();
        letras.insert(l, texto);
    };
    for (QWidget* w : d->findChildren<QWidget*>()) {
        if (w->window() != d || !w->isVisibleTo(d))
            continue;
        if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            if (b->text() != "..." && !b->text().trimmed().isEmpty())
                anota(b->text(), qobject_cast<QPushButton*>(b) != nullptr);
        } else if (auto* l = qobject_cast<QLabel*>(w); l && l->buddy()) {
            anota(l->text(), false);
        }
    }
}

// Every entry form of the browser, every card and every list and picker.
TEST(Teclado, CadaBotonDeCadaDialogoTieneSuLetra)
{
    Teclas ano;
    auto revisa = [](QDialog* d) {
        SCOPED_TRACE(d->metaObject()->className());
        if (!d->isVisible())
            d->show();
        QApplication::processEvents();
        LetrasPropias(d);
        d->hide();
    };
    std::set<QString> hechos;
    ano.alModal = [&](QDialog* d) {
        revisa(d);
        return int(QDialog::Rejected);
    };
    for (const auto& [codigo, letra] : TablaSubtipos()) {
        const FormaAsientoRegistrada* r = FormaDeOperacion(codigo);
        if (!r || !hechos.insert(r->familia + "|" + letra).second)
            continue;
        PeticionFamilia p;
        p.modo = "A";
        p.subtipo = letra;
        r->abre(p);
    }
    EXPECT_GE(hechos.size(), 20u);
    TPideFechas fechas;
    TFichaTercero tercero;
    TFichaBanco banco;
    TFichaProyecto proyecto;
    TDeuda deuda;
    TFichaValor valor;
    TFichaCompromiso compromiso;
    TFPersonalFuncionario funcionario;
    for (QDialog* d : std::initializer_list<QDialog*>{&fechas, &tercero, &banco, &proyecto, &deuda, &valor,
                                                      &compromiso, &funcionario, MuestraAsientos.get()})
        revisa(d);
    for (const char* tipo : {"T", "B", "P", "S", "A", "V", "F", "C", "D"}) {
        MuestraTablas->Tipo = tipo;
        revisa(MuestraTablas.get());
    }
    MuestraPresupuesto->Tipo = "G";
    revisa(MuestraPresupuesto.get());
    revisa(MuestraSubNP.get());
    revisa(MuestraCerrados.get());
    MuestraSubconceptos->Tipo = "G";
    revisa(MuestraSubconceptos.get());
    EXPECT_EQ(fechas.BtnAceptar->text(), "&Aceptar");
    EXPECT_EQ(fechas.Button2->text(), "&Cancelar");
}

// The journal list: a payment alone shows what it paid, and the list opens
// wide enough for its columns on its screen, the description taking the rest.
TEST(Teclado, DiarioMuestraElPagoSoloYCabeEnLaPantalla)
{
    EXPECT_EQ(ImporteAsiento("PCTEGPO", {{"IMPORTEA", "0"}, {"IMPORTEB", "1250,4"}}), "1.250,40");
    EXPECT_EQ(ImporteAsiento("PCTEICD", {{"IMPORTEA", "0"}, {"IMPORTEB", "3400"}}), "3.400,00");
    EXPECT_EQ(ImporteAsiento("NPGASTO", {{"IMPORTEA", "0"}, {"IMPORTEB", "7"}}), "7,00");
    EXPECT_EQ(ImporteAsiento("PCTEGRP", {{"IMPORTEA", "100"}, {"IMPORTEB", "100"}, {"IMPORTEIVA", "16"},
                                         {"IMPORTEIRPF", "15"}}),
              "101,00");
    EXPECT_EQ(ImporteAsiento("PCTEGAM", {{"IMPORTEA", "0"}, {"IMPORTEB", "9"}, {"IMPORTE2", "4"}}), "4,00");
    Teclas ano;
    TMuestraAsientos& m = *MuestraAsientos;
    m.Operaciones.clear();
    m.show();
    QApplication::processEvents();
    const QRect pantalla = m.screen()->availableGeometry();
    EXPECT_LE(m.width(), pantalla.width());
    EXPECT_LE(m.height(), pantalla.height());
    const QFontMetrics fm = m.Browse->fontMetrics();
    if (pantalla.width() >= 900) {
        EXPECT_GE(m.Browse->columnWidth(TModeloAsientos::Descripcion), fm.averageCharWidth() * 69);
    }
    EXPECT_EQ(m.Browse->horizontalHeader()->sectionResizeMode(TModeloAsientos::Descripcion), QHeaderView::Stretch);
    m.reject();
}

TEST(Teclado, GuardarComoPDFProponeElTituloDelInforme)
{
    EXPECT_EQ(NombrePDF("Diario General"), "Diario General.pdf");
    EXPECT_EQ(NombrePDF("Mayor de Gastos 1/2: \"2026\""), "Mayor de Gastos 1 2 2026.pdf");
    EXPECT_EQ(NombrePDF("../x"), "x.pdf");
    EXPECT_EQ(NombrePDF(""), "Informe.pdf");
}

} // namespace
