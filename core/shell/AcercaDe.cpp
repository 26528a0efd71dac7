/*
 * Builds the about box and opens its two links. The constructor creates the labels and lays them
 * out beside a logo painted in code, and each showing fills in the version and date texts. The
 * links are plain labels, so the dialog filters their mouse events and hands the matching address
 * to the desktop. Those addresses are made from the label texts, so what is shown and what is
 * opened stay the same.
 */
#include "core/shell/AcercaDe.h"

#include <QDesktopServices>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const QString kModelo = QStringLiteral("Modelo Básico de Contabilidad Local");
const QString kWeb = QStringLiteral("www.valdoria.example");
const QString kCorreo = QStringLiteral("soporte@valdoria.example");

QPixmap logotipo()
{
    QPixmap px(96, 96);
    // A new pixmap has undefined contents; without this fill, the border and the corners outside
    // the rounded square could show garbage.
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 96, 96);
    g.setColorAt(0, QColor(70, 120, 200));
    g.setColorAt(1, QColor(25, 60, 130));
    p.setBrush(g);
    p.setPen(Qt::NoPen);
    // The square leaves a 4 pixel margin on each side: 4 + 88 + 4 = 96. The letter is centred in
    // the same rectangle.
    p.drawRoundedRect(QRectF(4, 4, 88, 88), 16, 16);
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(48);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRectF(4, 4, 88, 88), Qt::AlignCenter, QStringLiteral("V"));
    return px;
}

// Only gives a label the look of a link; the click works once the caller installs the dialog's
// event filter on it.
QLabel* enlace(const QString& texto, QWidget* parent)
{
    auto* l = new QLabel(texto, parent);
    QFont f = l->font();
    f.setUnderline(true);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::blue);
    l->setPalette(pal);
    l->setCursor(Qt::PointingHandCursor);
    return l;
}

} // namespace

TAcerca::TAcerca(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Acerca"));
    setWindowTitle(QStringLiteral("Acerca de..."));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* raiz = new QHBoxLayout(this);
    Imagen = new QLabel(this);
    Imagen->setPixmap(logotipo());
    Imagen->setAlignment(Qt::AlignTop);
    raiz->addWidget(Imagen);
    auto* col = new QVBoxLayout;
    Producto = new QLabel(QStringLiteral("Valdoria Integrada · Brisel 2.0"), this);
    QFont f = Producto->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.4);
    Producto->setFont(f);
    Version = new QLabel(this);
    Creditos = new QLabel(QStringLiteral("Contabilidad pública de las entidades locales."), this);
    Fecha = new QLabel(this);
    Web = enlace(kWeb, this);
    Correo = enlace(kCorreo, this);
    // QLabel has no clicked signal, so eventFilter() watches the labels instead.
    Web->installEventFilter(this);
    Correo->installEventFilter(this);
    BtnAceptar = new QPushButton(QStringLiteral("Aceptar"), this);
    BtnAceptar->setAutoDefault(false);
    BtnAceptar->setDefault(true);
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);
    for (QWidget* w : {static_cast<QWidget*>(Producto), static_cast<QWidget*>(Version),
                       static_cast<QWidget*>(Creditos), static_cast<QWidget*>(Fecha),
                       static_cast<QWidget*>(Web), static_cast<QWidget*>(Correo)})
        col->addWidget(w);
    col->addStretch(1);
    auto* b = new QHBoxLayout;
    b->addStretch(1);
    b->addWidget(BtnAceptar);
    col->addLayout(b);
    raiz->addLayout(col, 1);
}

// Runs FormActivate() on each showing, so Version and Fecha are empty until the first one.
void TAcerca::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    FormActivate();
}

void TAcerca::FormActivate()
{
    Version->setText(kModelo + QStringLiteral(". 2.0.0.1"));
    Fecha->setText(QStringLiteral("Febrero 2011.(28/02/2011)"));
}

QString TAcerca::UrlWeb() const { return QStringLiteral("http://") + Web->text(); }
QString TAcerca::UrlCorreo() const { return QStringLiteral("mailto:") + Correo->text(); }

bool TAcerca::eventFilter(QObject* o, QEvent* e)
{
    // The event type is tested before the cast, because only a mouse event may be read as
    // QMouseEvent.
    if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
        if (o == Web)
            QDesktopServices::openUrl(QUrl(UrlWeb()));
        else if (o == Correo)
            QDesktopServices::openUrl(QUrl(UrlCorreo()));
    }
    // The event is passed on even after a link was opened, so the label still gets its release.
    return QDialog::eventFilter(o, e);
}
