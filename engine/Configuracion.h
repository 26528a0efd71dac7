#pragma once
// Reading and writing of the two settings files: "CONFIG.INI" in the program
// folder (year in use, backup folder, update at start) and "DATOS.INI" in the
// year folder (the settings of the year). The settings form fills and reads a
// TPreferenciasDatos; the year settings themselves are the globals of Globales.
#include <QString>

// What the settings form holds besides the globals.
struct TPreferenciasDatos {
    QString PathCopias;        // backup folder, "/"-terminated unless blank
    QString WebOrganoControl;  // "DATOS.INI" [OrganoControl] web
    QString WebOveell;         // "DATOS.INI" [Oveell] web
    bool AutoUpdate = true;    // the form's "look for updates at start" tick
};

inline const QString FicheroConfig = QStringLiteral("CONFIG.INI");
inline const QString FicheroDatos = QStringLiteral("DATOS.INI");
inline const QString PathCopiasPorDefecto = QStringLiteral("A:\\");

// Paths of the two files (found case-insensitively in their folders).
QString RutaConfig();       // in RutaPrograma
QString RutaDatosIni();     // in RutaDatos

// The backup folder text with a final separator appended when it is not blank
// and lacks one ("/" is ours; a Windows "\" at the end counts as one).
QString NormalizaPathCopias(const QString& path);
// Whether the backup folder can be used on this system: not blank and not a
// Windows drive path such as the default "A:\" (which would otherwise become a
// folder literally named "A:\" in the current directory).
bool PathCopiasUtilizable(const QString& path);

// "CONFIG.INI" -> p.PathCopias (default "A:\", normalised), ActualizarAlIniciar
// and p.AutoUpdate (any value but "0" is on; absent is on).
void LeeConfiguracion(TPreferenciasDatos& p);
// LeeConfiguracion, then "DATOS.INI" of RutaDatos -> the year settings
// (each cut to its width, IVA0 emptied, a blank-mask lock date emptied) and
// the two web addresses into p.
void LeeDatosEjercicio(TPreferenciasDatos& p);

// "CONFIG.INI": "PathCopias" (normalised, also in p) and "AutoUpdate" ("1"/"0").
// Raises Error when the file cannot be written.
void GuardaPath(TPreferenciasDatos& p);
// "DATOS.INI" of RutaDatos from the year-setting globals (IVA0 emptied), the
// backup folder and the two web addresses, in one atomic save. Raises Error
// when the file cannot be written.
void GuardaDatosEjercicio(const TPreferenciasDatos& p);

// Whether a text is a year the program can work on: exactly four digits,
// 2010 to 9999 (what the year dialog accepts). The year names a folder, so
// nothing else may pass.
bool EjercicioValido(const QString& ejercicio);
// "CONFIG.INI" "Ejercicio": read (default "") and written by the change of
// year. A value that is no valid year reads as "": no year, so one is asked.
QString LeeEjercicioConfig();
void GuardaEjercicioConfig(const QString& ejercicio);
