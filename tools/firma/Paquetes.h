#pragma once
// Making the two packages of a release: the update package "GTesmar2.bin"
// (a zip holding the new library as "Tesmar2dll.upd") and the version
// package "GTesmar2.ver" (a zip holding "GTesmar2.dat", the version data with
// the package's length and SHA-256, signed with the maker's private key).
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A zip archive of in-memory entries, written in full or not at all.
bool CreaZip(const QString& archivo, const QList<QPair<QString, QByteArray>>& entradas, QString* error);

// Writes "GTesmar2.bin" and "GTesmar2.ver" into `salida` for `version`, the
// library file `biblioteca` and the PEM private key.
bool CreaPaquetes(const QByteArray& clavePrivada, const QString& version, const QString& biblioteca,
                  const QString& salida, QString* error);
