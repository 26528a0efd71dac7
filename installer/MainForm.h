#pragma once
// ActualizaTesmar2: installs an update delivered on a medium or in a download
// into every installation of the application found on this machine. The new
// library, the new launcher and three new tables are taken from the
// installer's own folder; the user unticks the installations to leave alone.
#include <QDialog>
#include <QStringList>
#include <functional>

class QLabel;
class QListWidget;
class QPushButton;

// The borderless wait window of the search.
class TDlgMensaje : public QDialog {
    Q_OBJECT
public:
    TDlgMensaje(const QString& linea1, const QString& linea2, QWidget* centro);
    QLabel* Mensaje1 = nullptr;
    QLabel* Mensaje2 = nullptr;
};

// What a run depends on outside the form; tests give their own.
struct EntornoInstalador {
    QString carpetaOrigen;     // the installer's folder, ending in "/"
    QStringList raices;        // where to search; empty: RaicesLocales()
    std::function<void(const QString& texto)> avisa;       // the standard message box
    std::function<bool()> aplicacionEnEjecucion;           // a main window of the application is open
    std::function<void()> pideRestaurar;                   // asks it to come to the front
    static EntornoInstalador Real();
};

class TMainForm : public QDialog {
    Q_OBJECT
public:
    explicit TMainForm(EntornoInstalador entorno, QWidget* parent = nullptr);

    int Estado = 0;                 // 0 before the search, 1 after it
    bool Terminar = false;          // a file of the update is missing
    QStringList Instalaciones;      // parallel to the lines of ckLista

    QLabel* Label1 = nullptr;
    QListWidget* ckLista = nullptr;
    QPushButton* Boton = nullptr;
    QPushButton* BtnSalir = nullptr;

    void BotonClick();
    void ckListaDblClick();
    static QString Titulo();

private:
    void FormCreate();
    void busca();
    void copia();

    EntornoInstalador entorno_;
};
