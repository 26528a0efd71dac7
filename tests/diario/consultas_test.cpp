// The query generator: each field as (fragment, bound value), and the
// browser's list narrowed by a real run.
#include "Diario.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "core/controls/Get.h"
#include "core/controls/GetMasked.h"
#include "journal/FichaGeneraConsultas.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// Types each character as its key: accented letters too, which QTest's
// ASCII table lacks (a Latin-1 letter's key code is its capital's).
void tecleaTexto(QWidget* w, const QString& texto)
{
    // The key code is the capital's, but the text carries the character as given, so typing "ú"
    // sends the key of "Ú" with the text "ú".
    for (const QChar c : texto)
        QTest::sendKeyEvent(QTest::Click, w, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
}

// Flattens each condition to "fragment | value ; value", so a whole vector compares, order
// included, as one QStringList. A condition with no bound value keeps the separator and its
// trailing space, as in "OPERACION LIKE 'NP%' | ".
QStringList vistas(const std::vector<CondicionConsulta>& c)
{
    QStringList l;
    for (const auto& k : c) {
        QStringList v;
        for (const auto& x : k.valores)
            v << x.text();
        l << k.fragmento + " | " + v.join(" ; ");
    }
    return l;
}

} // namespace

class Consultas : public Diario {
protected:
    // Hands out the one shared dialog, shown and reset. The reset matters because the table of
    // cases reuses it: without it the description typed in one case would still add its condition
    // in the next.
    TGeneraConsultas* g()
    {
        GeneraConsultas->show();
        QApplication::processEvents();
        GeneraConsultas->IniciaControles();
        return GeneraConsultas.get();
    }
    // A dialog still on screen is closed before the base class takes its own things down, since
    // g() shows it and a test can end without closing it.
    void TearDown() override
    {
        if (GeneraConsultas->isVisible())
            GeneraConsultas->reject();
        Diario::TearDown();
    }
};

TEST_F(Consultas, CadaCampoSuCondicion)
{
    // 4190 is one of the shipped accounts; 4191 is not.
    tercero("0000000012", "PROVEEDOR");
    // One row of the table: the name printed on failure, the step that fills the dialog, and the
    // expected conditions in the form vistas() gives.
    struct Caso {
        const char* nombre;
        std::function<void(TGeneraConsultas*)> rellena;
        QStringList condiciones;
    };
    // Shows how input becomes a bound value. The description is trimmed and wrapped in %, its
    // quotes left as typed because it is bound. Group "2" with "22100" gives "G222100%", no group
    // gives "G22100%", and income has a space there: "I 11200%". The Exit handlers are called by
    // hand and resolve what was typed: "12" becomes 0000000012 and "5701" becomes 5700000001. An
    // unknown NP account falls back to every NP operation, while an unknown third party, like a
    // zero amount, adds no condition.
    const Caso casos[] = {
        {"vacío", [](TGeneraConsultas*) {}, {}},
        {"descripción con comillas y %",
         [](TGeneraConsultas* d) { d->edDescripcion->setText("  A\"B%C' "); },
         {"PLIEGA_ES_CI(DESCRIPCION) LIKE PLIEGA_ES_CI(?) | %A\"B%C'%"}},
        {"grupo y concepto",
         [](TGeneraConsultas* d) { d->CBTipoMov->setCurrentIndex(1); d->nGetGrupo->setText("2"); d->nGetPartida->SetText("22100"); },
         {"PARTIDA LIKE ? | G222100%"}},
        {"solo el grupo",
         [](TGeneraConsultas* d) { d->CBTipoMov->setCurrentIndex(1); d->nGetGrupo->setText("2"); },
         {"PARTIDA LIKE ? | G2%"}},
        {"concepto sin grupo",
         [](TGeneraConsultas* d) { d->CBTipoMov->setCurrentIndex(1); d->nGetPartida->SetText("22100"); },
         {"PARTIDA LIKE ? | G22100%"}},
        {"ingresos",
         [](TGeneraConsultas* d) { d->CBTipoMov->setCurrentIndex(2); d->nGetPartida->SetText("11200"); },
         {"PARTIDA LIKE ? | I 11200%"}},
        {"cuenta NP que existe",
         [](TGeneraConsultas* d) { d->CBTipoMov->setCurrentIndex(3); d->nGetNP->setText("4190"); d->nGetNPExit(); },
         {"PARTIDA2 = ? | 4190"}},
        {"cuenta NP que no existe",
         [](TGeneraConsultas* d) { d->CBTipoMov->setCurrentIndex(3); d->nGetNP->setText("4191"); d->nGetNPExit(); },
         {"OPERACION LIKE 'NP%' | "}},
        {"importe negativo",
         [](TGeneraConsultas* d) { d->importe->setValue(Importe::desdeTexto("-50")); },
         {"(IMPORTEA = ? OR IMPORTEB = ?) | -50 ; -50"}},
        {"importe con decimales",
         [](TGeneraConsultas* d) { d->importe->setValue(Importe::desdeTexto("1234,5")); },
         {"(IMPORTEA = ? OR IMPORTEB = ?) | 1234,5 ; 1234,5"}},
        {"importe 0", [](TGeneraConsultas* d) { d->importe->setValue(Importe()); }, {}},
        {"tercero encontrado",
         [](TGeneraConsultas* d) { d->nGetTercero->setText("12"); d->nGetTerceroExit(); },
         {"TERCERO = ? | 0000000012"}},
        {"tercero que no existe",
         [](TGeneraConsultas* d) { d->nGetTercero->setText("13"); d->nGetTerceroExit(); }, {}},
        {"tesorería",
         [](TGeneraConsultas* d) { d->nGetTesoreria->setText("5701"); d->nGetTesoreriaExit(); },
         {"TESORERIA = ? | 5700000001"}},
    };
    // The treasury case looks this row up, so it has to exist before the loop runs the lambdas.
    AnoPrueba::fila("BANCOS", {{"CODIGO", "5700000001"}, {"NOMBRE", "BANCO UNO"}});
    for (const Caso& c : casos) {
        auto* d = g();
        c.rellena(d);
        d->CreaCondiciones();
        EXPECT_EQ(vistas(d->ParteSql), c.condiciones) << c.nombre;
    }
    // Closing by any button builds them.
    auto* d = g();
    d->edDescripcion->setText("X");
    // CreaCondiciones is not called here, and ParteSql still held the treasury condition of the
    // last case, so "%X%" can only come from closing the dialog.
    d->reject();
    EXPECT_EQ(vistas(d->ParteSql), QStringList{"PLIEGA_ES_CI(DESCRIPCION) LIKE PLIEGA_ES_CI(?) | %X%"});
}

TEST_F(Consultas, UnaEjecucionEstrechaLaLista)
{
    // Entry 1 differs from the others in sign, entry 3 in date, and entry 4 has an operation the
    // browser is not opened with, so it must stay out of every result even where its amount and
    // text match.
    asiento(1, "PCTEGRO", QDate(2013, 3, 1), "50", {{"DESCRIPCION", "MATERIAL 50% OFICINA"}});
    asiento(2, "PCTEGRO", QDate(2013, 3, 1), "-50", {{"DESCRIPCION", "MATERIAL \"OFICINA\""}});
    asiento(3, "PCTEGPO", QDate(2013, 3, 2), "-50", {{"DESCRIPCION", "MATERIAL OFICINA"}});
    asiento(4, "NPGASTO", QDate(2013, 3, 1), "-50", {{"DESCRIPCION", "MATERIAL OFICINA"}});
    auto* b = abre("\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", "G");
    auto consulta = [&](std::function<void(TGeneraConsultas*)> rellena) {
        // The action plays the user in the dialog that the click opens, so it is queued before
        // BtnConsultaClick.
        acciones.push_back([rellena](QDialog* d) {
            auto* gc = static_cast<TGeneraConsultas*>(d);
            rellena(gc);
            gc->accept();
            return int(QDialog::Accepted);
        });
        b->BtnConsultaClick();
        return registros(b);
    };
    // Nothing filled: the browser's codes again, in date and number order.
    EXPECT_EQ(consulta([](TGeneraConsultas*) {}), (QList<long long>{1, 2, 3}));
    // The sign counts: entry 1, with 50, is left out.
    EXPECT_EQ(consulta([](TGeneraConsultas* d) { d->importe->setValue(Importe::desdeTexto("-50")); }),
              (QList<long long>{2, 3}));
    EXPECT_EQ(consulta([](TGeneraConsultas* d) { d->edDescripcion->setText("\"OFICINA\""); }), QList<long long>{2});
    // The % typed stays a wildcard.
    EXPECT_EQ(consulta([](TGeneraConsultas* d) { d->edDescripcion->setText("MATERIAL%OFICINA"); }),
              (QList<long long>{1, 2, 3}));
    // Leaves the list at entry 3 alone, which the two checks below rely on to see that nothing
    // changed.
    EXPECT_EQ(consulta([](TGeneraConsultas* d) { d->Fecha->SetText("02/03/2013"); }), QList<long long>{3});
    // An incomplete date is told and the list stays as it was.
    ui.vistos.clear();
    // The {3} is the previous result kept, not a new match: the year is blank, so no search
    // replaces the list.
    EXPECT_EQ(consulta([](TGeneraConsultas* d) { d->Fecha->SetText("02/03/    "); }), QList<long long>{3});
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_EQ(ui.vistos[0].texto, QString("Fecha no válida"));
    // Cancelled: nothing changes.
    acciones.push_back([](QDialog*) { return int(QDialog::Rejected); });
    b->BtnConsultaClick();
    EXPECT_EQ(registros(b), QList<long long>{3});
}

// What is typed is compared with case and accents folded, as the lists'
// type-ahead compares names; "Ñ" stays a letter of its own.
TEST_F(Consultas, LaDescripcionSinMayusculasNiAcentos)
{
    // The texts mix case and accents on both sides of the comparison. "OTOÑO" does not contain
    // "AÑO", so "año" finds only entry 5.
    asiento(1, "PCTEGRO", QDate(2013, 3, 1), "10", {{"DESCRIPCION", "Factura de alumbrado público, enero"}});
    asiento(2, "PCTEGPO", QDate(2013, 3, 2), "10", {{"DESCRIPCION", "PAGO DEL ALUMBRADO PÚBLICO"}});
    asiento(3, "PCTEGRO", QDate(2013, 3, 3), "10", {{"DESCRIPCION", "SUMINISTRO ELÉCTRICO DE LA CASA CONSISTORIAL"}});
    asiento(4, "PCTEGRO", QDate(2013, 3, 4), "10", {{"DESCRIPCION", "PODA DE OTOÑO"}});
    asiento(5, "PCTEGRO", QDate(2013, 3, 5), "10", {{"DESCRIPCION", "OBRA DEL AÑO PASADO"}});
    auto* b = abre("\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", "G");
    // Goes through real key and mouse events instead of setText and accept, so the dialog must be
    // shown and the field focused before typing. The click closes the dialog, and result() passes
    // on how it ended.
    auto busca = [&](const QString& tecleado) {
        acciones.push_back([tecleado](QDialog* d) {
            auto* gc = static_cast<TGeneraConsultas*>(d);
            gc->show();
            QApplication::processEvents();
            gc->edDescripcion->setFocus();
            tecleaTexto(gc->edDescripcion, tecleado);
            QTest::mouseClick(gc->BtnAceptar, Qt::LeftButton);
            return gc->result();
        });
        b->BtnConsultaClick();
        return registros(b);
    };
    EXPECT_EQ(busca("alumbrado"), (QList<long long>{1, 2}));
    EXPECT_EQ(busca("publico"), (QList<long long>{1, 2}));
    EXPECT_EQ(busca("electrico"), QList<long long>{3});
    EXPECT_EQ(busca("Eléctrico de la"), QList<long long>{3});
    EXPECT_EQ(busca("otoño"), QList<long long>{4});
    // If "Ñ" were folded to "N", entry 5 would turn up here.
    EXPECT_EQ(busca("ano"), QList<long long>{});
    EXPECT_EQ(busca("año"), QList<long long>{5});
}

// Conditions no index serves are searched in one pass of the journal: the
// list is the one the date order gives, read forwards, backwards, from the
// end or from an entry; a long journal shows the search's progress, and
// "Cancelar" stops it with the list as it was.
TEST_F(Consultas, LaBusquedaDaLaListaDeSiempreYSePuedeCancelar)
{
    const char* ops[] = {"PCTEGRO", "NPGASTO", "PCTEGPO", "PCTEGRP", "PCTEGRO"};
    {
        db::Transaction t(RutaDatos);
        // Numbers up to 60,000: the search goes in several stretches of them.
        for (int i = 1; i <= 700; ++i) {
            // Numbers run from 1 to 600 and then jump to 48,080 (601 * 80), rising by 80 up to
            // 56,000, so the search also crosses a long gap.
            const int r = i <= 600 ? i : i * 80;
            // Dates are scattered over 40 days so that date order is not number order: entry 1
            // falls on 7 February and entry 2 on 4 February. Every 53rd entry has no date.
            asiento(r, ops[i % 5], i % 53 == 0 ? QDate() : QDate(2013, 1, 1).addDays(i * 37 % 40),
                    i % 7 == 0 ? "123,45" : "1",
                    {{"DESCRIPCION", i % 3 == 0 ? QString("Material de OFICINA %1").arg(i) : QString("OTRO %1").arg(i)}});
        }
        t.commit();
    }
    const CondicionConsulta descripcion{"PLIEGA_ES_CI(DESCRIPCION) LIKE PLIEGA_ES_CI(?)", {QString("%oficina%")}};
    // The value is bound twice because the fragment has two placeholders.
    const CondicionConsulta importe{"(IMPORTEA = ? OR IMPORTEB = ?)", {QString("123,45"), QString("123,45")}};
    const CondicionConsulta fecha{"FECHAA BETWEEN ? AND ?", {QDate(2013, 1, 5), QDate(2013, 1, 20)}};
    struct Caso {
        std::vector<CondicionConsulta> condiciones;
        QStringList codigos;
    };
    const QStringList gastos{"PCTEGRO", "PCTEGPO", "PCTEGRP"};
    // The last case is the narrowest: both conditions need i divisible by 21 and NPGASTO needs i %
    // 5 == 1, which as first written gives seven entries (21, 126, ... 651).
    const Caso casos[] = {{{descripcion}, {}}, {{importe}, {}}, {{descripcion}, gastos}, {{importe, fecha}, {"PCTEGRO"}},
                          {{descripcion, importe}, {"NPGASTO"}}};
    auto* b = abre("");
    TModeloAsientos* m = b->Consulta();
    for (const Caso& c : casos) {
        // Builds the reference query by hand. "WHERE 1" lets every condition be added with AND,
        // and the values are gathered in fragment order because they bind by position.
        QString donde = "WHERE 1";
        std::vector<db::Value> valores;
        for (const auto& k : c.condiciones) {
            donde += " AND (" + k.fragmento + ")";
            valores.insert(valores.end(), k.valores.begin(), k.valores.end());
        }
        if (!c.codigos.isEmpty())
            donde += " AND OPERACION IN ('" + c.codigos.join("','") + "')";
        SCOPED_TRACE(donde.toStdString());
        QList<long long> todas;
        {
            // The expected list comes from a plain sorted query, independent of the model under
            // test. The block ends the query before the model opens and entries are deleted.
            db::Query q(RutaDatos, "SELECT REGISTRO FROM ASIENTOS " + donde + " ORDER BY FECHAA, REGISTRO");
            for (const auto& v : valores)
                q.addBind(v);
            for (q.open(); !q.eof(); q.next())
                todas << q.asInteger(0);
        }
        // Keeps first(), last() and the middle entry valid and distinct; an empty list would make
        // the checks below meaningless.
        ASSERT_GT(todas.size(), 3);
        ui.progresos.clear();
        ASSERT_TRUE(m->Abre(RutaDatos, c.condiciones, c.codigos));
        ASSERT_EQ(ui.progresos.size(), 1);
        EXPECT_TRUE(ui.progresos[0].cancelable);
        EXPECT_EQ(ui.progresos[0].avance, (QList<int>{1, 2, 3, 4}));
        EXPECT_TRUE(ui.progresos[0].cerrado);
        // The first row must be there as soon as Abre returns, before LeeTodo reads the rest.
        EXPECT_EQ(m->Registro(0), todas.first());
        m->LeeTodo();
        EXPECT_EQ(registros(b), todas);
        // From the end backwards, a page at a time.
        m->AlFinal();
        EXPECT_EQ(m->Registro(m->rowCount() - 1), todas.last());
        while (m->HayAntes())
            m->LeeAntes();
        EXPECT_EQ(registros(b), todas);
        // From an entry in the middle, and reopened after a change.
        m->AlFinal();
        const long long medio = todas[todas.size() / 2];
        // Alcanza returns a row, not an entry number, so it is turned back through Registro to
        // compare.
        EXPECT_EQ(m->Registro(m->Alcanza(medio)), medio);
        // Removes the last entry behind the model's back; Reabre must notice. The list is then
        // read both ways, since it may reopen with rows pending on either side.
        db::Query(RutaDatos, QString("DELETE FROM ASIENTOS WHERE REGISTRO = %1").arg(todas.last())).exec();
        m->Reabre();
        while (m->HayAntes())
            m->LeeAntes();
        m->LeeTodo();
        EXPECT_EQ(registros(b), todas.mid(0, todas.size() - 1));
        // Puts the number back with another date, amount and text, so the data shifts from case to
        // case; that is why each one recomputes its expected list.
        asiento(int(todas.last()), ops[todas.last() % 5], QDate(2013, 1, 30), "123,45",
                {{"DESCRIPCION", "OFICINA OTRA VEZ"}});
    }
    // Cancelled once the bar has moved: the list stays as it was, closed progress.
    m->Abre(RutaDatos, {descripcion});
    const QList<long long> antes = registros(b);
    ui.progresos.clear();
    // Cancels as soon as one step has been recorded, which is why the progress seen is exactly {1}
    // and not empty.
    ui.cancela = [](const UiGuionada::ProgresoVisto& p) { return !p.avance.isEmpty(); };
    EXPECT_FALSE(m->Abre(RutaDatos, {importe}));
    // The hook is removed so that no later progress is cancelled by it.
    ui.cancela = nullptr;
    ASSERT_EQ(ui.progresos.size(), 1);
    EXPECT_TRUE(ui.progresos[0].cancelado);
    EXPECT_EQ(ui.progresos[0].avance, QList<int>{1});
    EXPECT_TRUE(ui.progresos[0].cerrado);
    EXPECT_EQ(registros(b), antes);
}
