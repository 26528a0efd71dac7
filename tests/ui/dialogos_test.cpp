#include "Modal.h"
#include "common/UiGuionada.h"
#include "core/controls/FichaPideClasificacion.h"
#include "core/services/Formas.h"
#include "core/controls/Get.h"
#include "core/controls/PideDatas.h"
#include "core/controls/PideNum.h"
#include "core/controls/PideTexto.h"
#include "core/shell/ServiciosQt.h"
#include "core/shell/PreCarga.h"
#include "core/shell/ShwProgress.h"
#include "common/TestUtil.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <functional>
#include <memory>
#include <vector>
#include <QProgressBar>
#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

void teclea(QLineEdit* e, const QString& texto)
{
    e->setFocus(Qt::TabFocusReason);
    e->selectAll();
    QTest::keyClicks(e, texto);
}

} // namespace

TEST(TPideNumero, MinimumRefusesLowerAndZeroAndStaysOpen)
{
    UiGuionada ui;
    TPideNumero d;
    d.setWindowTitle(QStringLiteral("Seleccionar Ejercicio"));
    d.Etiqueta->setText(QStringLiteral("Ejercicio: "));
    d.Minimo = 2010;
    d.Numero->setValue(Importe::desdeEntero(2013));
    bool abiertoTras2009 = false, abiertoTras0 = false;
    testui::cuandoModal([&](QWidget*) {
        teclea(d.Numero, QStringLiteral("2009"));
        d.Button1->click();
        abiertoTras2009 = d.isVisible();
        teclea(d.Numero, QStringLiteral("0"));
        d.Button1->click();
        abiertoTras0 = d.isVisible();
        d.Button2->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Rejected);
    EXPECT_TRUE(abiertoTras2009);
    EXPECT_TRUE(abiertoTras0);
    EXPECT_TRUE(d.Resultado.isEmpty());
    ASSERT_EQ(ui.vistos.size(), 2);
    EXPECT_EQ(ui.vistos[0].texto, QStringLiteral("Debe ser mayor o igual a 2010"));
    EXPECT_EQ(ui.vistos[0].tipo, TipoPeligro);
    EXPECT_EQ(ui.vistos[0].botones, Botones(BotonAceptar));
    EXPECT_EQ(d.Numero->maxChars(), 4);
    EXPECT_EQ(d.Numero->alignment() & Qt::AlignRight, Qt::AlignRight);

    // An accepted value is the text typed.
    testui::cuandoModal([&](QWidget*) {
        teclea(d.Numero, QStringLiteral("2012"));
        d.Button1->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_EQ(d.Resultado, QStringLiteral("2012"));
}

// A refused number keeps the dialog open on it, selected, so that what is
// typed next replaces it.
TEST(TPideNumero, ARefusedNumberStaysSelectedForTheNextKeys)
{
    UiGuionada ui;
    TPideNumero d;
    d.Minimo = 2010;
    bool abierto = false;
    QString seleccion;
    testui::cuandoModal([&](QWidget*) {
        teclea(d.Numero, QStringLiteral("2009"));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
        abierto = d.isVisible();
        seleccion = d.Numero->selectedText();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2012"));
        QTest::mouseClick(d.Button1, Qt::LeftButton);
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(abierto);
    EXPECT_EQ(seleccion, QStringLiteral("2009"));
    EXPECT_EQ(ui.textosVistos(), QStringList{QStringLiteral("Debe ser mayor o igual a 2010")});
    EXPECT_EQ(d.Resultado, QStringLiteral("2012"));
}

TEST(TPideNumero, WithoutMinimumAcceptsAndLeavesResultadoEmpty)
{
    UiGuionada ui;
    TPideNumero d;
    testui::cuandoModal([&](QWidget*) {
        teclea(d.Numero, QStringLiteral("0"));
        d.Button1->click();
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(d.Resultado.isEmpty());
    EXPECT_TRUE(ui.vistos.isEmpty());
}

// The year typed the moment the dialog shows replaces the one proposed.
TEST(TPideNumero, ElAnioTecleadoAlAbrirseReemplazaAlPropuesto)
{
    ServiciosQt qt;
    Servicios* previos = EstableceUi(&qt);
    PeticionNumero n;
    n.titulo = QStringLiteral("Seleccionar Ejercicio");
    n.etiqueta = QStringLiteral("Ejercicio: ");
    n.minimo = 2010;
    n.valor = QStringLiteral("2026");
    testui::cuandoModal([](QWidget* m) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2025"));
        QTest::mouseClick(static_cast<TPideNumero*>(m)->Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(Ui().pideNumero(n));
    EXPECT_EQ(n.valor, QStringLiteral("2025"));
    EstableceUi(previos);
}

TEST(TPideFechas, YearChecksSayWhyAndMoveTheFocus)
{
    UiGuionada ui;
    struct Caso {
        const char* f1;
        const char* f2;
        const char* foco;   // "" when it closes accepted
        const char* mensaje;
    };
    const Caso casos[] = {
        {"15/03/2012", "01/03/2012", "Fecha1", "La fecha 15/03/2012 es posterior a la fecha 01/03/2012."},
        {"31/12/2011", "01/03/2012", "Fecha1", "Fecha: la fecha 31/12/2011 no es del ejercicio 2012."},
        {"01/03/2012", "01/01/2013", "Fecha2", "Fecha: la fecha 01/01/2013 no es del ejercicio 2012."},
        {"01/03/2012", "15/03/2012", "", ""},
        {"01/01/2012", "31/12/2012", "", ""},
    };
    for (const Caso& c : casos) {
        ui.vistos.clear();
        TPideFechas d;
        d.ValidaEjercicio = true;
        d.Ejercicio = QStringLiteral("2012");
        d.Fecha1->SetText(QString::fromLatin1(c.f1));
        d.Fecha2->SetText(QString::fromLatin1(c.f2));
        QString foco;
        bool abierto = false;
        testui::cuandoModal([&](QWidget*) {
            d.Fecha2->setFocus(Qt::OtherFocusReason);
            d.BtnAceptar->click();
            abierto = d.isVisible();
            if (abierto) {
                foco = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                d.Button2->click();
            }
        });
        d.exec();
        EXPECT_EQ(foco, QString::fromLatin1(c.foco)) << c.f1 << " " << c.f2;
        EXPECT_EQ(abierto, *c.foco != 0);
        EXPECT_EQ(d.Aceptado, *c.foco == 0);
        // Each refusal says why.
        EXPECT_EQ(ui.vistos.size(), *c.mensaje ? 1 : 0);
        if (*c.mensaje && !ui.vistos.isEmpty())
            EXPECT_EQ(ui.vistos.first().texto, QString::fromUtf8(c.mensaje));
    }
}

TEST(TPideFechas, WithoutYearCheckAnyPairPassesAndWhatIsNotADateIsRefused)
{
    UiGuionada ui;
    TPideFechas libre;
    libre.Fecha1->SetText(QStringLiteral("15/03/2012"));
    libre.Fecha2->SetText(QStringLiteral("01/03/2010"));
    testui::cuandoModal([&](QWidget*) { libre.BtnAceptar->click(); });
    libre.exec();
    EXPECT_TRUE(libre.Aceptado);

    TPideFechas d;
    d.ValidaEjercicio = true;
    d.Ejercicio = QStringLiteral("2012");
    d.Fecha2->SetText(QStringLiteral("01/03/2012"));
    bool abierto = false;
    testui::cuandoModal([&](QWidget*) {
        d.BtnAceptar->click();
        abierto = d.isVisible();
        d.Button2->click();
    });
    d.exec();
    EXPECT_TRUE(abierto);
    EXPECT_FALSE(d.Aceptado);
    EXPECT_EQ(ui.textosVistos(), QStringList{QStringLiteral("Fecha: falta el dato.")});
}

// "Cambiar Fecha Contable": the accounting date only shown, the new one
// typed; an impossible date keeps the dialog open on it until corrected.
TEST(TPideFechas, AnImpossibleDateKeepsTheDialogOpenOnIt)
{
    UiGuionada ui;
    TPideFechas d;
    d.Label1->setText(QStringLiteral("Fecha Contable:"));
    d.Label2->setText(QStringLiteral("Nueva Fecha:"));
    d.Fecha1->SetText(QStringLiteral("15/03/2026"));
    d.Fecha1->setEnabled(false);
    d.Fecha2->SetText(QStringLiteral("15/03/2026"));
    auto escribe = [&](const QString& cifras) {
        d.Fecha2->SetText(QString());
        d.Fecha2->setFocus(Qt::TabFocusReason);
        d.Fecha2->setCursorPosition(0);
        QTest::keyClicks(d.Fecha2, cifras);
    };
    bool abierto = false;
    QWidget* foco = nullptr;
    QString seleccion;
    testui::cuandoModal([&](QWidget*) {
        escribe(QStringLiteral("31022026"));
        QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);
        abierto = d.isVisible();
        foco = QApplication::focusWidget();
        seleccion = d.Fecha2->selectedText();
        escribe(QStringLiteral("28022026"));
        QTest::mouseClick(d.BtnAceptar, Qt::LeftButton);
    });
    EXPECT_EQ(d.exec(), QDialog::Accepted);
    EXPECT_TRUE(abierto);
    EXPECT_EQ(foco, d.Fecha2);
    EXPECT_EQ(seleccion, QStringLiteral("31/02/2026"));
    EXPECT_EQ(ui.textosVistos(), QStringList{QStringLiteral("Nueva Fecha: «31/02/2026» no es una fecha válida.")});
    EXPECT_TRUE(d.Aceptado);
    EXPECT_EQ(d.Fecha2->Text(), QStringLiteral("28/02/2026"));
}

TEST(TClasificacion, ListsAndAnswers)
{
    struct Caso {
        const char* tipo;
        int indice;
        const char* codigo;
        int elementos;
        const char* etiqueta;
    };
    const Caso casos[] = {
        {"G", 5, "9", 7, "Área de Gastos:"},
        {"G", 0, "A", 7, "Área de Gastos:"},
        {"C", 9, "9", 10, "Capítulo:"},
        {"C", 0, "A", 10, "Capítulo:"},
    };
    EXPECT_EQ(Clasificacion->windowTitle(), QStringLiteral("Seleccione"));
    for (const Caso& c : casos) {
        Clasificacion->Tipo = QString::fromLatin1(c.tipo);
        int elementos = 0;
        QString etiqueta;
        testui::cuandoModal([&](QWidget*) {
            elementos = Clasificacion->Combo->count();
            etiqueta = Clasificacion->Texto->text();
            Clasificacion->Combo->setCurrentIndex(c.indice);
            Clasificacion->BtnAceptar->click();
        });
        EXPECT_EQ(Clasificacion->exec(), QDialog::Accepted);
        EXPECT_EQ(Clasificacion->Codigo, QString::fromLatin1(c.codigo));
        EXPECT_EQ(elementos, c.elementos);
        EXPECT_EQ(etiqueta, QString::fromUtf8(c.etiqueta));
    }
    testui::cuandoModal([&](QWidget* m) { QTest::keyClick(testui::foco(m), Qt::Key_Escape); });
    EXPECT_EQ(Clasificacion->exec(), QDialog::Rejected);
    EXPECT_EQ(Clasificacion->Codigo, QString());
}

TEST(TGetTexto, UpperCaseAndEmptiedOnCancel)
{
    GetTexto->Texto->setText(QString());
    QString tecleado;
    testui::cuandoModal([&](QWidget* m) {
        QTest::keyClicks(testui::foco(m), QStringLiteral("nomina enero"));
        tecleado = GetTexto->Texto->text();
        GetTexto->BtnCancelar->click();
    });
    EXPECT_EQ(GetTexto->exec(), QDialog::Rejected);
    EXPECT_EQ(tecleado, QStringLiteral("NOMINA ENERO"));
    EXPECT_EQ(GetTexto->Texto->text(), QString());
    GetTexto->Texto->setText(QStringLiteral("algo"));
    testui::cuandoModal([&](QWidget* m) { m->close(); });
    GetTexto->exec();
    EXPECT_EQ(GetTexto->Texto->text(), QString());
}

// The real services drive the real dialogs.
TEST(ServiciosQt, AskThroughTheDialogs)
{
    ServiciosQt qt;
    Servicios* previos = EstableceUi(&qt);

    QString texto = QStringLiteral("propuesto");
    testui::cuandoModal([](QWidget* m) {
        EXPECT_EQ(m->windowTitle(), QStringLiteral("Nombre del Apunte"));
        GetTexto->BtnAceptar->click();
    });
    EXPECT_TRUE(Ui().pideTexto(QStringLiteral("Nombre del Apunte"), QString(), texto));
    EXPECT_EQ(texto, QStringLiteral("PROPUESTO"));
    testui::cuandoModal([](QWidget*) { GetTexto->BtnCancelar->click(); });
    EXPECT_FALSE(Ui().pideTexto(QStringLiteral("Nombre"), QString(), texto));
    EXPECT_EQ(texto, QString());

    PeticionNumero n;
    n.titulo = QStringLiteral("Seleccionar Ejercicio");
    n.etiqueta = QStringLiteral("Ejercicio: ");
    n.minimo = 2010;
    n.valor = QStringLiteral("2013");
    testui::cuandoModal([](QWidget* m) {
        auto* d = static_cast<TPideNumero*>(m);
        EXPECT_EQ(d->Etiqueta->text(), QStringLiteral("Ejercicio: "));
        d->Button1->click();
    });
    EXPECT_TRUE(Ui().pideNumero(n));
    EXPECT_EQ(n.valor, QStringLiteral("2013"));

    PeticionFechas f;
    f.titulo = QStringLiteral("Fecha Contable");
    f.fecha1 = QStringLiteral("01/02/2012");
    f.fecha2 = QStringLiteral("03/02/2012");
    f.validaEjercicio = true;
    f.ejercicio = QStringLiteral("2012");
    testui::cuandoModal([](QWidget* m) { static_cast<TPideFechas*>(m)->BtnAceptar->click(); });
    EXPECT_TRUE(Ui().pideFechas(f));
    EXPECT_EQ(f.fecha2, QStringLiteral("03/02/2012"));
    testui::cuandoModal([](QWidget* m) { static_cast<TPideFechas*>(m)->Button2->click(); });
    EXPECT_FALSE(Ui().pideFechas(f));

    testui::cuandoModal([](QWidget*) {
        Clasificacion->Combo->setCurrentIndex(3);
        Clasificacion->BtnAceptar->click();
    });
    EXPECT_EQ(Ui().pideClasificacion(QStringLiteral("C")), QStringLiteral("3"));
    EXPECT_EQ(Clasificacion->parentWidget(), nullptr);   // lent only for the showing

    // The file question: save mode, caption, filter and the proposed name
    // in the proposed folder; the first filter's suffix completes a name.
    testutil::TempFolder tmp;
    PeticionFichero p;
    p.titulo = QStringLiteral("Guardar como PDF");
    p.filtro = QStringLiteral("Documento PDF (*.pdf)");
    p.nombre = QStringLiteral("Liquidación");
    p.carpeta = tmp.path();
    testui::cuandoModal([&](QWidget* m) {
        auto* d = qobject_cast<QFileDialog*>(m);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->windowTitle(), p.titulo);
        EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
        EXPECT_EQ(d->nameFilters(), QStringList{p.filtro});
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(QFileInfo(Ui().pideFichero(p)).absoluteFilePath(), QFileInfo(tmp.file("Liquidación.pdf")).absoluteFilePath());
    p.guardar = false;
    testui::cuandoModal([](QWidget* m) {
        EXPECT_EQ(qobject_cast<QFileDialog*>(m)->fileMode(), QFileDialog::ExistingFile);
        qobject_cast<QDialog*>(m)->reject();
    });
    EXPECT_EQ(Ui().pideFichero(p), QString());

    EstableceUi(previos);
}

// The shown top-level window of that class, if any.
template <class T>
T* Visible()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// A progress shows its window at once, takes its steps and texts, and goes
// with its object.
TEST(ServiciosQt, ProgressWindowAndSplash)
{
    ServiciosQt qt;
    {
        auto p = qt.progreso(FormaProgreso::Ventana, QStringLiteral("Generando Listado de Documentos"), 16);
        TProgreso* f = Visible<TProgreso>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->windowTitle(), QStringLiteral("Generando Listado de Documentos"));
        EXPECT_EQ(f->Barra->maximum(), 16);
        p->ponPaso(5);
        p->ponTexto(QStringLiteral("Transformando Listados..."), QStringLiteral("Un momento, por favor..."));
        EXPECT_EQ(f->Barra->value(), 5);
        EXPECT_EQ(f->Texto1->text(), QStringLiteral("Transformando Listados..."));
        EXPECT_EQ(f->Texto2->text(), QStringLiteral("Un momento, por favor..."));
        p->ponPasos(0);
        EXPECT_FALSE(f->Barra->isVisible());
    }
    EXPECT_EQ(Visible<TProgreso>(), nullptr);
    {
        auto p = qt.progreso(FormaProgreso::Carga, QStringLiteral("Febrero 2011.(28/02/2011)"), 36);
        TCargando* f = Visible<TCargando>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->Label4->text(), QStringLiteral("Febrero 2011.(28/02/2011)"));
        p->ponPaso(36);
        EXPECT_EQ(f->Barra->value(), 36);
        EXPECT_EQ(f->Barra->maximum(), 36);
    }
    EXPECT_EQ(Visible<TCargando>(), nullptr);
}

// "Cancelar" shows only on a run that may stop; pressed, the run sees it at
// its next question; while it runs, clicks on the other windows are lost.
TEST(ServiciosQt, ProgressCancelButton)
{
    ServiciosQt qt;
    QPushButton otra(QStringLiteral("Otra"));
    bool pulsada = false;
    QObject::connect(&otra, &QPushButton::clicked, [&] { pulsada = true; });
    otra.show();
    {
        auto p = qt.progreso(FormaProgreso::Ventana, QStringLiteral("Consulta de Asientos"), 4);
        TProgreso* f = Visible<TProgreso>();
        ASSERT_NE(f, nullptr);
        EXPECT_FALSE(f->Cancelar->isVisible());
        EXPECT_FALSE(p->cancelado());
        p->permiteCancelar();
        EXPECT_TRUE(f->Cancelar->isVisible());
        QTest::mouseClick(&otra, Qt::LeftButton);
        EXPECT_FALSE(pulsada);
        EXPECT_FALSE(p->cancelado());
        QTest::mouseClick(f->Cancelar, Qt::LeftButton);
        EXPECT_TRUE(p->cancelado());
        EXPECT_TRUE(p->cancelado());
    }
    QTest::mouseClick(&otra, Qt::LeftButton);
    EXPECT_TRUE(pulsada);
}

// Escape (on any window) and closing the progress window press "Cancelar";
// the window stays until the run ends, and no other window closes meanwhile.
// A run that may not stop ignores them all.
TEST(ServiciosQt, ProgressEscapeAndCloseCancel)
{
    ServiciosQt qt;
    QPushButton otra(QStringLiteral("Otra"));
    otra.show();
    const std::vector<std::pair<const char*, std::function<void(TProgreso*)>>> formas = {
        {"Escape", [](TProgreso* f) { QTest::keyClick(f, Qt::Key_Escape); }},
        {"Escape en otra", [&](TProgreso*) { QTest::keyClick(&otra, Qt::Key_Escape); }},
        {"Cierre", [](TProgreso* f) { f->close(); }},
    };
    for (const auto& [nombre, pulsa] : formas) {
        SCOPED_TRACE(nombre);
        for (const bool cancelable : {true, false}) {
            auto p = qt.progreso(FormaProgreso::Ventana, QStringLiteral("Consulta de Asientos"), 4);
            TProgreso* f = Visible<TProgreso>();
            ASSERT_NE(f, nullptr);
            if (cancelable)
                p->permiteCancelar();
            pulsa(f);
            EXPECT_EQ(p->cancelado(), cancelable);
            EXPECT_TRUE(f->isVisible());
            otra.close();
            EXPECT_EQ(otra.isVisible(), cancelable);   // refused only while the filter holds input
            otra.show();
        }
    }
}

// A form opens where it was when it last closed, every time, whatever the
// window manager would choose (a cascade puts each showing lower); forms of
// another kind keep their own place, a form made anew for one use opens
// where the last of its kind was, and a place off every screen is forgotten.
TEST(MuestraModal, CadaVentanaSeAbreDondeSeCerro)
{
    auto muestra = [](QDialog* d, std::function<void(QDialog*)> mientras = {}) {
        QRect vista;
        testui::cuandoModal([&](QWidget*) {
            if (mientras)
                mientras(d);
            vista = d->frameGeometry();
            d->reject();
        });
        MuestraModal(d);
        return vista;
    };
    auto caja = [](const char* nombre) {
        auto d = std::make_unique<QDialog>();
        d->setObjectName(QString::fromLatin1(nombre));
        d->resize(300, 200);
        return d;
    };
    auto lista = caja("Lista");
    const QRect primera = muestra(lista.get());
    // Moved while shown (by the user, or by the window manager's placement).
    const QPoint otra = primera.topLeft() + QPoint(37, 20);
    EXPECT_EQ(muestra(lista.get(), [&](QDialog* d) { d->move(otra); }).topLeft(), otra);
    EXPECT_EQ(muestra(lista.get()).topLeft(), otra);
    EXPECT_EQ(muestra(lista.get()).size(), primera.size());

    auto ficha = caja("Ficha");
    const QPoint suya = muestra(ficha.get(), [](QDialog* d) { d->move(d->pos() - QPoint(25, 30)); }).topLeft();
    ficha = caja("Ficha");   // made anew for one use
    EXPECT_EQ(muestra(ficha.get()).topLeft(), suya);
    EXPECT_EQ(muestra(lista.get()).topLeft(), otra);

    // Off every screen: placed by Qt again.
    const QRect pantalla = QGuiApplication::primaryScreen()->availableGeometry();
    muestra(lista.get(), [&](QDialog* d) { d->move(pantalla.bottomRight() + QPoint(500, 500)); });
    const QRect vuelta = muestra(lista.get());
    EXPECT_TRUE(pantalla.intersects(vuelta)) << vuelta.x() << "," << vuelta.y();
}
