// The generic list of master tables: captions, order, type-ahead, the
// registry of cards per letter and the deletion rules.
#include "Maestros.h"
#include "core/services/Pregunta.h"
#include "masterdata/FichaTerceros.h"
#include "engine/Globales.h"
#include "core/forms/ModeloTabla.h"
#include "masterdata/ShwTablas.h"
#include "platform/db/Query.h"
#include "platform/db/Transaction.h"
#include "platform/widgets/LineEdit.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QWheelEvent>
#include <QtTest/QTest>

namespace {

void teclea(QWidget* w, int tecla, const QString& texto, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent p(QEvent::KeyPress, tecla, m, texto);
    QApplication::sendEvent(w, &p);
}

QStringList nombres(const TMuestraTablas& l)
{
    QStringList r;
    for (int i = 0; i < l.Modelo()->rowCount(); ++i)
        r << l.Modelo()->Valor(i, 1);
    return r;
}

} // namespace

class Lista : public Maestros {
protected:
    TMuestraTablas* abre(const QString& tipo)
    {
        MuestraTablas->Tipo = tipo;
        MuestraTablas->setWindowTitle(QStringLiteral("Bancos e Instituciones de crédito"));
        MuestraTablas->show();
        QApplication::processEvents();
        return MuestraTablas.get();
    }
    void TearDown() override
    {
        if (MuestraTablas->isVisible())
            MuestraTablas->reject();
    }
};

TEST_F(Lista, CadaLetraSuTablaYSuTitulo)
{
    struct Caso { const char* tipo; const char* titulo; bool anadir, modificar, borrar; };
    // "S" only shows an account's figures: it cannot add or delete.
    const Caso casos[] = {
        {"A", "Gastos con Financiación Afectada", true, true, true},
        {"B", "Relación de Bancos y Cajas", true, true, true},
        {"C", "Apuntes para Conciliación Bancaria", true, true, true},
        {"D", "Situación de la Deuda", true, true, true},
        {"F", "Compromisos de Gasto Futuros", true, true, true},
        {"P", "Proyectos de Ingresos/Gastos", true, true, true},
        {"S", "Relación de Conceptos No Presupuestarios", false, true, false},
        {"T", "Relación de Terceros", true, true, true},
        {"V", "Valores Recibidos en Depósito", true, true, true},
    };
    for (const auto& c : casos) {
        if (QString(c.tipo) == "F" && !FichaTablasRegistrada("F"))
            continue;   // the commitment card is registered with the budget browser
        auto* l = abre(c.tipo);
        EXPECT_EQ(l->windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(l->Modelo()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "Código");
        EXPECT_EQ(l->Modelo()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Descripción");
        EXPECT_EQ(l->BtnAniadir->isEnabled(), c.anadir) << c.tipo;
        EXPECT_EQ(l->BtnModificar->isEnabled(), c.modificar) << c.tipo;
        EXPECT_EQ(l->BtnBorrar->isEnabled(), c.borrar) << c.tipo;
        l->BtnCancelar->click();
        EXPECT_TRUE(l->BtnAniadir->isEnabled());
        EXPECT_TRUE(l->BtnBorrar->isEnabled());
    }
}

TEST_F(Lista, OrdenEspanolYBusquedaAlTeclear)
{
    for (auto [c, n] : std::vector<std::pair<const char*, const char*>>{
             {"0000000001", "ÑANDÚ SL"}, {"0000000002", "NUÑEZ"}, {"0000000003", "gallego"},
             {"0000000004", "GÁLVEZ"}, {"0000000005", "GARCÍA"}, {"0000000006", "OLMO"},
             {"0000000007", "ÁLVAREZ"}, {"0000000008", "G. PÉREZ"}, {"0000000009", "NUNEZ"}})
        tercero(c, QString::fromUtf8(n));
    auto* l = abre("T");
    EXPECT_EQ(l->windowTitle(), "Relación de Terceros");   // the caller's caption is replaced
    EXPECT_EQ(nombres(*l), (QStringList{"ÁLVAREZ", "G. PÉREZ", "gallego", "GÁLVEZ", "GARCÍA", "NUNEZ",
                                        "NUÑEZ", "ÑANDÚ SL", "OLMO"}));
    EXPECT_EQ(l->NombreActual(), "ÁLVAREZ");

    struct Paso { int tecla; const char* texto; Qt::KeyboardModifiers m; const char* busqueda; const char* actual; };
    const Paso pasos[] = {
        {Qt::Key_G, "g", Qt::NoModifier, "G", "G. PÉREZ"},
        {Qt::Key_A, "a", Qt::NoModifier, "GA", "gallego"},
        {Qt::Key_F2, "", Qt::NoModifier, "GA", "gallego"},          // the calculator key searches nothing
        {Qt::Key_5, "5", Qt::KeypadModifier, "GA", "gallego"},      // nor the keypad
        {Qt::Key_Plus, "+", Qt::KeypadModifier, "GA", "gallego"},
        {Qt::Key_7, "7", Qt::NoModifier, "GA", "gallego"},          // nor the digits
        {Qt::Key_R, "r", Qt::NoModifier, "GAR", "GARCÍA"},
        {Qt::Key_Backspace, "\b", Qt::NoModifier, "GA", "gallego"},
        {Qt::Key_Backspace, "\b", Qt::NoModifier, "G", "G. PÉREZ"},
        {Qt::Key_Period, ".", Qt::NoModifier, "G.", "G. PÉREZ"},
        {Qt::Key_Backspace, "\b", Qt::NoModifier, "G", "G. PÉREZ"},
        {Qt::Key_Backspace, "\b", Qt::NoModifier, "", "ÁLVAREZ"},
        {Qt::Key_N, "ñ", Qt::NoModifier, "Ñ", "ÑANDÚ SL"},
        {Qt::Key_Backspace, "\b", Qt::NoModifier, "", "ÁLVAREZ"},
        {Qt::Key_N, "n", Qt::NoModifier, "N", "NUNEZ"},
        {Qt::Key_U, "u", Qt::NoModifier, "NU", "NUNEZ"},
        {Qt::Key_N, "Ñ", Qt::NoModifier, "NUÑ", "NUÑEZ"},
        {Qt::Key_Z, "z", Qt::NoModifier, "NUÑZ", "ÑANDÚ SL"},
        {Qt::Key_Z, "z", Qt::NoModifier, "NUÑZZ", "ÑANDÚ SL"},
        {Qt::Key_Z, "Z", Qt::NoModifier, "NUÑZZZ", "ÑANDÚ SL"},
    };
    for (const auto& p : pasos) {
        teclea(l->Browse, p.tecla, QString::fromUtf8(p.texto), p.m);
        EXPECT_EQ(l->Busqueda, QString::fromUtf8(p.busqueda)) << p.busqueda;
        EXPECT_EQ(l->NombreActual(), QString::fromUtf8(p.actual)) << p.busqueda;
    }
    EXPECT_EQ(l->Pista->text(), "Buscando: NUÑZZZ");
    for (int i = 0; i < 6; ++i)
        teclea(l->Browse, Qt::Key_Backspace, "\b");
    teclea(l->Browse, Qt::Key_Z, "z");   // past the last name: the last row
    EXPECT_EQ(l->NombreActual(), "OLMO");
    l->BtnAceptar->click();
    EXPECT_EQ(l->Codigo, "0000000006");
    EXPECT_EQ(l->Nombre, "OLMO");
}

TEST_F(Lista, CancelarOAceptarSinFilasNoDevuelveNada)
{
    auto* l = abre("T");
    l->BtnAceptar->click();
    EXPECT_EQ(l->Codigo, "");
    EXPECT_EQ(l->Nombre, "");
    tercero("0000000002", "LUIS");
    l = abre("T");
    l->BtnCancelar->click();
    EXPECT_EQ(l->Codigo, "");
}

TEST_F(Lista, ReglasDeBorrado)
{
    tercero("0000000021", "ACABA EN UNO");
    tercero("0000000022", "LIBRE");
    tercero("0000000023", "CON APUNTES");
    AnoPrueba::fila("BANCOS", {{"CODIGO", "5710000000"}, {"NOMBRE", "APERTURA"}, {"DEBE", "12,5"}});
    AnoPrueba::fila("BANCOS", {{"CODIGO", "5710000001"}, {"NOMBRE", "USADA"}, {"DEBE", "0"}});
    AnoPrueba::fila("BANCOS", {{"CODIGO", "5710000002"}, {"NOMBRE", "VACIA"}, {"DEBE", ""}});
    AnoPrueba::fila("PROYECTO", {{"CODIGO", "0000000001"}, {"NOMBRE", "OBRA"}});
    AnoPrueba::fila("DEUDA", {{"CODIGO", "0000000001"}, {"NOMBRE", "PRESTAMO"}});
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "NPINGRE"}, {"TERCERO", "0000000023"},
                                 {"TESORERIA", "5710000001"}, {"PROYECTO", "0000000001"},
                                 {"DEUDA", "0000000001"}});
    struct Caso { const char* tipo; const char* buscar; const char* mensaje; bool borrado; };
    const Caso casos[] = {
        {"T", "ACABA", "Este Tercero no puede ser borrado", false},
        {"T", "CON", "Este tercero tiene Movimientos", false},
        {"T", "LIBRE", "¿Confirma el Borrado?\n0000000022 LIBRE", true},
        {"B", "CAJA", "Esta tesorería no puede ser borrada", false},
        {"B", "FORMAL", "Esta tesorería no puede ser borrada", false},
        {"B", "APERTURA", "Esta tesorería tiene Movimientos", false},
        {"B", "USADA", "Esta tesorería tiene Movimientos", false},
        {"B", "VACIA", "¿Confirma el Borrado?\n5710000002 VACIA", true},
        {"P", "OBRA", "Este Proyecto tiene Movimientos", false},
        {"D", "PRESTAMO", "Esta Deuda tiene Movimientos", false},
    };
    for (const auto& c : casos) {
        auto* l = abre(c.tipo);
        for (QChar ch : QString::fromLatin1(c.buscar))
            teclea(l->Browse, 0, ch);
        const QString codigo = l->CodigoActual();
        const int antes = l->Modelo()->rowCount();
        ui.vistos.clear();
        l->BtnBorrarClick();
        ASSERT_EQ(ui.textosVistos().size(), 1) << c.buscar;
        EXPECT_EQ(ui.textosVistos().first(), QString::fromUtf8(c.mensaje)) << c.buscar;
        EXPECT_EQ(l->Modelo()->rowCount(), antes - (c.borrado ? 1 : 0)) << c.buscar;
        EXPECT_EQ(l->Modelo()->FilaClave(codigo) < 0, c.borrado) << c.buscar;
        EXPECT_EQ(l->Busqueda, "");
        l->BtnCancelar->click();
    }
    // A confirmation declined deletes nothing.
    auto* l = abre("D");
    AnoPrueba::sql("DELETE FROM ASIENTOS");
    ui.respuestas.push_back(mrCancel);
    l->BtnBorrarClick();
    EXPECT_EQ(AnoPrueba::cuenta("DEUDA"), 1);
    l->BtnBorrarClick();
    EXPECT_EQ(AnoPrueba::cuenta("DEUDA"), 0);
}

TEST_F(Lista, BorrarUnProyectoAfectadoEsTodoONada)
{
    AnoPrueba::fila("AFECTADOS", {{"CODIGO", "0000000001"}, {"NOMBRE", "CENTRO"}});
    AnoPrueba::fila("AFECTADOS", {{"CODIGO", "0000000002"}, {"NOMBRE", "OTRO"}});
    AnoPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000001"}, {"PARTIDA", "G100000"}});
    AnoPrueba::fila("LAFECTADOS", {{"CODIGO", "0000000002"}, {"PARTIDA", "G100000"}});
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "PCTEGRO"}, {"AFECTADO", "0000000001"}});
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 2}, {"OPERACION", "PCTEGRO"}, {"AFECTADO", "0000000002"}});
    auto* l = abre("A");
    EXPECT_EQ(l->NombreActual(), "CENTRO");
    l->BtnBorrarClick();
    EXPECT_EQ(ui.textosVistos().last(), "¿Confirma el Borrado?\n0000000001 CENTRO");
    EXPECT_EQ(ui.vistos.last().botones, BotonAceptar | BotonCancelar | BotonNoPorDefecto);   // Enter never deletes
    EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(CODIGO) FROM AFECTADOS"), "0000000002");
    EXPECT_EQ(AnoPrueba::valor("SELECT group_concat(CODIGO) FROM LAFECTADOS"), "0000000002");
    EXPECT_EQ(AnoPrueba::cuenta("ASIENTOS"), 2);
    EXPECT_EQ(AnoPrueba::asiento(1, "AFECTADO"), "");
    EXPECT_EQ(AnoPrueba::asiento(2, "AFECTADO"), "0000000002");
    l->BtnCancelar->click();
}

TEST_F(Lista, EjercicioCerradoSoloDejaConsultar)
{
    tercero("0000000002", "LUIS");
    EjercicioCerrado = true;
    auto* l = abre("T");
    for (QPushButton* b : {l->BtnAniadir, l->BtnModificar, l->BtnBorrar}) {
        ui.vistos.clear();
        b->click();
        ASSERT_EQ(ui.vistos.size(), 1);
        EXPECT_EQ(ui.vistos[0].texto, "El ejercicio está cerrado.");
        EXPECT_EQ(ui.vistos[0].tipo, TipoInformacion);
    }
    EXPECT_TRUE(abiertas.isEmpty());
    EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), 1);
    l->BtnAceptar->click();
    EXPECT_EQ(l->Codigo, "0000000002");
    EjercicioCerrado = false;
}

TEST_F(Lista, ConceptosNoPresupuestariosSeRecalculanAlAbrir)
{
    AnoPrueba::fila("ASIENTOS", {{"REGISTRO", 1}, {"OPERACION", "NPINGRE"}, {"IMPORTEA", "100"},
                                 {"IMPORTEIVA", "0"}, {"PARTIDA2", "5600"}});
    auto* l = abre("S");
    EXPECT_EQ(ui.esperas, QStringList{"Espere por favor.|Cargando datos..."});
    EXPECT_EQ(AnoPrueba::valor("SELECT ABONOS FROM SUBCONNP WHERE CODIGO = '5600'"), "100");
    EXPECT_GT(l->Modelo()->rowCount(), 10);
    l->BtnCancelar->click();
}

TEST_F(Lista, AnadirYModificarQuedanEnLaFichaGuardada)
{
    tercero("0000000002", "ZOILO");
    tercero("0000000003", "BEATRIZ");
    auto* l = abre("T");
    EXPECT_EQ(l->NombreActual(), "BEATRIZ");
    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFichaTercero*>(d);
        f->Nombre->setText("MARTA");
        f->BtnAceptar->click();
        return int(QDialog::Accepted);
    });
    l->BtnAniadirClick();
    EXPECT_EQ(abiertas, QStringList{"FichaTercero"});
    EXPECT_EQ(l->CodigoActual(), "0000000001");   // the first free code, not the last
    EXPECT_EQ(l->NombreActual(), "MARTA");

    // Cancelled: the list stays where it was.
    l->BtnAniadirClick();
    EXPECT_EQ(l->NombreActual(), "MARTA");
    EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), 3);

    // A double click modifies, also in a picker.
    acciones.push_back([](QDialog* d) {
        auto* f = static_cast<TFichaTercero*>(d);
        EXPECT_EQ(f->Nombre->text(), "MARTA");
        f->Nombre->setText("AAA MARTA");
        f->BtnAceptar->click();
        return int(QDialog::Accepted);
    });
    const QRect r = l->Browse->visualRect(l->Browse->currentIndex());
    QTest::mouseClick(l->Browse->viewport(), Qt::LeftButton, {}, r.center());
    QTest::mouseDClick(l->Browse->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(abiertas.size(), 3);
    EXPECT_EQ(l->CodigoActual(), "0000000001");
    EXPECT_EQ(l->Modelo()->FilaClave("0000000001"), 0);
    EXPECT_EQ(BuscaCampo(RutaDatos, "TERCEROS.DB", "", {"0000000001"}, "NOMBRE"), "AAA MARTA");
}

// A list larger than the window: a search seeks its row wherever it lies
// and the window around it is the table's order; the window grows at both
// ends to the whole table in that order, and Ctrl+Home / Ctrl+End reach
// the table's ends.
TEST_F(Lista, VentanaAlrededorDeLoBuscado)
{
    const char* apellidos[] = {"ÑANDÚ", "NUÑEZ", "gallego", "GÁLVEZ", "GARCÍA", "OLMO", "ÁLVAREZ", "PEREZ", "MUÑOZ", "ZAPATA"};
    {
        db::Transaction t(RutaDatos);
        for (int i = 0; i < 1500; ++i)
            tercero(QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')),
                    QStringLiteral("%1 %2").arg(QString::fromUtf8(apellidos[i % 10])).arg(i % 7));
        t.commit();
    }
    QStringList orden;
    db::Query q(RutaDatos, "SELECT CODIGO FROM TERCEROS ORDER BY NOMBRE COLLATE ES_CI, CODIGO");
    for (q.open(); !q.eof(); q.next())
        orden << q.asString(0);
    auto* l = abre("T");
    TModeloTabla* m = l->Modelo();
    auto codigos = [m] {
        QStringList c;
        for (int i = 0; i < m->rowCount(); ++i)
            c << m->Valor(i, 0);
        return c;
    };
    ASSERT_LT(m->rowCount(), orden.size());
    EXPECT_EQ(codigos(), orden.mid(0, m->rowCount()));

    for (const char* t : {"m", "u", "ñ"})
        teclea(l->Browse, Qt::Key_A, QString::fromUtf8(t));
    EXPECT_EQ(l->NombreActual(), "MUÑOZ 0");
    EXPECT_TRUE(m->HayAntes());
    const int en = int(orden.indexOf(l->CodigoActual()));
    const int fila = l->Browse->currentIndex().row();
    EXPECT_EQ(codigos(), orden.mid(en - fila, m->rowCount()));

    // The grid on the window's first row reads the rows before it and stays on it.
    l->Browse->setCurrentIndex(m->index(0, 0));
    const QString primera = l->CodigoActual();
    QApplication::processEvents();
    EXPECT_GT(l->Browse->currentIndex().row(), 0);
    EXPECT_EQ(l->CodigoActual(), primera);
    while (m->HayAntes())
        m->LeeAntes();
    while (m->canFetchMore({}))
        m->fetchMore({});
    EXPECT_EQ(codigos(), orden);

    // A code far from the window, the ends of the table, a name past the last.
    l->BtnCancelar->click();
    l = abre("T");
    m = l->Modelo();
    const int lejos = m->FilaClave(orden[1200]);
    ASSERT_GE(lejos, 0);
    EXPECT_EQ(m->Valor(lejos, 0), orden[1200]);
    EXPECT_TRUE(m->HayAntes());
    l->Browse->setCurrentIndex(m->index(lejos, 0));
    teclea(l->Browse, Qt::Key_End, "", Qt::ControlModifier);
    EXPECT_EQ(l->CodigoActual(), orden.last());
    teclea(l->Browse, Qt::Key_Home, "", Qt::ControlModifier);
    EXPECT_EQ(l->CodigoActual(), orden.first());
    EXPECT_FALSE(m->HayAntes());
    teclea(l->Browse, Qt::Key_Z, "z");
    teclea(l->Browse, Qt::Key_Z, "z");
    EXPECT_EQ(l->CodigoActual(), orden.last());
}

// A walk through a table larger than the window: the window stays bounded
// and lets go of the rows furthest behind while the grid shows the same
// rows; the current row let go is shown as none, never as another, and is
// current again when the window reads it back; the ends and the seek still
// reach their rows, and the walk back reads the table in order.
TEST_F(Lista, VentanaAcotadaAlRecorrerLaTabla)
{
    const int total = TModeloTabla::Ventana * 2 + 300;
    {
        db::Transaction t(RutaDatos);
        for (int i = 0; i < total; ++i)
            tercero(QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')), QStringLiteral("NOMBRE %1").arg(i, 6, 10, QLatin1Char('0')));
        t.commit();
    }
    QStringList orden;
    db::Query q(RutaDatos, "SELECT CODIGO FROM TERCEROS ORDER BY NOMBRE COLLATE ES_CI, CODIGO");
    for (q.open(); !q.eof(); q.next())
        orden << q.asString(0);
    auto* l = abre("T");
    TModeloTabla* m = l->Modelo();
    QScrollBar* barra = l->Browse->verticalScrollBar();
    auto arriba = [&] { return m->Valor(l->Browse->rowAt(0), 0); };
    l->Browse->setCurrentIndex(m->index(5, 0));
    const QString elegido = l->CodigoActual();

    bool soltoElegido = false;
    for (int i = 0; i < 1000 && m->canFetchMore({}); ++i) {
        barra->setValue(barra->maximum());
        QApplication::processEvents();
        const QString antes = arriba();
        m->fetchMore({});   // as the grid does at its bottom
        QApplication::processEvents();
        ASSERT_EQ(arriba(), antes) << i;
        ASSERT_LE(m->rowCount(), TModeloTabla::Ventana);
        if (m->FilaAncla() < 0) {
            soltoElegido = true;
            EXPECT_FALSE(l->Browse->currentIndex().isValid());
        }
    }
    EXPECT_TRUE(soltoElegido);
    EXPECT_TRUE(m->HayAntes());
    EXPECT_EQ(m->Valor(m->rowCount() - 1, 0), orden.last());
    const int desde = int(orden.indexOf(m->Valor(0, 0)));
    QStringList ventana;
    for (int i = 0; i < m->rowCount(); ++i)
        ventana << m->Valor(i, 0);
    EXPECT_EQ(ventana, orden.mid(desde, m->rowCount()));

    // Back to the start a page at a time: the chosen row is current again.
    for (int i = 0; i < 1000 && m->HayAntes(); ++i) {
        barra->setValue(0);
        QApplication::processEvents();
        ASSERT_LE(m->rowCount(), TModeloTabla::Ventana);
    }
    EXPECT_EQ(m->Valor(0, 0), orden.first());
    EXPECT_EQ(l->CodigoActual(), elegido);
    EXPECT_TRUE(m->canFetchMore({}));

    teclea(l->Browse, Qt::Key_End, "", Qt::ControlModifier);
    EXPECT_EQ(l->CodigoActual(), orden.last());
    teclea(l->Browse, Qt::Key_Home, "", Qt::ControlModifier);
    EXPECT_EQ(l->CodigoActual(), orden.first());
    // The type-ahead's seek, from the window at the table's start.
    const int f = m->FilaNombre("nombre 005");
    ASSERT_GE(f, 0);
    EXPECT_EQ(m->Valor(f, 1), "NOMBRE 005000");
    EXPECT_LE(m->rowCount(), TModeloTabla::Ventana);
}

namespace {

// One turn of the mouse wheel over the grid, `notches` down (> 0) or up.
void rueda(QTableView* v, int notches)
{
    const QPoint p = v->viewport()->rect().center();
    QWheelEvent e(p, v->viewport()->mapToGlobal(p), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                  Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(v->viewport(), &e);
    QApplication::processEvents();
}

// The code of the row in the middle of the grid.
QModelIndex filaDelCentro(QTableView* v)
{
    return v->indexAt(QPoint(v->viewport()->width() / 2, v->viewport()->height() / 2));
}

} // namespace

// A council's list of 6,002 third parties: a row clicked past the window's
// bound, the list then scrolled back to its top with the wheel (the window
// lets go of the chosen row). Modificar opens the card of that row,
// Cancelar leaves the list on it, Borrar asks about it by code and name and
// deletes it and no other; a row deselected leaves nothing to act on.
TEST_F(Lista, LaFilaElegidaEsLaQueSeTocaEnUnaListaLarga)
{
    const int total = 6002;
    {
        db::Transaction t(RutaDatos);
        db::Query q(RutaDatos, "INSERT INTO TERCEROS (CODIGO, NOMBRE) VALUES (?, ?)");
        for (int i = 0; i < total; ++i) {
            q.addBind(QStringLiteral("%1").arg(i + 1, 10, 10, QLatin1Char('0')));
            q.addBind(QStringLiteral("TERCERO %1").arg(i + 1, 6, 10, QLatin1Char('0')));
            q.exec();
            q.clearBindings();
        }
        t.commit();
    }
    auto* l = abre("T");
    l->resize(720, 480);
    QApplication::processEvents();
    TModeloTabla* m = l->Modelo();
    QTableView* v = l->Browse;
    auto posicion = [&](int fila) { return m->Valor(fila, 0).toInt(); };   // 1-based place in the table

    for (int i = 0; i < 2000 && posicion(v->rowAt(0)) < 4300; ++i)
        rueda(v, 8);
    QModelIndex i = filaDelCentro(v);
    if (m->Valor(i.row(), 0).endsWith(u'1'))
        i = i.siblingAtRow(i.row() + 1);
    ASSERT_GT(posicion(i.row()), 4096);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(i).center());
    const QString elegido = m->Valor(i.row(), 0), nombre = m->Valor(i.row(), 1);
    ASSERT_EQ(l->CodigoActual(), elegido);
    auto alPrincipio = [&] {
        for (int n = 0; n < 3000 && (m->HayAntes() || v->rowAt(0) != 0); ++n)
            rueda(v, -8);
        ASSERT_EQ(m->Valor(v->rowAt(0), 0), "0000000001");
        ASSERT_LT(m->FilaAncla(), 0);   // the window let go of the chosen row
    };
    alPrincipio();

    // Modificar opens the card of the row chosen; Cancelar leaves the list on it.
    QString enLaFicha;
    acciones.push_back([&](QDialog* d) {
        auto* f = static_cast<TFichaTercero*>(d);
        enLaFicha = f->Codigo->text() + " " + f->Nombre->text();
        QTest::mouseClick(f->BtnCancelar, Qt::LeftButton);
        return int(QDialog::Rejected);
    });
    ui.vistos.clear();
    QTest::mouseClick(l->BtnModificar, Qt::LeftButton);
    EXPECT_EQ(enLaFicha, elegido + " " + nombre);
    EXPECT_TRUE(ui.textosVistos().isEmpty());
    EXPECT_EQ(l->CodigoActual(), elegido);
    EXPECT_EQ(m->Valor(v->currentIndex().row(), 0), elegido);
    EXPECT_TRUE(v->selectionModel()->isRowSelected(v->currentIndex().row(), {}));

    // Borrar, scrolled away again: the question names it, only it goes.
    alPrincipio();
    ui.vistos.clear();
    ui.respuestas.push_back(mrOk);
    QTest::mouseClick(l->BtnBorrar, Qt::LeftButton);
    ASSERT_EQ(ui.textosVistos().size(), 1);
    EXPECT_EQ(ui.textosVistos().first(), "¿Confirma el Borrado?\n" + elegido + " " + nombre);
    EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), total - 1);
    EXPECT_EQ(BuscaCampo(RutaDatos, "TERCEROS.DB", "", {elegido}, "NOMBRE"), "");

    // A row deselected (Ctrl+click) is no row chosen: the actions say so and do nothing.
    const QModelIndex s = v->currentIndex();
    ASSERT_TRUE(s.isValid());
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, v->visualRect(s).center());
    ASSERT_FALSE(v->selectionModel()->hasSelection());
    ui.vistos.clear();
    abiertas.clear();
    QTest::mouseClick(l->BtnBorrar, Qt::LeftButton);
    QTest::mouseClick(l->BtnModificar, Qt::LeftButton);
    EXPECT_EQ(ui.textosVistos(), QStringList(2, "No hay ninguna fila seleccionada."));
    EXPECT_TRUE(abiertas.isEmpty());
    EXPECT_EQ(AnoPrueba::cuenta("TERCEROS"), total - 1);
}
