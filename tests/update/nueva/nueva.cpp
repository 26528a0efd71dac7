// A stand-in for a release of the library: when the host runs it, it tells
// the host its main window stands (as the library does) and writes the
// entity it was given into TM_MARCA ("NUEVA-EJECUTADA") beside itself.
// Built with TM_FALLO it crashes on start instead: 1 aborts, 2 segfaults;
// 3 segfaults after its window stands (and TM_TRAS_VENTANA_MS later), or
// exits with TM_CODIGO_TRAS_VENTANA.
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <unistd.h>

#ifndef TM_MARCA
#define TM_MARCA "NUEVA-EJECUTADA"
#endif

extern "C" __attribute__((visibility("default"))) int ArrancaPrograma(const unsigned char* entidad, const unsigned char*,
                                                                      const unsigned char*, const unsigned char*,
                                                                      const unsigned char*)
{
#if defined(TM_FALLO) && TM_FALLO == 1
    std::abort();
#elif defined(TM_FALLO) && TM_FALLO == 2
    *static_cast<volatile int*>(nullptr) = 1;
#endif
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ArrancaPrograma), &info) || !info.dli_fname)
        return -1;
    if (auto mostrada = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "Tesmar2VentanaMostrada")))
        mostrada();
#if defined(TM_FALLO) && TM_FALLO == 3
    if (const char* ms = std::getenv("TM_TRAS_VENTANA_MS"))
        usleep(useconds_t(std::atoi(ms)) * 1000);
    // An exit with that code instead, as a sanitizer ends a crash.
    if (const char* codigo = std::getenv("TM_CODIGO_TRAS_VENTANA"))
        std::_Exit(std::atoi(codigo));
    *static_cast<volatile int*>(nullptr) = 1;
#endif
    std::string carpeta = info.dli_fname;
    carpeta = carpeta.substr(0, carpeta.rfind('/') + 1);
    FILE* f = std::fopen((carpeta + TM_MARCA).c_str(), "w");
    if (!f)
        return -1;
    std::fprintf(f, "%.*s\n", int(entidad[0]), reinterpret_cast<const char*>(entidad + 1));
    std::fclose(f);
    return 0;
}
