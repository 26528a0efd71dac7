// Earmarked-financing projects: the realised figures and the forecast check
// against hand-computed amounts, and the card, its line dialogs and the
// project's journal driven offscreen.
#include "Formas.h"
#include "core/services/Pregunta.h"

#include "budget/FichaAfectado.h"
#include "budget/FichaLineaAfectado.h"
#include "engine/RealizadoAfectado.h"
#include "budget/shwDiarioAfectados.h"
#include "core/forms/ModeloConsulta.h"
#include "core/controls/Teclado.h"
#include "masterdata/ShwTablas.h"

#include <QLabel>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

const QString P1 = QStringLiteral("0000000001");
const QString P2 = QStringLiteral("0000000002");

// Adds to the base year an expense line of 5000 and an income line of 3000, the credits the
// forecast checks are measured against. In the journal and the project lines they go by their
// packed keys, G213100 and I 45000: the kind, the area (a blank for income) and the digits without
// the dot.
struct AnoAfectados : AnoFormas {
    AnoAfectados()
    {
        gasto("2", "131.00", "Laboral temporal", "5000");
        ingreso("450.00", "Subvencion", "3000");
    }
    // An entry written as it stands, assigned to `afectado`.
    static int entrada(const QString& op, const QString& partida, const QString& importe,
                       const QString& afectado = {}, const QString& fecha = {})
    {
        // The entry is written first and its project set by a separate update on the register
        // number just returned. With the default argument the entry stays unassigned, which the
        // realised figures must leave out.
        const int r = anota({.operacion = op, .partida = partida, .importeA = importe, .fecha = fecha});
        sql("UPDATE ASIENTOS SET AFECTADO = ? WHERE REGISTRO = ?", {afectado, r});
        return r;
    }
    // Writes the project line straight to the table, past the card and its checks, so a test can
    // start from a forecast the dialogs never saw.
    static void linea(const QString& codigo, const QString& partida, const QString& pcorriente = "0")
    {
        fila("LAFECTADOS", {{"CODIGO", codigo}, {"PARTIDA", partida}, {"PCORRIENTE", pcorriente}});
    }
};

// Reads one project line as third party, current forecast, current realised and last year's
// forecast, joined by bars. An expense line has no third party, so its text starts with a bar, as
// in "|0|80|0"; a line that does not exist gives an empty string, which the tests use to prove a
// row has gone.
QString Linea(const QString& codigo, const QString& partida)
{
    return AnoPrueba::valor("SELECT TERCERO || '|' || PCORRIENTE || '|' || RCORRIENTE || '|' || PMENOSUNO "
                            "FROM LAFECTADOS WHERE CODIGO = ? AND PARTIDA = ?",
                            {codigo, partida});
}

TEST(Realizado, AssignedEntriesWithTheirSigns)
{
    AnoAfectados ano;
    // The amounts differ so that a wrong sign or a wrongly counted entry shows in the total. For
    // P1 the sum is 1000 - 200 + 50.25 + 5 + 4 - 3 - 10 = 846.25.
    const struct { const char* op; const char* importe; const QString& a; } ingresos[] = {
        {"PCTEIRD", "1000", P1}, {"PCTEIDR", "200", P1}, {"PCTEIRC", "50,25", P1}, {"PCTEIAD", "5", P1},
        {"PCTEIDA", "4", P1}, {"PCTEIDV", "3", P1}, {"PCTEIBD", "10", P1},
        {"PCTEICD", "999", P1},   // a collection alone: not counted
        {"PCTEIRD", "500", {}},   // unassigned
        {"PCTEIRD", "70", P2},    // another project
    };
    for (const auto& e : ingresos)
        AnoAfectados::entrada(e.op, "I 45000", e.importe, e.a);
    // Same project but a different budget line: the figure is kept per project and line, so these
    // 40 must not reach the total of I 45000.
    AnoAfectados::entrada("PCTEIRD", "I 11200", "40", P1);   // another line
    EXPECT_EQ(RealizadoLineaIngreso(P1, "I 45000"), Importe::desdeTexto("846,25"));
    EXPECT_EQ(RealizadoLineaIngreso(P2, "I 45000"), Importe::desdeEntero(70));
    // No project: the unassigned entries are no project's realised amount.
    EXPECT_EQ(RealizadoLineaIngreso("", "I 45000"), Importe());

    // For P1 the sum is 300 + 100 + 20 - 15 - 5 = 400. The two entries of 999 must add nothing,
    // and their size would make a slip obvious.
    const struct { const char* op; const char* importe; } gastos[] = {
        {"PCTEGRO", "300"}, {"PCTEGRP", "100"}, {"PCTEGAD", "20"}, {"PCTEGRE", "15"}, {"PCTEGAO", "5"},
        {"PCTEGPO", "999"}, {"PCTEGCO", "999"},
    };
    for (const auto& e : gastos)
        AnoAfectados::entrada(e.op, "G122100", e.importe, P1);
    EXPECT_EQ(RealizadoLineaGasto(P1, "G122100"), Importe::desdeEntero(400));
    // P2 has an income entry but no expense one, so its expense figure is zero.
    EXPECT_EQ(RealizadoLineaGasto(P2, "G122100"), Importe());
}

TEST(Prevision, AgainstTheCreditAfterModifications)
{
    AnoAfectados ano;
    // 5000 - 1000 transferred away + 500 received = 4500; another project asks 100.
    AnoPrueba::anota({.operacion = "MCTRFCR", .partida = "G213100", .importeA = "1000", .partida2 = "G122100"});
    // One entry touches both sides: it raises the forecast of the income line and the credit of
    // the expense line it finances by the same 500.
    AnoPrueba::anota({.operacion = "MCMCNMI", .partida = "I 45000", .importeA = "500", .partida2 = "G213100"});
    // What other projects have already forecast on a line is taken from its credit, so 4500 - 100
    // leaves 4400 for the project being checked. That is why 4400 passes and 4400.01 does not.
    AnoAfectados::linea(P2, "G213100", "100");
    // Income: 3000 + the 500 it finances.
    const struct { const char* partida; const char* prevision; bool excede; } casos[] = {
        {"G213100", "4600", true}, {"G213100", "4400", false}, {"G213100", "4400,01", true},
        {"I 45000", "3500", false}, {"I 45000", "3500,01", true}, {"G999900", "0,01", true},
    };
    // True means the forecast exceeds what is left; using up the credit exactly is allowed.
    // G999900 is not a line of this year, so it has no credit and even one cent exceeds it.
    for (const auto& c : casos)
        EXPECT_EQ(CompruebaPrevisionAfectado(c.partida, Importe::desdeTexto(c.prevision)), c.excede)
            << c.partida << " " << c.prevision;
}

TEST(Prevision, AChangedLineNoLongerCountsItsOldForecast)
{
    AnoAfectados ano;
    // The stored forecast already takes the whole 3000 of the income line. If the check counted it
    // while the same line is being changed, nothing would be left and typing 3000 again would be
    // refused.
    AnoAfectados::linea(P1, "I 45000", "3000");
    LineaAfectado l;
    ASSERT_TRUE(LeeLineaAfectado(P1, "I 45000", l));
    l.Tercero = "0000000012";
    // The first pass saves the same 3000 and must be silent; the second is one cent over, which
    // warns and stores the forecast as 0. Both calls return true, since an excessive forecast does
    // not stop the line from being written.
    for (const char* p : {"3000", "3000,01"}) {
        l.Prevision[0] = Importe::desdeTexto(p);
        EXPECT_TRUE(ModificaLineas(l, "I 45000"));
    }
    // Exactly one message for the two saves shows that the warning came from the second amount
    // alone.
    ASSERT_EQ(ano.ui.vistos.size(), 1);
    EXPECT_TRUE(ano.ui.vistos[0].texto.startsWith("La previsión de la partida"));
    EXPECT_EQ(Linea(P1, "I 45000"), "0000000012|0|0|0");
    EXPECT_EQ(AnoPrueba::cuenta("LAFECTADOS"), 1);
}

// Drives the line dialogs the card opens: each answer types a line (and a
// third party and forecast) and accepts, or cancels when none is left.
struct Lineas {
    // An empty field is not typed at all, so the dialog keeps what it already shows there. Leaving
    // the third party empty is how a test provokes its refusal.
    struct Respuesta {
        QString linea, tercero, prevision;
    };
    std::deque<Respuesta> respuestas;
    QStringList abiertos;                       // "caption|Partida|rCorriente"
    std::vector<std::array<bool, 5>> activos;   // the years back open in each
    // Takes over the modal handler of the year and captures this object, so it has to stay alive
    // while dialogs may open. A later assignment to alModal, or another Lineas on the same year,
    // replaces it.
    explicit Lineas(AnoFormas& ano)
    {
        ano.alModal = [this](QDialog* d) {
            auto* l = qobject_cast<TLineaAfectado*>(d);
            if (!l)
                return int(QDialog::Rejected);
            l->show();
            // Noted before anything is typed, so the text holds the line and the realised figure
            // the dialog opened with.
            abiertos << l->windowTitle() + "|" + l->Partida + "|" + l->Realizado[0]->value().aTexto();
            std::array<bool, 5> a{};
            // A year counts as open when both its forecast and its realised edit are enabled. For
            // the current year, index 0, the forecast alone decides, because its realised figure
            // comes from the journal and is not typed.
            for (int i = 0; i < 5; ++i)
                a[i] = l->Prevision[i]->isEnabled() && (i == 0 || l->Realizado[i]->isEnabled());
            EXPECT_FALSE(l->Realizado[0]->isEnabled());
            activos.push_back(a);
            // With no answer queued the dialog is cancelled, so a test can open it just to look at
            // its state and no line is written.
            if (respuestas.empty()) {
                l->reject();
                return l->result();
            }
            const Respuesta r = respuestas.front();
            respuestas.pop_front();
            if (!r.linea.isEmpty()) {
                // An expense line has a separate edit for the area: "1.221.00" is typed as "1" and
                // "221.00". An income line has no such edit and goes in whole.
                if (l->Linea->nGetGrupo) {
                    AnoFormas::teclea(l->Linea->nGetGrupo, r.linea.left(1));
                    AnoFormas::teclea(l->Linea->nGetPartida, r.linea.mid(2));
                } else {
                    AnoFormas::teclea(l->Linea->nGetPartida, r.linea);
                }
            }
            if (auto* i = qobject_cast<TIngAfectado*>(l); i && !r.tercero.isEmpty())
                AnoFormas::teclea(i->nGetTercero, r.tercero);
            if (!r.prevision.isEmpty())
                AnoFormas::teclea(l->Prevision[0], r.prevision);
            QTest::mouseClick(l->BtnAceptar, Qt::LeftButton);
            // A dialog still visible after Aceptar has refused. The class of the field it points
            // to is added after the opening entry, so abiertos.last() tells a refusal from a
            // normal opening, and the dialog is then rejected so the card gets control back.
            if (l->isVisible()) {
                abiertos << "refused:" + QString(l->FocoRechazo() ? l->FocoRechazo()->metaObject()->className() : "");
                l->reject();
            }
            return l->result();
        };
    }
};

// The card is one shared instance, so its mode and project code are set again each time, before
// FormActivate loads it for them.
void Muestra(const QString& modo, const QString& codigo)
{
    FAfectado->Modo = modo;
    FAfectado->Afectado = codigo;
    FAfectado->show();
    QApplication::processEvents();
    FAfectado->FormActivate();
}

// Typing goes through the edits as a user's would, leaving each field in turn, so what the edits
// do on input and on exit takes part in the test.
void Cabecera(const QString& nombre, const QString& inicio, const QString& fin)
{
    AnoFormas::teclea(FAfectado->Nombre, nombre);
    AnoFormas::teclea(FAfectado->anioinicio, inicio);
    AnoFormas::teclea(FAfectado->aniofin, fin);
}

// Each row as its first shown column and the `otra` one.
QStringList Filas(TModeloConsulta* m, int otra = 1)
{
    QStringList l;
    for (int r = 0; r < m->rowCount(); ++r)
        l << m->Texto(r, 0) + " " + m->Texto(r, otra);
    return l;
}

TEST(FichaAfectado, HeaderChecksAndYearColumns)
{
    AnoAfectados ano;
    Lineas lineas(ano);
    Muestra("A", P1);
    TFAfectado& f = *FAfectado;
    EXPECT_EQ(f.Codigo->text(), P1);
    struct Caso {
        const char *nombre, *inicio, *fin;
        QWidget* foco;
        const char* mensaje;   // the refusal says which field and why
    };
    // Each refused case spoils one field for the year 2013, whose columns reach back to 2009. The
    // last case sits on both limits, starting in 2009 and ending in 2013, and must pass with no
    // message and no field to go to.
    const Caso casos[] = {
        {"", "2011", "2014", f.Nombre, "Nombre: falta el nombre del proyecto."},
        {"OBRA", "", "2014", f.anioinicio, "Año de Inicio: falta el año en que empieza el proyecto."},
        {"OBRA", "2011", "", f.aniofin, "Año de Fin: falta el año en que termina el proyecto."},
        {"OBRA", "2014", "2015", f.anioinicio, "Año de Inicio: el proyecto no puede empezar después del ejercicio 2013."},
        {"OBRA", "2008", "2015", f.anioinicio, "Año de Inicio: debe ser uno de los cinco años de las columnas, de 2009 a 2013."},
        {"OBRA", "2011", "2012", f.aniofin, "Año de Fin: el proyecto no puede terminar antes del ejercicio 2013."},
        {"OBRA", "2009", "2013", nullptr, nullptr},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.nombre << " " << c.inicio << " " << c.fin);
        Cabecera(c.nombre, c.inicio, c.fin);
        // The card stays open from case to case, so old messages are dropped to leave just those
        // of the header being checked.
        ano.ui.vistos.clear();
        EXPECT_EQ(f.ValidaCabecera(), c.foco == nullptr);
        EXPECT_EQ(f.FocoRechazo(), c.foco);
        if (c.foco) {
            EXPECT_EQ(ano.ui.textosVistos(), QStringList{QString::fromUtf8(c.mensaje)});
        } else {
            EXPECT_TRUE(ano.ui.vistos.isEmpty());
        }
    }
    // A failed header opens no dialog.
    AnoFormas::teclea(f.Nombre, "");
    // The other header fields are still valid from the last case, so the blank name alone must
    // stop the button before a dialog opens.
    QTest::mouseClick(f.BtnNuevoG, Qt::LeftButton);
    EXPECT_TRUE(lineas.abiertos.isEmpty());

    // The years back open by the start year: 2011 opens 2012 and 2011.
    const struct { const char* inicio; std::array<bool, 5> abiertos; } anios[] = {
        {"2013", {true, false, false, false, false}}, {"2011", {true, true, true, false, false}},
        {"2009", {true, true, true, true, true}},
    };
    // Index i stands for the year 2013 - i. A start in 2011 therefore opens indexes 0, 1 and 2,
    // while 2009 opens the five of them.
    for (const auto& a : anios) {
        Cabecera("OBRA", a.inicio, "2014");
        QTest::mouseClick(f.BtnNuevoG, Qt::LeftButton);
        ASSERT_FALSE(lineas.activos.empty());
        EXPECT_EQ(lineas.activos.back(), a.abiertos) << a.inicio;
    }
    f.reject();
}

TEST(FichaAfectado, LinesAddedChangedAndDeleted)
{
    AnoAfectados ano;
    Lineas lineas(ano);
    Muestra("M", P1);
    TFAfectado& f = *FAfectado;
    // The buttons for lines check the header first, so a valid one is typed before any line is
    // added.
    Cabecera("OBRA", "2012", "2014");

    // A forecast above the credit is told and stored as 0; the line is written.
    lineas.respuestas = {{"450.00", "12", "4000"}};
    QTest::mouseClick(f.BtnNuevoI, Qt::LeftButton);
    ASSERT_FALSE(ano.ui.vistos.isEmpty());
    EXPECT_EQ(ano.ui.vistos.last().texto, "La previsión de la partida en el G.F.A. supera su Previsión "
                                          "Presupuestaria.\n\rSe establecerá a CERO la Previsión Corriente de la partida");
    EXPECT_EQ(ano.ui.vistos.last().tipo, TipoError);
    EXPECT_EQ(Linea(P1, "I 45000"), "0000000012|0|0|0");
    EXPECT_EQ(Filas(f.QryIngresos), QStringList{"450.00 Subvencion"});

    // An income line needs its third party; the same line again is refused.
    lineas.respuestas = {{"450.00", "", "10"}};
    QTest::mouseClick(f.BtnNuevoI, Qt::LeftButton);
    EXPECT_EQ(lineas.abiertos.last(), "refused:TEditCodigo");
    lineas.respuestas = {{"450.00", "12", "10"}};
    QTest::mouseClick(f.BtnNuevoI, Qt::LeftButton);
    EXPECT_EQ(ano.ui.vistos.last().texto, "Subconcepto Repetido.");
    EXPECT_EQ(AnoPrueba::cuenta("LAFECTADOS"), 1);

    // Two expense lines; the first one's entries are assigned to the project.
    lineas.respuestas = {{"1.221.00", "", "0"}, {"3.226.09", "", "0"}};
    // Both answers are queued at once, and each click opens one dialog that takes the next one.
    QTest::mouseClick(f.BtnNuevoG, Qt::LeftButton);
    QTest::mouseClick(f.BtnNuevoG, Qt::LeftButton);
    EXPECT_EQ(Filas(f.QryGastos), (QStringList{"1.221.00 Linea 221.00", "3.226.09 Linea 226.09"}));
    const int asignado = AnoAfectados::entrada("PCTEGRO", "G122100", "80", P1);

    // A new key moves the row and takes the old line's entries out of the project.
    f.BrowseGas->setCurrentIndex(f.QryGastos->index(0, 0));
    // The count before the change lets the test prove that moving the line gives one notice and no
    // more.
    const qsizetype vistos = ano.ui.vistos.size();
    lineas.respuestas = {{"1.222.00", "", "0"}};
    QTest::mouseClick(f.BtnModificarG, Qt::LeftButton);
    EXPECT_EQ(lineas.abiertos.last(), "Gasto Afectado|G122100|80");
    ASSERT_EQ(ano.ui.vistos.size(), vistos + 1);
    EXPECT_EQ(ano.ui.vistos.last().texto, "Los asientos de la partida serán excluidos del Gasto financiado");
    EXPECT_EQ(Filas(f.QryGastos), (QStringList{"1.222.00 Linea 222.00", "3.226.09 Linea 226.09"}));
    // The entry itself stays in the journal; losing its project is what takes it out of the
    // financed expense.
    EXPECT_EQ(AnoPrueba::asiento(asignado, "AFECTADO"), "");
    EXPECT_EQ(Linea(P1, "G122100"), "");
    // The realised figure the dialog showed is what is stored.
    EXPECT_EQ(Linea(P1, "G122200"), "|0|80|0");

    // A key the project already has changes nothing, and says so.
    f.BrowseGas->setCurrentIndex(f.QryGastos->index(1, 0));
    // The forecast of 7 must be dropped along with the repeated key: the row still reads 3.226.09
    // with zeros, so a refused change leaves no half of itself behind.
    lineas.respuestas = {{"1.222.00", "", "7"}};
    QTest::mouseClick(f.BtnModificarG, Qt::LeftButton);
    EXPECT_EQ(ano.ui.vistos.last().texto, "Subconcepto Repetido.");
    EXPECT_EQ(Filas(f.QryGastos), (QStringList{"1.222.00 Linea 222.00", "3.226.09 Linea 226.09"}));
    EXPECT_EQ(Linea(P1, "G322609"), "|0|0|0");

    // Deleting asks, and the line's entries leave the project.
    const int otro = AnoAfectados::entrada("PCTEGRO", "G322609", "5", P1);
    // One cancel is queued for two clicks. The first click uses it and the three lines remain; the
    // second meets no queued answer, goes through and deletes the selected line.
    ano.ui.respuestas = {mrCancel};
    QTest::mouseClick(f.BtnBorrarG, Qt::LeftButton);
    EXPECT_EQ(AnoPrueba::cuenta("LAFECTADOS"), 3);
    QTest::mouseClick(f.BtnBorrarG, Qt::LeftButton);
    EXPECT_EQ(ano.ui.vistos.last().texto, "¿Confirma el Borrado?\n3.226.09 Linea 226.09");
    EXPECT_EQ(ano.ui.vistos.last().botones, BotonAceptar | BotonCancelar | BotonNoPorDefecto);   // Enter never deletes
    EXPECT_EQ(Filas(f.QryGastos), QStringList{"1.222.00 Linea 222.00"});
    EXPECT_EQ(AnoPrueba::asiento(otro, "AFECTADO"), "");
    f.reject();
    // Changes of lines in "M" stay after a cancel.
    EXPECT_EQ(AnoPrueba::cuenta("LAFECTADOS"), 2);
}

// Typed as a user types a new income line: the line, Enter, the third
// party, Enter, the forecast, Enter up to "Aceptar".
TEST(FichaAfectado, ElTerceroTecleadoTrasElSubconceptoVaATercero)
{
    AnoAfectados ano;
    InstalaTeclado();
    Muestra("M", P1);
    TFAfectado& f = *FAfectado;
    Cabecera("OBRA", "2012", "2014");
    // Records where the focus really was before each text. Without that, a value typed into the
    // wrong edit would show up merely as a wrong row.
    QStringList focos;
    ano.alModal = [&focos](QDialog* d) {
        auto* l = qobject_cast<TIngAfectado*>(d);
        if (!l)
            return int(QDialog::Rejected);
        l->show();
        QApplication::processEvents();
        l->activateWindow();
        // The dialog has to be the active window, since the loop types into whatever widget the
        // application says has the focus.
        QApplication::setActiveWindow(l);
        QApplication::processEvents();
        for (const char* t : {"45000", "12", "250"}) {
            // Asked afresh on each turn, because Enter is expected to have moved the focus on to
            // the next field.
            QWidget* w = QApplication::focusWidget();
            focos << (w == l->Linea->nGetPartida ? "Subconcepto" : w == l->nGetTercero ? "Tercero"
                      : w == l->Prevision[0]                      ? "Previsión"
                                                                  : w->metaObject()->className());
            QTest::keyClicks(w, QString::fromLatin1(t));
            QTest::keyClick(w, Qt::Key_Return);
            QApplication::processEvents();
        }
        QTest::mouseClick(l->BtnAceptar, Qt::LeftButton);
        return l->result();
    };
    QTest::mouseClick(f.BtnNuevoI, Qt::LeftButton);
    EXPECT_EQ(focos, (QStringList{"Subconcepto", "Tercero", "Previsión"}));
    EXPECT_EQ(Linea(P1, "I 45000"), "0000000012|250|0|0");
    f.reject();
    // The keyboard handling is installed for the whole application, so it is taken out again
    // before other tests run.
    DesinstalaTeclado();
}

TEST(FichaAfectado, AcceptWritesThePreviousYearsCancelOfANewProjectDropsItsLines)
{
    AnoAfectados ano;
    Lineas lineas(ano);
    // Through the master list: letter "A" opens this card with the first free code.
    ASSERT_TRUE(FichaTablasRegistrada("A"));
    // With P1 taken, the first free code is P2. The same row is the one the list has to modify, so
    // the two buttons must open the card as "A" on P2 and as "M" on P1.
    AnoPrueba::fila("AFECTADOS", {{"CODIGO", P1}, {"NOMBRE", "ANTERIOR"}});
    QStringList vistos;
    ano.alModal = [&](QDialog* d) {
        auto* f = qobject_cast<TFAfectado*>(d);
        if (!f)
            return int(QDialog::Rejected);
        vistos << f->Modo + "|" + f->Afectado;
        return int(QDialog::Rejected);
    };
    MuestraTablas->Tipo = "A";
    MuestraTablas->show();
    MuestraTablas->BtnAniadirClick();
    MuestraTablas->BtnModificarClick();
    MuestraTablas->hide();
    EXPECT_EQ(vistos, (QStringList{"A|" + P2, "M|" + P1}));

    // The handler above merely noted how the card was opened; this one puts back the handler that
    // fills in line dialogs.
    Lineas otras(ano);
    Muestra("A", P2);
    TFAfectado& f = *FAfectado;
    Cabecera("NUEVA", "2011", "2015");
    // The two buttons share one queue, so the income answer has to come first, in the order of the
    // clicks below.
    otras.respuestas = {{"450.00", "12", "10"}, {"1.221.00", "", "10"}};
    QTest::mouseClick(f.BtnNuevoI, Qt::LeftButton);
    QTest::mouseClick(f.BtnNuevoG, Qt::LeftButton);
    // Lines reach the table as soon as their dialog is accepted, before the project itself is
    // saved. Cancelling a new project therefore has to remove them, unlike in "M", where they
    // stay.
    EXPECT_EQ(AnoPrueba::valor("SELECT COUNT(*) FROM LAFECTADOS WHERE CODIGO = ?", {P2}), "2");
    // An entry assigned meanwhile goes free again: the next new project takes this code.
    const int asignado = AnoAfectados::entrada("PCTEGRO", "G122100", "40", P2);
    QTest::mouseClick(f.BtnCancelar, Qt::LeftButton);
    EXPECT_EQ(AnoPrueba::valor("SELECT COUNT(*) FROM LAFECTADOS WHERE CODIGO = ?", {P2}), "0");
    EXPECT_EQ(AnoPrueba::asiento(asignado, "AFECTADO"), "");
    EXPECT_EQ(AnoPrueba::cuenta("AFECTADOS"), 1);

    // Aceptar: the sums of the years back, never the current year.
    AnoPrueba::fila("LAFECTADOS", {{"CODIGO", P2}, {"PARTIDA", "I 45000"}, {"RCORRIENTE", "999"},
                                   {"RMENOSUNO", "100"}, {"RMENOSDOS", "20,5"}, {"RMENOSCUATRO", "1"}});
    // The saved totals are 100 + 20.5 + 1 = 121.5 for income and 300 for expense. The 999 in the
    // current year of both lines would swell them if it were counted.
    AnoPrueba::fila("LAFECTADOS", {{"CODIGO", P2}, {"PARTIDA", "G122100"}, {"RCORRIENTE", "999"},
                                   {"RMENOSTRES", "300"}});
    Muestra("A", P2);
    Cabecera("nueva", "2011", "2015");   // typed in upper case
    QTest::mouseClick(f.BtnAceptar, Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(AnoPrueba::valor("SELECT NOMBRE || '|' || INICIO || '|' || FIN || '|' || COEFICIENTE || '|' || "
                               "INGRESOSACUM || '|' || GASTOSACUM FROM AFECTADOS WHERE CODIGO = ?",
                               {P2}),
              "NUEVA|2011|2015|0|121,5|300");
    // Shown again, the card reads what was saved.
    Muestra("M", P2);
    EXPECT_EQ(f.Nombre->text(), "NUEVA");
    EXPECT_EQ(Filas(f.QryGastos), QStringList{"1.221.00 Linea 221.00"});
    f.reject();
}

TEST(DiarioAfectado, EntriesMoveAcross)
{
    AnoAfectados ano;
    AnoPrueba::fila("AFECTADOS", {{"CODIGO", P1}, {"NOMBRE", "OBRA"}, {"INICIO", "2013"}, {"FIN", "2013"}});
    AnoAfectados::linea(P1, "G122100");
    // Posted by the engine, which leaves AFECTADO empty.
    const int tarde = AnoPrueba::asienta({.operacion = "PCTEGRO", .partida = "G122100", .importeA = "10",
                                          .fecha = "20/03/2013"});
    const int pronto = AnoPrueba::asienta({.operacion = "PCTEGRE", .partida = "G122100", .importeA = "1234,5",
                                           .fecha = "05/03/2013"});
    // This payment and the two entries after it must not be offered in the upper grid: one is on a
    // line the project does not have, the other already belongs to P2.
    AnoPrueba::asienta({.operacion = "PCTEGPO", .partida = "G122100", .importeA = "0", .importeB = "10"});
    AnoPrueba::asienta({.operacion = "PCTEGRO", .partida = "G122200", .importeA = "7"});
    AnoAfectados::entrada("PCTEGRO", "G122100", "3", P2);

    QStringList arriba, abajo, titulos;
    ano.alModal = [&](QDialog* d) {
        auto* j = qobject_cast<TMuestraDiarioAfectados*>(d);
        if (!j)
            return int(QDialog::Rejected);
        j->show();
        titulos << j->windowTitle();
        // Column 2 is the amount, so each row reads as its date and amount. The entry of 5 March
        // comes first although it was posted second: the grid goes by date.
        arriba << Filas(j->QryDiario, 2).join(", ");
        // Nothing to remove yet.
        QTest::mouseClick(j->BtnQuita, Qt::LeftButton);
        QTest::mouseClick(j->BtnAniade, Qt::LeftButton);
        arriba << Filas(j->QryDiario, 2).join(", ");
        abajo << Filas(j->QryAfectado, 2).join(", ");
        QTest::mouseClick(j->BtnAniade, Qt::LeftButton);
        abajo << Filas(j->QryAfectado, 2).join(", ");
        arriba << Filas(j->QryDiario, 2).join(", ");
        // Nothing left to add.
        QTest::mouseClick(j->BtnAniade, Qt::LeftButton);
        // Row 1 is the entry of 20 March. Removing it must free that entry and leave the one of 5
        // March assigned.
        j->BrowseGasto->setCurrentIndex(j->QryAfectado->index(1, 0));
        QTest::mouseClick(j->BtnQuita, Qt::LeftButton);
        abajo << Filas(j->QryAfectado, 2).join(", ");
        QTest::mouseClick(j->BtnSalir, Qt::LeftButton);
        return j->result();
    };
    Muestra("M", P1);
    TFAfectado& f = *FAfectado;
    QTest::mouseClick(f.BtnIngresos, Qt::LeftButton);   // no income lines: no journal
    QTest::mouseClick(f.BtnPagos, Qt::LeftButton);
    EXPECT_EQ(titulos, QStringList{"OBRA. Asientos de Gastos."});
    // The three states of the upper grid: both entries on offer, one after the first move, and an
    // empty text once the second has gone down.
    EXPECT_EQ(arriba, (QStringList{"05/03/2013 1.234,50, 20/03/2013 10,00", "20/03/2013 10,00", ""}));
    EXPECT_EQ(abajo, (QStringList{"05/03/2013 1.234,50", "05/03/2013 1.234,50, 20/03/2013 10,00",
                                  "05/03/2013 1.234,50"}));
    EXPECT_EQ(AnoPrueba::asiento(pronto, "AFECTADO"), P1);
    EXPECT_EQ(AnoPrueba::asiento(tarde, "AFECTADO"), "");
    // What the project realised counts the assigned entry only: a rectification.
    EXPECT_EQ(RealizadoLineaGasto(P1, "G122100"), -Importe::desdeTexto("1234,5"));
    f.reject();
}

TEST(DiarioAfectado, GridTitlesAndTheAmountToTheRight)
{
    AnoAfectados ano;
    AnoPrueba::fila("AFECTADOS", {{"CODIGO", P1}, {"NOMBRE", "OBRA"}, {"INICIO", "2013"}, {"FIN", "2013"}});
    AnoAfectados::linea(P1, "G122100");
    // The grid needs a row, because the alignment below is read from the cells of row 0.
    AnoPrueba::asienta({.operacion = "PCTEGRO", .partida = "G122100", .importeA = "10", .fecha = "20/03/2013"});

    QStringList titulos, derecha;
    ano.alModal = [&](QDialog* d) {
        auto* j = qobject_cast<TMuestraDiarioAfectados*>(d);
        if (!j)
            return int(QDialog::Rejected);
        j->show();
        TModeloConsulta* m = j->QryDiario;
        for (int c = 0; c < m->columnCount(); ++c) {
            titulos << m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
            // The role may also carry a vertical flag, so the right-hand bit is tested by itself
            // instead of comparing the whole value.
            const int a = m->data(m->index(0, c), Qt::TextAlignmentRole).toInt();
            derecha << ((a & Qt::AlignRight) ? "derecha" : "izquierda");
        }
        return int(QDialog::Rejected);
    };
    Muestra("M", P1);
    QTest::mouseClick(FAfectado->BtnPagos, Qt::LeftButton);
    EXPECT_EQ(titulos, (QStringList{"Fecha", "Descripción", "Importe"}));
    EXPECT_EQ(derecha, (QStringList{"izquierda", "izquierda", "derecha"}));
    FAfectado->reject();
}

} // namespace
