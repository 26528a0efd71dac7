#pragma once
// The search for installations of the application on this machine: folders
// holding the host program, under the mount points of local file systems.
// The walk never follows a symbolic link, never leaves the file system of the
// root it started from (other mounts are roots of their own), never enters a
// pseudo or network file system, and reports every folder once even when a
// bind mount shows it twice. Names match ignoring case.
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// Mount points of the local, writable, real file systems, "/" first.
QStringList RaicesLocales();

class BuscadorInstalaciones {
public:
    // `programa`: the host's file name ("Tesmar2"). `progreso` is told each
    // folder as it is entered.
    explicit BuscadorInstalaciones(QString programa, std::function<void(const QString&)> progreso = {});

    // Depth first from `carpeta`; the folders found are appended to
    // encontradas() (each ending in "/"), in the order found. Folders that
    // cannot be listed are passed over.
    void BuscarInstalaciones(const QString& carpeta);
    const QStringList& encontradas() const { return encontradas_; }

private:
    void busca(const QByteArray& ruta, unsigned long long dispositivo);

    QString programa_;
    std::function<void(const QString&)> progreso_;
    QStringList encontradas_;
    struct Estado;
    std::shared_ptr<Estado> estado_;
};

// One file of the update: its name in the installer's folder and whether it
// goes to the installation's "BASES/".
struct FicheroActualizacion {
    const char* nombre;
    bool enBases;
};
// The five files, in the order they are copied.
extern const FicheroActualizacion FicherosActualizacion[5];

// Copies `origen` over `destino` (through a temporary file; the file the name
// matches ignoring case is replaced), keeping the source's permissions. False
// with the system's text in `error` when it fails.
bool CopiarFichero(const QString& origen, const QString& destino, QString* error);
