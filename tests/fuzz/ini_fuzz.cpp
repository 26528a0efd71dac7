// libFuzzer target for the INI reader (CONFIG.INI, DATOS.INI, CTA_<year>.DAT
// come from the user's folders): the file read, every key of every section
// asked, a value changed and the file written back and read again.
// Built by scripts/fuzz.sh.
#include "platform/ini/IniFile.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString ruta = QStringLiteral("/dev/shm/ini-fuzz-%1.ini").arg(::getpid());
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    try {
        IniFile ini(ruta);
        for (const QString& s : ini.sections())
            for (const QString& k : ini.keys(s))
                (void)ini.readString(s, k);
        ini.setString(QStringLiteral("Datos"), QStringLiteral("Ejercicio"), QStringLiteral("2012"));
        ini.save();
        IniFile otra(ruta);
        if (otra.readString(QStringLiteral("Datos"), QStringLiteral("Ejercicio")) != QLatin1String("2012"))
            __builtin_trap();   // what was written is not read back
    } catch (const std::exception&) {
        // A file it refuses, with its message: fine.
    }
    return 0;
}
