#include "Modal.h"
#include "core/controls/Get.h"
#include "core/controls/Teclado.h"
#include "platform/widgets/NumericEdit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A form with one of every kind of control, the keyboard conventions on.
class Teclado_ : public ::testing::Test {
protected:
    void SetUp() override
    {
        filtro = InstalaTeclado();
        auto* l = new QVBoxLayout(&form);
        primera = add(new QLineEdit);
        memo = add(new QPlainTextEdit);
        combo = add(new QComboBox);
        combo->addItems({"uno", "dos", "tres"});
        casilla = add(new QCheckBox(QStringLiteral("Casilla")));
        lista = add(new QListWidget);
        lista->addItems({"a", "b", "c"});
        rejilla = add(new QTableWidget(3, 2));
        importe = add(new NumericEdit);
        giro = add(new QSpinBox);
        ultima = add(new QLineEdit);
        boton = add(new QPushButton(QStringLiteral("Otro")));
        aceptar = add(new QPushButton(QStringLiteral("Aceptar")));
        aceptar->setDefault(true);
        for (QWidget* w : controles)
            l->addWidget(w);
        testui::activa(&form);
    }
    void TearDown() override { DesinstalaTeclado(); }

    template <class W>
    W* add(W* w)
    {
        w->setParent(&form);
        controles << w;
        return w;
    }
    // Gives `w` the focus and presses a key on whatever has it then.
    void pulsa(QWidget* w, int tecla, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        if (w) {
            w->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
        }
        QWidget* destino = QApplication::activePopupWidget() ? QApplication::activePopupWidget()->focusWidget()
                                                           : QApplication::focusWidget();
        ASSERT_TRUE(destino);
        QTest::keyClick(destino, Qt::Key(tecla), mods);
        QApplication::processEvents();
    }

    FiltroTeclado* filtro = nullptr;
    QDialog form;
    QList<QWidget*> controles;
    QLineEdit *primera, *ultima;
    QPlainTextEdit* memo;
    QComboBox* combo;
    QCheckBox* casilla;
    QListWidget* lista;
    QTableWidget* rejilla;
    NumericEdit* importe;
    QSpinBox* giro;
    QPushButton *boton, *aceptar;
};

} // namespace

TEST_F(Teclado_, EnterMovesToTheNextFieldButNotInMemos)
{
    struct Caso {
        QWidget* desde;
        QWidget* llega;
    };
    const Caso casos[] = {{primera, memo}, {combo, casilla}, {casilla, lista}, {importe, giro}, {giro, ultima}};
    for (const Caso& c : casos) {
        pulsa(c.desde, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), c.llega) << c.desde->metaObject()->className();
    }
    pulsa(memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), QStringLiteral("\n"));
    // Keypad Enter counts as Enter.
    pulsa(primera, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), memo);
}

TEST_F(Teclado_, ModifiedKeysPass)
{
    pulsa(primera, Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), primera);
    pulsa(primera, Qt::Key_Down, Qt::AltModifier);
    EXPECT_EQ(QApplication::focusWidget(), primera);
    pulsa(ultima, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), ultima);
}

TEST_F(Teclado_, CtrlEnterPressesTheDefaultButton)
{
    QSignalSpy otro(boton, &QPushButton::clicked);
    QSignalSpy defecto(aceptar, &QPushButton::clicked);
    pulsa(primera, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(defecto.wait(1000));
    EXPECT_EQ(otro.count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), primera);
    // Enter on a focused button clicks that button; no button is auto-default.
    EXPECT_FALSE(boton->autoDefault());
    pulsa(boton, Qt::Key_Return);
    EXPECT_TRUE(otro.wait(1000));
    EXPECT_EQ(defecto.count(), 1);
}

TEST_F(Teclado_, DownAndUpMoveBetweenFields)
{
    pulsa(primera, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    memo->setPlainText(QStringLiteral("a\nb"));
    memo->moveCursor(QTextCursor::Start);
    pulsa(nullptr, Qt::Key_Down);                   // a memo keeps its arrows
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->textCursor().blockNumber(), 1);
    pulsa(casilla, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), lista);
    pulsa(lista, Qt::Key_Up);                       // a list box leaves instead of changing item
    EXPECT_EQ(QApplication::focusWidget(), casilla);
    pulsa(aceptar, Qt::Key_Up);                     // Up also leaves a button
    EXPECT_EQ(QApplication::focusWidget(), boton);
    giro->setValue(5);
    pulsa(giro, Qt::Key_Down);                      // a spin box leaves instead of stepping
    EXPECT_EQ(QApplication::focusWidget(), ultima);
    EXPECT_EQ(giro->value(), 5);
    pulsa(ultima, Qt::Key_Up);
    EXPECT_EQ(QApplication::focusWidget(), giro);
    // A grid keeps its arrows for its rows.
    rejilla->setCurrentCell(0, 0);
    pulsa(rejilla, Qt::Key_Down);
    EXPECT_EQ(QApplication::focusWidget(), rejilla);
    EXPECT_EQ(rejilla->currentRow(), 1);
    pulsa(nullptr, Qt::Key_Up);
    EXPECT_EQ(rejilla->currentRow(), 0);
}

TEST_F(Teclado_, OpenComboListTakesEnterAndLeavesOnDown)
{
    combo->setCurrentIndex(0);
    combo->setFocus(Qt::OtherFocusReason);
    combo->showPopup();
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::activePopupWidget());
    combo->view()->setCurrentIndex(combo->model()->index(2, 0));
    pulsa(nullptr, Qt::Key_Return);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(combo->currentIndex(), 2);
    EXPECT_EQ(QApplication::focusWidget(), combo);

    combo->showPopup();
    QApplication::processEvents();
    ASSERT_TRUE(QApplication::activePopupWidget());
    pulsa(nullptr, Qt::Key_Down);
    EXPECT_FALSE(QApplication::activePopupWidget());
    EXPECT_EQ(QApplication::focusWidget(), casilla);
}

TEST_F(Teclado_, KeypadDecimalTypesAComma)
{
    primera->clear();
    primera->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(primera, Qt::Key_1);
    QTest::keyClick(primera, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(primera, Qt::Key_5);
    EXPECT_EQ(primera->text(), QStringLiteral("1,5"));
    // The main keyboard's full stop stays a full stop.
    QTest::keyClick(primera, Qt::Key_Period);
    EXPECT_EQ(primera->text(), QStringLiteral("1,5."));
    // An amount edit takes it as its decimal separator.
    importe->setFocus(Qt::TabFocusReason);
    importe->selectAll();
    QTest::keyClick(importe, Qt::Key_7);
    QTest::keyClick(importe, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(importe, Qt::Key_2);
    EXPECT_EQ(importe->value(), Importe::desdeCentimos(720));
}

TEST_F(Teclado_, F2AndF3CallTheirHooksOnce)
{
    int f2 = 0, f3 = 0;
    filtro->AlPulsarF2 = [&] { ++f2; };
    filtro->AlPulsarF3 = [&] { ++f3; };
    pulsa(primera, Qt::Key_F2);
    pulsa(memo, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(f2, 1);
    EXPECT_EQ(f3, 1);
}

TEST_F(Teclado_, DateEditValidationStillHoldsUnderEnter)
{
    auto* fecha = new TGetDate(&form);
    form.layout()->addWidget(fecha);
    auto* tras = new QLineEdit(&form);
    form.layout()->addWidget(tras);
    QApplication::processEvents();
    fecha->SetText(QStringLiteral("31/04/2010"));
    pulsa(fecha, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), fecha);
    fecha->SetText(QStringLiteral("30/04/2010"));
    pulsa(fecha, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), tras);
}
