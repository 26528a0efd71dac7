#pragma once
// The program's own message box, the wait window, the standard boxes and the
// folder browser. Logic calls the free functions, which go through Ui(); the
// Qt classes below are what the real services show.
#include "engine/Ui.h"

#include <QDialog>
#include <QList>
#include <QRect>
#include <QSize>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;

// ---- Entry points used by the logic ---------------------------------------

// Shows the message box and returns the result of the button pressed
// (ResultadoMensaje); closing it by its close box gives mrCancel.
int MuestraMensaje(const QString& Texto, int Tipo, Botones Botones, int ContextoAyuda = 0);

// Shows the wait window at once; it closes when the returned object goes away.
std::unique_ptr<Espera> MuestraEspera(const QString& Titulo, const QString& Texto);

// The platform's plain notice: one "Aceptar" button, the application's title
// unless another is given.
void MuestraAviso(const QString& Texto, const QString& Titulo = QString());
// A plain notice with the error icon ("Error" boxes, validation errors).
void MuestraAvisoError(const QString& Texto, const QString& Titulo = QString());
// The standard error box for a failure that reached a command.
void MuestraError(const QString& Texto);
// An "Aceptar"/"Cancelar" question; true for "Aceptar".
bool Confirma(const QString& Texto);

// The folder browser; "" when the user cancels.
QString SeleccionaCarpeta(const QString& Titulo);

// ---- Error guard ------------------------------------------------------------

// Runs `cuerpo`; an exception escaping it is shown in the standard error box
// instead of crossing the event loop. Returns false when one was shown. A
// preview abandoned while its report was drawn (DocumentAbandoned) ends the
// body silently.
bool Protege(const std::function<void()>& cuerpo);

// A slot body wrapped in Protege, for connect():
//   connect(boton, &QPushButton::clicked, this, Protegido([this] { ... }));
template <class F>
auto Protegido(F cuerpo)
{
    return [cuerpo = std::move(cuerpo)]() mutable { Protege([&] { cuerpo(); }); };
}

// ---- Geometry of the message box ---------------------------------------------

// Where everything of the box goes, in pixels of the client area.
struct DisposicionMensaje {
    QRect icono;
    QRect texto;
    QList<QRect> botones;
    QSize cliente;
};

// The box's layout for a word-wrapped text of `textSize`, an icon of
// `iconSize` and `nButtons` buttons (70 x 24, 25 apart). A text taller than
// the icon starts level with it and pushes the buttons down below itself.
DisposicionMensaje messageLayout(QSize textSize, QSize iconSize, int nButtons);

// ---- The small dialogs that ask one value -------------------------------------

struct BotonesDialogo {
    QPushButton* aceptar;    // the default button
    QPushButton* cancelar;
};
// Lays out such a dialog: a title bar with only the close box, `grupo`
// above and the two buttons (made here, with their object names and
// captions) at the bottom right.
BotonesDialogo MontaDialogo(QDialog* d, QWidget* grupo, const QString& nombreAceptar, const QString& textoAceptar,
                            const QString& nombreCancelar);

// ---- The Qt box and wait window -------------------------------------------

// Title of a message kind ("" for an unknown kind).
QString TituloMensaje(int Tipo);

class TFormMensaje : public QDialog {
    Q_OBJECT
public:
    TFormMensaje(const QString& texto, int tipo, Botones botones, QWidget* parent = nullptr);

    QLabel* Icono = nullptr;
    QLabel* Etiqueta = nullptr;
    QList<QPushButton*> ListaBotones;   // in the order Si, No, Aceptar, Cancelar, Terminar
    // The result Esc gives; 0 when Esc does nothing.
    int resultadoEscape() const { return escape_; }

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

public slots:
    void reject() override;   // the close box

private:
    int escape_ = 0;
    QPushButton* porDefecto_ = nullptr;
};

// Builds the box without showing it (no title yet).
std::unique_ptr<TFormMensaje> CreaFormMensaje(const QString& Texto, int Tipo, Botones Botones);

// The wait window: no buttons, no close box, above the other windows.
class VentanaEspera final : public Espera {
public:
    VentanaEspera(const QString& titulo, const QString& texto);
    ~VentanaEspera() override;
    void ponTexto(const QString& texto) override;
    QDialog* ventana() const;

private:
    class Dialogo;
    Dialogo* dialogo_;
};

// The main window (the application's visible QMainWindow), or null.
QWidget* VentanaPrincipal();
// Places a top-level widget centred on the main window (on the screen when
// there is none).
void CentraEnPrincipal(QWidget* w);
// The same over another window (the screen when it is null or hidden).
void CentraSobre(QWidget* w, QWidget* sobre);
// True while a visible window of the application stays on top of the others.
bool HayVentanaEncima(const QWidget* salvo = nullptr);
