// The main window: modules, menus and their enabled rules, side bars,
// status bar, and the commands the core carries out itself.
#include "Entorno.h"
#include "core/services/Pregunta.h"

#include "core/services/Comandos.h"
#include "core/shell/MenuPrincipal.h"
#include "engine/TblUtils.h"
#include "core/shell/VentanaPrincipal.h"
#include "platform/db/Table.h"
#include "platform/widgets/PanelStatusBar.h"
#include "platform/widgets/SideBar.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <memory>

using shelltest::Entorno;

namespace {

class Ventana : public Entorno {
protected:
    void SetUp() override
    {
        Entorno::SetUp();
        preparaAnio(QStringLiteral("2024"));
        ventana_ = std::make_unique<TPrincipal>();
        Principal = ventana_.get();
        PonEjercicio(QStringLiteral("2024"));
        CompruebaTablas();
    }
    void TearDown() override
    {
        Principal = nullptr;
        ventana_.reset();
        Entorno::TearDown();
    }
    QStringList titulosBarra(Modulo m) const
    {
        QStringList l;
        for (QAction* a : ventana_->BarraDeMenus(m))
            l << a->text();
        return l;
    }
    void anotaApunte(int registro, const QString& operacion, const QDate& fecha = QDate(2024, 3, 1))
    {
        AnioPrueba::fila(QStringLiteral("ASIENTOS"), {{"REGISTRO", registro}, {"OPERACION", operacion}, {"FECHAA", fecha}});
    }
    QAction* accion(const char* manejador, int i = 0) const
    {
        const QList<QAction*> l = ventana_->AccionesDe(QLatin1String(manejador));
        return i < l.size() ? l[i] : nullptr;
    }
    std::unique_ptr<TPrincipal> ventana_;
};

// Stands in for a command for one test, whether or not a unit registered
// it, and puts back what was there.
class ComandoDePrueba {
public:
    ComandoDePrueba(const QString& manejador, std::function<void()> f)
        : manejador_(manejador), previo_(ComandoDe(manejador))
    {
        RegistraComando(manejador, std::move(f));
    }
    ~ComandoDePrueba()
    {
        if (previo_.accion)
            RegistraComando(manejador_, previo_.accion, previo_.disponible);
        else
            RetiraComando(manejador_);
    }

private:
    QString manejador_;
    ComandoGuardado previo_;
};

} // namespace

TEST_F(Ventana, ModulesSwitchMenusSideBarsAndCaption)
{
    struct Caso {
        const char* manejador;
        Modulo modulo;
        const char* titulo;
        QStringList menus;
        // Visible and expanded state of the five bars, in their order.
        QList<bool> visibles, abiertas;
    };
    const Caso casos[] = {
        {"MnPresupuestoClick", Modulo::Presupuesto, "Valdoria Integrada. Presupuesto.",
         {"&Utilidades", "&Presupuestos", "&Listados", "Presentación Telemát&ica", "&Ayuda"},
         {true, true, false, false, false}, {false, true}},
        {"MnContabilidadClick", Modulo::Contabilidad, "Valdoria Integrada. Contabilidad.",
         {"&Utilidades", "&Archivos", "&Movimientos", "&Liquidación", "&Cuenta", "Lis&tados", "Presentación Telemát&ica",
          "A&yuda"},
         {true, false, true, true, true}, {false, false, false, true, false}},
        {"MnSistema1Click", Modulo::Sistema, "Valdoria Integrada. Sistema.", {"&Utilidades", "&Ayuda"},
         {true, false, false, false, false}, {true, false}},
    };
    ventana_->show();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.manejador);
        ventana_->Ejecuta(QLatin1String(c.manejador));
        EXPECT_EQ(ventana_->ModuloActual(), c.modulo);
        EXPECT_EQ(ventana_->windowTitle(), QString::fromUtf8(c.titulo));
        EXPECT_EQ(titulosBarra(c.modulo), c.menus);
        QStringList enBarra;
        for (QAction* a : ventana_->menuBar()->actions())
            enBarra << a->text();
        EXPECT_EQ(enBarra, c.menus);
        const std::vector<SideBar*>& barras = ventana_->NavBarXP->bars();
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(barras[size_t(i)]->isVisible(), c.visibles[i]) << i;
            if (i < c.abiertas.size())
                EXPECT_EQ(!barras[size_t(i)]->isCollapsed(), c.abiertas[i]) << i;
        }
        // The module's own tool button is down and disabled.
        const QToolButton* botones[] = {ventana_->BtnSistema, ventana_->BtnPresupuesto, ventana_->BtnContabilidad};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(botones[i]->isChecked(), i == int(c.modulo));
            EXPECT_EQ(botones[i]->isEnabled(), i != int(c.modulo));
        }
        // The bar's own item of "&Modulos" is checked and disabled.
        const QStringList ruta = c.modulo == Modulo::Sistema
                                     ? QStringList{"&Utilidades", "&Modulos", "&Sistema"}
                                     : c.modulo == Modulo::Presupuesto
                                           ? QStringList{"&Utilidades", "&Modulos", "&Presupuesto"}
                                           : QStringList{"&Utilidades", "&Modulos", "&Contabilidad"};
        QAction* propio = ventana_->AccionRuta(c.modulo, ruta);
        ASSERT_NE(propio, nullptr);
        EXPECT_TRUE(propio->isChecked());
        EXPECT_FALSE(propio->isEnabled());
    }
    EXPECT_EQ(ventana_->BotonSalir->text(), QStringLiteral("&Salir"));
    EXPECT_EQ(ventana_->BotonSalir->toolTip(), QStringLiteral("Salir de la Aplicación"));
    EXPECT_EQ(ventana_->BtnContabilidad->toolTip(), QStringLiteral("Módulo Contabilidad"));
}

TEST_F(Ventana, EveryMenuItemIsEnabledExactlyWhenItsCommandExists)
{
    // The core's own commands work now.
    for (const char* m : {"MnPreferenciasClick", "MnPreferencias2Click", "MnSeleccionarEjercicio1Click", "FechaContable1Click",
                          "MnReindexar1Click", "MnRenumerarClick", "MnAcercadeClick", "SalirClick", "MnSalir2Click",
                          "MnContabilidadClick", "SitioWebTCUClick"})
        EXPECT_TRUE(ComandoDisponible(QLatin1String(m))) << m;
    // Every handler the tables name has an item or a side-bar row.
    const std::vector<QString> todos = ManejadoresDeMenus();
    EXPECT_GT(todos.size(), size_t(180));
    ventana_->compruebaCierre();   // an open year, read from its journal
    EXPECT_FALSE(EjercicioCerrado);
    for (const QString& m : todos) {
        for (QAction* a : ventana_->AccionesDe(m)) {
            if (m == QLatin1String("GeneracionelectronicaClick")) {
                EXPECT_FALSE(a->isVisible());
                EXPECT_FALSE(a->isEnabled());
                continue;
            }
            const bool estado = (MarcasDeManejador(m) & MarcaSoloCerrado) ? false : ComandoDisponible(m);
            EXPECT_EQ(a->isEnabled(), estado) << m.toStdString();
        }
    }
    // A command registered by its unit enables its items and side-bar rows;
    // without it they go disabled.
    int veces = 0;
    ComandoDePrueba terceros(QStringLiteral("TercerosClick"), [&] { ++veces; });
    RetiraComando(QStringLiteral("TercerosClick"));
    ventana_->ActualizaEstados();
    EXPECT_FALSE(accion("TercerosClick")->isEnabled());
    RegistraComando(QStringLiteral("TercerosClick"), [&] { ++veces; });
    ventana_->ActualizaEstados();
    EXPECT_TRUE(accion("TercerosClick")->isEnabled());
    accion("TercerosClick")->trigger();
    ventana_->XPArchivos->trigger(ventana_->XPArchivos->indexOf(QStringLiteral("Terceros")));
    EXPECT_EQ(veces, 2);
}

TEST_F(Ventana, ClosedYearDecidesTheCloseCommandsAndTheSubmissionMenu)
{
    ComandoDePrueba cierre(QStringLiteral("mnHazCierreClick"), [] {});
    ComandoDePrueba deshacer(QStringLiteral("MnQuitacierreClick"), [] {});
    QAction* presentacion = ventana_->AccionRuta(Modulo::Contabilidad, {QStringLiteral("Presentación Telemát&ica")});
    ASSERT_NE(presentacion, nullptr);
    EXPECT_FALSE(presentacion->isEnabled());   // off from creation

    ventana_->compruebaCierre();
    EXPECT_FALSE(EjercicioCerrado);
    EXPECT_FALSE(presentacion->isEnabled());
    EXPECT_TRUE(accion("mnHazCierreClick")->isEnabled());
    EXPECT_FALSE(accion("MnQuitacierreClick")->isEnabled());

    anotaApunte(1, QStringLiteral("CIERRE"));
    ventana_->compruebaCierre();
    EXPECT_TRUE(EjercicioCerrado);
    EXPECT_TRUE(presentacion->isEnabled());
    EXPECT_FALSE(accion("mnHazCierreClick")->isEnabled());
    EXPECT_TRUE(accion("MnQuitacierreClick")->isEnabled());
    // Its hidden item stays hidden.
    EXPECT_FALSE(accion("GeneracionelectronicaClick")->isVisible());
}

TEST_F(Ventana, TheCloseCommandsSwitchTheYearAndTheMenus)
{
    ventana_->compruebaCierre();
    ASSERT_TRUE(accion("mnHazCierreClick")->isEnabled());
    ventana_->Ejecuta(QStringLiteral("mnHazCierreClick"));
    EXPECT_TRUE(EjercicioCerrado);
    EXPECT_TRUE(HayCierre());
    EXPECT_FALSE(accion("mnHazCierreClick")->isEnabled());
    EXPECT_TRUE(accion("MnQuitacierreClick")->isEnabled());
    EXPECT_TRUE(ui_.textosVistos().contains(QStringLiteral("El proceso de Cierre ha concluido correctamente.")));

    ventana_->Ejecuta(QStringLiteral("MnQuitacierreClick"));
    EXPECT_FALSE(EjercicioCerrado);
    EXPECT_FALSE(HayCierre());
    EXPECT_TRUE(accion("mnHazCierreClick")->isEnabled());
    EXPECT_FALSE(accion("MnQuitacierreClick")->isEnabled());
}

TEST_F(Ventana, DeletionsRefuseInAClosedYear)
{
    int borrados = 0;
    ComandoDePrueba movimientos(QStringLiteral("BorrarMovimientos1Click"), [&] { ++borrados; });
    ComandoDePrueba presupuesto(QStringLiteral("MnBorrarelPresupuestoClick"), [&] { ++borrados; });
    anotaApunte(1, QStringLiteral("CIERRE"));
    ventana_->compruebaCierre();
    EXPECT_TRUE(accion("BorrarMovimientos1Click")->isEnabled());
    ventana_->Ejecuta(QStringLiteral("BorrarMovimientos1Click"));
    ventana_->Ejecuta(QStringLiteral("MnBorrarelPresupuestoClick"));
    EXPECT_EQ(borrados, 0);
    EXPECT_EQ(ui_.textosVistos().count(QStringLiteral("El ejercicio está cerrado.")), 2);
    ASSERT_FALSE(ui_.vistos.isEmpty());
    EXPECT_EQ(ui_.vistos.last().tipo, int(TipoInformacion));
}

TEST_F(Ventana, PendingOpeningsLockTheMovementsButTheirDeletion)
{
    anotaApunte(1, QStringLiteral("cdogsc"));
    int conversiones = 0;
    ServicioConvierteCerradosPendientes() = [&] { ++conversiones; };
    ui_.respuestas.push_back(mrNo);
    ventana_->Ejecuta(QStringLiteral("MnContabilidadClick"));
    ServicioConvierteCerradosPendientes() = {};
    EXPECT_TRUE(AperturasPendientes);
    EXPECT_EQ(conversiones, 0);
    EXPECT_TRUE(ui_.textosVistos().contains(QStringLiteral(
        "Existen Asientos de Apertura de Presupuestos Cerrados Pendientes\n\rde actualizar a la nueva estructura "
        "presupuestaria.\n\r\n\r¿Desea realizar la importación?")));
    QAction* menu = ventana_->AccionRuta(Modulo::Contabilidad, {QStringLiteral("&Movimientos")});
    ASSERT_NE(menu, nullptr);
    const QList<QAction*> items = menu->menu()->actions();
    QList<QAction*> reales;
    for (QAction* a : items)
        if (!a->isSeparator())
            reales << a;
    ASSERT_GT(reales.size(), 5);
    EXPECT_EQ(reales.last()->text(), QStringLiteral("Borrar Movimientos"));
    for (int i = 0; i + 1 < reales.size(); ++i)
        EXPECT_FALSE(reales[i]->isEnabled()) << reales[i]->text().toStdString();
    EXPECT_FALSE(ventana_->XPMovimientos->isEnabled());

    // Once the openings are gone the lock goes with them.
    {
        db::Table t(RutaDatos, QStringLiteral("ASIENTOS.DB"));
        t.first();
        t.remove();
    }
    ventana_->CompruebaCdosPtes();
    EXPECT_FALSE(AperturasPendientes);
    EXPECT_TRUE(ventana_->XPMovimientos->isEnabled());
    EXPECT_TRUE(reales[0]->isEnabled());   // a submenu
}

TEST_F(Ventana, BudgetPrintoutsTakeTheirTitleFromTheMenuHint)
{
    QString titulo;
    ComandoDePrueba areas(QStringLiteral("MnGruposdeFuncionClick"), [&] { titulo = TituloListado; });
    ComandoDePrueba subconceptos(QStringLiteral("MnSubconceptosdeGastoClick"), [&] { titulo = TituloListado; });
    ventana_->ActualizaEstados();
    accion("MnGruposdeFuncionClick")->trigger();
    EXPECT_EQ(titulo, QStringLiteral("Estado de Gastos. Resumen por Áreas "));
    // From the side bar the title is the menu item's hint too.
    ventana_->XPPresupuesto->trigger(ventana_->XPPresupuesto->indexOf(QStringLiteral("Resumen Previsiones de Gastos")));
    EXPECT_EQ(titulo, QStringLiteral("Subconceptos de Gastos"));
    EXPECT_EQ(PistaDeManejador(QStringLiteral("MnCuadrodeGastosFuncinArtculoClick")),
              QStringLiteral("Resumen por Áreas yEconómico . Parte I"));
}

TEST_F(Ventana, StatusBarPanelsHintsAndClicks)
{
    struct Zona {
        int x, zona;
    };
    // Panels 300, 60, 100: the borders themselves belong to no zone.
    for (const Zona& z : {Zona{0, -1}, Zona{300, -1}, Zona{301, 1}, Zona{359, 1}, Zona{360, -1}, Zona{361, 2}, Zona{459, 2},
                          Zona{460, -1}, Zona{600, -1}})
        EXPECT_EQ(TPrincipal::ZonaBarraEstado(z.x, 300, 60, 100), z.zona) << z.x;

    ventana_->resize(1000, 600);
    ventana_->show();
    PanelStatusBar* barra = ventana_->BarraDeEstado;
    EXPECT_EQ(barra->panelWidth(0), 300);
    EXPECT_EQ(ventana_->Panel(3), QStringLiteral(" Seleccione una opción."));
    emit barra->mouseMoved(330);
    EXPECT_EQ(ventana_->Panel(3), QStringLiteral(" Haga Click para cambiar de Ejercicio Contable."));
    emit barra->mouseMoved(400);
    EXPECT_EQ(ventana_->Panel(3), QStringLiteral(" Haga Click para cambiar la Fecha Contable."));
    emit barra->mouseMoved(100);
    EXPECT_EQ(ventana_->Panel(3), QStringLiteral(" Seleccione una opción."));

    // Panel 0 and panel 3 do nothing; the year panel asks for a year, the
    // date panel for a date (both cancelled here).
    QTest::mouseClick(barra, Qt::LeftButton, {}, QPoint(100, barra->height() / 2));
    QTest::mouseClick(barra, Qt::LeftButton, {}, QPoint(700, barra->height() / 2));
    EXPECT_TRUE(ui_.numerosPedidos.isEmpty());
    EXPECT_TRUE(ui_.fechasPedidas.isEmpty());
    QTest::mouseClick(barra, Qt::LeftButton, {}, QPoint(330, barra->height() / 2));
    ASSERT_EQ(ui_.numerosPedidos.size(), 1);
    EXPECT_EQ(ui_.numerosPedidos[0].valor, QStringLiteral("2024"));
    QTest::mouseClick(barra, Qt::LeftButton, {}, QPoint(400, barra->height() / 2));
    EXPECT_EQ(ui_.fechasPedidas.size(), 1);
    EXPECT_EQ(Ejercicio, QStringLiteral("2024"));

    // A status tip from anywhere in the window lands in panel 3.
    QStatusTipEvent tip(QStringLiteral("Módulo Sistema"));
    QCoreApplication::sendEvent(ventana_->BtnSistema, &tip);
    EXPECT_EQ(ventana_->Panel(3), QStringLiteral(" Módulo Sistema"));
}

TEST_F(Ventana, PictureStaysCentredInTheFreeArea)
{
    struct Caso {
        QSize cliente;
        QPoint esperado;
    };
    const QSize imagen(386, 175);
    for (const Caso& c : {Caso{QSize(1000, 600), QPoint((1000 + 242) / 2 - 193, 300 - 87)},
                          Caso{QSize(400, 600), QPoint(200, 213)},      // W - N < w/2
                          Caso{QSize(1000, 80), QPoint(428, 40)}})      // H < h/2
        EXPECT_EQ(TPrincipal::PosicionImagen(c.cliente, 242, imagen), c.esperado) << c.cliente.width();
}

TEST_F(Ventana, ChangingTheDateAndAnInvalidAnswer)
{
    ui_.fechas.push_back(QPair<QString, QString>(QStringLiteral("10/05/2024"), QStringLiteral("01/02/2024")));
    ventana_->Ejecuta(QStringLiteral("FechaContable1Click"));
    EXPECT_EQ(FechaContable, QDate(2024, 2, 1));
    EXPECT_EQ(ventana_->Panel(2), QStringLiteral("01/02/2024"));
    // A blank second date is a conversion error; the date stays.
    ui_.fechas.push_back(QPair<QString, QString>(QStringLiteral("01/02/2024"), QStringLiteral("  /  /    ")));
    ventana_->Ejecuta(QStringLiteral("FechaContable1Click"));
    EXPECT_EQ(FechaContable, QDate(2024, 2, 1));
    ASSERT_FALSE(ui_.vistos.isEmpty());
    EXPECT_EQ(ui_.vistos.last().titulo, QStringLiteral("Error"));
}

TEST_F(Ventana, ChangeOfYearCreatesTheYearAndKeepsItsSettings)
{
    // The folder in use has DATOS.INI: the new year gets a copy of it.
    ventana_->CambiaEjercicio();   // nothing queued: cancelled
    EXPECT_EQ(Ejercicio, QStringLiteral("2024"));
    ui_.numeros.push_back(QStringLiteral("2025"));
    ui_.respuestas.push_back(mrCancel);   // "¿Crear?" declined
    EXPECT_FALSE(ventana_->CambiaEjercicio());
    EXPECT_FALSE(QFileInfo::exists(programa_ + QStringLiteral("2025")));

    ui_.numeros.push_back(QStringLiteral("2025"));
    ui_.fechas.push_back(QPair<QString, QString>(QString(), QStringLiteral("02/01/2025")));
    EXPECT_TRUE(ventana_->CambiaEjercicio());
    EXPECT_EQ(Ejercicio, QStringLiteral("2025"));
    EXPECT_EQ(RutaDatos, programa_ + QStringLiteral("2025/"));
    EXPECT_EQ(ventana_->Panel(1), QStringLiteral("2025"));
    EXPECT_EQ(Alcalde, QStringLiteral("D. JUAN ALCALDE"));   // the copied DATOS.INI
    EXPECT_TRUE(QFileInfo::exists(programa_ + QStringLiteral("2025/ASIENTOS.DB")));
    EXPECT_TRUE(ui_.textosVistos().contains(QStringLiteral("La fecha contable está fuera de ejercicio")));
    EXPECT_EQ(FechaContable, QDate(2025, 1, 2));
    // 2024 has its budget tables: their copy was offered and accepted.
    EXPECT_TRUE(ui_.textosVistos().contains(
        QStringLiteral("¿Desea Pasar Datos del Presupuesto del ejercicio 2024 al ejercicio 2025?")));
    EXPECT_TRUE(QFileInfo::exists(programa_ + QStringLiteral("2025/PRESUPUESTOG.DB")));

    // Back to an existing year: no question at all.
    ui_.vistos.clear();
    ui_.numeros.push_back(QStringLiteral("2024"));
    ui_.fechas.push_back(QPair<QString, QString>(QString(), QStringLiteral("02/01/2024")));
    EXPECT_TRUE(ventana_->CambiaEjercicio());
    EXPECT_EQ(RutaDatos, programa_ + QStringLiteral("2024/"));
    EXPECT_FALSE(ui_.textosVistos().contains(QStringLiteral("El Ejercicio 2024 No Existe ¿Crear?")));
}

TEST_F(Ventana, RenumberingAsksFirst)
{
    anotaApunte(5, QStringLiteral("PCTEGO"), QDate(2024, 3, 1));
    anotaApunte(9, QStringLiteral("PCTEGO"), QDate(2024, 1, 2));
    auto registros = [] {
        QList<int> l;
        db::Table t(RutaDatos, QStringLiteral("ASIENTOS.DB"));
        for (t.first(); !t.eof(); t.next())
            l << int(t.asInteger(QStringLiteral("REGISTRO")));
        return l;
    };
    ui_.respuestas.push_back(mrCancel);
    ventana_->Ejecuta(QStringLiteral("MnRenumerarClick"));
    EXPECT_EQ(registros(), (QList<int>{5, 9}));
    ASSERT_EQ(ui_.vistos.size(), 1);
    EXPECT_TRUE(ui_.vistos[0].texto.startsWith(QStringLiteral("Esta Opción ordena por fecha los movimientos,\r\n")));
    // Renumbering cannot be undone: Enter alone says Cancelar.
    EXPECT_EQ(ui_.vistos[0].botones, Botones(BotonAceptar | BotonCancelar | BotonNoPorDefecto));
    ventana_->Ejecuta(QStringLiteral("MnRenumerarClick"));
    EXPECT_EQ(registros(), (QList<int>{1, 2}));
    EXPECT_EQ(ui_.vistos.last().texto, QStringLiteral("Renumeración terminada: 2 asientos, numerados del 1 al 2."));
}

TEST_F(Ventana, ExportIsCopiedWhereTheUserSays)
{
    const QString fichero = RutaDatos + QStringLiteral("Presupuesto_2024.XBRL");
    int generados = 0;
    ServicioGeneraXBRLPresupuesto() = [&] {
        ++generados;
        return testutil::writeFile(fichero, "<xbrl/>");
    };
    ventana_->ActualizaEstados();
    EXPECT_TRUE(accion("PptpXBRLPenlocClick")->isEnabled());
    const QString pregunta =
        QStringLiteral("¿Desea copiar el fichero Presupuesto_2024.XBRL a otro destino, para su posterior Remisión?");
    const QString destino = carpeta_.path() + QStringLiteral("envio");
    QDir().mkpath(destino);

    // "Cancelar": the file stays in the year folder, nothing is copied.
    ui_.respuestas.push_back(mrCancel);
    ventana_->Ejecuta(QStringLiteral("PptpXBRLPenlocClick"));
    EXPECT_EQ(ui_.textosVistos(), QStringList{pregunta});
    EXPECT_TRUE(QFileInfo::exists(fichero));
    // No folder chosen: no message.
    ui_.vistos.clear();
    ventana_->Ejecuta(QStringLiteral("PptpXBRLPenlocClick"));
    EXPECT_EQ(ui_.textosVistos(), QStringList{pregunta});
    // A folder: copied.
    ui_.vistos.clear();
    ui_.carpetas.push_back(destino);
    ventana_->Ejecuta(QStringLiteral("PptpXBRLPenlocClick"));
    EXPECT_EQ(ui_.textosVistos().last(), QStringLiteral("Copia de ficheros realizada"));
    EXPECT_EQ(testutil::readFile(destino + QStringLiteral("/Presupuesto_2024.XBRL")), QByteArray("<xbrl/>"));
    // Already there: asked first; "No" leaves the old copy.
    testutil::writeFile(destino + QStringLiteral("/Presupuesto_2024.XBRL"), "viejo");
    ui_.vistos.clear();
    ui_.carpetas.push_back(destino);
    ui_.respuestas = {mrOk, mrNo};
    ventana_->Ejecuta(QStringLiteral("PptpXBRLPenlocClick"));
    EXPECT_EQ(ui_.vistos.size(), 2);
    EXPECT_EQ(testutil::readFile(destino + QStringLiteral("/Presupuesto_2024.XBRL")), QByteArray("viejo"));
    // A generator that wrote nothing: nothing is offered, not even the file
    // an earlier run left.
    ServicioGeneraXBRLPresupuesto() = [&] { ++generados; return QString(); };
    ui_.vistos.clear();
    ventana_->Ejecuta(QStringLiteral("PptpXBRLPenlocClick"));
    EXPECT_TRUE(ui_.vistos.isEmpty());
    ServicioGeneraXBRLPresupuesto() = {};
    EXPECT_EQ(generados, 5);
}

TEST_F(Ventana, GeneralAccountOffersOnlyTheFileItWrote)
{
    const QString fichero = RutaDatos + QStringLiteral("9999999_2024_BAS_CUENTA-ENTIDADLOCAL.XML");
    testutil::writeFile(fichero, "<viejo/>");
    QString escrito;
    ServicioGeneraCuentaGeneralXML() = [&] { return escrito; };
    ventana_->ActualizaEstados();
    // Nothing written this time: no question, although a file is there.
    ventana_->Ejecuta(QStringLiteral("ValidacinExterna1Click"));
    EXPECT_TRUE(ui_.vistos.isEmpty());
    escrito = fichero;
    ui_.respuestas.push_back(mrCancel);
    ventana_->Ejecuta(QStringLiteral("ValidacinExterna1Click"));
    EXPECT_EQ(ui_.textosVistos(),
              QStringList{QStringLiteral("¿Desea copiar el fichero 9999999_2024_BAS_CUENTA-ENTIDADLOCAL.XML para su validación externa?")});
    // Accepted: the folder dialog is titled for this copy, not for backups.
    {
        struct UiCarpeta : UiGuionada {
            QStringList titulos;
            QString seleccionaCarpeta(const QString& titulo) override
            {
                titulos << titulo;
                return {};
            }
        } ui;
        ui.respuestas.push_back(mrOk);
        ventana_->Ejecuta(QStringLiteral("ValidacinExterna1Click"));
        ASSERT_EQ(ui.titulos.size(), 1);
        EXPECT_NE(ui.titulos[0], QStringLiteral("Seleccione Carpeta para Copias"));
        EXPECT_TRUE(ui.titulos[0].contains(QStringLiteral("validación externa"))) << ui.titulos[0].toStdString();
    }
    ServicioGeneraCuentaGeneralXML() = {};
}

TEST_F(Ventana, ChangeOfYearIntoAClosedYearWhoseTableCheckFails)
{
    // 2025 is closed and one of its tables is damaged: after the change its
    // closed state still comes from its journal.
    ventana_->compruebaCierre();
    EXPECT_FALSE(EjercicioCerrado);
    preparaAnio(QStringLiteral("2025"), false);
    PonEjercicio(QStringLiteral("2025"));
    CompruebaTablas();
    anotaApunte(1, QStringLiteral("CIERRE"), QDate(2025, 12, 31));
    db::closeAll();
    testutil::writeFile(programa_ + QStringLiteral("2025/TERCEROS.DB"), QByteArray(4096, 'x'));
    PonEjercicio(QStringLiteral("2024"));

    ui_.numeros.push_back(QStringLiteral("2025"));
    ui_.fechas.push_back(QPair<QString, QString>(QString(), QStringLiteral("02/01/2025")));
    EXPECT_TRUE(ventana_->CambiaEjercicio());
    EXPECT_EQ(Ejercicio, QStringLiteral("2025"));
    EXPECT_TRUE(EjercicioCerrado);
    EXPECT_FALSE(accion("mnHazCierreClick")->isEnabled());
    ASSERT_FALSE(ui_.vistos.isEmpty());
    EXPECT_EQ(ui_.vistos.first().titulo, QStringLiteral("Error"));   // the table check's failure was shown
    EXPECT_EQ(FechaContable, QDate(2025, 1, 2));                     // and the rest of the change ran
}

TEST_F(Ventana, EverySideBarCaptionShowsWholeInThePane)
{
    ventana_->resize(1000, 700);
    ventana_->show();
    for (SideBar* barra : ventana_->NavBarXP->bars()) {
        barra->setVisible(true);
        barra->setExpanded(true);
    }
    QApplication::processEvents();
    int largos = 0;
    for (SideBar* barra : ventana_->NavBarXP->bars()) {
        const QFontMetrics fm(barra->font());
        for (int i = 0; i < barra->count(); ++i) {
            const QString titulo = barra->itemCaption(i);
            if (titulo.isEmpty())
                continue;
            SCOPED_TRACE(titulo.toStdString());
            const QRect sitio = barra->itemTextRect(i);
            EXPECT_LE(sitio.right(), ventana_->NavBarXP->width());
            const QRect ocupa = fm.boundingRect(QRect(0, 0, sitio.width(), 10000), Qt::TextWordWrap, titulo);
            EXPECT_LE(ocupa.width(), sitio.width());
            EXPECT_LE(ocupa.height(), sitio.height());
            EXPECT_FALSE(barra->isItemCut(i));
            EXPECT_TRUE(barra->itemToolTip(i).isEmpty());
            if (fm.horizontalAdvance(titulo) > sitio.width())
                ++largos;
        }
    }
    EXPECT_GE(largos, 3);   // "Introducir Previsiones de Ingresos" and others take two lines

    // A caption that cannot show whole in any width has its tooltip.
    SideBarPane estrecho(120);
    SideBar* b = estrecho.addBar(QStringLiteral("Prueba"));
    const QString largo = QStringLiteral("Superextraordinariamentelarguisimo");
    b->addItem(largo, QStringLiteral("X"));
    estrecho.resize(120, 300);
    estrecho.show();
    QApplication::processEvents();
    EXPECT_TRUE(b->isItemCut(0));
    EXPECT_EQ(b->itemToolTip(0), largo);
}

// Every menu of the three bars opens with one Alt+letter of its own, and no
// two items of one menu share a letter (a shared letter only cycles between
// them): the books, the ledgers and the help are reached without the mouse.
TEST_F(Ventana, EveryMenuOpensWithOneAltLetterOfItsOwn)
{
    auto letra = [](const QString& t) {
        const QKeySequence s = QKeySequence::mnemonic(t);
        return s.isEmpty() ? QString() : s.toString().section(u'+', -1).toLower();
    };
    std::function<void(QMenu*)> sinRepetidas = [&](QMenu* menu) {
        QMap<QString, QString> vistas;
        for (QAction* a : menu->actions()) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const QString l = letra(a->text());
            if (!l.isEmpty()) {
                EXPECT_FALSE(vistas.contains(l))
                    << menu->title().toStdString() << ": " << vistas.value(l).toStdString() << " / " << a->text().toStdString();
                vistas.insert(l, a->text());
            }
            if (a->menu())
                sinRepetidas(a->menu());
        }
    };
    anotaApunte(1, QStringLiteral("CIERRE"));   // the submission menu enabled
    ventana_->compruebaCierre();
    ventana_->show();
    QApplication::setActiveWindow(ventana_.get());
    QApplication::processEvents();
    int telematica = 0;
    ComandoDePrueba presentacion(QStringLiteral("PptpXBRLPenlocClick"), [&] { ++telematica; });
    ventana_->ActualizaEstados();
    for (const char* modulo : {"MnSistema1Click", "MnPresupuestoClick", "MnContabilidadClick"}) {
        SCOPED_TRACE(modulo);
        ventana_->Ejecuta(QLatin1String(modulo));
        QApplication::processEvents();
        // The tool bar's "&Salir" shares the window's Alt letters.
        QStringList letras{letra(ventana_->BotonSalir->text())};
        for (QAction* a : ventana_->BarraDeMenus(ventana_->ModuloActual())) {
            SCOPED_TRACE(a->text().toStdString());
            const QString l = letra(a->text());
            ASSERT_FALSE(l.isEmpty());
            EXPECT_FALSE(letras.contains(l));
            letras << l;
            ASSERT_TRUE(a->isEnabled());
            const int antes = telematica;
            QTest::keyClick(ventana_.get(), l.at(0).toLatin1(), Qt::AltModifier);
            QApplication::processEvents();
            if (a->menu()) {
                EXPECT_EQ(QApplication::activePopupWidget(), a->menu());
                a->menu()->hide();
                QApplication::processEvents();
                sinRepetidas(a->menu());
            } else {
                EXPECT_EQ(telematica, antes + 1);
            }
        }
    }
}

// The hints of the listings that the Parts give: the status bar shows them.
TEST_F(Ventana, ListingsCarryTheirStatusBarHints)
{
    struct Caso {
        QStringList ruta;
        const char* pista;
    };
    const QString listados = QStringLiteral("Lis&tados"), terceros = QStringLiteral("Listados de &Terceros");
    const Caso casos[] = {
        {{listados, terceros, "Presupuesto Corriente"}, "Listados de Terceros en Presupuesto Corriente"},
        {{listados, terceros, "Presupuesto Corriente", "Acreedores"}, "Listado de Acreedores de Presupuesto Corriente"},
        {{listados, terceros, "Presupuesto Corriente", "Deudores"}, "Deudores de Presupuesto Corriente."},
        {{listados, terceros, "Presupuestos Cerrados"}, "Listados de Terceros en Presupuestos Cerrados"},
        {{listados, terceros, "Presupuestos Cerrados", "Acreedores"}, "Listado de Acreedores de Presupuestos Cerrados"},
        {{listados, terceros, "Presupuestos Cerrados", "Deudores"}, "Listado de Deudores de Presupuestos Cerrados"},
        {{"&Liquidación", "Presupuesto &Corriente", "&Devoluciones de Ingresos"},
         "Resumen de las Devoluciones sobre el Presupuesto de Ingresos"},
        {{"&Cuenta", "&Ejecución Presupuestaria", "De&voluciones de Ingresos"},
         "Resumen de las Devoluciones sobre el Presupuesto de Ingresos"},
        {{"&Liquidación", "Informe de Estabilidad"}, "Informe sobre estabilidad presupuestaria en la ejecución del Presupuesto"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.ruta.join(" > ").toStdString());
        QAction* a = ventana_->AccionRuta(Modulo::Contabilidad, c.ruta);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->statusTip(), QString::fromUtf8(c.pista));
    }
    QAction* anexo = ventana_->AccionRuta(Modulo::Presupuesto, {"&Listados", "Anexo de Inversiones"});
    ASSERT_NE(anexo, nullptr);
    EXPECT_EQ(anexo->statusTip(), QStringLiteral("Anexo de las Inversiones a Realizar"));
}
