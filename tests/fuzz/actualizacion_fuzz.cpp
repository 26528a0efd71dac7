// libFuzzer target for what an update download brings: the signed version
// data (parsed, its signature checked with a fixed key, its version compared)
// and the update package (an archive: opened, its entries read). The first
// byte chooses which. Built by scripts/fuzz.sh.
#include "platform/net/UpdateSignature.h"
#include "platform/zip/ZipArchive.h"

#include <QFile>
#include <QString>
#include <cstdint>
#include <unistd.h>

namespace {
// A key of the fuzzer's own: no input can be signed with it, so every
// signature must fail.
const QByteArray& Clave()
{
    static const QByteArray publica = [] {
        QByteArray privada, p;
        UpdateSignature::generateKeyPair(&privada, &p);
        return p;
    }();
    return publica;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray resto(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    if (data[0] & 1) {
        if (const auto m = UpdateManifest::parse(resto)) {
            if (m->verifiedBy(Clave()))
                __builtin_trap();   // a signature nobody made
            (void)compareVersions(m->version, QStringLiteral("2.0.0.1"));
            if (!UpdateManifest::parse(m->toText()))
                __builtin_trap();   // what it writes it cannot read
        }
        return 0;
    }
    static const QString ruta = QStringLiteral("/dev/shm/actualizacion-fuzz-%1.upd").arg(::getpid());
    {
        QFile f(ruta);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        f.write(resto);
    }
    UpdateSignature::digestFile(ruta);
    ZipArchive z;
    if (z.open(ruta)) {
        for (const ZipArchive::Entry& e : z.entries()) {
            bool ok = false;
            if (e.size <= (1 << 20))
                z.read(e.name, &ok);
        }
    }
    return 0;
}
