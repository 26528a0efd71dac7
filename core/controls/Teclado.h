#pragma once
// The keyboard conventions of every form, as one event filter on the
// application: Enter = next field (Ctrl+Enter = the default button), Down/Up
// = next/previous field, the keypad's decimal key types ",", F2 shows the
// calculator, F3 the desktop's date and time settings. Memos keep Enter, a
// focused push button takes it as a click; Qt's own dialogs are left alone.
// Every push button loses autoDefault, so Enter is never taken by Qt itself.
// Every dialog shown gets its buttons' mnemonics and a width for its title.
#include <QObject>
#include <QStringList>
#include <functional>

class QWidget;

class FiltroTeclado : public QObject {
    Q_OBJECT
public:
    explicit FiltroTeclado(QObject* parent = nullptr);

    std::function<void()> AlPulsarF2;   // default: shows Calculador
    std::function<void()> AlPulsarF3;   // default: AbreFechaHora()

protected:
    bool eventFilter(QObject* o, QEvent* e) override;
};

// Installs the filter on the application once and returns it.
FiltroTeclado* InstalaTeclado();
void DesinstalaTeclado();
// The installed filter, or null.
FiltroTeclado* Teclado();

// Gives every push button of `ventana` without one an Alt+letter: the first
// free initial of its words, else the first free letter ("Cancelar" ->
// "&Cancelar"); captions that name theirs keep them. The filter runs it on
// every dialog it sees shown.
void PonMnemonicos(QWidget* ventana);
// Widens `ventana` so that its title is not cut in the title bar.
void AnchoParaTitulo(QWidget* ventana);

// The desktop's date and time settings as program + arguments; empty when
// this desktop offers none we know.
QStringList OrdenFechaHora();
// Opens them (QProcess, argument list), else shows a short notice.
void AbreFechaHora();
