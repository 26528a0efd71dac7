/*
 * Runs the update from a dialog with one working button, whose effect follows Estado: at 0 it
 * searches, at 1 it copies to the ticked folders, and at 2 it is disabled. The constructor ends in
 * FormCreate(), which checks the source files and waits for the application to close before the
 * form is ever shown. busca() fills Instalaciones and ckLista in the same order, and copia()
 * depends on that to turn a row number into a folder. Messages, the check for a running
 * application and the source folder are reached through entorno_.
 */
#include "installer/MainForm.h"

#include "installer/Instalaciones.h"
#include "platform/sys/SingleInstance.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

TDlgMensaje::TDlgMensaje(const QString& linea1, const QString& linea2, QWidget* centro)
    : QDialog(centro, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    auto* fila = new QHBoxLayout(this);
    auto* icono = new QLabel(this);
    icono->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    fila->addWidget(icono);
    auto* textos = new QVBoxLayout;
    Mensaje1 = new QLabel(linea1, this);
    Mensaje2 = new QLabel(linea2, this);
    textos->addWidget(Mensaje1);
    textos->addWidget(Mensaje2);
    fila->addLayout(textos);
    // The size must be settled before centring, because half of it is subtracted from the centre.
    // With the parent centred at (500, 400) and a window of 200 by 100, rect().center() is (99,
    // 49) and the window goes to (401, 351).
    adjustSize();
    if (centro)
        move(centro->geometry().center() - rect().center());
}

EntornoInstalador EntornoInstalador::Real()
{
    // The list raices stays empty, which makes busca() fall back on RaicesLocales(). The
    // application object must already exist, since the folder comes from applicationDirPath().
    EntornoInstalador e;
    e.carpetaOrigen = QCoreApplication::applicationDirPath() + QLatin1Char('/');
    e.avisa = [](const QString& texto) { QMessageBox::information(nullptr, TMainForm::Titulo(), texto); };
    e.aplicacionEnEjecucion = [] { return SingleInstance::isRunning(QStringLiteral("Tesmar2")); };
    e.pideRestaurar = [] { SingleInstance::notifyRunning(QStringLiteral("Tesmar2")); };
    return e;
}

QString TMainForm::Titulo() { return QStringLiteral("Actualización de Valdoria Brisel 2.0"); }

TMainForm::TMainForm(EntornoInstalador entorno, QWidget* parent) : QDialog(parent), entorno_(std::move(entorno))
{
    setFixedSize(564, 364);
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(0, 0, 0, 8);
    auto* cabecera = new QWidget(this);
    cabecera->setAutoFillBackground(true);
    QPalette blanco = cabecera->palette();
    blanco.setColor(QPalette::Window, Qt::white);
    cabecera->setPalette(blanco);
    auto* textosCabecera = new QVBoxLayout(cabecera);
    auto* titulo = new QLabel(QStringLiteral("Actualización de la aplicación Valdoria Integrada. Brisel."), cabecera);
    QFont f = titulo->font();
    f.setBold(true);
    titulo->setFont(f);
    textosCabecera->addWidget(titulo);
    textosCabecera->addWidget(new QLabel(QStringLiteral("Versión: 2.0.0.1"), cabecera));
    raiz->addWidget(cabecera);

    auto* cuerpo = new QVBoxLayout;
    cuerpo->setContentsMargins(12, 4, 12, 0);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    cuerpo->addWidget(Label1);
    ckLista = new QListWidget(this);
    ckLista->setObjectName(QStringLiteral("ckLista"));
    QPalette p = ckLista->palette();
    p.setColor(QPalette::Base, palette().color(QPalette::Window));
    ckLista->setPalette(p);
    cuerpo->addWidget(ckLista, 1);
    auto* botones = new QHBoxLayout;
    botones->addStretch();
    Boton = new QPushButton(this);
    Boton->setObjectName(QStringLiteral("Boton"));
    BtnSalir = new QPushButton(QStringLiteral("Salir"), this);
    BtnSalir->setObjectName(QStringLiteral("BtnSalir"));
    for (QPushButton* b : {Boton, BtnSalir}) {
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // start the search or the copy from another control.
        b->setAutoDefault(false);
        botones->addWidget(b);
    }
    cuerpo->addLayout(botones);
    raiz->addLayout(cuerpo, 1);

    connect(Boton, &QPushButton::clicked, this, &TMainForm::BotonClick);
    connect(BtnSalir, &QPushButton::clicked, this, &QDialog::reject);
    connect(ckLista, &QListWidget::itemDoubleClicked, this, &TMainForm::ckListaDblClick);
    // This must stay last: it writes to Label1 and Boton, and may show messages while the form is
    // still being constructed.
    FormCreate();
}

void TMainForm::FormCreate()
{
    setWindowTitle(Titulo());
    Estado = 0;
    Label1->setText(QStringLiteral("Pulse sobre el botón \"comenzar\" para realizar el proceso..."));
    Boton->setText(QStringLiteral("Comenzar"));
    // The loop goes on after a missing file, so two missing files give two messages. Terminar is
    // only a flag: the rest of the set-up still runs, and whoever creates the form has to read it
    // afterwards.
    for (const FicheroActualizacion& f : FicherosActualizacion)
        if (!QFileInfo(entorno_.carpetaOrigen + QLatin1String(f.nombre)).isFile()) {
            entorno_.avisa(QStringLiteral("No se encuentra uno de los ficheros importantes para llevar a cabo el proceso."));
            Terminar = true;
        }
    // The library and the launcher cannot be replaced under a running application.
    while (entorno_.aplicacionEnEjecucion()) {
        // The test is repeated after each message, so the constructor does not return while the
        // application is running.
        entorno_.avisa(QStringLiteral("Debe cerrar la aplicación Valdoria Brisel, para poder realizar la actualización"));
        entorno_.pideRestaurar();
    }
    Instalaciones.clear();
}

void TMainForm::BotonClick()
{
    if (Estado == 0)
        busca();
    else if (Estado == 1)
        copia();
}

void TMainForm::busca()
{
    ckLista->clear();
    Instalaciones.clear();
    Boton->setEnabled(false);
    {
        // The block bounds the life of the wait window, which is gone before the list is filled.
        TDlgMensaje espera(QStringLiteral("Buscando instalaciones en el sistema."), QStringLiteral("Por favor, espere."), this);
        espera.show();
        // User input is held back, not discarded: a click on "Salir" during the search is handled
        // once the normal event loop runs again, so the form cannot be closed in the middle of the
        // walk.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QElapsedTimer reloj;
        reloj.start();
        BuscadorInstalaciones buscador(QStringLiteral("Tesmar2"), [this, &reloj](const QString& carpeta) {
            // The window stays painted; the label follows at most every 50 ms.
            if (reloj.elapsed() >= 50) {
                Label1->setText(carpeta);
                QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
                reloj.restart();
            }
        });
        const QStringList raices = entorno_.raices.isEmpty() ? RaicesLocales() : entorno_.raices;
        // One searcher serves all the roots, so a folder reachable from two of them gives a single
        // line.
        for (const QString& r : raices)
            buscador.BuscarInstalaciones(r);
        Instalaciones = buscador.encontradas();
    }
    Boton->setEnabled(true);
    for (const QString& carpeta : Instalaciones) {
        auto* linea = new QListWidgetItem(carpeta, ckLista);
        linea->setFlags(linea->flags() | Qt::ItemIsUserCheckable);
        linea->setCheckState(Qt::Checked);
    }
    Label1->setText(QStringLiteral("Desmarque las instalaciones que no desee actualizar y pulse \"Actualizar\"."));
    Boton->setText(QStringLiteral("Actualizar"));
    // The state advances even when nothing was found; the next click then goes through copia()
    // with an empty list.
    Estado = 1;
}

void TMainForm::copia()
{
    // With an empty list nothing is copied and no closing message appears, but the form still ends
    // in its final state.
    if (ckLista->count() > 0) {
        for (int i = 0; i < ckLista->count(); ++i) {
            if (ckLista->item(i)->checkState() != Qt::Checked)
                continue;
            const QString destino = Instalaciones.value(i);
            for (const FicheroActualizacion& f : FicherosActualizacion) {
                const QString nombre = QLatin1String(f.nombre);
                // For destino "/opt/t/", "Launcher" goes to "/opt/t/Launcher" and "Lenloc2.db" to
                // "/opt/t/BASES/Lenloc2.db".
                const QString hacia = destino + (f.enBases ? QStringLiteral("BASES/") : QString()) + nombre;
                QString error;
                // A failure is reported and the loop goes on, so one file that cannot be written
                // does not hold back the remaining files or installations.
                if (!CopiarFichero(entorno_.carpetaOrigen + nombre, hacia, &error))
                    entorno_.avisa(error);
            }
        }
        entorno_.avisa(QStringLiteral("Se ha terminado el proceso."));
    }
    Boton->setText(QStringLiteral("Terminado"));
    Boton->setEnabled(false);
    // BotonClick() has no branch for 2, so a run copies once; searching again takes a new form.
    Estado = 2;
    BtnSalir->setFocus();
}

void TMainForm::ckListaDblClick()
{
    if (ckLista->count() > 0 && ckLista->currentRow() >= 0)
        entorno_.avisa(Instalaciones.value(ckLista->currentRow()));
}
