#pragma once
// Dates in the program's fixed short format "dd/mm/yyyy" (whatever the process
// locale), the ISO form "yyyy-mm-dd" the tables store, the blank mask of a date
// edit, and the Spanish month and day names.
#include <QDate>
#include <QString>

namespace Fecha {

// What an empty date edit holds, and its trimmed stored form.
inline const QString MascaraVacia = QStringLiteral("  /  /    ");
inline const QString MascaraVaciaRecortada = QStringLiteral("/  /");

// True when the text, trimmed of blanks, is empty or the blank mask.
bool esVacia(const QString& texto);

// Strict "dd/mm/yyyy" (two, two and four digits, a real calendar day),
// surrounding blanks ignored. False for anything else, the blank mask included.
bool analiza(const QString& texto, QDate* salida);

// "dd/mm/yyyy" -> date; an empty text or the blank mask gives a null QDate;
// anything else raises ErrorConversion naming the text.
QDate desdeTexto(const QString& texto);

// Date -> "dd/mm/yyyy"; a null or invalid date gives "".
QString aTexto(const QDate& fecha);

// Date -> "yyyy-mm-dd"; a null or invalid date gives "".
QString aIso(const QDate& fecha);

// The same of a valid date into `out`, no allocation, for a writer that
// binds it per row; its length, 0 for a year outside 0..9999 (Qt::ISODate
// writes those).
int isoEn(const QDate& fecha, char (&out)[10]);

// Strict "yyyy-mm-dd" -> date; "" gives a null QDate; anything else raises
// ErrorConversion naming the text.
QDate desdeIso(const QString& iso);

// "dd/mm/yyyy" -> "yyyy-mm-dd" ("" and the blank mask give ""); raises
// ErrorConversion for a text that is not a date.
QString textoAIso(const QString& texto);
// "yyyy-mm-dd" -> "dd/mm/yyyy" ("" gives "").
QString isoATexto(const QString& iso);

// Spanish names in lower case, as the Spanish calendar writes them:
// mes 1..12 ("enero" .. "diciembre"), dia 1..7 with Monday = 1 as QDate counts
// ("lunes" .. "domingo"). "" out of range.
QString nombreMes(int mes);
QString nombreMesCorto(int mes);   // "ene" .. "dic"
QString nombreDia(int dia);
QString nombreDiaCorto(int dia);   // "lun" .. "dom"

// "5 de marzo de 2012", and the long date of certificates, "lunes, 5 de
// marzo de 2012"; "" for a null or invalid date.
QString conMes(const QDate& fecha);
QString larga(const QDate& fecha);

} // namespace Fecha
