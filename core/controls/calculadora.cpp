/*
 * Keeps a calculator's state in two number texts, Actual and Anterior, plus the pending Operacion,
 * where "=" means none. Buttons and keys end in the same click handlers, which edit Actual, parse
 * it with ANumero, compute in long double, store the result through ATexto and refresh the panel
 * with Show. A failed calculation is turned by conError into a reset and the word ERROR. Muestra
 * puts the window under the modal form in use, and eventFilter frees it when that form hides.
 */
#include "core/controls/calculadora.h"
#include "core/services/Mensajes.h"
#include "platform/values/Errores.h"
#include "platform/values/Importe.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>
#include <charconv>
#include <cmath>

Precreado<TCalculador> Calculador;

namespace {

// Named because setParent needs the same flags as the constructor: reparenting without them would
// turn the calculator into a plain child drawn inside the form.
constexpr Qt::WindowFlags kVentana = Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint
    | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Operation failed inside the calculator (division by zero, overflow).
struct FalloCalculo {};

// Stops infinity and NaN here, because ATexto would write them as "0" and a failed operation would
// look like a result.
long double comprueba(long double v)
{
    if (!std::isfinite(v))
        throw FalloCalculo{};
    return v;
}

} // namespace

// RetrocesoClick and PegarClick let the exceptions of Show out, so their connections go through
// Protegido; the other handlers that parse numbers catch them in conError.
TCalculador::TCalculador(QWidget* parent) : QDialog(parent, kVentana)
{
    setObjectName(QStringLiteral("Calculador"));
    setWindowTitle(QStringLiteral("Calculadora"));
    setModal(false);
    setFocusPolicy(Qt::StrongFocus);

    PanelEuros = new QLabel(QStringLiteral("0,00"), this);
    PanelEuros->setObjectName(QStringLiteral("PanelEuros"));
    PanelEuros->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    PanelEuros->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PanelEuros->setMinimumHeight(28);
    QFont f = PanelEuros->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    PanelEuros->setFont(f);

    auto boton = [this](const QString& texto, const char* nombre) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        // The focus stays on the dialog, so keyPressEvent still receives the keys after a button
        // has been clicked with the mouse.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoDefault(false);
        b->setMinimumSize(40, 30);
        return b;
    };
    QPushButton** digitos[10] = {&Cero, &Uno, &Dos, &Tres, &Cuatro, &Cinco, &Seis, &Siete, &Ocho, &Nueve};
    const char* nombres[10] = {"Cero", "Uno", "Dos", "Tres", "Cuatro", "Cinco", "Seis", "Siete", "Ocho", "Nueve"};
    for (int i = 0; i < 10; ++i) {
        *digitos[i] = boton(QString::number(i), nombres[i]);
        (*digitos[i])->setProperty("Tag", i);
        connect(*digitos[i], &QPushButton::clicked, this, [this, i] { DigitoClick(i); });
    }
    Coma = boton(QStringLiteral("."), "Coma");
    MasMenos = boton(QStringLiteral("+/-"), "MasMenos");
    Suma = boton(QStringLiteral("+"), "Suma");
    Resta = boton(QStringLiteral("-"), "Resta");
    Multiplicacion = boton(QStringLiteral("X"), "Multiplicacion");
    Division = boton(QStringLiteral("/"), "Division");
    Retroceso = boton(QStringLiteral("<-"), "Retroceso");
    Borrar = boton(QStringLiteral("C"), "Borrar");
    Igual = boton(QStringLiteral("="), "Igual");
    Porcentaje = boton(QStringLiteral("%"), "Porcentaje");
    Porcentaje->setToolTip(QStringLiteral("Créditos"));
    BtnCopiar = boton(QStringLiteral("Copiar"), "BtnCopiar");
    BtnPegar = boton(QStringLiteral("Pegar"), "BtnPegar");

    connect(Coma, &QPushButton::clicked, this, [this] { ComaClick(); });
    connect(MasMenos, &QPushButton::clicked, this, [this] { MasMenosClick(); });
    connect(Suma, &QPushButton::clicked, this, [this] { OperadorClick(QLatin1Char('+')); });
    connect(Resta, &QPushButton::clicked, this, [this] { OperadorClick(QLatin1Char('-')); });
    connect(Multiplicacion, &QPushButton::clicked, this, [this] { OperadorClick(QLatin1Char('*')); });
    connect(Division, &QPushButton::clicked, this, [this] { OperadorClick(QLatin1Char('/')); });
    connect(Retroceso, &QPushButton::clicked, this, Protegido([this] { RetrocesoClick(); }));
    connect(Borrar, &QPushButton::clicked, this, [this] { BorrarClick(); });
    connect(Igual, &QPushButton::clicked, this, [this] { IgualClick(); });
    connect(Porcentaje, &QPushButton::clicked, this, [this] { PorcentajeClick(); });
    connect(BtnCopiar, &QPushButton::clicked, this, [this] { CopiarClick(); });
    connect(BtnPegar, &QPushButton::clicked, this, Protegido([this] { PegarClick(); }));

    auto* rejilla = new QGridLayout;
    rejilla->setSpacing(4);
    QPushButton* filas[5][4] = {
        {Retroceso, Borrar, Porcentaje, Division},
        {Siete, Ocho, Nueve, Multiplicacion},
        {Cuatro, Cinco, Seis, Resta},
        {Uno, Dos, Tres, Suma},
        {Cero, Coma, MasMenos, Igual},
    };
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 4; ++c)
            rejilla->addWidget(filas[r][c], r, c);
    rejilla->addWidget(BtnCopiar, 5, 0, 1, 2);
    rejilla->addWidget(BtnPegar, 5, 2, 1, 2);
    auto* todo = new QVBoxLayout(this);
    todo->addWidget(PanelEuros);
    todo->addLayout(rejilla);
    setFixedSize(sizeHint());

    auto* copiar = new QAction(QStringLiteral("&Copiar"), this);
    auto* pegar = new QAction(QStringLiteral("&Pegar"), this);
    connect(copiar, &QAction::triggered, this, [this] { CopiarClick(); });
    connect(pegar, &QAction::triggered, this, Protegido([this] { PegarClick(); }));
    addAction(copiar);
    addAction(pegar);
    setContextMenuPolicy(Qt::ActionsContextMenu);
}

// ---- Numbers ------------------------------------------------------------------

long double TCalculador::ANumero(const QString& texto)
{
    // Every part of the pattern is optional, so "", "-" and "," match too; the test on groups 2
    // and 3 then asks for a digit before or after the comma. "12," and ",5" are valid, which lets
    // a number be typed one character at a time.
    static const QRegularExpression re(
        QStringLiteral("^\\s*([+-]?)([0-9]*)(?:,([0-9]*))?(?:[eE]([+-]?[0-9]+))?\\s*$"));
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        throw ErrorConversion(QStringLiteral("'%1' no es un valor numérico válido.").arg(texto));
    // Rebuilds the text as from_chars takes it: no leading plus, a point for the comma and a digit
    // before it. "+,5E3" becomes "0.5e3", that is 500.
    QString c = (m.captured(1) == QLatin1String("-") ? QStringLiteral("-") : QString())
        + (m.captured(2).isEmpty() ? QStringLiteral("0") : m.captured(2));
    if (!m.captured(3).isEmpty())
        c += QLatin1Char('.') + m.captured(3);
    if (!m.captured(4).isEmpty())
        c += QLatin1Char('e') + m.captured(4);
    const QByteArray b = c.toLatin1();
    long double v = 0;
    // from_chars ignores the locale, so the desktop's decimal sign has no influence. A value out
    // of range, such as 1E9999, is reported like a malformed text.
    const auto r = std::from_chars(b.constData(), b.constData() + b.size(), v);
    if (r.ec != std::errc() || r.ptr != b.constData() + b.size() || !std::isfinite(v))
        throw ErrorConversion(QStringLiteral("'%1' no es un valor numérico válido.").arg(texto));
    return v;
}

// Splits the value into digits and exponent, then joins them again with a comma. ANumero must be
// able to read the result, since it becomes the next Actual.
QString TCalculador::ATexto(long double valor)
{
    if (valor == 0 || !std::isfinite(valor))
        return QStringLiteral("0");
    // 15 significant digits, then the shortest form of them.
    char buf[64];
    const auto fin = std::to_chars(buf, buf + sizeof buf, valor, std::chars_format::scientific, 14).ptr;
    const QString e = QString::fromLatin1(buf, int(fin - buf));   // "-d.dddddddddddddde+XX"
    const bool negativo = e.startsWith(QLatin1Char('-'));
    const int pe = e.indexOf(QLatin1Char('e'));
    QString digitos = e.mid(negativo ? 1 : 0, pe - (negativo ? 1 : 0));
    digitos.remove(QLatin1Char('.'));
    const int exp = e.mid(pe + 1).toInt();
    // 1234,5 arrives as 123450000000000 with exponent 3 and is left as 12345.
    while (digitos.size() > 1 && digitos.endsWith(QLatin1Char('0')))
        digitos.chop(1);
    QString r;
    // Exponents from -5 to 14 are written out in full: 0,00001 stays as it is, while 0,000001
    // becomes 1E-6.
    if (exp >= 15 || exp < -5) {
        r = digitos.left(1);
        if (digitos.size() > 1)
            r += QLatin1Char(',') + digitos.mid(1);
        r += QLatin1Char('E') + QString::number(exp);
    } else if (exp < 0) {
        r = QStringLiteral("0,") + QString(-exp - 1, QLatin1Char('0')) + digitos;
    } else {
        // The integer part has exp + 1 digits. For 1200 the digits are 12 and the exponent 3, so
        // two zeros are added; 12345 with exponent 3 is split into 1234,5.
        if (digitos.size() <= exp + 1)
            r = digitos + QString(exp + 1 - digitos.size(), QLatin1Char('0'));
        else
            r = digitos.left(exp + 1) + QLatin1Char(',') + digitos.mid(exp + 1);
    }
    return negativo ? QLatin1Char('-') + r : r;
}

// ---- Helpers --------------------------------------------------------------------

void TCalculador::Show() { PanelEuros->setText(FormatoNumero(ANumero(Actual), 2)); }

// Writes the panel directly instead of through Show, so the word stays in view until something
// refreshes the panel.
void TCalculador::Error()
{
    QApplication::beep();
    Actual = QStringLiteral("0");
    Anterior = QStringLiteral("0");
    Operacion = QLatin1Char('=');
    PanelEuros->setText(QStringLiteral("ERROR "));
}

// Treats a FalloCalculo from the arithmetic and an ErrorConversion from ANumero alike. A second
// comma, for example, makes "1,,", which ANumero refuses, and the number typed so far is reset
// along with the pending operation.
template <class F>
void TCalculador::conError(F f)
{
    try {
        f();
    } catch (...) {
        Error();
    }
}

long double TCalculador::calcula(long double a, long double b) const
{
    switch (Operacion.unicode()) {
    case '+': return comprueba(b + a);
    case '-': return comprueba(a - b);
    case '*': return comprueba(b * a);
    case '/':
        if (b == 0)
            throw FalloCalculo{};
        return comprueba(a / b);
    default: return b;
    }
}

// ---- Buttons --------------------------------------------------------------------

void TCalculador::DigitoClick(int digito)
{
    conError([&] {
        // The initial "0" is not replaced: typing 5 gives "05", which ANumero reads as 5.
        Actual += QString::number(digito);
        Show();
    });
}

void TCalculador::ComaClick()
{
    conError([&] {
        Actual += QLatin1Char(',');
        Show();
    });
}

// With 2 + 3 entered, pressing "*" first computes 5, which moves to Anterior and waits for the
// next operand. Show is not called after Actual returns to "0", so the intermediate result stays
// in view.
void TCalculador::OperadorClick(QChar op)
{
    IgualClick();   // chained operations run left to right
    Anterior = Actual;
    Operacion = op;
    Actual = QStringLiteral("0");
}

void TCalculador::IgualClick()
{
    if (Operacion == QLatin1Char('='))
        return;
    conError([&] {
        const long double a = ANumero(Anterior), b = ANumero(Actual);
        Actual = ATexto(calcula(a, b));
        Show();
        // Changed only now because calcula reads it above; from here on another "=" does nothing.
        Operacion = QLatin1Char('=');
    });
}

// Reads the typed number as a percentage and completes the pending operation. With 200 and then
// 10, "*" gives 20, "+" 220, "-" 180, and "/" 2000, the amount of which 200 is 10 %. With no
// operation pending there is no base to apply it to, so it returns.
void TCalculador::PorcentajeClick()
{
    if (Operacion == QLatin1Char('='))
        return;
    conError([&] {
        const long double a = ANumero(Anterior), b = ANumero(Actual);
        long double r = 0;
        switch (Operacion.unicode()) {
        case '*': r = comprueba(b * a / 100); break;
        case '+': r = comprueba(a + b * a / 100); break;
        case '-': r = comprueba(a - b * a / 100); break;
        case '/':
            if (b == 0)
                throw FalloCalculo{};
            r = comprueba(a * 100 / b);
            break;
        }
        Actual = ATexto(r);
        Show();
        Operacion = QLatin1Char('=');
    });
}

// Actual must not become empty, since ANumero refuses an empty text: the last character gives way
// to "0".
void TCalculador::RetrocesoClick()
{
    if (Actual.size() > 1) {
        Actual.chop(1);
        Show();
    } else {
        PanelEuros->setText(QStringLiteral("0,00"));
        Actual = QStringLiteral("0");
    }
}

void TCalculador::MasMenosClick()
{
    conError([&] {
        const int menos = Actual.indexOf(QLatin1Char('-'));
        if (menos < 0)
            Actual.prepend(QLatin1Char('-'));
        else if (menos == 0)
            Actual.remove(0, 1);
        Show();
    });
}

void TCalculador::BorrarClick()
{
    Actual = QStringLiteral("0");
    Anterior = QStringLiteral("0");
    Operacion = QLatin1Char('=');
    PanelEuros->setText(QStringLiteral("0,00"));
}

// Copies Actual, not the rounded panel: after 1 / 3 the clipboard gets 0,333333333333333 while the
// panel shows 0,33.
void TCalculador::CopiarClick() { QGuiApplication::clipboard()->setText(Actual); }

void TCalculador::PegarClick()
{
    Actual = QGuiApplication::clipboard()->text().left(100);
    Show();
}

// ---- Keys and showing --------------------------------------------------------------

void TCalculador::keyPressEvent(QKeyEvent* e)
{
    e->accept();
    Protege([&] {
        // Delete has to come before Show: if Actual holds a pasted text that is not a number, Show
        // throws and the rest of the handler is skipped.
        if (e->key() == Qt::Key_Delete)
            Actual = QStringLiteral("0");
        Show();
        switch (e->key()) {
        case Qt::Key_Backspace: RetrocesoClick(); return;
        case Qt::Key_Return:
        case Qt::Key_Enter: IgualClick(); return;
        case Qt::Key_Escape: hide(); return;
        default: break;
        }
        const QString t = e->text();
        if (t.size() != 1)
            return;
        const QChar c = t.at(0);
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // From the keyboard a text that is not a number is reported, not reset.
            Actual += c;
            Show();
            return;
        }
        switch (c.unicode()) {
        case '=': IgualClick(); break;
        case '%': PorcentajeClick(); break;
        case '*': OperadorClick(QLatin1Char('*')); break;
        case '+': OperadorClick(QLatin1Char('+')); break;
        case '-': OperadorClick(QLatin1Char('-')); break;
        case '/': OperadorClick(QLatin1Char('/')); break;
        case ',':
        case '.': ComaClick(); break;
        case 'c': BorrarClick(); break;
        default: break;
        }
    });
}

void TCalculador::reject() { hide(); }

void TCalculador::vigila(QWidget* modal)
{
    // One form is watched at a time. vigilado_ is a QPointer, so a form already destroyed reads as
    // null here; a null argument just ends the watch.
    if (vigilado_)
        vigilado_->removeEventFilter(this);
    vigilado_ = modal;
    if (modal)
        modal->installEventFilter(this);
}

void TCalculador::Muestra()
{
    // Input outside an application-modal form is blocked, except for that
    // form's own windows: over a modal form the calculator becomes one.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == this)
        modal = nullptr;
    // setParent hides the window and moves it, hence the position saved here and the show()
    // further down.
    if (parentWidget() != modal) {
        const QPoint donde = pos();
        setParent(modal, kVentana);
        move(donde);
        vigila(modal);
    }
    // The first showing opens over the window in use, not at the screen's
    // corner over its buttons; later ones keep where the user left it.
    if (!colocada_) {
        adjustSize();
        QWidget* activa = QApplication::activeWindow();
        CentraSobre(this, activa && activa != this ? activa : modal ? modal : VentanaPrincipal());
        colocada_ = true;
    }
    show();
    raise();
    activateWindow();
    setFocus(Qt::OtherFocusReason);
}

bool TCalculador::eventFilter(QObject* o, QEvent* e)
{
    // The modal form it lives on goes away: become a window of its own again
    // (never deleted along with the form).
    if (o == vigilado_ && e->type() == QEvent::Hide) {
        // Both are read before setParent, which hides the window and loses its place.
        const bool visible = isVisible();
        const QPoint donde = pos();
        vigila(nullptr);
        setParent(nullptr, kVentana);
        move(donde);
        if (visible)
            show();
    }
    return QDialog::eventFilter(o, e);
}
