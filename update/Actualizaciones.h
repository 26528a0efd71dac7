#pragma once
// Unit Actualizaciones: the program fetches its own updates from the maker's
// FTP server. A run downloads the small version package "GTesmar2.ver",
// decides from the signed version data inside it whether a newer version than
// the running one exists, and then downloads the update package
// "GTesmar2.bin", checks it against the length and SHA-256 the signature
// covers and unpacks from it only the new library "Tesmar2dll.upd", which the
// launcher swaps into place after the main window closes.
//
// The server, port, account and folder are settings of the installation, in
// "ACTUALIZACION.INI" beside "CONFIG.INI", readable only by its owner; the
// public key that checks the signatures ships as "Tesmar2.pub".
#include "platform/net/FtpDownload.h"
#include "platform/net/UpdateSignature.h"

#include <QString>

class Espera;

// The version of the running program.
inline const QString VersionPrograma = QStringLiteral("2.0.0.1");

inline const QString FicheroServidorActualizaciones = QStringLiteral("ACTUALIZACION.INI");
inline const QString FicheroClavePublica = QStringLiteral("Tesmar2.pub");

// Result codes of a run; only CodigoDescargada counts as success.
enum CodigoActualizacion : int {
    CodigoSinVersiones = 1,       // the version package could not be fetched
    CodigoInutilizable = 2,       // a package could not be unpacked, or its version data are missing or unsigned
    CodigoSinPaquete = 5,         // the update package could not be fetched
    CodigoSinBiblioteca = 6,      // the update package did not verify or held no new library
    CodigoSinNovedades = 10,      // no newer version than the running one is offered
    CodigoDescargada = 20,
};

// The update server of the installation in `carpeta`; not configured when
// the file is missing or names no server. The file is made private to its
// owner when it was not.
FtpServer LeeServidorActualizaciones(const QString& carpeta);
// Writes the settings, readable only by the owner (the installation's set-up).
void GuardaServidorActualizaciones(const QString& carpeta, const FtpServer& servidor);

// One run. The start-up passes false (silent), the menu command true (the
// result is shown). True when the new library was downloaded. A run asked
// for while another one is going on does nothing and returns false.
bool Actualizar(bool Interactivo);
// Whether a run is going on.
bool ActualizacionEnCurso();

// The steps of a run, on the program folder `Carpeta` (ending in "/").
int DescargaActualizacion(const QString& Carpeta, const QString& Version, Espera* Ventana, QString& Mensaje);
int DescargaVersiones(const QString& Carpeta, const QString& Fichero, QString& Mensaje, UpdateManifest* Datos);
int DescargaPaquete(const QString& Carpeta, const QString& Fichero, const QString& Destino,
                    const UpdateManifest& Datos, QString& Mensaje);
// Fetches Fichero from the server into Carpeta; `maximo` > 0 bounds its size.
bool DescargaFTP(const QString& Carpeta, const QString& Fichero, qint64 maximo = 0);
// Whether the update server of the installation in Carpeta answers.
bool EstadoConexion(const QString& Carpeta, QString& Texto);
// Deletes Nombre and the same name with ".bin" and ".dat"; BorraActualizacion
// also with ".upd".
void BorraTemporales(const QString& Carpeta, const QString& Nombre);
void BorraActualizacion(const QString& Carpeta, const QString& Nombre);
