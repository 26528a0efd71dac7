/*
 * Moves settings between the two INI files and memory, where some live in the globals and the rest
 * in the preferences struct the caller passes. Loading the year settings loads the program
 * configuration first, so one call fills the whole struct. Saving works from whatever the globals
 * and the struct hold at that moment, so they must be loaded or filled in beforehand.
 */
#include "engine/Configuracion.h"

#include <QRegularExpression>

#include "engine/Globales.h"
#include "platform/ini/IniFile.h"
#include "platform/sys/Files.h"

namespace {

const QString kDatos = QStringLiteral("Datos");
const QString kWeb = QStringLiteral("web");
const QString kOrganoControl = QStringLiteral("OrganoControl");
const QString kOveell = QStringLiteral("Oveell");

} // namespace

QString RutaConfig() { return Files::resolve(RutaPrograma, FicheroConfig); }

QString RutaDatosIni() { return Files::resolve(RutaDatos, FicheroDatos); }

QString NormalizaPathCopias(const QString& path)
{
    // A blank folder has to stay blank: adding the separator to it would give "/", the root
    // folder.
    const QString t = QuitaEspacios(path);
    if (t.isEmpty())
        return QString();
    if (t.endsWith(QLatin1Char('/')) || t.endsWith(QLatin1Char('\\')))
        return t;
    return t + QLatin1Char('/');
}

bool PathCopiasUtilizable(const QString& path)
{
    // Only the start is matched, so "C:copias" is refused as well as "c:\copias". The expression
    // is static and is built once.
    static const QRegularExpression unidad(QStringLiteral("^[A-Za-z]:"));
    const QString t = QuitaEspacios(path);
    return !t.isEmpty() && !unidad.match(t).hasMatch();
}

void LeeConfiguracion(TPreferenciasDatos& p)
{
    const IniFile ini(RutaConfig());
    p.PathCopias = NormalizaPathCopias(ini.readString(kDatos, QStringLiteral("PathCopias"), PathCopiasPorDefecto));
    ActualizarAlIniciar = ini.readString(kDatos, QStringLiteral("AutoUpdate"), QStringLiteral("1")) != QLatin1String("0");
    p.AutoUpdate = ActualizarAlIniciar;
}

void LeeDatosEjercicio(TPreferenciasDatos& p)
{
    LeeConfiguracion(p);
    const IniFile ini(RutaDatosIni());
    // The cut applies to the default as well as to the stored text, so no setting read through
    // here exceeds its width.
    auto lee = [&](const char* clave, const char* def, int ancho) {
        return Corta(ini.readString(kDatos, QLatin1String(clave), QString::fromUtf8(def)), ancho);
    };
    Alcalde = lee("Alcalde", "SR. ALCALDE-PRESIDENTE", Ancho::Claveros);
    Secretario = lee("Secretario", "SR. SECRETARIO-INTERVENTOR", Ancho::Claveros);
    Tesorero = lee("Tesorero", "SR. TESORERO", Ancho::Claveros);
    // IVA0 has no key in the file; it is emptied here and again on saving.
    IVA0.clear();
    IVA1 = lee("IVA1", "4", Ancho::IVA);
    IVA2 = lee("IVA2", "7", Ancho::IVA);
    IVA3 = lee("IVA3", "16", Ancho::IVA);
    Vinculacion = lee("Vinculacion", "0", Ancho::Vinculacion);
    Pagos = lee("Pagos", "0", Ancho::Pagos);
    DudosoCobro = lee("DudosoCobro", "0", Ancho::DudosoCobro);
    FechaBloqueo = lee("FechaBloqueo", "", Ancho::FechaBloqueo);
    Habitantes = lee("Habitantes", "0", Ancho::Habitantes);
    // The lock date goes through TextoFecha on reading and on writing, so a blank mask counts as
    // no date both ways.
    FechaBloqueo = TextoFecha(FechaBloqueo);
    p.WebOrganoControl = ini.readString(kOrganoControl, kWeb);
    p.WebOveell = ini.readString(kOveell, kWeb);
}

void GuardaPath(TPreferenciasDatos& p)
{
    p.PathCopias = NormalizaPathCopias(p.PathCopias);
    IniFile ini(RutaConfig());
    ini.setString(kDatos, QStringLiteral("PathCopias"), p.PathCopias);
    ini.setString(kDatos, QStringLiteral("AutoUpdate"), p.AutoUpdate ? QStringLiteral("1") : QStringLiteral("0"));
    ini.save();
}

void GuardaDatosEjercicio(const TPreferenciasDatos& p)
{
    IVA0.clear();
    IniFile ini(RutaDatosIni());
    // The values are copied when this list is built, so IVA0 is left out and later changes to the
    // globals do not reach this save. PathCopias is written here too, but LeeConfiguracion takes
    // it from "CONFIG.INI".
    const std::pair<const char*, QString> valores[] = {
        {"Alcalde", Alcalde}, {"Secretario", Secretario}, {"Tesorero", Tesorero},
        {"IVA1", IVA1}, {"IVA2", IVA2}, {"IVA3", IVA3},
        {"Vinculacion", Vinculacion}, {"Pagos", Pagos}, {"DudosoCobro", DudosoCobro},
        {"FechaBloqueo", TextoFecha(FechaBloqueo)}, {"Habitantes", Habitantes},
        {"PathCopias", NormalizaPathCopias(p.PathCopias)},
    };
    for (const auto& [clave, valor] : valores)
        ini.setString(kDatos, QLatin1String(clave), valor);
    ini.setString(kOrganoControl, kWeb, p.WebOrganoControl);
    ini.setString(kOveell, kWeb, p.WebOveell);
    ini.save();
}

bool EjercicioValido(const QString& ejercicio)
{
    if (ejercicio.size() != Ancho::Ejercicio)
        return false;
    // Comparing with '0' and '9' refuses signs, spaces and digits of other scripts, so toInt below
    // receives four plain digits. "2009" passes this loop and fails the lower limit.
    for (const QChar c : ejercicio)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return ejercicio.toInt() >= 2010;
}

QString LeeEjercicioConfig()
{
    const QString anio = IniFile(RutaConfig()).readString(kDatos, QStringLiteral("Ejercicio"));
    return EjercicioValido(anio) ? anio : QString();
}

void GuardaEjercicioConfig(const QString& ejercicio)
{
    // The year is only cut to four characters here; its validity is tested on reading, by
    // LeeEjercicioConfig.
    IniFile(RutaConfig()).writeString(kDatos, QStringLiteral("Ejercicio"), Corta(ejercicio, Ancho::Ejercicio));
}
