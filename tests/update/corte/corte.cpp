// Preloaded into the launcher and the host by the kill test: every step
// that changes the library's files ("Tesmar2dll.*": a creation, a write, a
// flush, a rename, a removal; the flush of a folder after a rename) or
// starts a program (the host, a message) is counted across all processes of one run, in
// the file TM_CORTE names; at the step that file asks for, every process of
// the run is stopped at once and killed, before the step is taken. Each
// step is written to "<TM_CORTE>.pasos" as it comes, for the report.
#include "Corte.h"

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <spawn.h>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/stat.h>

namespace {

using corte::Compartido;
// Stays null when TM_CORTE is unset or its file cannot be mapped; paso then returns at once and
// the wrappers below only pass their calls on.
Compartido* compartido = nullptr;
// The log of steps, or -1 without one: steps are still counted and the cut still comes.
int registro = -1;

using Rename = int (*)(const char*, const char*);
using Renameat2 = int (*)(int, const char*, int, const char*, unsigned);
using Unlink = int (*)(const char*);
using Unlinkat = int (*)(int, const char*, int);
using Fsync = int (*)(int);
using Execve = int (*)(const char*, char* const[], char* const[]);
using Open = int (*)(const char*, int, ...);
using Write = ssize_t (*)(int, const void*, size_t);
using Close = int (*)(int);
using PosixSpawn = int (*)(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*,
                           char* const[], char* const[]);
// Null until resuelve fills them. Code in here calls through them too, so that its own opens,
// writes and closes are not taken for steps of the program.
Rename realRename;
Renameat2 realRenameat2;
Unlink realUnlink;
Unlinkat realUnlinkat;
Fsync realFsync, realFdatasync;
Execve realExecve;
Open realOpen, realOpen64;
Write realWrite;
Close realClose;
PosixSpawn realPosixSpawn;

// The descriptors of files of ours opened to be written.
constexpr int kMaxAbiertos = 16;
// Per process; -1 marks a free slot, because 0 is a valid descriptor. A larger kMaxAbiertos needs
// as many more -1 here: entries left out would start as 0 and look taken. With all slots in use, a
// new descriptor is not noted and its writes are not counted.
int abiertos[kMaxAbiertos] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

// Looked up before the first use (a library's own start-up may come
// first), and so never in a child between fork and exec.
void resuelve()
{
    if (realRename)
        return;
    // RTLD_NEXT looks only in the libraries after this one, so it finds the real function and not
    // the wrapper of the same name below.
    realRename = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    realRenameat2 = reinterpret_cast<Renameat2>(dlsym(RTLD_NEXT, "renameat2"));
    realUnlink = reinterpret_cast<Unlink>(dlsym(RTLD_NEXT, "unlink"));
    realUnlinkat = reinterpret_cast<Unlinkat>(dlsym(RTLD_NEXT, "unlinkat"));
    realFsync = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fsync"));
    realFdatasync = reinterpret_cast<Fsync>(dlsym(RTLD_NEXT, "fdatasync"));
    realExecve = reinterpret_cast<Execve>(dlsym(RTLD_NEXT, "execve"));
    realOpen = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
    realOpen64 = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open64"));
    realWrite = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
    realClose = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "close"));
    realPosixSpawn = reinterpret_cast<PosixSpawn>(dlsym(RTLD_NEXT, "posix_spawn"));
}

// Runs when the library is loaded, in every program started with it preloaded. Each one maps the
// same file again after its exec, which is how the count goes on from the launcher to the host.
__attribute__((constructor)) void inicia()
{
    resuelve();
    const char* f = std::getenv("TM_CORTE");
    if (!f)
        return;
    const int fd = realOpen(f, O_RDWR | O_CLOEXEC);
    if (fd < 0)
        return;
    // MAP_SHARED makes an addition in one process visible to the others, and the mapping outlives
    // the close of its descriptor. The file must already hold a whole Compartido, since mapping
    // does not make it longer.
    void* m = ::mmap(nullptr, sizeof(Compartido), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    realClose(fd);
    if (m != MAP_FAILED)
        compartido = static_cast<Compartido*>(m);
    char ruta[4096];
    const size_t n = std::strlen(f);
    // The 7 bytes are the six of ".pasos" and its final zero.
    if (n + 7 < sizeof ruta) {
        std::memcpy(ruta, f, n);
        std::memcpy(ruta + n, ".pasos", 7);
        // Without O_CREAT, the log must exist beforehand or nothing is written down. O_APPEND puts
        // each line at the current end, whichever process writes it.
        registro = realOpen(ruta, O_WRONLY | O_APPEND | O_CLOEXEC);
    }
}

// The part after the last slash: "/x/Tesmar2dll.so" gives "Tesmar2dll.so", and a path without a
// slash is returned whole. The path must not be null.
const char* nombreDe(const char* ruta)
{
    const char* b = std::strrchr(ruta, '/');
    return b ? b + 1 : ruta;
}

// Compares only the first 10 characters, so ".so", ".upd" and ".old" all match, while the host's
// own name "Tesmar2" is too short to. A null path is not ours.
bool esNuestro(const char* ruta) { return ruta && std::strncmp(nombreDe(ruta), "Tesmar2dll", 10) == 0; }

bool existe(const char* ruta)
{
    // lstat looks at a link itself, as rename and unlink do, so even a link that leads nowhere
    // exists here.
    struct stat st {};
    return ::lstat(ruta, &st) == 0;
}

// Appends s at p and moves p on. Text that would pass fin is cut off, and no final zero is
// written: the caller knows the length from p.
void anade(char*& p, const char* fin, const char* s)
{
    while (*s && p < fin)
        *p++ = *s++;
}

// One step: counted and written down; the one asked for is a cut.
void paso(const char* que, const char* ruta, const char* hacia = nullptr)
{
    if (!compartido)
        return;
    // fetch_add returns the value before the addition, so the first step is 1, and no two
    // processes get the same number.
    const int k = compartido->pasos.fetch_add(1) + 1;
    // The log's own calls can change errno; it is put back at the end so the caller finds it as it
    // was.
    const int guardado = errno;
    if (registro >= 0) {
        // Fixed buffers and digits made by hand, without heap or stdio: through execve this can
        // run in a child between fork and exec.
        char linea[512], numero[16], proceso[32] = "?";
        char* p = linea;
        // One byte is kept back for the newline, which is added without a check.
        const char* fin = linea + sizeof linea - 1;
        int i = int(sizeof numero) - 1;
        numero[i] = 0;
        // Fills the digits from the right: for 12, '2' goes to index 14 and '1' to 13, and the
        // text starts at numero + 13.
        for (int v = k; v > 0 || i == int(sizeof numero) - 1; v /= 10)
            numero[--i] = char('0' + v % 10);
        const int c = realOpen("/proc/self/comm", O_RDONLY | O_CLOEXEC);
        if (c >= 0) {
            const ssize_t n = ::read(c, proceso, sizeof proceso - 1);
            proceso[n > 0 ? n - 1 : 0] = 0;   // without its newline
            realClose(c);
        }
        anade(p, fin, numero + i);
        anade(p, fin, "\t");
        anade(p, fin, proceso);
        anade(p, fin, "\t");
        anade(p, fin, que);
        anade(p, fin, " ");
        anade(p, fin, nombreDe(ruta));
        if (hacia) {
            anade(p, fin, " -> ");
            anade(p, fin, nombreDe(hacia));
        }
        *p++ = '\n';
        // The line goes out in a single write, so lines of different processes do not mix. A
        // failure is ignored: the log is only for the report.
        if (realWrite(registro, linea, size_t(p - linea)) < 0) {
        }
    }
    // Steps start at 1, so a cortaEn of 0 never matches. The mark is stored before the kill, as
    // nothing here runs after it, and the shared file keeps it. MataDescendientes spares its
    // caller, which therefore kills itself last and never reaches the real call.
    if (k == compartido->cortaEn) {
        compartido->cortado.store(1);
        corte::MataDescendientes(compartido->raiz);
        ::kill(::getpid(), SIGKILL);
    }
    errno = guardado;
}

// A flush of a file of ours, named by its descriptor.
void flush(const char* que, int fd)
{
    char enlace[64] = "/proc/self/fd/", ruta[4096];
    // 14 is the length of "/proc/self/fd/". The digits come out in reverse and are turned round:
    // descriptor 12 is stored as "21" and appended as "12".
    int i = 14;
    char numero[16];
    int j = 0;
    for (int v = fd; v > 0 || j == 0; v /= 10)
        numero[j++] = char('0' + v % 10);
    while (j > 0)
        enlace[i++] = numero[--j];
    enlace[i] = 0;
    // readlink adds no final zero, hence the byte kept free. The link gives the file's present
    // name, so a file renamed since its opening is judged by the new one.
    const ssize_t n = ::readlink(enlace, ruta, sizeof ruta - 1);
    if (n <= 0)
        return;
    ruta[n] = 0;
    struct stat st {};
    // A folder counts whatever its name; anything else must bear a name of ours.
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode))
        paso(que, "the folder");
    else if (esNuestro(ruta))
        paso(que, ruta);
}

int abre(Open real, const char* ruta, int flags, mode_t modo)
{
    // Only an open that may create counts as a step, whether or not the file is there already.
    // Opening one of ours to read passes unseen.
    const bool escribe = (flags & O_CREAT) && esNuestro(ruta);
    if (escribe)
        paso("create", ruta);
    const int fd = real(ruta, flags, modo);
    if (escribe && fd >= 0)
        for (int& a : abiertos)
            if (a < 0) {
                // Noted only once the open has succeeded, so that write can recognise the
                // descriptor.
                a = fd;
                break;
            }
    return fd;
}

// A negative fd would match the free slots, so callers must rule it out first.
bool esAbierto(int fd)
{
    for (const int a : abiertos)
        if (a == fd)
            return true;
    return false;
}

} // namespace

extern "C" {

__attribute__((visibility("default"))) int rename(const char* a, const char* b)
{
    resuelve();
    // A rename whose source is missing changes nothing, so it is not counted as a point to cut at.
    if ((esNuestro(a) || esNuestro(b)) && existe(a))
        paso("rename", a, b);
    return realRename(a, b);
}

__attribute__((visibility("default"))) int renameat2(int da, const char* a, int db, const char* b, unsigned f)
{
    resuelve();
    if (esNuestro(a) || esNuestro(b))
        paso("renameat2", a, b);
    return realRenameat2(da, a, db, b, f);
}

__attribute__((visibility("default"))) int unlink(const char* r)
{
    resuelve();
    if (esNuestro(r) && existe(r))
        paso("unlink", r);
    return realUnlink(r);
}

__attribute__((visibility("default"))) int unlinkat(int d, const char* r, int f)
{
    resuelve();
    if (esNuestro(r))
        paso("unlinkat", r);
    return realUnlinkat(d, r, f);
}

__attribute__((visibility("default"))) int open(const char* ruta, int flags, ...)
{
    resuelve();
    mode_t modo = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list a;
        va_start(a, flags);
        modo = mode_t(va_arg(a, int));
        va_end(a);
    }
    return abre(realOpen, ruta, flags, modo);
}

__attribute__((visibility("default"))) int open64(const char* ruta, int flags, ...)
{
    resuelve();
    mode_t modo = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list a;
        va_start(a, flags);
        modo = mode_t(va_arg(a, int));
        va_end(a);
    }
    return abre(realOpen64, ruta, flags, modo);
}

__attribute__((visibility("default"))) ssize_t write(int fd, const void* b, size_t n)
{
    resuelve();
    // Only descriptors noted by abre are looked at; flush then finds the file's name and counts
    // the step before any byte is written.
    if (fd >= 0 && esAbierto(fd)) {
        flush("write", fd);
    }
    return realWrite(fd, b, n);
}

__attribute__((visibility("default"))) int close(int fd)
{
    resuelve();
    // The slot is freed before the close, since the system may hand the same number to the next
    // file opened.
    for (int& a : abiertos)
        if (a == fd)
            a = -1;
    return realClose(fd);
}

__attribute__((visibility("default"))) int posix_spawn(pid_t* pid, const char* ruta,
                                                       const posix_spawn_file_actions_t* acciones,
                                                       const posix_spawnattr_t* atributos, char* const argv[],
                                                       char* const envp[])
{
    resuelve();
    // Every program started this way is a step, whatever its name.
    paso("spawn", ruta);
    return realPosixSpawn(pid, ruta, acciones, atributos, argv, envp);
}

__attribute__((visibility("default"))) int fsync(int fd)
{
    resuelve();
    flush("fsync", fd);
    return realFsync(fd);
}

__attribute__((visibility("default"))) int fdatasync(int fd)
{
    resuelve();
    flush("fdatasync", fd);
    return realFdatasync(fd);
}

__attribute__((visibility("default"))) int execve(const char* p, char* const argv[], char* const envp[])
{
    resuelve();
    // The whole name must match, so starting the launcher is not a step, but starting the host is.
    if (std::strcmp(nombreDe(p), "Tesmar2") == 0)
        paso("execve", p);
    return realExecve(p, argv, envp);
}

} // extern "C"
