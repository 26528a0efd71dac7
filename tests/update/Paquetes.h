#pragma once
// Release packages for the tests, good and bad, signed with keys of the test.
#include "tools/firma/Paquetes.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using Entradas = QList<QPair<QString, QByteArray>>;

struct ClavesPrueba {
    QByteArray privada, publica;
    static const ClavesPrueba& Maker();   // the key the installations trust
    static const ClavesPrueba& Otra();    // somebody else's
};

// Writes into `carpeta` an update package of `bin` entries and a version
// package whose data name `version` and the package's length and SHA-256,
// signed with `clave`; `extraVer` adds entries to the version package, and
// `conDatos` false leaves its version data out.
void PublicaPaquetes(const QString& carpeta, const QString& version, const Entradas& bin, const QByteArray& clave,
                     const Entradas& extraVer = {}, bool conDatos = true);
