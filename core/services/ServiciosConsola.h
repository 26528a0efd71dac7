#pragma once
// Services for runs without a user (tools, benchmarks, child processes of
// tests): every text goes to the standard error stream, nothing is asked and
// nothing blocks. A message box answers "Aceptar"; a text, folder or file
// dialog counts as cancelled; a progress shows nothing.
#include "engine/Ui.h"

class ServiciosConsola final : public Servicios {
public:
    int mensaje(const QString& texto, int tipo, Botones botones) override;
    void aviso(const QString& texto, const QString& titulo, bool error) override;
    void error(const QString& texto, const QString& detalle = {}) override;
    std::unique_ptr<Espera> espera(const QString& titulo, const QString& texto) override;
    bool pideTexto(const QString& titulo, const QString& etiqueta, QString& valor, int longitud = 0) override;
    QString seleccionaCarpeta(const QString& titulo) override;
    // Counts as cancelled.
    QString pideFichero(const PeticionFichero& p) override;
    // Names the document on the error stream; nothing is started.
    bool abreDocumento(const QString& ruta) override;
    void procesaEventos() override {}
};
