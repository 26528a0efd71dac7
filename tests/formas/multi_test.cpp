// Entries spread over several budget lines, and the final application of
// expense and income.
#include "Formas.h"

#include "budget/FichaAplicaGasto.h"
#include "budget/FichaMultiGasto.h"

#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// Answers the next line dialogs in order: (line typed, amount), or cancel.
struct Lineas {
    AnoFormas& ano;
    // Taken from the front, one for each dialog that opens; an empty queue means the next dialog
    // is cancelled.
    std::deque<std::pair<QString, QString>> respuestas;
    QStringList vistas;   // "caption|Partida|Importe" each dialog opened with
    explicit Lineas(AnoFormas& a) : ano(a)
    {
        // The handler captures this, so the object has to stay where it is, neither copied nor
        // moved, for as long as dialogs may open.
        ano.alModal = [this](QDialog* d) {
            auto* p = qobject_cast<TPartidaMulti*>(d);
            if (!p)
                return int(QDialog::Rejected);
            // Noted before anything is typed, so it holds what the form passed to the dialog:
            // empty values for a new line, the stored code and amount for a change.
            vistas << p->windowTitle() + "|" + p->Partida + "|" + p->Importe;
            p->show();
            if (respuestas.empty()) {
                p->reject();
                return p->result();
            }
            auto [linea, importe] = respuestas.front();
            // Removed before typing, so a line that is refused is not offered again to the next
            // dialog.
            respuestas.pop_front();
            // Expense lines have a group and income lines do not. "1.221.00" is split into group
            // "1" and line "221.00", skipping the point, while "112.00" is typed whole.
            if (p->Linea->nGetGrupo)
                AnoFormas::teclea(p->Linea->nGetGrupo, linea.left(1));
            AnoFormas::teclea(p->Linea->nGetPartida, p->Linea->nGetGrupo ? linea.mid(2) : linea);
            AnoFormas::teclea(p->nReconocido, importe);
            QTest::mouseClick(p->BtnAceptar, Qt::LeftButton);
            // A refused line leaves the dialog open. It is closed as cancelled, so the caller gets
            // a result and adds no row.
            if (p->isVisible())
                p->reject();
            return p->result();
        };
    }
    // The answer is queued first because the click opens the dialog and runs the handler before it
    // returns.
    void anade(TFormaMulti* f, const QString& linea, const QString& importe)
    {
        respuestas.push_back({linea, importe});
        QTest::mouseClick(f->BtnAniadir, Qt::LeftButton);
    }
};

// Reads the text the user sees, with two decimals ("50,50"), unlike Ranuras, which reads the
// stored amounts ("50,5").
QStringList Filas(TFormaMulti* f)
{
    QStringList l;
    for (int r = 0; r < f->Browse->rowCount(); ++r)
        l << f->Browse->item(r, 0)->text() + "|" + f->Browse->item(r, 1)->text();
    return l;
}

// An unused slot comes out as "=0": an empty code and a zero amount.
QStringList Ranuras(const TablaLineas& t)
{
    QStringList l;
    for (const LineaMulti& s : t)
        l << s.Codigo + "=" + s.Importe;
    return l;
}

// Fills what the entry needs besides its lines. The recognised amount is not typed, since the form
// adds it up from the lines.
void Cabecera(TFormaMulti* f)
{
    AnoFormas::teclea(f->edDescripcion, "multi");
    AnoFormas::teclea(f->nGetTercero, "12");
    AnoFormas::teclea(f->nGetTesoreria, "5711");
}

TEST(MultiGasto, LineasYAsiento)
{
    AnoFormas ano;
    Lineas lineas(ano);
    TMultiGasto& f = *MultiGasto;
    AnoFormas::muestra(&f, "A");
    Cabecera(&f);
    lineas.anade(&f, "1.221.00", "100");
    lineas.anade(&f, "1.222.00", "50,5");
    AnoFormas::teclea(f.nSegSocial, "10");
    AnoFormas::teclea(f.nIrpf, "5");
    // The lines give 100 + 50,5 = 150,5, and the two deductions leave 150,5 - 10 - 5 = 135,5.
    EXPECT_EQ(f.nReconocido->value(), Importe::desdeTexto("150,5"));
    EXPECT_EQ(f.nLiquido->value(), Importe::desdeTexto("135,5"));
    EXPECT_EQ(Filas(&f), (QStringList{"1.221.00  Linea 221.00|100,00", "1.222.00  Linea 222.00|50,50"}));

    // The same line again is refused.
    lineas.anade(&f, "1.221.00", "7");
    EXPECT_EQ(ano.mensajes().last(), "Ya existe la partida en el apunte");
    EXPECT_EQ(f.Browse->rowCount(), 2);

    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    const int r = f.Registro;
    EXPECT_EQ(AnoPrueba::asiento(r, "OPERACION"), "PCTEGAM");
    // A spread entry leaves PARTIDA empty and puts its lines in PARTIDA2 to PARTIDA9, one column
    // pair for each of the eight slots.
    EXPECT_EQ(AnoPrueba::asiento(r, "PARTIDA"), "");
    EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEA"), "150,5");
    EXPECT_EQ(AnoPrueba::asiento(r, "IMPORTEB"), "135,5");
    EXPECT_EQ(AnoPrueba::asiento(r, "TIPOPAGO"), "1");
    EXPECT_EQ(AnoPrueba::asiento(r, "FECHAB"), "15/03/2013");
    // The codes are stored without points, after a letter and the group: 1.221.00 becomes G122100.
    // A null in one of these columns would turn the whole concatenation null, so the match also
    // shows that unused slots hold an empty code and 0.
    EXPECT_EQ(AnoPrueba::valor("SELECT PARTIDA2 || '=' || IMPORTE2 || ' ' || PARTIDA3 || '=' || IMPORTE3 || ' ' "
                               "|| PARTIDA4 || '=' || IMPORTE4 || ' ' || PARTIDA9 || '=' || IMPORTE9 "
                               "FROM ASIENTOS WHERE REGISTRO = ?", {r}),
              "G122100=100 G122200=50,5 =0 =0");

    // Loading it again skips nothing but the empty slots.
    AnoFormas::muestra(&f, "M", "", r);
    EXPECT_EQ(Filas(&f).size(), 2);
    EXPECT_EQ(f.nLiquido->value(), Importe::desdeTexto("135,5"));
    f.hide();
}

TEST(MultiGasto, CambiarYBorrarConservanElOrden)
{
    AnoFormas ano;
    Lineas lineas(ano);
    TMultiGasto& f = *MultiGasto;
    AnoFormas::muestra(&f, "A");
    Cabecera(&f);
    lineas.anade(&f, "1.221.00", "100");
    lineas.anade(&f, "1.222.00", "20");
    lineas.anade(&f, "3.226.09", "-20");
    // A negative line is accepted and counts with its sign: 100 + 20 - 20 = 100.
    EXPECT_EQ(f.nReconocido->value(), Importe::desdeEntero(100));

    // Row 1 into the line of row 2: refused, naming both rows.
    f.Browse->setCurrentCell(0, 0);
    lineas.respuestas.push_back({"1.222.00", "5"});
    QTest::mouseClick(f.BtnModificar, Qt::LeftButton);
    EXPECT_EQ(lineas.vistas.last(), "Modificar Partida|G122100|100");
    EXPECT_EQ(ano.mensajes().last(), "Ya existe la partida en el apunte. Línea: 1. Ya está en la línea: 2");
    // Its own line with another amount: changed in place.
    lineas.respuestas.push_back({"1.221.00", "90"});
    // The row being changed does not count as a duplicate of itself. The total becomes 90 + 20 -
    // 20 = 90.
    QTest::mouseClick(f.BtnModificar, Qt::LeftButton);
    EXPECT_EQ(f.nReconocido->value(), Importe::desdeEntero(90));

    // Deleting row 1 moves the others up, slots with them.
    ano.ui.respuestas.push_back(mrOk);
    // The confirmation queued above is used up by the click on delete. What remains is 20 - 20 =
    // 0, which sets up the refusal below.
    f.Browse->setCurrentCell(0, 0);
    QTest::mouseClick(f.BtnBorrar, Qt::LeftButton);
    EXPECT_EQ(Ranuras(LineasGasto).mid(0, 3), (QStringList{"G122200=20", "G322609=-20", "=0"}));
    EXPECT_EQ(f.nReconocido->value(), Importe());
    // Lines summing to 0 are refused with the recognised-amount message.
    AnoFormas::acepta(&f);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(ano.mensajes().last(), "El importe reconocido no puede ser igual o inferior a cero.");
    // A cancelled deletion changes nothing.
    ano.ui.respuestas.push_back(mrCancel);
    QTest::mouseClick(f.BtnBorrar, Qt::LeftButton);
    EXPECT_EQ(f.Browse->rowCount(), 2);
    f.hide();
}

TEST(MultiGasto, OchoLineasComoMaximoYCompactado)
{
    TablaLineas t;
    // Slots 0, 2 and 3 stay empty, so compacting has to close a gap at the start and another in
    // the middle while keeping G1 before G4.
    t[1] = {"G1", "1"};
    t[4] = {"G4", "4"};
    CompactaLineas(t);
    EXPECT_EQ(Ranuras(t).mid(0, 3), (QStringList{"G1=1", "G4=4", "=0"}));
    // The position counts from 1: G4 sits in index 1 and is reported as 2. An empty code gives -1
    // even though there are empty slots it would match.
    EXPECT_EQ(BuscaLinea(t, "G4"), 2);
    EXPECT_EQ(BuscaLinea(t, ""), -1);

    AnoFormas ano;
    Lineas lineas(ano);
    TMultiGasto& f = *MultiGasto;
    AnoFormas::muestra(&f, "A");
    for (int i = 0; i < 8; ++i) {
        // The budget line must exist before it is typed. The loop makes 2.210.00 to 2.217.00,
        // eight different codes, so none is refused as repeated.
        AnoPrueba::gasto("2", QStringLiteral("%1.00").arg(210 + i), QStringLiteral("Linea"));
        lineas.anade(&f, QStringLiteral("2.%1.00").arg(210 + i), "1");
    }
    EXPECT_EQ(f.Browse->rowCount(), 8);
    // Emptied so that a list still empty after the click means that no dialog opened at all.
    lineas.vistas.clear();
    QTest::mouseClick(f.BtnAniadir, Qt::LeftButton);   // a ninth: nothing opens
    EXPECT_TRUE(lineas.vistas.isEmpty());
    f.hide();
}

TEST(MultiIngreso, LineasYAsiento)
{
    AnoFormas ano;
    Lineas lineas(ano);
    TMultiIngreso& f = *MultiIngreso;
    AnoFormas::muestra(&f, "A");
    Cabecera(&f);
    lineas.anade(&f, "112.00", "300");
    lineas.anade(&f, "113.00", "200");
    // 35 is not 10 % of 500: the rate is a default filled in for a VAT amount without one, not
    // worked out from the figures. IMPORTEB is 500 + 35 = 535.
    AnoFormas::teclea(f.nIva, "35");
    EXPECT_EQ(f.CbIVA->Texto(), "10");
    AnoFormas::acepta(&f);
    ASSERT_FALSE(f.isVisible());
    const int r = f.Registro;
    // Income codes carry a blank where expense codes have the group, as in "I 11200".
    EXPECT_EQ(AnoPrueba::valor("SELECT OPERACION || '|' || IMPORTEA || '|' || IMPORTEB || '|' || PARTIDA2 || '='"
                               " || IMPORTE2 || '|' || PARTIDA3 || '=' || IMPORTE3 || '|' || TIPOPAGO "
                               "FROM ASIENTOS WHERE REGISTRO = ?", {r}),
              "PCTEIAM|500|535|I 11200=300|I 11300=200|1");
}

TEST(Aplicacion, GastoEIngreso)
{
    AnoFormas ano;
    struct Caso {
        TFormaAplica* f;
        const char* linea;
        const char* operacion, *cuenta, *tipoDefecto;
    };
    const Caso casos[] = {
        {AplicaGasto.get(), "1.221.00", "PCTEGAD", "5550", "21"},
        {AplicaIngreso.get(), "112.00", "PCTEIAD", "5540", "10"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.operacion);
        TFormaAplica* f = c.f;
        // Shows the form again as a new entry each time, so the second call starts clean after the
        // refusals of the first.
        auto rellena = [&] {
            AnoFormas::muestra(f, "A");
            AnoFormas::teclea(f->edDescripcion, "aplicacion");
            if (f->Linea->nGetGrupo)
                AnoFormas::teclea(f->Linea->nGetGrupo, QString(c.linea).left(1));
            AnoFormas::teclea(f->Linea->nGetPartida, f->Linea->nGetGrupo ? QString(c.linea).mid(2) : c.linea);
            AnoFormas::teclea(f->nReconocido, "40");
            AnoFormas::teclea(f->nIva, "4");
            AnoFormas::teclea(f->nGetTercero, "12");
        };
        rellena();
        // The same 4 on 40 gives 21 for the expense and 10 for the income, so the rate depends on
        // the form and not on the amounts.
        EXPECT_EQ(f->CbIVA->Texto(), c.tipoDefecto);
        // No third party: refused on it.
        f->nGetTercero->Limpia();
        AnoFormas::acepta(f);
        EXPECT_EQ(f->FocoRechazo(), f->nGetTercero);
        // Amount 0 on the lock date: the expense tells the lock, the income the amount.
        FechaBloqueo = "15/03/2013";
        // The third party is put back, which leaves two faults, the locked date and the zero
        // amount. Where the focus lands tells which one each form checks first.
        AnoFormas::teclea(f->nGetTercero, "12");
        f->nReconocido->setValue({});
        // Messages of the previous refusal are dropped, so the check below sees those of this
        // attempt.
        ano.ui.vistos.clear();
        AnoFormas::acepta(f);
        const bool gasto = f == AplicaGasto.get();
        // The two controls are of different classes, so one is cast to QWidget for the conditional
        // to have a single type.
        EXPECT_EQ(f->FocoRechazo(), gasto ? static_cast<QWidget*>(f->FechaReconoc) : f->nReconocido);
        EsperaAviso(ano.mensajes(), f->FocoRechazo(),
                    gasto ? QStringList{"Movimientos bloqueados por fecha"} : QStringList{});
        // The lock is shared state: left in place, it would refuse the valid entry below and the
        // next case.
        FechaBloqueo.clear();
        f->hide();

        rellena();
        AnoFormas::acepta(f);
        ASSERT_FALSE(f->isVisible());
        // The two empty fields are TIPOPAGO and TESORERIA, as no treasury account was typed.
        // IMPORTEA is the 40 without the 4 of VAT.
        EXPECT_EQ(AnoPrueba::valor("SELECT OPERACION || '|' || PARTIDA2 || '|' || TIPOPAGO || '|' || TESORERIA "
                                   "|| '|' || IMPORTEA || '|' || TIPOIVA FROM ASIENTOS WHERE REGISTRO = ?",
                                   {f->Registro}),
                  QString("%1|%2|||40|%3").arg(c.operacion, c.cuenta, c.tipoDefecto));
    }
}

} // namespace
