/*
 * Builds a fixed splash of 260 by 124 pixels, its parts placed by coordinates without a layout,
 * and leaves the date line and the bar public for the busy code to change and then show with
 * Pinta.
 */
#include "core/shell/PreCarga.h"

#include "engine/Globales.h"

#include <QApplication>
#include <QFile>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QVBoxLayout>

TCargando::TCargando(QWidget* parent)
    : QDialog(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Cargando"));
    setFixedSize(260, 124);

    auto* marco = new QFrame(this);
    marco->setFrameShape(QFrame::Box);
    marco->setGeometry(0, 0, 260, 124);

    Imagen = new QLabel(marco);
    Imagen->setObjectName(QStringLiteral("Imagen"));
    Imagen->setGeometry(8, 8, 48, 48);
    // The picture is optional: with no program folder, or no such file in it, the label stays
    // empty. The path is joined without a separator, so RutaPrograma must already end in one.
    const QString dibujo = RutaPrograma + QStringLiteral("IMG/Cargando.png");
    if (!RutaPrograma.isEmpty() && QFile::exists(dibujo))
        Imagen->setPixmap(QPixmap(dibujo).scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    auto* titulo = new QLabel(QStringLiteral("Valdoria Brisel 2.0"), marco);
    QFont f = titulo->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    titulo->setFont(f);
    titulo->setGeometry(64, 6, 190, 22);
    auto* edicion = new QLabel(QStringLiteral("Valdoria Integrada"), marco);
    edicion->setGeometry(64, 28, 190, 16);
    auto* version = new QLabel(QStringLiteral("Versión 32 Bits."), marco);
    version->setGeometry(64, 44, 120, 16);
    Label4 = new QLabel(QStringLiteral("21/02/2011"), marco);
    Label4->setObjectName(QStringLiteral("Label4"));
    Label4->setGeometry(64, 60, 190, 16);
    auto* autor1 = new QLabel(QStringLiteral("Norvanta S.L."), marco);
    autor1->setGeometry(8, 78, 244, 14);
    auto* autor2 = new QLabel(QStringLiteral("Contabilidad de la Administración Local"), marco);
    autor2->setGeometry(8, 92, 244, 14);

    Barra = new QProgressBar(marco);
    Barra->setObjectName(QStringLiteral("Barra"));
    Barra->setGeometry(4, 108, 252, 12);
    Barra->setTextVisible(false);
    Barra->setRange(0, 100);
    Barra->setValue(0);

    // The form's own centre is the offset from its corner. On a screen of 1920 by 1080 the centres
    // are 959,539 and 129,61, so the form goes to 830,478.
    if (const QScreen* s = QGuiApplication::primaryScreen())
        move(s->geometry().center() - rect().center());
}

void TCargando::Pinta()
{
    // repaint() draws before it returns, while update() would only queue a paint event.
    if (isVisible())
        repaint();
}

