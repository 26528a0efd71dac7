/*
 * Checks the message boxes, the waiting window and the error handling around them, from the bare
 * layout arithmetic up to the real windows. Tests of real boxes install ServiciosQt through
 * ConServiciosQt and give cuandoModal a callback before opening the box, because the call that
 * opens it blocks until the callback has answered it. The others use UiGuionada, which answers
 * from prepared lists and records what would have been shown in vistos. In both cases the free
 * functions, such as MuestraMensaje and Confirma, go to whichever services are installed at the
 * time.
 */
#include "Modal.h"
#include "common/UiGuionada.h"
#include "core/services/Mensajes.h"
#include "core/services/Pregunta.h"
#include "core/shell/ServiciosQt.h"
#include "platform/db/DbError.h"
#include "platform/values/Errores.h"

#include <QLabel>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <stdexcept>

namespace {

// The real services for one test.
struct ConServiciosQt {
    // Declared before previos so that it is fully built when its address is handed to EstableceUi.
    // The destructor puts the previous services back while this object still exists.
    ServiciosQt servicios;
    Servicios* previos;
    ConServiciosQt() : previos(EstableceUi(&servicios)) {}
    ~ConServiciosQt() { EstableceUi(previos); }
};

} // namespace

// What any box must look like, whatever its text: the icon at the top
// left, the text right of it, buttons of 70 x 24 in one row 25 apart,
// centred, below both, and everything inside the box with room around it.
TEST(MessageLayout, EveryPieceInsideAndApart)
{
    const QSize icono(32, 32);
    struct Caso { QSize texto; int botones; };
    // Includes the edges: a text one pixel wider and taller than the icon, an empty one, five
    // buttons under a short text, where the row sets the width, and a very wide text, where the
    // text does.
    const Caso casos[] = {
        {{150, 13}, 1}, {{20, 13}, 1}, {{20, 13}, 2}, {{20, 13}, 3}, {{20, 13}, 5},
        {{300, 130}, 2}, {{31, 32}, 1}, {{33, 33}, 1}, {{900, 13}, 4}, {{0, 0}, 1},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << c.texto.width() << "x" << c.texto.height() << ", " << c.botones);
        const DisposicionMensaje d = messageLayout(c.texto, icono, c.botones);
        const QRect caja(QPoint(0, 0), d.cliente);
        EXPECT_EQ(d.icono, QRect(QPoint(10, 10), icono));
        EXPECT_EQ(d.texto.size(), c.texto);
        EXPECT_GT(d.texto.left(), d.icono.right());
        EXPECT_GE(d.texto.top(), d.icono.top());
        EXPECT_GE(d.cliente.width(), 100);
        EXPECT_LT(d.texto.right(), d.cliente.width() - 5);
        // Asserted because the loop and the centring check below index this list.
        ASSERT_EQ(d.botones.size(), c.botones);
        for (int i = 0; i < d.botones.size(); ++i) {
            const QRect& b = d.botones[i];
            EXPECT_EQ(b.size(), QSize(70, 24));
            EXPECT_EQ(b.top(), d.botones[0].top());
            EXPECT_GT(b.top(), std::max(d.texto.bottom(), d.icono.bottom()));
            EXPECT_TRUE(caja.adjusted(5, 5, -5, -5).contains(b)) << i;
            // QRect::right is the last column inside the rectangle, hence the extra 1: a button
            // from 10 to 79 and the next one at 105 have 105 - 79 - 1 = 25 free columns between
            // them.
            if (i > 0)
                EXPECT_EQ(b.left() - d.botones[i - 1].right() - 1, 25) << i;
        }
        // The row in the middle of the box, to the pixel its odd width allows.
        const int izquierda = d.botones.first().left();
        // Counts the free columns right of the row, as left() does on the other side. If 131 are
        // left over they split into 65 and 66, so a difference of one is allowed.
        const int derecha = d.cliente.width() - 1 - d.botones.last().right();
        EXPECT_LE(std::abs(izquierda - derecha), 1) << izquierda << " " << derecha;
    }
}

// A text up to the icon's height is centred on it; a taller one starts level
// with the icon and the box grows to hold it.
TEST(MessageLayout, TextBesideOrBelowTheIcon)
{
    const QSize icono(32, 32);
    for (int alto : {1, 13, 20, 32}) {
        const DisposicionMensaje d = messageLayout(QSize(150, alto), icono, 1);
        // One pixel of tolerance, since centres are whole numbers and a text and an icon of odd
        // and even height cannot share one exactly.
        EXPECT_LE(std::abs(d.texto.center().y() - d.icono.center().y()), 1) << alto;
    }
    const DisposicionMensaje bajo = messageLayout(QSize(150, 13), icono, 2);
    const DisposicionMensaje alto = messageLayout(QSize(150, 130), icono, 2);
    EXPECT_EQ(alto.texto.top(), alto.icono.top());
    // The low text fits within the icon's 32 pixels, so the icon sets the height there. With the
    // tall text only the excess, 130 - 32 = 98, is added.
    EXPECT_EQ(alto.cliente.height() - bajo.cliente.height(), 130 - 32);
    EXPECT_EQ(alto.cliente.width(), bajo.cliente.width());
}

TEST(FormMensaje, KindsTitlesCaptionsAndOrder)
{
    // The buttons are flags joined in one value, so the box sets their order itself: Sí comes
    // first although it is named last here.
    auto caja = CreaFormMensaje(QStringLiteral("¿Seguro?"), TipoConfirmacion,
                                BotonTerminar | BotonCancelar | BotonAceptar | BotonNo | BotonSi);
    QStringList titulos;
    for (QPushButton* b : caja->ListaBotones)
        titulos << b->text();
    EXPECT_EQ(titulos, (QStringList{"Sí", "No", "Aceptar", "Cancelar", "Terminar"}));
    EXPECT_EQ(caja->ListaBotones[0]->objectName(), QStringLiteral("BotonSi"));
    // Without BotonNoPorDefecto the first button is the default, and Escape gives Cancelar when
    // the box has that button.
    EXPECT_TRUE(caja->ListaBotones[0]->isDefault());
    EXPECT_EQ(caja->resultadoEscape(), mrCancel);
    EXPECT_FALSE(caja->Icono->pixmap().isNull());
    EXPECT_EQ(TituloMensaje(0), QStringLiteral("¡Peligro!"));
    EXPECT_EQ(TituloMensaje(1), QStringLiteral("Error"));
    EXPECT_EQ(TituloMensaje(2), QStringLiteral("Información"));
    EXPECT_EQ(TituloMensaje(3), QStringLiteral("Confirmación"));
    // A kind outside the known ones gives an empty title and not an error.
    EXPECT_EQ(TituloMensaje(7), QString());
    // "No" as the default is no button of its own.
    auto no = CreaFormMensaje(QStringLiteral("¿Seguro?"), TipoConfirmacion, BotonSi | BotonNo | BotonNoPorDefecto);
    // Three flags but two buttons: the third only moves the default from Sí to No.
    ASSERT_EQ(no->ListaBotones.size(), 2);
    EXPECT_FALSE(no->ListaBotones[0]->isDefault());
    EXPECT_TRUE(no->ListaBotones[1]->isDefault());
    // Either order of CR and LF is one line break.
    auto dos = CreaFormMensaje(QStringLiteral("a\n\rb\r\nc"), TipoInformacion, BotonAceptar);
    EXPECT_EQ(dos->Etiqueta->text(), QStringLiteral("a\nb\nc"));
}

TEST(FormMensaje, LongTextIsWholeAboveTheButtons)
{
    QString largo;
    for (int i = 0; i < 12; ++i)
        largo += QStringLiteral("Línea %1 de un aviso bastante largo para el usuario.\n").arg(i);
    // Every line ends in a line break, so the label must make room for all twelve. The checks
    // compare the label's real geometry with the buttons, not the calculated layout.
    auto caja = CreaFormMensaje(largo, TipoPeligro, BotonSi | BotonNo);
    const QRect texto = caja->Etiqueta->geometry();
    for (QPushButton* b : caja->ListaBotones)
        EXPECT_GT(b->geometry().top(), texto.bottom());
    EXPECT_LE(caja->ListaBotones[0]->geometry().bottom(), caja->height());
}

// The real box: Enter, Esc and the close box give the codes of each set.
TEST(MuestraMensaje, CodesOfEachButtonSetWithEnterEscAndCloseBox)
{
    ConServiciosQt qt;
    enum Accion { Enter, Esc, Cerrar };
    struct Caso {
        Botones botones;
        Accion accion;
        int esperado;
    };
    // Escape gives the answer that declines, or Aceptar when it is the only button. The close box
    // gives mrCancel in each set tried, even in those without a Cancelar button, so callers must
    // be ready for a code that none of their buttons stands for.
    const Caso casos[] = {
        {BotonAceptar, Enter, mrOk},
        {BotonAceptar, Esc, mrOk},
        {BotonAceptar, Cerrar, mrCancel},
        {BotonSi | BotonNo, Enter, mrYes},
        {BotonSi | BotonNo, Esc, mrNo},
        {BotonSi | BotonNo, Cerrar, mrCancel},
        {BotonAceptar | BotonCancelar, Enter, mrOk},
        {BotonAceptar | BotonCancelar, Esc, mrCancel},
        {BotonAceptar | BotonCancelar, Cerrar, mrCancel},
        {BotonSi | BotonNo | BotonCancelar, Esc, mrCancel},
        // A question whose "Si" goes on with something unusual: Enter says No.
        {BotonSi | BotonNo | BotonNoPorDefecto, Enter, mrNo},
        {BotonSi | BotonNo | BotonNoPorDefecto, Esc, mrNo},
        // A question whose "Aceptar" deletes or overwrites: Enter says Cancelar.
        {BotonAceptar | BotonCancelar | BotonNoPorDefecto, Enter, mrCancel},
        {BotonAceptar | BotonCancelar | BotonNoPorDefecto, Esc, mrCancel},
    };
    for (const Caso& c : casos) {
        // Filled in by the callback while the box is open; once MuestraMensaje returns it is too
        // late to ask the box for them.
        QString titulo, foco;
        testui::cuandoModal([&](QWidget* m) {
            titulo = m->windowTitle();
            foco = testui::foco(m)->objectName();
            if (c.accion == Cerrar)
                m->close();
            else
                QTest::keyClick(testui::foco(m), c.accion == Enter ? Qt::Key_Return : Qt::Key_Escape);
        });
        EXPECT_EQ(MuestraMensaje(QStringLiteral("Pregunta"), TipoConfirmacion, c.botones), c.esperado)
            << "botones " << c.botones << " accion " << c.accion;
        EXPECT_EQ(titulo, QStringLiteral("Confirmación"));
        // The safe answer is also the button that has the focus.
        if (c.botones & BotonNoPorDefecto)
            EXPECT_EQ(foco, (c.botones & BotonNo) ? QStringLiteral("BotonNo") : QStringLiteral("BotonCancelar"));
    }
}

TEST(MuestraMensaje, CentredOnTheMainWindow)
{
    ConServiciosQt qt;
    // The box has to find this window by itself, since MuestraMensaje is given no parent.
    QMainWindow principal;
    principal.setGeometry(100, 80, 800, 600);
    testui::activa(&principal);
    QPoint centro;
    testui::cuandoModal([&](QWidget* m) {
        centro = m->geometry().center();
        QTest::keyClick(testui::foco(m), Qt::Key_Escape);
    });
    MuestraMensaje(QStringLiteral("Aviso"), TipoInformacion, BotonAceptar);
    // Horizontal and vertical distance added together. A few pixels are allowed for the window
    // frame and for halving odd sizes.
    EXPECT_LE((centro - principal.frameGeometry().center()).manhattanLength(), 4);
}

TEST(MuestraMensaje, ClickedButtonGivesItsResult)
{
    ConServiciosQt qt;
    testui::cuandoModal([](QWidget* m) {
        // Buttons are found by object name, which does not change with the caption. Terminar
        // answers mrAbort.
        m->findChild<QPushButton*>(QStringLiteral("BotonTerminar"))->click();
    });
    EXPECT_EQ(MuestraMensaje(QStringLiteral("x"), TipoError, BotonAceptar | BotonTerminar), mrAbort);
}

TEST(MuestraEspera, NoButtonsNoCloseBoxOnTopAndGoneWithItsObject)
{
    ConServiciosQt qt;
    // Turns null by itself when the window is deleted, which is how the end of the test can tell
    // without touching a dead object.
    QPointer<QDialog> ventana;
    {
        auto espera = MuestraEspera(QStringLiteral("Espere por favor"), QStringLiteral("Guardando datos en Libros Contables."));
        // The cast holds only because ConServiciosQt installed the real services; espera still
        // owns the window.
        ventana = static_cast<VentanaEspera*>(espera.get())->ventana();
        ASSERT_TRUE(ventana);
        EXPECT_TRUE(ventana->isVisible());
        // The window must not be modal, so that the program can go on with its work while it is
        // shown.
        EXPECT_FALSE(ventana->isModal());
        EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Espere por favor"));
        EXPECT_TRUE(ventana->findChildren<QPushButton*>().isEmpty());
        EXPECT_TRUE(ventana->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_FALSE(ventana->windowFlags() & Qt::WindowCloseButtonHint);
        // The user cannot close it.
        ventana->close();
        // close() is only a request, and the window turns it down. It goes away when espera is
        // destroyed.
        EXPECT_TRUE(ventana->isVisible());
        espera->ponTexto(QStringLiteral("Otra cosa"));
        EXPECT_EQ(ventana->findChild<QLabel*>(QStringLiteral("Etiqueta"))->text(), QStringLiteral("Otra cosa"));

        // A box shown meanwhile comes above it.
        bool encima = false;
        // The waiting window stays on top of others, so an ordinary box would open beneath it, out
        // of reach while it blocks the program. The box must carry the same flag.
        testui::cuandoModal([&](QWidget* m) {
            encima = m->windowFlags() & Qt::WindowStaysOnTopHint;
            QTest::keyClick(testui::foco(m), Qt::Key_Return);
        });
        MuestraMensaje(QStringLiteral("Aviso"), TipoInformacion, BotonAceptar);
        EXPECT_TRUE(encima);
    }
    // The block has ended and espera with it. The window must be gone at once, with no event loop
    // run in between.
    EXPECT_TRUE(ventana.isNull());
}

TEST(Protege, ShowsEscapingErrorsInTheErrorBox)
{
    UiGuionada ui;
    EXPECT_TRUE(Protege([] {}));
    // Three sorts of exception, each turned into false and one message: the program's own error, a
    // standard one, whose what() becomes the text, and a value that is no exception class at all.
    EXPECT_FALSE(Protege([] { throw ErrorConversion(QStringLiteral("'x' no es un importe válido.")); }));
    EXPECT_FALSE(Protege([] { throw std::runtime_error("fallo de disco"); }));
    EXPECT_FALSE(Protege([] { throw 5; }));
    ASSERT_EQ(ui.vistos.size(), 3);
    EXPECT_EQ(ui.vistos[0].texto, QStringLiteral("'x' no es un importe válido."));
    EXPECT_EQ(ui.vistos[0].titulo, QStringLiteral("Error"));
    EXPECT_EQ(ui.vistos[1].texto, QStringLiteral("fallo de disco"));

    // As a slot: the exception never reaches the event loop.
    QPushButton b;
    // Protegido wraps the function for use as a slot. Qt does not support exceptions thrown out of
    // a slot, so it must be caught inside.
    QObject::connect(&b, &QPushButton::clicked, &b, Protegido([] { throw Error(QStringLiteral("No se pudo.")); }));
    b.click();
    EXPECT_EQ(ui.vistos.last().texto, QStringLiteral("No se pudo."));

    // What the engine said goes into the box's details, not its text.
    const QString detalle = QStringLiteral("disk I/O error [SQLITE_IOERR_FSYNC (1034); errno 5: Input/output error]");
    // IoError carries two texts: the message meant for the user and the engine's own words. They
    // must arrive apart, in texto and detalle.
    EXPECT_FALSE(Protege([&] {
        throw db::IoError(QStringLiteral("Error de lectura o escritura en la tabla ASIENTOS."), QStringLiteral("ASIENTOS"),
                          detalle);
    }));
    EXPECT_EQ(ui.vistos.last().texto, QStringLiteral("Error de lectura o escritura en la tabla ASIENTOS."));
    EXPECT_EQ(ui.vistos.last().detalle, detalle);
}

TEST(Protege, TheQtErrorBoxCarriesTheDetails)
{
    ServiciosQt qt;
    QString visto;
    testui::cuandoModal([&](QWidget* m) {
        // If the error box were of another class, visto would stay empty and the comparison at the
        // end would fail.
        if (auto* caja = qobject_cast<QMessageBox*>(m))
            visto = caja->detailedText();
        QTest::keyClick(testui::foco(m), Qt::Key_Return);
    });
    // Called on the object itself, so nothing has to be installed with EstableceUi for this test.
    qt.error(QStringLiteral("Error de lectura o escritura en la tabla ASIENTOS."), QStringLiteral("errno 5"));
    EXPECT_EQ(visto, QStringLiteral("errno 5"));
}

TEST(Wrappers, GoThroughTheServices)
{
    UiGuionada ui;
    // The scripted answer to the next question. Confirma asks with Aceptar and Cancelar and turns
    // mrCancel into false.
    ui.respuestas = {mrCancel};
    EXPECT_FALSE(Confirma(QStringLiteral("¿Desea Borrar la Entidad?")));
    EXPECT_EQ(ui.vistos[0].tipo, TipoConfirmacion);
    EXPECT_EQ(ui.vistos[0].botones, Botones(BotonAceptar | BotonCancelar));
    // One folder for two calls: the first takes it, and the second finds none and gets an empty
    // string.
    ui.carpetas = {QStringLiteral("/tmp/copias")};
    EXPECT_EQ(SeleccionaCarpeta(QStringLiteral("Seleccione Carpeta para Copias")), QStringLiteral("/tmp/copias"));
    EXPECT_EQ(SeleccionaCarpeta(QStringLiteral("Otra")), QString());
}

TEST(ServiciosQt, NoticesAndErrorsAreCaptionedWithTheProgramsName)
{
    ConServiciosQt qt;
    // Run for both a notice and an error, since neither may take the caption of its kind, as the
    // boxes of MuestraMensaje do.
    for (const bool error : {false, true}) {
        QString titulo, foco;
        testui::cuandoModal([&](QWidget* m) {
            titulo = m->windowTitle();
            foco = testui::foco(m)->objectName();
            QTest::keyClick(testui::foco(m), Qt::Key_Return);
        });
        if (error)
            MuestraError(QStringLiteral("No se puede escribir el fichero CONFIG.INI"));
        else
            MuestraAviso(QStringLiteral("No hay directorio de Copias seleccionado"));
        EXPECT_EQ(titulo, QStringLiteral("Valdoria Brisel")) << error;
    }
}
