#pragma once
// The real services behind Ui(): the program's message box, the standard
// boxes, the wait window, the small dialogs and the folder browser. The
// application installs one at start (EstableceUi(&servicios)).
#include "engine/Ui.h"

#include <QElapsedTimer>

class QWidget;

class ServiciosQt : public Servicios {
public:
    ServiciosQt();

    int mensaje(const QString& texto, int tipo, Botones botones) override;
    void aviso(const QString& texto, const QString& titulo = QString(), bool error = false) override;
    void error(const QString& texto, const QString& detalle = {}) override;
    std::unique_ptr<Espera> espera(const QString& titulo, const QString& texto) override;
    bool pideTexto(const QString& titulo, const QString& etiqueta, QString& valor, int longitud = 0) override;
    bool pideNumero(PeticionNumero& p) override;
    bool pideFechas(PeticionFechas& p) override;
    QString pideClasificacion(const QString& tipo) override;
    QString seleccionaCarpeta(const QString& titulo) override;
    // The start-up splash or the progress window, shown at once.
    std::unique_ptr<Progreso> progreso(FormaProgreso forma, const QString& titulo, int pasos) override;
    QString pideFichero(const PeticionFichero& p) override;
    bool abreDocumento(const QString& ruta) override;
    // Lets pending paint and timer events run, at most every 50 ms; user
    // input waits, so no second command can start meanwhile.
    void procesaEventos() override;

private:
    QElapsedTimer ultimo_;
};

// The window a box opened now belongs to: the modal form in front, else the
// main window.
QWidget* PropietarioDialogo();
