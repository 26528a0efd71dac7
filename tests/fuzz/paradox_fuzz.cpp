// libFuzzer target for the Paradox reader: every input is written to a file
// and opened and read through as a restore would. Built by
// scripts/fuzz.sh (or scripts/fuzz-paradox.sh for a long run; clang,
// -fsanitize=fuzzer,address,undefined), not by the
// project's build.
#include "platform/db/Paradox.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QString ruta = QStringLiteral("/dev/shm/paradox-fuzz-%1.db").arg(::getpid());
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    db::ParadoxTable px;
    if (px.open(ruta)) {
        std::vector<db::Value> fila;
        for (int i = 0; i < px.rowCount(); ++i)
            if (!px.readRow(i, fila))
                break;
    }
    return 0;
}
