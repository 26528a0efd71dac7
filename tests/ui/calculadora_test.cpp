#include "Modal.h"
#include "common/UiGuionada.h"
#include "core/controls/Teclado.h"
#include "core/controls/calculadora.h"
#include "platform/values/Errores.h"

#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// Presses the buttons named by the characters: digits, "," ".", "+", "-",
// "X", "/", "=", "%", "<" (<-), "~" (+/-), "C".
void pulsa(TCalculador& c, const char* teclas)
{
    for (const char* p = teclas; *p; ++p) {
        QPushButton* b = nullptr;
        switch (*p) {
        case ',': b = c.Coma; break;
        case '+': b = c.Suma; break;
        case '-': b = c.Resta; break;
        case 'X': b = c.Multiplicacion; break;
        case '/': b = c.Division; break;
        case '=': b = c.Igual; break;
        case '%': b = c.Porcentaje; break;
        case '<': b = c.Retroceso; break;
        case '~': b = c.MasMenos; break;
        case 'C': b = c.Borrar; break;
        default: {
            QPushButton* d[10] = {c.Cero, c.Uno, c.Dos, c.Tres, c.Cuatro, c.Cinco, c.Seis, c.Siete, c.Ocho, c.Nueve};
            b = d[*p - '0'];
        }
        }
        b->click();
    }
}

} // namespace

TEST(TCalculador, ButtonTable)
{
    struct Caso {
        const char* teclas;
        const char* panel;
        const char* actual;
    };
    const Caso casos[] = {
        {"7-2=", "5,00", "5"},
        {"7/0=", "ERROR ", "0"},
        {"200+10%", "220,00", "220"},
        {"200-10%", "180,00", "180"},
        {"200X10%", "20,00", "20"},
        {"200/50%", "400,00", "400"},
        {"200/0%", "ERROR ", "0"},
        {"2+3+4=", "9,00", "9"},
        {"5<", "0,00", "0"},
        {"12<", "1,00", "01"},   // digits are appended to the "0"
        {"12~~", "12,00", "012"},
        {"12~", "-12,00", "-012"},
        {"1,,", "ERROR ", "0"},
        {"1234,5", "1.234,50", "01234,5"},
        {"1,005", "1,01", "01,005"},     // a typed half rounds up, not as its binary neighbour
        {"2,675", "2,68", "02,675"},
        {"0,1+0,2=", "0,30", "0,3"},
        {"1/3=", "0,33", "0,333333333333333"},
        {"6X7=", "42,00", "42"},
        {"9=", "9,00", "09"},
        {"5+C", "0,00", "0"},
    };
    for (const Caso& c : casos) {
        UiGuionada ui;
        TCalculador calc;
        EXPECT_EQ(calc.PanelEuros->text(), QStringLiteral("0,00"));
        pulsa(calc, c.teclas);
        EXPECT_EQ(calc.PanelEuros->text(), QString::fromLatin1(c.panel)) << c.teclas;
        EXPECT_EQ(calc.Actual, QString::fromLatin1(c.actual)) << c.teclas;
        EXPECT_TRUE(ui.vistos.isEmpty()) << c.teclas;
    }
}

TEST(TCalculador, ShortestNumberTexts)
{
    EXPECT_EQ(TCalculador::ATexto(5), QStringLiteral("5"));
    EXPECT_EQ(TCalculador::ATexto(-2.5), QStringLiteral("-2,5"));
    EXPECT_EQ(TCalculador::ATexto(0.0001), QStringLiteral("0,0001"));
    EXPECT_EQ(TCalculador::ATexto(1.5e-7), QStringLiteral("1,5E-7"));
    EXPECT_EQ(TCalculador::ATexto(1e20), QStringLiteral("1E20"));
    EXPECT_EQ(TCalculador::ATexto(123456789012345.0), QStringLiteral("123456789012345"));
    EXPECT_DOUBLE_EQ(TCalculador::ANumero(QStringLiteral("1,5E-7")), 1.5e-7);
    EXPECT_DOUBLE_EQ(TCalculador::ANumero(QStringLiteral("1,")), 1);
    EXPECT_THROW(TCalculador::ANumero(QStringLiteral("1.5")), ErrorConversion);
    EXPECT_THROW(TCalculador::ANumero(QStringLiteral("-")), ErrorConversion);
}

TEST(TCalculador, KeysClipboardAndReportedErrors)
{
    UiGuionada ui;
    TCalculador calc;
    testui::activa(&calc);
    calc.setFocus();
    QTest::keyClicks(&calc, QStringLiteral("7*6"));
    QTest::keyClick(&calc, Qt::Key_Return);
    EXPECT_EQ(calc.PanelEuros->text(), QStringLiteral("42,00"));
    QTest::keyClick(&calc, Qt::Key_Backspace);
    EXPECT_EQ(calc.PanelEuros->text(), QStringLiteral("4,00"));
    calc.CopiarClick();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("4"));
    QTest::keyClicks(&calc, QStringLiteral("+1.5="));
    EXPECT_EQ(calc.Actual, QStringLiteral("5,5"));
    QTest::keyClick(&calc, Qt::Key_C);
    EXPECT_EQ(calc.PanelEuros->text(), QStringLiteral("0,00"));

    // Pasted text that is not a number is reported and kept; so are digits
    // typed onto it; Delete starts again.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    calc.BtnPegar->click();
    EXPECT_EQ(calc.Actual, QStringLiteral("abc"));
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_TRUE(ui.vistos[0].texto.contains(QStringLiteral("no es un valor numérico válido")));
    QTest::keyClick(&calc, Qt::Key_Delete);
    EXPECT_EQ(calc.Actual, QStringLiteral("0"));
    EXPECT_EQ(calc.PanelEuros->text(), QStringLiteral("0,00"));

    QGuiApplication::clipboard()->setText(QStringLiteral("1234,5"));
    calc.PegarClick();
    EXPECT_EQ(calc.PanelEuros->text(), QStringLiteral("1.234,50"));
    QTest::keyClick(&calc, Qt::Key_Escape);
    EXPECT_FALSE(calc.isVisible());
    EXPECT_EQ(calc.Actual, QStringLiteral("1234,5"));   // closing only hides it
}

// F2 over a modal form: the calculator takes keys while the form is open,
// other windows stay blocked, and it outlives the form.
TEST(TCalculador, TakesInputOverAModalForm)
{
    UiGuionada ui;
    FiltroTeclado* filtro = InstalaTeclado();
    Calculador->BorrarClick();

    QWidget fuera;   // an ordinary window, blocked while the form is modal
    auto* otraEdicion = new QLineEdit(&fuera);
    (void)otraEdicion;
    testui::activa(&fuera);

    QPointer<QDialog> form = new QDialog;
    auto* l = new QVBoxLayout(form);
    auto* edicion = new QLineEdit(form);
    l->addWidget(edicion);
    QString panel, bloqueado;
    QWidget* padre = nullptr;
    testui::cuandoModal([&](QWidget* m) {
        edicion->setFocus();
        QTest::keyClick(edicion, Qt::Key_F2);   // through the keyboard filter
        QApplication::processEvents();
        padre = Calculador->parentWidget();
        QWindow* ventana = Calculador->windowHandle();
        ASSERT_TRUE(ventana);
        for (Qt::Key k : {Qt::Key_7, Qt::Key_Plus, Qt::Key_5, Qt::Key_Equal})
            QTest::keyClick(ventana, k, Qt::NoModifier);
        QTest::keyClick(fuera.windowHandle(), Qt::Key_A);
        QApplication::processEvents();
        panel = Calculador->PanelEuros->text();
        bloqueado = otraEdicion->text();
        static_cast<QDialog*>(m)->accept();
    });
    form->exec();
    EXPECT_EQ(padre, form.data());
    EXPECT_EQ(panel, QStringLiteral("12,00"));
    EXPECT_EQ(bloqueado, QString());   // proof that input elsewhere was blocked
    EXPECT_TRUE(Calculador->isVisible());
    EXPECT_EQ(Calculador->parentWidget(), nullptr);

    delete form;
    ASSERT_TRUE(Calculador.creado());   // not deleted with the form
    EXPECT_EQ(Calculador->Actual, QStringLiteral("12"));
    Calculador->hide();
    (void)filtro;
    DesinstalaTeclado();
}

TEST(TCalculador, FirstShowingIsCentredOnTheActiveWindow)
{
    UiGuionada ui;
    TCalculador calculadora;
    QPointer<QDialog> form = new QDialog;
    form->setGeometry(500, 300, 420, 320);
    QPoint centro, form_centro, segunda;
    const QPoint dejada(40, 60);
    testui::cuandoModal([&](QWidget* m) {
        calculadora.Muestra();
        QApplication::processEvents();
        centro = calculadora.frameGeometry().center();
        form_centro = m->frameGeometry().center();
        // Moved by the user and shown again: it stays there.
        calculadora.hide();
        calculadora.move(dejada);
        calculadora.Muestra();
        segunda = calculadora.pos();
        calculadora.hide();
        static_cast<QDialog*>(m)->accept();
    });
    form->exec();
    EXPECT_LE((centro - form_centro).manhattanLength(), 4) << centro.x() << "," << centro.y();
    EXPECT_EQ(segunda, dejada);
    delete form;
}
