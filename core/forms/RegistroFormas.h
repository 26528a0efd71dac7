#pragma once
// Where every entry form registers itself, once, from its own file:
//
//   static const bool registrada = RegistraFormaAsiento({
//       .orden = 4, .familia = "GastoPpto",
//       .codigos = {"PCTEGRP", "PCTEGRO", "PCTEGPO", ...},
//       .abre = [](PeticionFamilia& p) { AbreFormaAsiento(GastoPpto.get(), p); },
//   });
//
// One registration reaches both readers of a posted row's code:
//   - the journal browser ("MuestraAsientos"): modes "A" and "M";
//   - the predefined entries ("MuestraPredefinidos"): modes "PA", "PM" and
//     "AP"; the template's name travels in PeticionFamilia::clave.
// The browsers ask FamiliasDe(NavegadorAsientos, code) (core/services/Comandos.h) and
// call the opener; the opener sets Modo, Subtipo, Registro and
// NombrePredefinido on the form, shows it and writes back `registro`
// (the REGISTRO written, -1 when nothing was).
//
// Menu commands that open a form without a browser are registered with
// RegistraComando (core/services/Comandos.h) beside the form.
#include "core/services/Comandos.h"

#include <QString>
#include <QStringList>

inline const QString NavegadorAsientos = QStringLiteral("MuestraAsientos");
inline const QString NavegadorPredefinidos = QStringLiteral("MuestraPredefinidos");

struct FormaAsientoRegistrada {
    int orden = 0;              // place among the browser's families
    QString familia;            // the form's global name ("GastoPpto")
    QStringList codigos;        // OPERACION codes or prefixes it answers to
    AbreFamilia abre;           // shows the form for a request
};

// Registers the form with the journal browser and the predefined entries.
// Returns true, so it can initialise a static.
bool RegistraFormaAsiento(const FormaAsientoRegistrada& f);

// The registered form whose codes hold `operacion` exactly (or as a prefix),
// nullptr when none does.
const FormaAsientoRegistrada* FormaDeOperacion(const QString& operacion);
// The registered form of a global name ("GastoPpto"), nullptr when that
// form is not built in (the predefined entries name their forms this way).
const FormaAsientoRegistrada* FormaRegistrada(const QString& familia);
