// A stand-in for a new release of the library: when the host runs it, it
// writes the entity it was given into "NUEVA-EJECUTADA" beside itself.
#include <cstdio>
#include <dlfcn.h>
#include <string>

extern "C" __attribute__((visibility("default"))) int ArrancaPrograma(const unsigned char* entidad, const unsigned char*,
                                                                      const unsigned char*, const unsigned char*,
                                                                      const unsigned char*)
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ArrancaPrograma), &info) || !info.dli_fname)
        return -1;
    std::string carpeta = info.dli_fname;
    carpeta = carpeta.substr(0, carpeta.rfind('/') + 1);
    FILE* f = std::fopen((carpeta + "NUEVA-EJECUTADA").c_str(), "w");
    if (!f)
        return -1;
    std::fprintf(f, "%.*s\n", int(entidad[0]), reinterpret_cast<const char*>(entidad + 1));
    std::fclose(f);
    return 0;
}
