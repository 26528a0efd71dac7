// Every list that hands a row back hands back the row the user sees
// highlighted when accepting: a click on the last column, Down to the next
// row and Enter (the "next field" key) leave that row highlighted, and
// Alt+A, a click on "Aceptar", Enter on it, Ctrl+Enter or a double click
// return it.
#include "Formas.h"

#include "budget/ShwCerrados.h"
#include "masterdata/ShwSubNP.h"
#include "core/services/Comandos.h"
#include "core/forms/FichaMaestra.h"
#include "core/controls/Teclado.h"
#include "masterdata/ShwClasificacion.h"
#include "masterdata/ShwPresupuesto.h"
#include "masterdata/ShwTablas.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QTableView>
#include <gtest/gtest.h>

namespace {

// Fills a year with enough rows for seven different lists to show at least three, then opens each
// list modally and accepts it in five ways. A handler queued before the list opens runs while it
// is up: it moves the highlight to the second row, notes the code there and accepts. Once the list
// closes, the value handed back is compared with the code noted. Where a double click opens a card
// instead of choosing, the code of that card is compared.
struct Eleccion : AnoFormas {
    Eleccion()
    {
        // Undone in the destructor, so the keyboard handling under test lasts as long as the
        // fixture.
        InstalaTeclado();
        tercero("0000000002", "ELÉCTRICA DEL SUR");
        tercero("0000000003", "PÉREZ GIL");
        tercero("0000000004", "ZAPATA");
        tesoreria("5710000002", "CAJA RURAL");
        fila("PROYECTO", {{"CODIGO", "0000000004"}, {"NOMBRE", "PLAZA"}});
        fila("PROYECTO", {{"CODIGO", "0000000005"}, {"NOMBRE", "ACERAS"}});
        // The entries are booked in the open year and then moved by SQL to 2010, 2011 and 2012,
        // which gives the list of closed budgets three rows that differ by year.
        for (const char* ejercicio : {"2010", "2011", "2012"}) {
            Apunte a;
            a.operacion = QStringLiteral("PCDOGAP");
            a.partida = QStringLiteral("G122100");
            a.importeA = QStringLiteral("100");
            a.fecha = QStringLiteral("01/01/2013");
            a.descripcion = QStringLiteral("APERTURA ") + QLatin1String(ejercicio);
            const int r = asienta(a);
            sql("UPDATE ASIENTOS SET EJERCICIO = ? WHERE REGISTRO = ?", {QString::fromLatin1(ejercicio), r});
        }
    }
    ~Eleccion() { DesinstalaTeclado(); }
};

// Polls about every 10 ms, with events running in between, until the condition holds or 3 seconds
// pass. A timeout is not reported, so the caller must check the condition again afterwards.
void espera(const std::function<bool()>& hecho)
{
    QElapsedTimer t;
    t.start();
    while (!hecho() && t.elapsed() < 3000)
        QTest::qWait(10);
}

// The mnemonic mark is removed before comparing, so "&Aceptar" matches as well. Hidden buttons are
// passed over, and nullptr means that none was found.
QPushButton* aceptar(QDialog* d)
{
    for (QPushButton* b : d->findChildren<QPushButton*>())
        if (b->isVisible() && QString(b->text()).remove(u'&') == QLatin1String("Aceptar"))
            return b;
    return nullptr;
}

// Walks the header by visual position from the right and returns the model column found there, so
// moved or hidden columns don't mislead the click. With all columns hidden it returns 0.
int ultimaColumnaVisible(QTableView* v)
{
    QHeaderView* h = v->horizontalHeader();
    for (int i = h->count() - 1; i >= 0; --i)
        if (!h->isSectionHidden(h->logicalIndex(i)))
            return h->logicalIndex(i);
    return 0;
}

// The point is in viewport coordinates, so the mouse events must be sent to the viewport and not
// to the table.
QPoint centro(QTableView* v, int fila, int columna)
{
    return v->visualRect(v->model()->index(fila, columna)).center();
}

// The trace prints the position in this list: "via 2" is Enter on the button.
enum class Via { AltA, ClicAceptar, EnterEnAceptar, CtrlEnter, DobleClic };

struct Lista {
    const char* que;
    std::function<QString()> abre;   // shows the list modally; the row handed back
    std::function<QTableView*(QDialog*)> rejilla;
    // False for the lists where a double click opens the card of the row and leaves the list open.
    bool dobleClicElige = true;
};

} // namespace

TEST(Eleccion, LaFilaResaltadaEsLaDevuelta)
{
    Eleccion ano;
    ano.guionDeDialogos();
    // Returns a function that opens the shared tables form for one type. It keeps the bare
    // pointer, which is fine for the string literals passed here. The code is read after the modal
    // call returns.
    auto tablas = [](const char* tipo) {
        return [tipo] {
            MuestraTablas->Tipo = QString::fromLatin1(tipo);
            MuestraModal(MuestraTablas.get());
            return MuestraTablas->Codigo;
        };
    };
    auto browse = [](QDialog* d) { return d->findChild<QTableView*>(); };
    const std::vector<Lista> listas = {
        {"terceros", tablas("T"), browse, false},
        {"bancos", tablas("B"), browse, false},
        {"proyectos", tablas("P"), browse, false},
        {"conceptos no presupuestarios",
         [] {
             // The form is shared, so what an earlier opening left in these two is cleared before
             // it is shown.
             MuestraSubNP->Modo.clear();
             MuestraSubNP->Cuentas.clear();
             MuestraModal(MuestraSubNP.get());
             return MuestraSubNP->Codigo;
         },
         browse},
        {"partidas",
         [] {
             QString partida = QStringLiteral("1.221.00"), nombre;
             // A cancelled choice gives an empty string, which can't match the highlighted row.
             return ServicioEligePartida()(true, partida, nombre) ? partida : QString();
         },
         browse},
        {"clasificacion",
         [] {
             // The levels nest (1, then 2, 22, 221) and choose which subconcepts are listed.
             // Subconcepto is cleared so that what comes back was set by this opening.
             TMuestraClasificacion* s = MuestraSubconceptos.get();
             s->Tipo = QStringLiteral("G");
             s->Grupo = QStringLiteral("1");
             s->Capitulo = QStringLiteral("2");
             s->Articulo = QStringLiteral("22");
             s->Concepto = QStringLiteral("221");
             s->Subconcepto.clear();
             MuestraModal(s);
             return s->Subconcepto;
         },
         [](QDialog* d) { return static_cast<TMuestraClasificacion*>(d)->Browse; }},
        {"presupuestos cerrados",
         [] {
             // The list shows the year first; the entry chosen is told by it.
             const long long r = EligeCerrado(QStringLiteral("Seleccione"), QStringLiteral("\"PCDOGAP\""));
             // The entry number is turned into its year because the highlighted text is taken from
             // the first column, which is the year in this list.
             return AnoPrueba::valor("SELECT EJERCICIO FROM ASIENTOS WHERE REGISTRO = ?", {r});
         },
         browse, false},
    };
    for (const Lista& l : listas) {
        for (Via via : {Via::AltA, Via::ClicAceptar, Via::EnterEnAceptar, Via::CtrlEnter, Via::DobleClic}) {
            SCOPED_TRACE(std::string(l.que) + " via " + std::to_string(int(via)));
            QString resaltada;
            QString abierta;   // the code a card was opened on
            // Queued before the list is opened, because abre() does not return until the list
            // closes. It holds references to the locals of this turn of the loop.
            ano.dialogos.push_back([&](QDialog* d) {
                QTableView* v = l.rejilla(d);
                ASSERT_TRUE(v);
                // The third row matters: if Enter moved the highlight down once more, it would
                // land on row 2 and the checks below would show it.
                ASSERT_GE(v->model()->rowCount(), 3);
                const int c = ultimaColumnaVisible(v);
                QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, centro(v, 0, c));
                QTest::keyClick(v, Qt::Key_Down);
                QTest::keyClick(v, Qt::Key_Return);
                QApplication::processEvents();
                // Selection and current index are separate in Qt and could part after the Enter,
                // so both must be on row 1.
                const QModelIndexList marcadas = v->selectionModel()->selectedRows();
                ASSERT_EQ(marcadas.size(), 1);
                EXPECT_EQ(marcadas[0].row(), 1);
                EXPECT_EQ(v->currentIndex().row(), 1);
                resaltada = v->model()->index(1, 0).data().toString().trimmed();
                // The double click will open a second dialog while this handler is still running,
                // so the handler for that card has to be queued before the click.
                if (via == Via::DobleClic && !l.dobleClicElige)
                    ano.dialogos.push_back([&](QDialog* ficha) {
                        if (auto* m = qobject_cast<TFichaMaestra*>(ficha))
                            abierta = m->Clave;
                        else if (auto* a = qobject_cast<TFormaAsiento*>(ficha))   // an opening entry
                            abierta = AnoPrueba::valor("SELECT EJERCICIO FROM ASIENTOS WHERE REGISTRO = ?",
                                                       {a->Registro});
                    });
                switch (via) {
                case Via::AltA: QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::AltModifier); break;
                case Via::ClicAceptar: QTest::mouseClick(aceptar(d), Qt::LeftButton); break;
                case Via::EnterEnAceptar:
                    aceptar(d)->setFocus(Qt::TabFocusReason);
                    QTest::keyClick(aceptar(d), Qt::Key_Return);
                    break;
                case Via::CtrlEnter:
                    // From the grid, the keyboard's way back to it after Enter.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
                    EXPECT_EQ(QApplication::focusWidget(), v);
                    QTest::keyClick(v, Qt::Key_Return, Qt::ControlModifier);
                    break;
                case Via::DobleClic:
                    // The plain click comes first, as with a real mouse, on the row already
                    // highlighted.
                    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, centro(v, 1, c));
                    QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, centro(v, 1, c));
                    break;
                }
                if (via == Via::DobleClic && !l.dobleClicElige) {
                    // A maintenance list opens the card of the row instead.
                    EXPECT_FALSE(abierta.isEmpty());
                    // The list is still open behind the card, and abre() would not return until it
                    // is closed.
                    d->done(QDialog::Accepted);
                }
                espera([d] { return !d->isVisible(); });
                EXPECT_FALSE(d->isVisible());
            });
            const QString devuelta = l.abre();
            // A failed ASSERT in the handler leaves just the handler, not the test; an empty text
            // here stops the test in that case.
            ASSERT_FALSE(resaltada.isEmpty());
            if (via == Via::DobleClic && !l.dobleClicElige)
                EXPECT_EQ(abierta, resaltada);
            else
                EXPECT_EQ(devuelta.trimmed(), resaltada);
            // Drops any handler that was not used, since those queued refer to locals that end
            // with this turn.
            ano.dialogos.clear();
        }
    }
}
