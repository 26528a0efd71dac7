#pragma once
// What a refused accept tells the user: the check's own message where it has
// one, otherwise a message that names the field and the value, and the focus
// on the field to correct.
#include <QString>

class QWidget;

// The caption the form shows for `campo` ("Tercero", "Subconcepto"), without
// its colon and mnemonic: its label in the grid, form or row it sits in, its
// buddy label, or the title of the group around it.
QString EtiquetaDe(QWidget* campo);
// "Tercero: no existe el código «12».", "Fecha: falta el dato.",
// "Importe: el valor «0,00» no es válido."
QString TextoRechazo(QWidget* campo);
// Puts the focus on `campo` (its text selected) and, when no box has been
// shown since `mensajesAntes` (MensajesMostrados()), says `motivo`, or
// TextoRechazo(campo) when `motivo` is empty.
// A refusal with no field to point at says TextoSinCampo.
void AvisaRechazo(QWidget* campo, const QString& motivo, int mensajesAntes);
extern const QString TextoSinCampo;
