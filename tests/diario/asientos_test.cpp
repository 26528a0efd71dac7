// The journal browser: its columns, its two layouts, the dispatch of each
// family to its form, deletion and the list reopened on the edited row.
#include "Diario.h"
#include "budget/ShwCerrados.h"
#include "core/services/Pregunta.h"
#include "core/services/Comandos.h"
#include "core/forms/RegistroFormas.h"
#include "engine/Esquema.h"
#include "engine/TblUtils.h"
#include "engine/aLibros.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>
#include "platform/db/Transaction.h"

#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

namespace {

// The families of the browser with stand-in forms: each records what it was asked.
struct Llamada {
    int familia;
    QString modo, subtipo;
    long long registro, cerrado;
};
QList<Llamada> llamadas;
long long devuelve = -1;   // the REGISTRO a stand-in form reports written

const std::vector<std::pair<int, QStringList>>& familias()
{
    static const std::vector<std::pair<int, QStringList>> f = {
        {1, {"PCTEIRD", "PCTEIRC", "PCTEICD", "PCTEIBD", "PCTEIDR", "PCTEIDP", "PCTEIDV", "PCTEIDA"}},
        {2, {"PCTEIAM"}}, {3, {"PCTEIAD"}},
        {4, {"PCTEGRO", "PCTEGPO", "PCTEGRP", "PCTEGAO", "PCTEGRE", "PCTEGCO", "PCTEGAC"}},
        {5, {"PCTEGAM"}}, {6, {"PCTEGPD", "PCTEGRD"}}, {7, {"PCTEGAD"}},
        {8, {"PCDOI"}}, {9, {"PCDOG"}}, {10, {"NPIPA", "NPGPA"}}, {11, {"MCTRFCR"}}, {12, {"MCBAJAS"}},
        {13, {"MCMC"}}, {14, {"NPGASTO", "NPINGRE"}}, {15, {"NPMODIF"}}, {16, {"NPLQIVA"}},
        {17, {"NPPAIVA", "NPINIVA"}}, {18, {"NPMVINT"}}, {19, {"NPPADEU", "NPINDEU"}},
    };
    return f;
}

void registraSuplentes()
{
    for (const auto& [n, codigos] : familias())
        RegistraFamilia(NavegadorAsientos, n, codigos, [n = n](PeticionFamilia& p) {
            llamadas.append({n, p.modo, p.subtipo, p.registro, p.cerrado});
            p.registro = p.modo == "A" ? devuelve : p.registro;
        });
}

} // namespace

class Asientos : public Diario {
protected:
    void SetUp() override
    {
        llamadas.clear();
        devuelve = -1;
        registraSuplentes();
    }
};

TEST_F(Asientos, ColumnaImportePorCodigo)
{
    struct Caso {
        const char* operacion;
        AnoPrueba::Columnas columnas;
        const char* importe;
    };
    const Caso casos[] = {
        {"PCTEGRP", {{"IMPORTEIVA", "16"}, {"IMPORTEIRPF", "15"}, {"IMPORTESS", "0"}}, "101,00"},
        {"PCTEIRD", {{"IMPORTEIVA", "21"}, {"IMPORTESS", "1,5"}}, "119,50"},
        {"PCTEGAM", {{"IMPORTE2", "10"}, {"IMPORTE5", "20,25"}, {"IMPORTE9", "0,75"}}, "31,00"},
        {"PCTEIAM", {{"IMPORTE3", "1.5"}, {"IMPORTEIVA", "1"}}, "2,50"},
        {"PCTEGPD", {{"IMPORTEB", "50"}, {"IMPORTEIRPF", "10"}}, "140,00"},
        {"PCTEGRD", {{"IMPORTEB", "-5"}}, "95,00"},
        {"NPGASTO", {{"IMPORTEB", "50"}, {"IMPORTEIVA", "21"}}, "100,00"},
        {"MCMCRTE", {{"IMPORTEB", "7"}}, "100,00"},
        {"CIERRE", {{"IMPORTEIVA", "9"}}, "100,00"},
    };
    int r = 1;
    for (const Caso& c : casos)
        asiento(r++, c.operacion, QDate(2013, 3, 1), "100", c.columnas);
    auto* b = abre("");
    ASSERT_EQ(b->Consulta()->rowCount(), int(std::size(casos)));
    for (int i = 0; i < int(std::size(casos)); ++i)
        EXPECT_EQ(b->Consulta()->data(b->Consulta()->index(i, TModeloAsientos::ImporteCol), Qt::DisplayRole).toString(),
                  QString::fromLatin1(casos[i].importe))
            << casos[i].operacion;
}

TEST_F(Asientos, DiarioGeneralTodoEnOrdenYSinAniadir)
{
    asiento(1, "PCTEGRO", QDate(2013, 5, 2), "1");
    asiento(2, "CIERRE", QDate(2013, 12, 31), "0");
    asiento(3, "NPGASTO", QDate(2013, 5, 1), "2");
    asiento(4, "PCTEGPO", {}, "3", {{"FECHAB", QDate(2013, 1, 9)}});
    asiento(5, "PCTEIRD", QDate(2013, 5, 2), "4");
    auto* b = abre("");
    // A row without FECHAA comes first and shows FECHAB.
    EXPECT_EQ(registros(b), (QList<long long>{4, 3, 1, 5, 2}));
    EXPECT_EQ(b->Consulta()->data(b->Consulta()->index(0, 0), Qt::DisplayRole).toString(), "09/01/2013");
    EXPECT_TRUE(b->BtnAniadir->isHidden());
    EXPECT_FALSE(b->BtnAniadir->isEnabled());
    EXPECT_LT(b->BtnConsulta->x(), b->BtnModificar->x());

    b->hide();
    b = abre("\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", "G");
    EXPECT_EQ(registros(b), (QList<long long>{4, 1}));
    EXPECT_FALSE(b->BtnAniadir->isHidden());
    EXPECT_LT(b->BtnAniadir->x(), b->BtnModificar->x());
    EXPECT_GT(b->BtnConsulta->x(), b->BtnDocumento->x());
}

// At any height the grid shows whole rows, no last row cut to a strip, and
// the buttons stay inside the window.
TEST_F(Asientos, LaRejillaMuestraFilasEnterasACualquierAltura)
{
    for (int i = 1; i <= 60; ++i)
        asiento(i, "PCTEGRO", QDate(2013, 5, 2), "1");
    auto* b = abre("");
    const int fila = b->Browse->verticalHeader()->defaultSectionSize();
    for (const auto [ancho, alto] : {std::pair{664, 373}, {664, 374}, {600, 389}, {664, 392}, {664, 455},
                                     {700, 517}, {900, 611}, {664, 681}, {700, 789}}) {
        b->resize(ancho, alto);
        QApplication::processEvents();
        SCOPED_TRACE(alto);
        EXPECT_EQ(b->height(), alto);
        EXPECT_EQ(b->Browse->viewport()->height() % fila, 0) << b->Browse->viewport()->height();
        EXPECT_GE(b->Browse->viewport()->height(), 10 * fila);
        EXPECT_LE(b->BtnCancelar->geometry().bottom(), alto - 6);
        EXPECT_GT(b->BtnCancelar->y(), b->Browse->geometry().bottom());
    }
}

TEST_F(Asientos, AniadirAbreLaFamiliaDeCadaConfiguracion)
{
    // Every menu configuration but the general journal reaches exactly one
    // family, with the browser's letter, in "A".
    struct Esperado { const char* manejador; int familia; };
    const Esperado e[] = {
        {"MnApuntesdeGastoClick", 4}, {"AnexoMultiaplicacionGastoClick", 5}, {"AnulacindeObligaciones1Click", 4},
        {"ReintegrosdeGastoClick", 4}, {"MnCompromisosdeGastosClick", 4}, {"MnAnulaciondeCompromisosClick", 4},
        {"AplicacionDefinitiva1Click", 7}, {"AnticipodeFondos2Click", 10}, {"Reintegrodefondos1Click", 10},
        {"ModificacindeSaldos1Click", 10}, {"ModificaciondecreditoClick", 13}, {"TransferenciasdeCreditoClick", 11},
        {"BajasporAnulacionClick", 12}, {"MnApuntesdeingresosClick", 1}, {"AnexoMultiaplicacionIngresosClick", 2},
        {"BajasdeDerechos2Click", 1}, {"DevolucindeIngresos2Click", 1}, {"AnulacindeDevoluciones3Click", 1},
        {"AplicacinDefinitiva1Click", 3}, {"IngresodeFondos1Click", 10},
        {"ModificacindeSaldosPtesdeAplicacion1Click", 10}, {"MnPagodeObligacionesClick", 9},
        {"MnRectificaciondeSaldosClick", 9}, {"MnBajasdeObligacionesClick", 9}, {"RecaudaciondeDerechos3Click", 8},
        {"Rectificaciones2Click", 8}, {"BajasdeDerechosPendientes2Click", 8},
        {"DevolucionEfectivadeingresos1Click", 8}, {"RectificacindeSaldosdeDevolucionesPendientes2Click", 8},
        {"AnulacindeDevoluciones4Click", 8}, {"PagoNoPresupuestario2Click", 14},
        {"IngresoNoPresupuestario2Click", 14}, {"RectificacionSaldosNP1Click", 15}, {"LiquidacinIVA2Click", 16},
        {"CobrodelIVA2Click", 17}, {"PagodelI2Click", 17}, {"MovimientoInternodeTesorera2Click", 18},
        {"mnApuntesGastoDeudaClick", 6}, {"mnReintegroGastoDeudaClick", 6}, {"mnIngresoNPDeudaClick", 19},
        {"mnPagoNPDeudaClick", 19},
    };
    ASSERT_EQ(ConfiguracionesAsientos().size(), std::size(e) + 1);
    QStringList pedidos;   // the picker's captions and lists
    RegistraServicio(ServicioEligeCerrado(), [&](const QString& t, const QString& l) {
        pedidos << t + "|" + l;
        return 77LL;
    });
    for (const Esperado& x : e) {
        const auto it = std::find_if(ConfiguracionesAsientos().begin(), ConfiguracionesAsientos().end(),
                                     [&](const auto& c) { return QString(c.manejador) == x.manejador; });
        ASSERT_NE(it, ConfiguracionesAsientos().end()) << x.manejador;
        llamadas.clear();
        auto* b = abre(QString::fromLatin1(it->operaciones), QString::fromLatin1(it->subtipo));
        b->BtnAniadirClick();
        ASSERT_EQ(llamadas.size(), 1) << x.manejador;
        EXPECT_EQ(llamadas[0].familia, x.familia) << x.manejador;
        EXPECT_EQ(llamadas[0].modo, "A");
        EXPECT_EQ(llamadas[0].subtipo, QString::fromLatin1(it->subtipo)) << x.manejador;
        EXPECT_EQ(llamadas[0].cerrado, x.familia == 8 || x.familia == 9 ? 77 : -1) << x.manejador;
    }
    EXPECT_EQ(pedidos.count("Seleccione el Presupuesto Cerrado de Gastos|\"PCDOGAP\""), 3);
    EXPECT_EQ(pedidos.count("Seleccione el Presupuesto Cerrado de Ingresos|\"PCDOIAP\""), 3);
    EXPECT_EQ(pedidos.count("Seleccione la Devolución Pendiente|\"PCDOIDA\""), 3);

    // A cancelled picker opens no form.
    RegistraServicio(ServicioEligeCerrado(), [](const QString&, const QString&) { return -1LL; });
    llamadas.clear();
    abre("\"PCDOIRD\"", "I")->BtnAniadirClick();
    EXPECT_TRUE(llamadas.isEmpty());
    ServicioEligeCerrado() = {};
}

TEST_F(Asientos, ModificarAbreLaFamiliaDeLaFilaConSuLetra)
{
    struct Caso { const char* operacion; int familia; const char* letra; };
    const Caso casos[] = {
        {"PCTEIDP", 1, "D"}, {"PCTEIAM", 2, " "}, {"PCTEIAD", 3, " "}, {"PCTEGRE", 4, "R"}, {"PCTEGAM", 5, " "},
        {"PCTEGRD", 6, "R"}, {"PCTEGAD", 7, " "}, {"PCDOIDS", 8, "S"}, {"PCDOGBO", 9, "B"}, {"NPIPAMS", 10, "N"},
        {"MCTRFCR", 11, " "}, {"MCBAJAS", 12, " "}, {"MCMCGCI", 13, " "}, {"NPINGRE", 14, "I"},
        {"NPMODIF", 15, ""}, {"NPLQIVA", 16, ""}, {"NPPAIVA", 17, "G"}, {"NPMVINT", 18, ""}, {"NPINDEU", 19, "I"},
    };
    int r = 10;
    for (const Caso& c : casos)
        asiento(r++, c.operacion, QDate(2013, 4, 1), "5");
    auto* b = abre("");
    for (int i = 0; i < int(std::size(casos)); ++i) {
        llamadas.clear();
        b->SituaEn(10 + i);
        b->BtnModificarClick();
        ASSERT_EQ(llamadas.size(), 1) << casos[i].operacion;
        EXPECT_EQ(llamadas[0].familia, casos[i].familia) << casos[i].operacion;
        EXPECT_EQ(llamadas[0].modo, "M");
        EXPECT_EQ(llamadas[0].subtipo, QString::fromLatin1(casos[i].letra)) << casos[i].operacion;
        EXPECT_EQ(llamadas[0].registro, 10 + i);
        // The list stands on the row that was changed.
        EXPECT_EQ(b->Consulta()->Registro(b->FilaActual()), 10 + i);
    }
}

TEST_F(Asientos, AperturasYCierreNoAbrenForma)
{
    asiento(1, "PCDOGAP", QDate(2013, 1, 1), "5");
    asiento(2, "PCDOIDA", QDate(2013, 1, 1), "5");
    asiento(3, "CIERRE", QDate(2013, 12, 31), "0");
    asiento(4, "PCTEGCF", QDate(2013, 12, 31), "0");
    auto* b = abre("");
    for (int r = 1; r <= 4; ++r) {
        b->SituaEn(r);
        b->BtnModificarClick();
        b->BtnBorrarClick();
    }
    EXPECT_TRUE(llamadas.isEmpty());
    ASSERT_GE(ui.vistos.size(), 4);
    EXPECT_EQ(ui.vistos[0].texto, "Asiento de Apertura de Presupuestos Cerrados de Gasto");
    EXPECT_EQ(ui.vistos[1].texto, "Asiento de Apertura de Presupuestos Cerrados");
    EXPECT_EQ(ui.vistos[2].texto, "Asiento de Apertura de Presupuestos Cerrados de Ingreso");
    EXPECT_EQ(ui.vistos[3].texto, "Asiento de Apertura de Presupuestos Cerrados");
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 2);   // CIERRE and PCTEGCF were confirmed and deleted
}

TEST_F(Asientos, AniadirSeSituaEnElAsientoEscrito)
{
    for (int r = 1; r <= 300; ++r)
        asiento(r, "PCTEGRO", QDate(2013, 1, 1).addDays(r % 200), "1");
    auto* b = abre("\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", "G");
    devuelve = 250;
    b->BtnAniadirClick();
    EXPECT_EQ(b->Consulta()->Registro(b->FilaActual()), 250);
    devuelve = -1;   // cancelled: back on the first row
    b->BtnAniadirClick();
    EXPECT_EQ(b->FilaActual(), 0);
}

TEST_F(Asientos, BorrarRehusadoEnEjercicioCerradoYHastaLaFechaDeBloqueo)
{
    asiento(1, "PCTEGRO", QDate(2013, 3, 10), "1");
    asiento(2, "PCTEGRO", QDate(2013, 3, 11), "1");
    asiento(3, "PCTEGRO", {}, "1", {{"FECHAB", QDate(2013, 3, 9)}});
    auto* b = abre("\"PCTEGRO\"", "G");

    EjercicioCerrado = true;
    b->SituaEn(1);
    b->BtnBorrarClick();
    EjercicioCerrado = false;
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_EQ(ui.vistos[0].texto, QString("¡¡¡El Ejercicio 2013 está Cerrado!!! \r\n\r\nNO SE GUARDARAN LOS CAMBIOS."));

    FechaBloqueo = "10/03/2013";
    struct Caso { int registro; bool borrado; };
    for (const Caso c : {Caso{3, false}, Caso{1, false}, Caso{2, true}}) {
        ui.vistos.clear();
        b->SituaEn(c.registro);
        b->BtnBorrarClick();
        EXPECT_EQ(AnoPrueba::asiento(c.registro, "REGISTRO").isEmpty(), c.borrado) << c.registro;
        ASSERT_EQ(ui.vistos.size(), 1);
        EXPECT_EQ(ui.vistos[0].texto, c.borrado ? "¿Borrar el Asiento?" : "Movimientos bloqueados por fecha");
        if (c.borrado)
            EXPECT_EQ(ui.vistos[0].botones, BotonAceptar | BotonCancelar | BotonNoPorDefecto);   // Enter never deletes
    }
    // Cancelling the question deletes nothing.
    FechaBloqueo.clear();
    ui.respuestas = {mrCancel};
    b->SituaEn(1);
    b->BtnBorrarClick();
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 2);
    EXPECT_EQ(b->Consulta()->rowCount(), 2);
}

TEST_F(Asientos, BorrarRecalculaElPresupuestoDeSuLado)
{
    AnoPrueba::gasto("9", "221.00", {}, "1000");
    RegistroApunte a;
    a.OPERACION = "PCTEGRO";
    a.PARTIDA = "G922100";
    a.FECHAA = "05/03/2013";
    a.IMPORTEA = "300";
    a.DESCRIPCION = "OBLIGACION";
    Vinculacion = "3";
    const int r = PasaALibros(a);
    ASSERT_GT(r, 0);
    ASSERT_EQ(AnoPrueba::cifrasGastos("9", "221.00")[1], "300");
    auto* b = abre("\"PCTEGRO\"", "G");
    b->SituaEn(r);
    ui.esperas.clear();
    b->BtnBorrarClick();
    EXPECT_EQ(AnoPrueba::cifrasGastos("9", "221.00")[1], "0");
    EXPECT_EQ(ui.esperas.size(), 1);
    EXPECT_EQ(b->Consulta()->rowCount(), 0);
    // The number of a deleted last entry is given again to the next one.
    EXPECT_EQ(PasaALibros(a), r);
}

TEST_F(Asientos, ExclusionDelGFAAlGuardar)
{
    asiento(1, "PCTEGRO", QDate(2013, 3, 10), "1", {{"AFECTADO", "0000000003"}});
    // A stand-in that saves blanks AFECTADO, as the posting engine does.
    RegistraFamilia(NavegadorAsientos, 4, {"PCTEGRO"}, [](PeticionFamilia& p) {
        AnoPrueba::sql("UPDATE ASIENTOS SET AFECTADO = '' WHERE REGISTRO = ?", {p.registro});
    });
    auto* b = abre("\"PCTEGRO\"", "G");
    b->BtnModificarClick();
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_EQ(ui.vistos[0].texto, QString("El asiento ha sido excluido del G.F.A. al que pertenecía"));
}

TEST_F(Asientos, ConfiguracionSinFormaDeshabilitada)
{
    // Nothing answers a code no family holds; the general journal always opens.
    EXPECT_TRUE(ConfiguracionDisponible(""));
    EXPECT_TRUE(ConfiguracionDisponible("\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\""));
    EXPECT_FALSE(ConfiguracionDisponible("\"XXXXXXX\""));
    ServicioEligeCerrado() = {};
    EXPECT_FALSE(ConfiguracionDisponible("\"PCDOGPO\""));
    EXPECT_TRUE(ComandoDisponible("MnDiarioGeneralClick"));
    EXPECT_EQ(SubtipoOperacion("PCTEGRO "), "");   // whole text, exact
    EXPECT_EQ(TablaSubtipos().size(), 54u);
}

TEST_F(Asientos, LosMenusAbrenSuConfiguracion)
{
    struct Caso { const char* manejador; const char* titulo; const char* operaciones; const char* subtipo; };
    const Caso casos[] = {
        {"MnApuntesdeGastoClick", "Gastos de Presupuesto Corriente", "\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", "G"},
        // The general journal keeps the letter the last use left.
        {"MnDiarioGeneralClick", "Diario General", "", "G"},
        {"ModificaciondecreditoClick", "Modificaciones de Créditos ", "\"MCMCRTE\",\"MCMCNMI\",\"MCMCAMC\",\"MCMCGCI\"", " "},
        {"RectificacionSaldosNP1Click", "Modificación de Saldos No Presupuestarios.", "\"NPMODIF\"", ""},
    };
    for (const Caso& c : casos) {
        QString titulo, operaciones, subtipo;
        acciones.push_back([&](QDialog* d) {
            auto* b = static_cast<TMuestraAsientos*>(d);
            titulo = b->windowTitle();
            operaciones = b->Operaciones;
            subtipo = b->Subtipo;
            return int(QDialog::Rejected);
        });
        ASSERT_TRUE(EjecutaComando(c.manejador)) << c.manejador;
        EXPECT_EQ(titulo, QString::fromUtf8(c.titulo));
        EXPECT_EQ(operaciones, QString::fromLatin1(c.operaciones));
        EXPECT_EQ(subtipo, QString::fromLatin1(c.subtipo)) << c.manejador;
    }
}

// Rows come a page at a time by key: ties of date across pages, entries
// without a date first, several codes merged; the whole list equals the
// ordered query, and a reopen keeps the rows fetched.
TEST_F(Asientos, PaginasPorClaveEnElOrdenDeLaLista)
{
    const char* ops[] = {"PCTEGRO", "NPGASTO", "PCTEGPO", "PCTEGRP", "PCTEGRO"};
    {
        db::Transaction t(RutaDatos);
        for (int r = 1; r <= 420; ++r)
            asiento(r, ops[r % 5], r % 53 == 0 ? QDate() : QDate(2013, 1, 1).addDays(r * 37 % 40), "1",
                    {{"FECHAB", QDate(2013, 1, 1)}});
        t.commit();
    }
    auto orden = [](const QString& donde) {
        QList<long long> l;
        db::Query q(RutaDatos, "SELECT REGISTRO FROM ASIENTOS " + donde + " ORDER BY FECHAA, REGISTRO");
        for (q.open(); !q.eof(); q.next())
            l << q.asInteger(0);
        return l;
    };
    struct Caso { const char* operaciones; const char* donde; };
    for (const Caso& c : {Caso{"", ""},
                          Caso{"\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", "WHERE OPERACION IN ('PCTEGRO','PCTEGPO','PCTEGRP')"},
                          Caso{"\"NPGASTO\"", "WHERE OPERACION = 'NPGASTO'"}}) {
        SCOPED_TRACE(c.operaciones);
        const QList<long long> todas = orden(c.donde);
        auto* b = abre(c.operaciones);
        TModeloAsientos* m = b->Consulta();
        EXPECT_EQ(m->rowCount(), std::min<int>(TModeloAsientos::Pagina, todas.size()));
        EXPECT_EQ(m->Completo(), todas.size() <= TModeloAsientos::Pagina);
        EXPECT_EQ(m->Registro(0), todas.first());
        while (m->canFetchMore({}))
            m->fetchMore({});
        EXPECT_TRUE(m->Completo());
        EXPECT_EQ(registros(b), todas);
        // Ctrl+End on a list just opened goes to the last entry of all.
        b = abre(c.operaciones);
        QKeyEvent fin(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
        QApplication::sendEvent(b->Browse, &fin);
        EXPECT_EQ(b->Consulta()->Registro(b->FilaActual()), todas.last());
    }
    // A reopen after two pages holds those two pages, and a row further on
    // is reached when the list stands on it.
    auto* b = abre("");
    TModeloAsientos* m = b->Consulta();
    m->fetchMore({});
    ASSERT_EQ(m->rowCount(), 2 * TModeloAsientos::Pagina);
    const QList<long long> antes = registros(b);
    m->Reabre();
    EXPECT_EQ(registros(b), antes);
    const QList<long long> todas = orden("");
    b->SituaEn(todas[400]);
    EXPECT_EQ(m->Registro(b->FilaActual()), todas[400]);
    EXPECT_EQ(registros(b).mid(0, 401), todas.mid(0, 401));   // the grid may have fetched a page more
    // An entry not in the list leaves it on its first row.
    b->hide();
    b = abre("\"NPGASTO\"");
    b->SituaEn(400);   // a PCTEGRO entry
    EXPECT_EQ(b->FilaActual(), 0);
}

// Ctrl+End reads the last page backwards and the grid walks back from
// there; whatever the window, the list holds every entry in order, once.
TEST_F(Asientos, CtrlFinLeeLaUltimaPaginaYLaListaSigueEntera)
{
    const char* ops[] = {"PCTEGRO", "NPGASTO", "PCTEGPO", "PCTEGRP", "PCTEGRO"};
    const int P = TModeloAsientos::Pagina;
    struct Caso { int filas; const char* operaciones; const char* donde; };
    const char* gastos = "WHERE OPERACION IN ('PCTEGRO','PCTEGPO','PCTEGRP')";
    const Caso casos[] = {
        {0, "", ""}, {50, "", ""}, {P, "", ""}, {P + 1, "", ""}, {420, "", ""},
        {0, "\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", gastos},
        {40, "\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", gastos},
        // Exactly one page of the family.
        {P * 5 / 4, "\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", gastos},
        {420, "\"PCTEGRO\",\"PCTEGPO\",\"PCTEGRP\"", gastos},
        {420, "\"NPGASTO\"", "WHERE OPERACION = 'NPGASTO'"},
    };
    auto ctrl = [](TMuestraAsientos* b, Qt::Key k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::ControlModifier);
        QApplication::sendEvent(b->Browse, &e);
        QApplication::processEvents();
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(QString("%1 filas, %2").arg(c.filas).arg(c.operaciones).toStdString());
        {
            db::Transaction t(RutaDatos);
            db::Query(RutaDatos, "DELETE FROM ASIENTOS").exec();
            // Date ties across pages and entries without a date (listed first).
            for (int r = 1; r <= c.filas; ++r)
                asiento(r, ops[r % 5], r % 53 == 0 ? QDate() : QDate(2013, 1, 1).addDays(r * 37 % 40), "1");
            t.commit();
        }
        QList<long long> todas;
        {
            db::Query q(RutaDatos, QString("SELECT REGISTRO FROM ASIENTOS %1 ORDER BY FECHAA, REGISTRO").arg(c.donde));
            for (q.open(); !q.eof(); q.next())
                todas << q.asInteger(0);
        }
        if (QString(c.operaciones) == gastos && c.filas == P * 5 / 4)
            ASSERT_EQ(todas.size(), P);
        auto* b = abre(c.operaciones);
        TModeloAsientos* m = b->Consulta();

        // Ctrl+End: the last entry, from a window of about a page.
        ctrl(b, Qt::Key_End);
        if (todas.isEmpty()) {
            EXPECT_EQ(b->FilaActual(), -1);
            EXPECT_EQ(m->rowCount(), 0);
            continue;
        }
        EXPECT_EQ(m->Registro(b->FilaActual()), todas.last());
        EXPECT_LE(m->rowCount(), 2 * P);
        EXPECT_EQ(m->HayAntes(), m->rowCount() < todas.size());
        // Paging up from there reads backwards, to the first entry.
        for (int i = 0; i < 1000 && (m->HayAntes() || b->FilaActual() > 0); ++i) {
            QKeyEvent e(QEvent::KeyPress, Qt::Key_PageUp, Qt::NoModifier);
            QApplication::sendEvent(b->Browse, &e);
            QApplication::processEvents();
        }
        EXPECT_EQ(b->FilaActual(), 0);
        EXPECT_TRUE(m->Completo());
        EXPECT_EQ(registros(b), todas);

        // Ctrl+End then Ctrl+Home: the first page again; scrolled down to the end, the whole list.
        ctrl(b, Qt::Key_End);
        ctrl(b, Qt::Key_Home);
        EXPECT_EQ(m->Registro(b->FilaActual()), todas.first());
        EXPECT_FALSE(m->HayAntes());
        while (m->canFetchMore({}))
            m->fetchMore({});
        EXPECT_EQ(registros(b), todas);

        // A reopen of a tail window keeps it; an entry before it is reached.
        ctrl(b, Qt::Key_End);
        const QList<long long> cola = registros(b);
        m->Reabre();
        EXPECT_EQ(registros(b), cola);
        EXPECT_EQ(m->HayAntes(), cola.size() < todas.size());
        const long long buscado = todas[todas.size() / 5];
        b->SituaEn(buscado);
        EXPECT_EQ(m->Registro(b->FilaActual()), buscado);
        const QList<long long> ventana = registros(b);
        const int desde = int(todas.indexOf(ventana.first()));
        EXPECT_EQ(ventana, todas.mid(desde, ventana.size()));
        EXPECT_EQ(m->HayAntes(), desde > 0);
    }
}

// The code index holds the date, so that a code's first page is read in
// order without a sort; an older year whose index lacks it has it rebuilt
// by the check of the tables.
TEST_F(Asientos, IndiceDeCodigosConFechaEnLosEjerciciosAntiguos)
{
    db::TableSchema antigua = EsquemaTabla("ASIENTOS.DB");
    for (db::IndexDef& i : antigua.indexes)
        if (i.name == "_OPERACION")
            i.fields = QStringList{"OPERACION"};
    db::declareIndexes(RutaDatos, antigua);
    auto plan = [] {
        db::Query q(RutaDatos, "EXPLAIN QUERY PLAN SELECT REGISTRO, FECHAA FROM ASIENTOS WHERE OPERACION = ? "
                               "AND FECHAA IS NOT NULL AND (FECHAA, REGISTRO) > (?, ?) "
                               "ORDER BY FECHAA, REGISTRO LIMIT 128");
        q.addBind("PCTEGRO");
        q.addBind(QDate(2013, 1, 1));
        q.addBind(5);
        QStringList l;
        for (q.open(); !q.eof(); q.next())
            l << q.asString(3);
        return l.join(" | ");
    };
    EXPECT_TRUE(plan().contains("TEMP B-TREE")) << plan().toStdString();
    db::closeAll();
    ASSERT_TRUE(CompruebaTablas());
    const QString p = plan();
    EXPECT_TRUE(p.contains("INDEX _OPERACION ")) << p.toStdString();
    EXPECT_FALSE(p.contains("TEMP B-TREE")) << p.toStdString();
}
