// libFuzzer target for a year's backup archive as a restore reads it: the
// names checked on the central directory, the archive opened, its comment
// (whose entity and year it is) decoded, every entry tested and extracted
// into a work folder under the restore's size cap. Built by scripts/fuzz.sh.
#include "platform/values/Win1252.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString ruta = QStringLiteral("/dev/shm/archivo-fuzz-%1.kx2bkp").arg(::getpid());
    static const QString carpeta = QStringLiteral("/dev/shm/archivo-fuzz-%1/").arg(::getpid());
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    ZipArchive::nameProblem(ruta);
    ZipArchive z;
    if (z.open(ruta)) {
        Win1252::decodifica(z.comment());
        for (const ZipArchive::Entry& e : z.entries())
            (void)ZipArchive::isSafeEntryName(e.name);
        if (z.test()) {
            QDir().mkpath(carpeta);
            z.extractAll(carpeta, {QStringLiteral("*.DB"), QStringLiteral("*.DAT"), QStringLiteral("*.INI")},
                         [](const QString&) { return qint64(1) << 20; });
            QDir(carpeta).removeRecursively();
        }
        z.close();
    }
    return 0;
}
