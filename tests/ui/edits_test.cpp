/*
 * Drives the date, masked, numeric and plain edit controls with simulated keys, mouse and focus
 * changes, and checks the text, value, caret and focus that result. Form shows a control between
 * two plain edits and focuses it; salirConTab then tries to leave it, which is when a control
 * validates, fills or reformats its text. Controls that report a problem do so through the
 * scripted UiGuionada, which has to exist before the control is left and keeps the messages in
 * vistos. AlMostrarse and LoTecleadoReemplaza cover the other half, the arrival of the focus: by
 * whichever route it comes, the old text must be selected so that typing replaces it.
 */
#include "Modal.h"
#include "common/UiGuionada.h"
#include "core/controls/Get.h"
#include "core/controls/GetMasked.h"
#include "core/controls/NewEdit.h"
#include "core/controls/NumEdit.h"
#include "core/controls/Teclado.h"
#include "platform/values/Errores.h"
#include "platform/widgets/LineEdit.h"
#include "platform/widgets/NumericEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QPushButton>
#include <QTest>
#include <QShowEvent>
#include <QVBoxLayout>
#include <functional>

namespace {

// A small form: the control under test between two plain edits, and buttons.
template <class Control>
struct Form {
    // Owns the five widgets below through Qt parentage, so the raw pointers are valid as long as
    // the form lives and must not be deleted by a test.
    QDialog dialogo;
    QLineEdit* antes;
    Control* control;
    QLineEdit* despues;
    QPushButton* aceptar;
    QPushButton* cancelar;
    Form()
    {
        auto* l = new QVBoxLayout(&dialogo);
        // Qt's default tab order is the order in which the children are created, so creating
        // antes, control and despues in this sequence is what makes Tab go from the control to
        // despues.
        antes = new QLineEdit(&dialogo);
        control = new Control(&dialogo);
        despues = new QLineEdit(&dialogo);
        aceptar = new QPushButton(QStringLiteral("Aceptar"), &dialogo);
        cancelar = new QPushButton(QStringLiteral("Cancelar"), &dialogo);
        // QDialog presses an auto-default button when Return reaches it. Turning that off for both
        // buttons leaves Return to the controls, which some tests expect to move the focus.
        aceptar->setAutoDefault(false);
        cancelar->setAutoDefault(false);
        for (QWidget* w : {static_cast<QWidget*>(antes), static_cast<QWidget*>(control),
                           static_cast<QWidget*>(despues), static_cast<QWidget*>(aceptar),
                           static_cast<QWidget*>(cancelar)})
            l->addWidget(w);
        QObject::connect(cancelar, &QPushButton::clicked, &dialogo, &QDialog::reject);
        testui::activa(&dialogo);
        // Focus is given only once the dialog has been through activa, because a window that is
        // not active only remembers its focus widget and sends no focus event.
        control->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
    }
    // Tabs out and lets queued refocusing run; true when the focus stayed.
    bool salirConTab()
    {
        // A control refuses to be left by taking the focus back afterwards, not by blocking the
        // key, so hasFocus means nothing until the events have run. The second pass is for
        // whatever the first one posts.
        QTest::keyClick(control, Qt::Key_Tab);
        QApplication::processEvents();
        QApplication::processEvents();
        return control->hasFocus();
    }
};

} // namespace

TEST(TGetDate, ADateThatIsNeitherBlankNorRealCannotBeLeft)
{
    struct Caso {
        const char* texto;
        // True when Tab must be able to leave the control with this text.
        bool sale;
    };
    // April has 30 days, 2012 is a leap year and 2013 is not, and 01/13/2010 fails because the day
    // comes first and there is no month 13. A date with only the day filled counts as wrong, while
    // the one with every place blank may be left.
    const Caso casos[] = {
        {"31/04/2010", false}, {"29/02/2012", true}, {"29/02/2013", false}, {"15/  /    ", false},
        {"  /  /    ", true},  {"01/13/2010", false}, {"00/01/2010", false}, {"31/12/2010", true},
    };
    for (const Caso& c : casos) {
        // A new form for each case, so that a refused date cannot hold the focus into the next
        // one.
        Form<TGetDate> f;
        f.control->SetText(QString::fromLatin1(c.texto));
        // salirConTab returns true when the focus stayed, the opposite of sale, hence the
        // negation.
        EXPECT_EQ(!f.salirConTab(), c.sale) << c.texto;
        // A refusal also puts the caret back at the first place, ready for the date to be typed
        // again.
        if (!c.sale) {
            EXPECT_EQ(f.control->cursorPosition(), 0) << c.texto;
        }
    }
}

TEST(TGetDate, TypedDigitsJumpTheSlashes)
{
    Form<TGetDate> f;
    EXPECT_EQ(f.control->Text(), QStringLiteral("  /  /    "));
    // Eight digits for ten places: after "05" the next digit lands at position 3, past the slash
    // at 2, and after "03" the next lands at 6.
    QTest::keyClicks(f.control, QStringLiteral("05032010"));
    EXPECT_EQ(f.control->text(), QStringLiteral("05/03/2010"));
    // Read while it still has the focus (Ctrl+Enter on a form).
    EXPECT_EQ(f.control->Text(), QStringLiteral("05/03/2010"));
    // Day first: 05/03/2010 is the 5th of March, not the 3rd of May.
    EXPECT_EQ(f.control->Fecha(), QDate(2010, 3, 5));
    EXPECT_FALSE(f.salirConTab());
}

TEST(TGetDate, KeysKeepTheFixedPlaces)
{
    // The steps run on the same text, so each one starts from the text the step before it left
    // behind.
    Form<TGetDate> f;
    f.control->SetText(QStringLiteral("05/03/2010"));
    f.control->setCursorPosition(2);   // just before "/": a digit is not taken
    QTest::keyClick(f.control, Qt::Key_7);
    EXPECT_EQ(f.control->text(), QStringLiteral("05/03/2010"));
    f.control->setCursorPosition(3);   // Backspace does not blank a "/" but moves back
    QTest::keyClick(f.control, Qt::Key_Backspace);
    EXPECT_EQ(f.control->text(), QStringLiteral("05/03/2010"));
    EXPECT_EQ(f.control->cursorPosition(), 2);
    // With the caret at 2 the character before it is the 5, which becomes a blank. The text keeps
    // its ten characters, so the slashes stay at positions 2 and 5.
    QTest::keyClick(f.control, Qt::Key_Backspace);
    EXPECT_EQ(f.control->text(), QStringLiteral("0 /03/2010"));
    EXPECT_EQ(f.control->cursorPosition(), 1);
    f.control->setCursorPosition(6);   // Delete blanks the character after the caret
    QTest::keyClick(f.control, Qt::Key_Delete);
    EXPECT_EQ(f.control->text(), QStringLiteral("0 /03/ 010"));
    EXPECT_EQ(f.control->cursorPosition(), 6);
    f.control->setCursorPosition(4);   // a letter is not taken and moves the caret back
    QTest::keyClick(f.control, Qt::Key_A);
    EXPECT_EQ(f.control->text(), QStringLiteral("0 /03/ 010"));
    EXPECT_EQ(f.control->cursorPosition(), 3);
}

TEST(TGetDate, TypingOverASelectionReplacesIt)
{
    // Focus selects the whole date; a selection by keys or mouse too. Digits
    // typed over it take its places; the slashes stay.
    struct Caso {
        const char* antes;
        // With desde at -1 the selection made by the focus is kept. Otherwise the caret goes to
        // desde and the selection runs to hasta, backwards when hasta is the smaller.
        int desde, hasta;   // the selection, as a drag would leave it
        const char* teclas;
        const char* despues;
    };
    // Positions count from 0 and hasta is not included. From 1 to 7 covers "0/05/2": its four
    // digits are blanked, its two slashes stay, and the 4 goes into place 1, giving "14/  / 024".
    // From 3 to 10 blanks month and year, and "02" then fills the month only.
    const Caso casos[] = {
        {"10/05/2024", -1, -1, "15062023", "15/06/2023"},   // all of it, selected on focus
        {"10/05/2024", -1, -1, "3", "3 /  /    "},
        {"10/05/2024", 10, 0, "31122023", "31/12/2023"},    // dragged from the end
        {"10/05/2024", 3, 10, "02", "10/02/    "},
        {"10/05/2024", 1, 7, "4", "14/  / 024"},
        {"10/05/2024", 0, 10, "<Backspace>", "  /  /    "},
        {"10/05/2024", 6, 10, "<Delete>", "10/05/    "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.teclas);
        Form<TGetDate> f;
        f.control->SetText(QString::fromLatin1(c.antes));
        // The form focused the control before the date was written, so the focus leaves and comes
        // back by Tab to select the text that is there now.
        f.antes->setFocus(Qt::TabFocusReason);
        f.control->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(f.control->hasSelectedText());
        if (c.desde >= 0) {
            // Placing the caret drops the selection made on focus. A negative count then makes
            // cursorForward select to the left, so 10 to 0 is -10 and leaves the caret at the
            // start, as a drag from the end does.
            f.control->setCursorPosition(c.desde);
            f.control->cursorForward(true, c.hasta - c.desde);
        }
        const QString teclas = QString::fromLatin1(c.teclas);
        if (teclas == QLatin1String("<Backspace>"))
            QTest::keyClick(f.control, Qt::Key_Backspace);
        else if (teclas == QLatin1String("<Delete>"))
            QTest::keyClick(f.control, Qt::Key_Delete);
        else
            QTest::keyClicks(f.control, teclas);
        EXPECT_EQ(f.control->text(), QString::fromLatin1(c.despues));
        // The selection must be gone after the first key, or a second digit would replace the
        // first instead of following it.
        EXPECT_FALSE(f.control->hasSelectedText());
    }
}

TEST(TGetDate, WritingAndReadingTheText)
{
    // Needs no form or focus: writing and reading the text do not depend on the control being
    // shown.
    TGetDate d;
    // An empty string is accepted and means the blank date, which keeps its two slashes and reads
    // as a null QDate.
    d.SetText(QString());
    EXPECT_EQ(d.text(), QStringLiteral("  /  /    "));
    EXPECT_EQ(d.Text(), QStringLiteral("  /  /    "));
    EXPECT_TRUE(d.Fecha().isNull());
    d.SetText(QStringLiteral("29/02/2012"));
    EXPECT_EQ(d.Fecha(), QDate(2012, 2, 29));
    // Not in the fixed places: a conversion error, nothing changed.
    EXPECT_THROW(d.SetText(QStringLiteral("1/2/2010")), ErrorConversion);
    EXPECT_EQ(d.Text(), QStringLiteral("29/02/2012"));
    // SetText checks only that the characters are in their places, so the 31st of April can be
    // written. The error comes when Fecha has to turn it into a date.
    d.SetText(QStringLiteral("31/04/2010"));
    EXPECT_THROW(d.Fecha(), ErrorConversion);
    // Day and month are padded with a zero, since the fixed places need two digits each.
    d.setFecha(QDate(2013, 1, 7));
    EXPECT_EQ(d.Text(), QStringLiteral("07/01/2013"));
}

TEST(TGetDate, EscAndCancelStillCloseAFormWithAnInvalidDate)
{
    // Escape leaves the focus where it is, while the click first tries to take it from the invalid
    // date. Both must end in a rejected dialog, or the user would be trapped in the form.
    for (bool conEsc : {true, false}) {
        QDialog dialogo;
        auto* l = new QVBoxLayout(&dialogo);
        auto* fecha = new TGetDate(&dialogo);
        auto* otra = new QLineEdit(&dialogo);
        auto* cancelar = new QPushButton(QStringLiteral("Cancelar"), &dialogo);
        l->addWidget(fecha);
        l->addWidget(otra);
        l->addWidget(cancelar);
        QObject::connect(cancelar, &QPushButton::clicked, &dialogo, &QDialog::reject);
        fecha->SetText(QStringLiteral("31/04/2010"));
        // Set up before exec, which does not return until the dialog closes; the keys and clicks
        // have to be sent from inside its event loop.
        testui::cuandoModal([&](QWidget* m) {
            // The invalid date must hold the focus at this point, otherwise neither way out would
            // meet its refusal.
            fecha->setFocus(Qt::OtherFocusReason);
            QApplication::processEvents();
            if (conEsc) {
                QTest::keyClick(fecha, Qt::Key_Escape);
            } else {
                // The click moves the focus (refused), then presses the button.
                QTest::mouseClick(cancelar, Qt::LeftButton);
            }
            (void)m;
        });
        EXPECT_EQ(dialogo.exec(), QDialog::Rejected) << (conEsc ? "Esc" : "Cancelar");
    }
}

TEST(TGetDate, UpAndDownMoveBetweenInputControls)
{
    // The date is left blank on purpose in effect: a blank one may be left, so the arrows are not
    // held back by validation.
    Form<TGetDate> f;
    QTest::keyClick(f.control, Qt::Key_Down);
    EXPECT_TRUE(f.despues->hasFocus());
    f.control->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(f.control, Qt::Key_Up);
    EXPECT_TRUE(f.antes->hasFocus());
    f.control->setFocus(Qt::OtherFocusReason);
    // As the first control there is nothing above it to go to, so Up must leave the focus where it
    // is.
    f.control->FirstControl = true;
    QTest::keyClick(f.control, Qt::Key_Up);
    EXPECT_TRUE(f.control->hasFocus());
    // With this set, Return moves on to the next control as Down does.
    f.control->ExitOnReturn = true;
    QTest::keyClick(f.control, Qt::Key_Return);
    EXPECT_TRUE(f.despues->hasFocus());
}

TEST(TGetMasked, BudgetLineCodeIsFilledWhenLeft)
{
    struct Caso {
        const char* tecleado;
        const char* mostrado;
        const char* plano;
    };
    // What is typed is filled with zeros on the right up to five characters and then shown through
    // the mask: "12" becomes "12000" and is shown as 120.00. The point belongs to the mask and is
    // not part of Text.
    const Caso casos[] = {{"1", "100.00", "10000"}, {"12", "120.00", "12000"}, {"12345", "123.45", "12345"}};
    for (const Caso& c : casos) {
        Form<TGetMasked> f;
        f.control->setEditMask(QStringLiteral("000.00;0; "));
        f.control->AutoFill = true;
        f.control->CharTofill = QLatin1Char('0');
        f.control->NumCharTofill = 5;
        f.control->setFocus(Qt::OtherFocusReason);
        // The caret goes to the first cell so that the digits are typed from the left of the mask.
        f.control->setCursorPosition(0);
        QTest::keyClicks(f.control, QString::fromLatin1(c.tecleado));
        EXPECT_FALSE(f.salirConTab());
        EXPECT_EQ(f.control->EditText(), QString::fromLatin1(c.mostrado)) << c.tecleado;
        EXPECT_EQ(f.control->Text(), QString::fromLatin1(c.plano)) << c.tecleado;
    }
    // A blank code left becomes 000.00.
    Form<TGetMasked> f;
    f.control->setEditMask(QStringLiteral("000.00;0; "));
    f.control->AutoFill = true;
    f.control->CharTofill = QLatin1Char('0');
    f.control->NumCharTofill = 5;
    // Valida is called directly here, which shows that it does the filling itself: no characters
    // and five zeros give 000.00 without the focus moving.
    EXPECT_TRUE(f.control->Valida());
    EXPECT_EQ(f.control->EditText(), QStringLiteral("000.00"));
}

TEST(TGetMasked, TypedWithTheCaretPastTheMaskFillsTheFirstBlank)
{
    // Where a click right of the last cell leaves the caret: the area digit
    // of an expense line, and a line code half typed.
    struct Caso {
        const char* mascara;
        const char* antes;
        const char* tecleado;
        const char* mostrado;
    };
    // "22" in the second mask is shown as "22 .  ", so the first blank is cell 2 and the 1 goes
    // there, not at the caret. In the last case the only cell is taken, so the 4 is dropped and
    // the 3 stays.
    const Caso casos[] = {{"0;1; ", "", "1", "1"}, {"000.00;0; ", "22", "1", "221.  "}, {"0;1; ", "3", "4", "3"}};
    for (const Caso& c : casos) {
        Form<TGetMasked> f;
        f.control->setEditMask(QString::fromLatin1(c.mascara));
        f.control->SetText(QString::fromLatin1(c.antes));
        f.control->setFocus(Qt::OtherFocusReason);
        // EditText includes blanks and the point, so its size is the position just after the last
        // cell: 6 for 000.00.
        f.control->setCursorPosition(f.control->EditText().size());
        QTest::keyClicks(f.control, QString::fromLatin1(c.tecleado));
        EXPECT_EQ(f.control->EditText(), QString::fromLatin1(c.mostrado)) << c.mascara << " " << c.antes;
    }
}

TEST(TGetMasked, PlainAndShownTexts)
{
    TGetMasked m;
    m.setEditMask(QStringLiteral("000.00;0; "));
    m.SetText(QStringLiteral("12345"));
    EXPECT_EQ(m.EditText(), QStringLiteral("123.45"));
    EXPECT_EQ(m.Text(), QStringLiteral("12345"));
    // A text that already carries the mask's point is accepted too. The point is matched with the
    // one in the mask, so Text returns only the five digits.
    m.SetText(QStringLiteral("221.00"));
    EXPECT_EQ(m.Text(), QStringLiteral("22100"));
    // Writing an empty string blanks the cells, but the point is still shown.
    m.SetText(QString());
    EXPECT_EQ(m.EditText(), QStringLiteral("   .  "));
}

TEST(TGetMasked, ChangedTextNotFillingTheMaskIsRefused)
{
    // Declared before the form so that it is still there while the form is destroyed.
    UiGuionada ui;
    Form<TGetMasked> f;
    f.control->setEditMask(QStringLiteral("0;1; "));
    f.control->setFocus(Qt::OtherFocusReason);
    f.control->setCursorPosition(0);
    // Typing and then erasing leaves the cell blank again, as it was at first, but the control has
    // been changed and a blank does not fill the mask.
    QTest::keyClick(f.control, Qt::Key_5);
    QTest::keyClick(f.control, Qt::Key_Backspace);
    EXPECT_TRUE(f.salirConTab());
    // Asserted, not just expected, because the next line reads the first element.
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_EQ(ui.vistos[0].texto, QStringLiteral("El carácter introducido no es válido."));
    // Typed in full it passes.
    QTest::keyClick(f.control, Qt::Key_4);
    EXPECT_FALSE(f.salirConTab());
    EXPECT_EQ(f.control->Text(), QStringLiteral("4"));
    // Still the one message from before: leaving with a full mask added none.
    EXPECT_EQ(ui.vistos.size(), 1);
}

TEST(TNumEdit, SeparatorAndSignRules)
{
    Form<TNumEdit> f;
    // A new control holds "0", not an empty text, so it is selected before typing to have the
    // digits replace it.
    EXPECT_EQ(f.control->text(), QStringLiteral("0"));
    f.control->selectAll();
    QTest::keyClicks(f.control, QStringLiteral("12,5"));
    // In "12,5" the caret is moved into the whole part. The comma typed there is not inserted but
    // takes the user to the decimals and selects them, so the next digit would replace the 5.
    f.control->setCursorPosition(1);
    QTest::keyClick(f.control, Qt::Key_Comma);   // a second separator is not typed
    EXPECT_EQ(f.control->text(), QStringLiteral("12,5"));
    EXPECT_EQ(f.control->selectedText(), QStringLiteral("5"));
    // Placing the caret drops that selection; with it still there, a key that was let through
    // would replace the 5.
    f.control->setCursorPosition(2);
    QTest::keyClick(f.control, Qt::Key_Minus);   // "-" only at the start
    QTest::keyClick(f.control, Qt::Key_A);       // letters refused
    EXPECT_EQ(f.control->text(), QStringLiteral("12,5"));
    f.control->setCursorPosition(0);
    QTest::keyClick(f.control, Qt::Key_Minus);
    EXPECT_EQ(f.control->text(), QStringLiteral("-12,5"));
    f.control->setCursorPosition(0);
    QTest::keyClick(f.control, Qt::Key_Minus);   // nor a second one
    QTest::keyClick(f.control, Qt::Key_3);       // nor a digit before it
    EXPECT_EQ(f.control->text(), QStringLiteral("-12,5"));
}

TEST(TNumEdit, Rounding)
{
    // Halves round away from zero, on the decimal digits as written. A binary double would fail
    // this: the nearest one to 2,675 lies slightly below it and would round to 2,67.
    EXPECT_EQ(TNumEdit::Redondea(QStringLiteral("2,675"), 2), QStringLiteral("2,68"));
    EXPECT_EQ(TNumEdit::Redondea(QStringLiteral("-2,675"), 2), QStringLiteral("-2,68"));
    // The carry runs through the separator into a new digit: 9,995 gives 10,00.
    EXPECT_EQ(TNumEdit::Redondea(QStringLiteral("9,995"), 2), QStringLiteral("10,00"));
    // What rounds to zero loses its sign, so "-0,00" is never the result here.
    EXPECT_EQ(TNumEdit::Redondea(QStringLiteral("-0,004"), 2), QStringLiteral("0,00"));
    EXPECT_EQ(TNumEdit::Redondea(QStringLiteral("12"), 0), QStringLiteral("12"));
    // An empty text is not taken for zero and stays empty, while a lone "-" is an error.
    EXPECT_EQ(TNumEdit::Redondea(QString(), 2), QString());
    EXPECT_THROW(TNumEdit::Redondea(QStringLiteral("-"), 2), ErrorConversion);

    UiGuionada ui;
    Form<TNumEdit> f;
    f.control->Round = true;
    f.control->RoundingDecimals = 2;
    // With Round set, writing the text from code already rounds and pads it: "3,1" gets its second
    // decimal.
    f.control->setText(QStringLiteral("3,1"));
    EXPECT_EQ(f.control->text(), QStringLiteral("3,10"));
    f.control->selectAll();
    // Typing is not cut to two decimals. All of 7,005 is held until the control is left, and only
    // then does it become 7,01.
    QTest::keyClicks(f.control, QStringLiteral("7,005"));
    f.salirConTab();
    EXPECT_EQ(f.control->text(), QStringLiteral("7,01"));
    // A text that is not a number is reported when it is reformatted.
    f.control->setFocus(Qt::OtherFocusReason);
    f.control->selectAll();
    // A lone "-" has to be allowed while typing, since every negative number begins with it, so it
    // can only be reported on leaving.
    QTest::keyClick(f.control, Qt::Key_Minus);
    f.salirConTab();
    QApplication::processEvents();
    ASSERT_EQ(ui.vistos.size(), 1);
    EXPECT_TRUE(ui.vistos[0].texto.contains(QStringLiteral("no es un valor numérico válido")));
}

TEST(NumericEdit, ShowsFormattedTypesPlainKeepsAnImporte)
{
    Form<NumericEdit> f;
    // An amount in hundredths: 123450 is 1234,50. It is shown with the thousands point only while
    // the control lacks the focus.
    f.control->setValue(Importe::desdeCentimos(123450));
    f.antes->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(f.control->text(), QStringLiteral("1.234,50"));
    f.control->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(f.control->text(), QStringLiteral("1234,50"));
    f.control->selectAll();
    // After "98,76" the 5 and the 4 are refused as they are typed, so the value is 98,76 and not
    // the rounded 98,77.
    QTest::keyClicks(f.control, QStringLiteral("98,7654"));   // third decimal refused
    EXPECT_EQ(f.control->text(), QStringLiteral("98,76"));
    EXPECT_EQ(f.control->value(), Importe::desdeCentimos(9876));
    // A second separator, typed as comma or as point, and a letter must all leave the value as it
    // is.
    QTest::keyClick(f.control, Qt::Key_Comma);
    QTest::keyClick(f.control, Qt::Key_Period);
    QTest::keyClick(f.control, Qt::Key_X);
    EXPECT_EQ(f.control->value(), Importe::desdeCentimos(9876));
    f.salirConTab();
    EXPECT_EQ(f.control->text(), QStringLiteral("98,76"));
    f.control->setValue(Importe::desdeEntero(-1234567));
    EXPECT_EQ(f.control->text(), QStringLiteral("-1.234.567,00"));
    // The raw unit is a ten-thousandth, so -40 is less than half a cent. It is shown as zero and
    // without the sign.
    f.control->setValue(Importe::desdeBruto(-40));   // -0,004
    EXPECT_EQ(f.control->text(), QStringLiteral("0,00"));
}

TEST(NumericEdit, LimitsLengthAndPaste)
{
    Form<NumericEdit> f;
    // Set up as a field for a year: no decimals, no thousands point and four characters, so the
    // fifth digit of "20134" is refused.
    f.control->setDecimals(0);
    f.control->setThousands(false);
    f.control->setMaxChars(4);
    f.control->setFocus(Qt::TabFocusReason);
    f.control->selectAll();
    QTest::keyClicks(f.control, QStringLiteral("20134"));
    EXPECT_EQ(f.control->text(), QStringLiteral("2013"));
    f.control->setRange(Importe::desdeEntero(10), Importe::desdeEntero(100));
    f.control->selectAll();
    // The minus is refused, which leaves 5. That is below the minimum, and leaving the control
    // raises it to 10.
    QTest::keyClicks(f.control, QStringLiteral("-5"));   // no negatives with a positive minimum
    f.salirConTab();
    EXPECT_EQ(f.control->value(), Importe::desdeEntero(10));
    // A value set from code is held to the range as well: 500 becomes 100.
    f.control->setValue(Importe::desdeEntero(500));
    EXPECT_EQ(f.control->value(), Importe::desdeEntero(100));

    Form<NumericEdit> g;
    QGuiApplication::clipboard()->setText(QStringLiteral("1234,5"));   // as the calculator copies it
    // Pasting replaces the 0 the new control held, and the single decimal is read as tenths:
    // 1234,5 is 123450 hundredths.
    QTest::keyClick(g.control, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g.control->value(), Importe::desdeCentimos(123450));
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));
    // A text that is not a number is ignored as a whole and the earlier value stays.
    QTest::keyClick(g.control, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(g.control->value(), Importe::desdeCentimos(123450));
}

TEST(TNewEdit, ColourWhileFocusedAndTabOnEnter)
{
    Form<TNewEdit> f;
    // The form starts with the control focused, so the focus is moved away first to read its
    // ordinary colour, and coming back afterwards is what applies the new one.
    f.antes->setFocus(Qt::OtherFocusReason);
    const QColor normal = f.control->palette().color(QPalette::Base);
    f.control->ColorOnEnter = QColor(Qt::yellow);
    f.control->setFocus(Qt::OtherFocusReason);
    EXPECT_EQ(f.control->palette().color(QPalette::Base), QColor(Qt::yellow));
    f.control->TabOnEnter = true;
    QTest::keyClick(f.control, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(f.despues->hasFocus());
    // The colour read at the start must be back once the focus has gone.
    EXPECT_EQ(f.control->palette().color(QPalette::Base), normal);
    f.control->setFocus(Qt::OtherFocusReason);
    // With Shift, Return goes backwards, as Shift+Tab would.
    QTest::keyClick(f.control, Qt::Key_Return, Qt::ShiftModifier);
    QApplication::processEvents();
    EXPECT_TRUE(f.antes->hasFocus());
}

TEST(LineEdit, UpperCaseKeepsTheCaret)
{
    Form<LineEdit> f;
    f.control->setUpperCase(true);
    QTest::keyClicks(f.control, QStringLiteral("pe"));
    // The ñ is not an ASCII character, so its key and its text are sent explicitly instead of
    // through keyClicks.
    QTest::sendKeyEvent(QTest::Click, f.control, Qt::Key_Ntilde, QStringLiteral("ñ"), Qt::NoModifier);
    QTest::keyClicks(f.control, QStringLiteral("a"));
    // The X goes into "PEÑA" between E and Ñ, so the caret must end at 3. Rewriting the whole text
    // in capitals without restoring the caret would leave it at 5, the end.
    f.control->setCursorPosition(2);
    QTest::keyClick(f.control, Qt::Key_X);
    EXPECT_EQ(f.control->text(), QStringLiteral("PEXÑA"));
    EXPECT_EQ(f.control->cursorPosition(), 3);
    f.control->setText(QStringLiteral("abc"));
    EXPECT_EQ(f.control->text(), QStringLiteral("ABC"));
}

namespace {

// A dialog that gives its field the focus while it is being shown, as every
// form does, so the focus really arrives when the window becomes active.
template <class Control>
struct AlMostrarse : QDialog {
    // Created in this order so that Tab goes from antes to control and from there to despues.
    QLineEdit* antes = new QLineEdit(this);
    Control* control = new Control(this);
    QLineEdit* despues = new QLineEdit(this);
    AlMostrarse()
    {
        auto* l = new QVBoxLayout(this);
        l->addWidget(antes);
        l->addWidget(control);
        l->addWidget(despues);
    }
    void showEvent(QShowEvent* e) override
    {
        QDialog::showEvent(e);
        // At this moment the window is not yet active, so the focus is only noted and the field
        // gets its focus event later. The selection made next must survive that event.
        control->setFocus(Qt::OtherFocusReason);
        control->selectAll();
    }
};

// Each way the focus arrives in a field, then what the user types.
template <class Control>
void LoTecleadoReemplaza(const std::function<void(Control*)>& pon, const QString& teclas,
                         const std::function<QString(Control*)>& lee, const QString& esperado)
{
    // "al abrirse" is the focus given by showEvent itself; in the other five the dialog is opened
    // first and the focus is then brought to the control by the user's action.
    const char* const formas[] = {"al abrirse", "Tab", "Enter", "clic", "clic tras Tab", "la ventana vuelve"};
    for (const char* como : formas) {
        SCOPED_TRACE(como);
        InstalaTeclado();
        AlMostrarse<Control> d;
        // The old value is set before the dialog is shown, so that it is there when the focus
        // arrives.
        pon(d.control);
        const QString forma = QString::fromUtf8(como);
        if (forma != QLatin1String("al abrirse")) {
            // Opened on another field first.
            d.antes->setFocus(Qt::OtherFocusReason);
        }
        d.show();
        QApplication::processEvents();
        d.activateWindow();
        QApplication::setActiveWindow(&d);
        QApplication::processEvents();
        // showEvent gave the focus to the control when the dialog was shown, so it has to go back
        // to antes before the way under test can bring it in again.
        if (forma != QLatin1String("al abrirse"))
            d.antes->setFocus(Qt::OtherFocusReason);
        if (forma == QLatin1String("Tab")) {
            QTest::keyClick(d.antes, Qt::Key_Tab);
        } else if (forma == QLatin1String("Enter")) {
            // A plain QLineEdit does not pass the focus on when it gets Return, so this way
            // depends on what InstalaTeclado has set up.
            QTest::keyClick(d.antes, Qt::Key_Return);
        } else if (forma == QLatin1String("clic")) {
            // Past the end of the text, where the caret would land.
            QTest::mouseClick(d.control, Qt::LeftButton, {}, QPoint(d.control->width() - 4, d.control->height() / 2));
        } else if (forma == QLatin1String("clic tras Tab")) {
            // The field has already had the focus once and lost it. The click at its left edge is
            // a second arrival and must select everything again, not just place the caret.
            QTest::keyClick(d.antes, Qt::Key_Tab);
            d.despues->setFocus(Qt::OtherFocusReason);
            QTest::mouseClick(d.control, Qt::LeftButton, {}, QPoint(4, d.control->height() / 2));
        } else if (forma == QLatin1String("la ventana vuelve")) {
            QTest::keyClick(d.antes, Qt::Key_Tab);
            // Another window takes the activation and gives it back, so the field loses and
            // regains the focus without any key or click in the dialog.
            QWidget otra;
            testui::activa(&otra);
            d.activateWindow();
            QApplication::setActiveWindow(&d);
            QApplication::processEvents();
        }
        QApplication::processEvents();
        ASSERT_TRUE(d.control->hasFocus());
        // The whole old text must be selected before the first key; that is what makes the typing
        // replace it.
        EXPECT_EQ(d.control->selectedText(), d.control->text());
        QTest::keyClicks(d.control, teclas);
        EXPECT_EQ(lee(d.control), esperado);
        DesinstalaTeclado();
    }
}

} // namespace

// Typed the moment a dialog shows, or after Tab, Enter or a click into it,
// what is typed replaces what the field held.
TEST(EditsDeCifrasYFechas, LoTecleadoAlRecibirElFocoReemplazaElTexto)
{
    // The point is typed as well, as a user copying a printed amount would do. It must not be
    // taken for the decimal separator.
    LoTecleadoReemplaza<NumericEdit>([](NumericEdit* e) { e->setValue(Importe::desdeEntero(0)); },
                                     QStringLiteral("45.678,90"),
                                     [](NumericEdit* e) { return e->value().formato(); }, QStringLiteral("45.678,90"));
    LoTecleadoReemplaza<NumericEdit>([](NumericEdit* e) { e->setValue(Importe::desdeCentimos(98765432)); },
                                     QStringLiteral("1234,56"),
                                     [](NumericEdit* e) { return e->value().formato(); }, QStringLiteral("1.234,56"));
    LoTecleadoReemplaza<NumericEdit>(
        [](NumericEdit* e) {
            // The field is already full, with four characters out of four. The new year can only
            // be typed if the first digit replaces the selected 2026.
            e->setDecimals(0);
            e->setThousands(false);
            e->setMaxChars(4);
            e->setValue(Importe::desdeEntero(2026));
        },
        QStringLiteral("2025"), [](NumericEdit* e) { return e->text(); }, QStringLiteral("2025"));
    LoTecleadoReemplaza<TGetDate>([](TGetDate* e) { e->SetText(QStringLiteral("10/05/2024")); },
                                  QStringLiteral("15062023"), [](TGetDate* e) { return e->Text(); },
                                  QStringLiteral("15/06/2023"));
    LoTecleadoReemplaza<TNumEdit>([](TNumEdit* e) { e->setText(QStringLiteral("12,5")); }, QStringLiteral("7,25"),
                                  [](TNumEdit* e) { return e->text(); }, QStringLiteral("7,25"));
}

// A drag into a field still selects the part it covers; a click into the
// field that has the focus puts the caret there.
TEST(EditsDeCifrasYFechas, ArrastrarSeleccionaParteYUnClicConFocoPoneElCursor)
{
    Form<NumericEdit> f;
    f.control->setValue(Importe::desdeCentimos(123450));
    f.antes->setFocus(Qt::OtherFocusReason);
    const int y = f.control->height() / 2;
    // Figures are expected against the right edge, so the drag starts there and goes left by the
    // width of "50" and one pixel more.
    const int fin = f.control->width() - 3;
    // The press is also what brings the focus in. Selecting everything on arrival must not win
    // over the drag that follows it.
    QTest::mousePress(f.control, Qt::LeftButton, {}, QPoint(fin, y));
    QTest::mouseMove(f.control, QPoint(fin - f.control->fontMetrics().horizontalAdvance("50") - 1, y));
    QTest::mouseRelease(f.control, Qt::LeftButton, {}, QPoint(fin - f.control->fontMetrics().horizontalAdvance("50") - 1, y));
    EXPECT_TRUE(f.control->hasSelectedText());
    EXPECT_NE(f.control->selectedText(), f.control->text());
    // The field has the focus by now, so this click is an ordinary one: it drops the selection and
    // puts the caret at the left end.
    QTest::mouseClick(f.control, Qt::LeftButton, {}, QPoint(2, y));
    EXPECT_FALSE(f.control->hasSelectedText());
    EXPECT_EQ(f.control->cursorPosition(), 0);
}
