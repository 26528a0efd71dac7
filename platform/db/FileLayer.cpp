#include "platform/db/FileLayer.h"
#include <sqlite3.h>
#include <signal.h>
#include <sys/mman.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <new>
#include <vector>

namespace db::detail {

namespace {

// The last few failures of this thread: a failed commit rolls back, and the
// calls of the rollback may fail too, with other codes.
struct Noted {
    int code;
    int sysErrno;
};
struct Notes {
    static constexpr int kSize = 4;
    Noted n[kSize];
    int count = 0;   // notes held, up to kSize
    int next = 0;    // where the next goes
};
thread_local Notes notes;

inline void note(int rc, int sysErrno)
{
    // A success with news (a path through a link), a lock held by another
    // connection, or a read past the end, is no failure of the system.
    if ((rc & 0xff) == SQLITE_OK || (rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED || rc == SQLITE_IOERR_SHORT_READ)
        return;
    Notes& t = notes;
    t.n[t.next] = {rc, sysErrno};
    t.next = (t.next + 1) % Notes::kSize;
    if (t.count < Notes::kSize)
        ++t.count;
}

// The call's result; a failure is noted with the system's error as the call
// left it, before anything else can change it.
inline int noted(int rc)
{
    if (rc != SQLITE_OK) [[unlikely]]
        note(rc, errno);
    return rc;
}

// ---- mapped files changed under us ---------------------------------------------
//
// A page of a mapped file that another program cut off (a truncation in
// place, ignoring the engine's locks) raises SIGBUS at the read, inside the
// engine. The spans the engine maps are noted here; a fault in one gets a
// page of zeros in place of the lost one, so the read goes on, and the file
// is marked: its next read or fetch fails with SQLITE_IOERR_MMAP, and the
// statement with an error saying the file changed (Session.cpp). A statement
// that reads no further page of the file is failed by the query layer,
// which compares the count of faults as it started with the count after
// each step (Session::checkMapped).

struct MapSpan {
    std::atomic<std::uintptr_t> start{0}, end{0};
    std::atomic<unsigned> faulted{0};   // the count of faults after this file's first, else 0
};
constexpr int kSpans = 64;
MapSpan spans[kSpans];
std::atomic<unsigned> faultCount{0};
struct sigaction previousBus;
long pageSize = 4096;

void onBus(int sig, siginfo_t* info, void* ctx)
{
    const auto a = reinterpret_cast<std::uintptr_t>(info->si_addr);
    for (MapSpan& m : spans) {
        const std::uintptr_t s = m.start.load(std::memory_order_acquire);
        if (s != 0 && a >= s && a < m.end.load(std::memory_order_acquire)) {
            void* page = reinterpret_cast<void*>(a & ~std::uintptr_t(pageSize - 1));
            if (mmap(page, size_t(pageSize), PROT_READ | PROT_WRITE, MAP_FIXED | MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)
                != MAP_FAILED) {
                const unsigned n = faultCount.fetch_add(1) + 1;
                unsigned none = 0;
                m.faulted.compare_exchange_strong(none, n ? n : 1);
                return;
            }
        }
    }
    // Not ours: as before us.
    if (previousBus.sa_flags & SA_SIGINFO) {
        if (previousBus.sa_sigaction) {
            previousBus.sa_sigaction(sig, info, ctx);
            return;
        }
    } else if (previousBus.sa_handler != SIG_DFL && previousBus.sa_handler != SIG_IGN) {
        previousBus.sa_handler(sig);
        return;
    }
    signal(SIGBUS, SIG_DFL);   // the fault comes again on return and ends the process
}

void catchBus()
{
    static std::once_flag once;
    std::call_once(once, [] {
        pageSize = sysconf(_SC_PAGESIZE);
        struct sigaction sa {};
        sa.sa_sigaction = onBus;
        sa.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGBUS, &sa, &previousBus);
    });
}

// ---- files -----------------------------------------------------------------

// Ours, followed in the same allocation by the file of the layer beneath.
struct File {
    sqlite3_file base;
    sqlite3_file* below;
    MapSpan* span;   // what the engine maps of it, once it maps
    // A database file's size as the engine first asked it under its shared
    // lock (it reads no further than that unless it wrote it): -1 without a
    // lock, -3 locked and not asked yet, -2 for files other than databases
    // (journals are read short by design).
    sqlite3_int64 held;
    std::atomic<unsigned> cut;   // the count of faults when a read came short of `held`, else 0
};
static_assert(sizeof(File) % 8 == 0, "the file beneath follows ours, aligned");

inline sqlite3_file* below(sqlite3_file* f) { return reinterpret_cast<File*>(f)->below; }
inline const sqlite3_io_methods* m(sqlite3_file* f) { return below(f)->pMethods; }

inline MapSpan*& spanOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->span; }
inline bool changedUnder(sqlite3_file* f)
{
    return (spanOf(f) && spanOf(f)->faulted.load() != 0) || reinterpret_cast<File*>(f)->cut.load() != 0;
}
inline sqlite3_int64& heldOf(sqlite3_file* f) { return reinterpret_cast<File*>(f)->held; }

int fClose(sqlite3_file* f)
{
    if (MapSpan* m = spanOf(f)) {
        m->end.store(0);
        m->faulted.store(0);
        m->start.store(0, std::memory_order_release);
        spanOf(f) = nullptr;
    }
    return noted(m(f)->xClose(below(f)));
}
int fRead(sqlite3_file* f, void* b, int n, sqlite3_int64 o)
{
    if (changedUnder(f)) [[unlikely]]
        return SQLITE_IOERR_MMAP;
    const int rc = noted(m(f)->xRead(below(f), b, n, o));
    // Short of what the file held under our shared lock: another program cut
    // it in place, ignoring the locks. The engine would take the missing
    // bytes for zeros; the read fails as a lost mapped page does.
    if (rc == SQLITE_IOERR_SHORT_READ && o < heldOf(f)) [[unlikely]] {
        unsigned none = 0;
        const unsigned k = faultCount.fetch_add(1) + 1;
        reinterpret_cast<File*>(f)->cut.compare_exchange_strong(none, k ? k : 1);
        return SQLITE_IOERR_MMAP;
    }
    return rc;
}
int fWrite(sqlite3_file* f, const void* b, int n, sqlite3_int64 o)
{
    return noted(m(f)->xWrite(below(f), b, n, o));
}
int fTruncate(sqlite3_file* f, sqlite3_int64 s)
{
    const int rc = noted(m(f)->xTruncate(below(f), s));
    if (rc == SQLITE_OK && heldOf(f) > s)
        heldOf(f) = s;
    return rc;
}
int fSync(sqlite3_file* f, int flags) { return noted(m(f)->xSync(below(f), flags)); }
int fFileSize(sqlite3_file* f, sqlite3_int64* s)
{
    const int rc = noted(m(f)->xFileSize(below(f), s));
    // The engine asks right after taking its shared lock: no call of our own.
    if (rc == SQLITE_OK && heldOf(f) == -3)
        heldOf(f) = *s;
    return rc;
}
// The lock last found busy on this thread, and who waits for it.
struct Ocupado {
    sqlite3_file* file = nullptr;
    int level = 0;
    void (*fn)(void*) = nullptr;
    void* arg = nullptr;
};
thread_local Ocupado ocupado;

int fLock(sqlite3_file* f, int l)
{
    const int rc = noted(m(f)->xLock(below(f), l));
    if (rc == SQLITE_OK && l == SQLITE_LOCK_SHARED && heldOf(f) == -1)
        heldOf(f) = -3;
    if ((rc & 0xff) == SQLITE_BUSY) [[unlikely]] {
        ocupado.file = f;
        ocupado.level = l;
    } else if (ocupado.fn && rc == SQLITE_OK && f == ocupado.file && l >= ocupado.level) [[unlikely]] {
        void (*fn)(void*) = ocupado.fn;
        void* arg = ocupado.arg;
        ocupado = {};
        fn(arg);
    }
    return rc;
}
int fUnlock(sqlite3_file* f, int l)
{
    if (l == SQLITE_LOCK_NONE && heldOf(f) != -2)
        heldOf(f) = -1;
    return noted(m(f)->xUnlock(below(f), l));
}
int fCheckReserved(sqlite3_file* f, int* r) { return noted(m(f)->xCheckReservedLock(below(f), r)); }
// Unknown controls answer SQLITE_NOTFOUND: not a failure.
int fControl(sqlite3_file* f, int op, void* a) { return m(f)->xFileControl(below(f), op, a); }
int fSectorSize(sqlite3_file* f) { return m(f)->xSectorSize(below(f)); }
int fDevice(sqlite3_file* f) { return m(f)->xDeviceCharacteristics(below(f)); }
int fShmMap(sqlite3_file* f, int i, int sz, int ext, void volatile** p)
{
    return noted(m(f)->xShmMap(below(f), i, sz, ext, p));
}
int fShmLock(sqlite3_file* f, int o, int n, int fl) { return noted(m(f)->xShmLock(below(f), o, n, fl)); }
void fShmBarrier(sqlite3_file* f) { m(f)->xShmBarrier(below(f)); }
int fShmUnmap(sqlite3_file* f, int del) { return noted(m(f)->xShmUnmap(below(f), del)); }
int fFetch(sqlite3_file* f, sqlite3_int64 o, int n, void** p)
{
    if (changedUnder(f)) [[unlikely]] {
        *p = nullptr;
        return SQLITE_IOERR_MMAP;
    }
    const int rc = noted(m(f)->xFetch(below(f), o, n, p));
    if (rc != SQLITE_OK || !*p)
        return rc;
    // The engine maps the file from its start in one span.
    const auto at = reinterpret_cast<std::uintptr_t>(*p);
    const std::uintptr_t start = at - std::uintptr_t(o), end = at + std::uintptr_t(n);
    MapSpan* s = spanOf(f);
    if (!s) {
        catchBus();
        for (MapSpan& c : spans) {
            std::uintptr_t libre = 0;
            if (c.start.compare_exchange_strong(libre, start)) {
                s = &c;
                break;
            }
        }
        if (!s)
            return rc;   // spans all taken: this one goes unwatched
        spanOf(f) = s;
    }
    if (s->start.load() != start) {
        s->end.store(0);
        s->start.store(start, std::memory_order_release);
    }
    if (s->end.load() < end)
        s->end.store(end, std::memory_order_release);
    return rc;
}
int fUnfetch(sqlite3_file* f, sqlite3_int64 o, void* p) { return noted(m(f)->xUnfetch(below(f), o, p)); }

// One table per version the file beneath offers: the engine uses shared
// memory and mapped reads only where that file has them.
const sqlite3_io_methods kMethods[3] = {
    {1, fClose, fRead, fWrite, fTruncate, fSync, fFileSize, fLock, fUnlock, fCheckReserved, fControl,
     fSectorSize, fDevice, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, fClose, fRead, fWrite, fTruncate, fSync, fFileSize, fLock, fUnlock, fCheckReserved, fControl,
     fSectorSize, fDevice, fShmMap, fShmLock, fShmBarrier, fShmUnmap, nullptr, nullptr},
    {3, fClose, fRead, fWrite, fTruncate, fSync, fFileSize, fLock, fUnlock, fCheckReserved, fControl,
     fSectorSize, fDevice, fShmMap, fShmLock, fShmBarrier, fShmUnmap, fFetch, fUnfetch},
};

bool isOurs(sqlite3_file* f)
{
    return f->pMethods == &kMethods[0] || f->pMethods == &kMethods[1] || f->pMethods == &kMethods[2];
}

// ---- the layer ---------------------------------------------------------------

inline sqlite3_vfs* under(sqlite3_vfs* v) { return static_cast<sqlite3_vfs*>(v->pAppData); }

int vOpen(sqlite3_vfs* v, sqlite3_filename name, sqlite3_file* f, int flags, int* out)
{
    auto* p = reinterpret_cast<File*>(f);
    p->base.pMethods = nullptr;
    p->span = nullptr;
    p->held = (flags & SQLITE_OPEN_MAIN_DB) ? -1 : -2;
    new (&p->cut) std::atomic<unsigned>(0);
    p->below = reinterpret_cast<sqlite3_file*>(p + 1);
    p->below->pMethods = nullptr;
    const int rc = noted(under(v)->xOpen(under(v), name, p->below, flags, out));
    // A file beneath with methods is closed by the engine even when the
    // open failed: ours then pass its close on.
    if (const sqlite3_io_methods* bm = p->below->pMethods) {
        const int version = bm->iVersion < 1 ? 1 : bm->iVersion > 3 ? 3 : bm->iVersion;
        p->base.pMethods = &kMethods[version - 1];
    }
    return rc;
}
int vDelete(sqlite3_vfs* v, const char* n, int sync)
{
    const int rc = under(v)->xDelete(under(v), n, sync);
    return rc == SQLITE_IOERR_DELETE_NOENT ? rc : noted(rc);   // already gone: no failure
}
int vAccess(sqlite3_vfs* v, const char* n, int fl, int* r) { return noted(under(v)->xAccess(under(v), n, fl, r)); }
int vFullPath(sqlite3_vfs* v, const char* n, int sz, char* out)
{
    return noted(under(v)->xFullPathname(under(v), n, sz, out));
}
void* vDlOpen(sqlite3_vfs* v, const char* n) { return under(v)->xDlOpen(under(v), n); }
void vDlError(sqlite3_vfs* v, int n, char* msg) { under(v)->xDlError(under(v), n, msg); }
void (*vDlSym(sqlite3_vfs* v, void* h, const char* s))(void) { return under(v)->xDlSym(under(v), h, s); }
void vDlClose(sqlite3_vfs* v, void* h) { under(v)->xDlClose(under(v), h); }
int vRandomness(sqlite3_vfs* v, int n, char* out) { return under(v)->xRandomness(under(v), n, out); }
int vSleep(sqlite3_vfs* v, int us) { return under(v)->xSleep(under(v), us); }
int vCurrentTime(sqlite3_vfs* v, double* t) { return under(v)->xCurrentTime(under(v), t); }
int vLastError(sqlite3_vfs* v, int n, char* msg) { return under(v)->xGetLastError(under(v), n, msg); }
int vCurrentTime64(sqlite3_vfs* v, sqlite3_int64* t) { return under(v)->xCurrentTimeInt64(under(v), t); }
int vSetSystemCall(sqlite3_vfs* v, const char* n, sqlite3_syscall_ptr p)
{
    return under(v)->xSetSystemCall(under(v), n, p);
}
sqlite3_syscall_ptr vGetSystemCall(sqlite3_vfs* v, const char* n) { return under(v)->xGetSystemCall(under(v), n); }
const char* vNextSystemCall(sqlite3_vfs* v, const char* n) { return under(v)->xNextSystemCall(under(v), n); }

struct Layer {
    sqlite3_vfs vfs{};
    char name[48]{};
};

// One layer per file layer it went over, for the life of the process: a
// connection opened on one keeps using it.
std::mutex layersMutex;
std::vector<Layer*> layers;

bool isLayer(const sqlite3_vfs* v)
{
    for (const Layer* l : layers)
        if (&l->vfs == v)
            return true;
    return false;
}

int forgetOnStatement(unsigned, void*, void*, void*)
{
    forgetFileErrors();
    return 0;
}

} // namespace

const char* fileLayerName()
{
    const std::lock_guard<std::mutex> lock(layersMutex);
    sqlite3_vfs* def = sqlite3_vfs_find(nullptr);
    if (!def || isLayer(def))
        return def ? def->zName : nullptr;
    for (const Layer* l : layers)
        if (l->vfs.pAppData == def)
            return l->name;
    auto* l = new Layer;
    std::snprintf(l->name, sizeof l->name, "tesmar-errores-%zu", layers.size());
    sqlite3_vfs& v = l->vfs;
    v.iVersion = def->iVersion < 3 ? def->iVersion : 3;
    v.szOsFile = int(sizeof(File)) + def->szOsFile;
    v.mxPathname = def->mxPathname;
    v.zName = l->name;
    v.pAppData = def;
    v.xOpen = vOpen;
    v.xDelete = vDelete;
    v.xAccess = vAccess;
    v.xFullPathname = vFullPath;
    v.xDlOpen = def->xDlOpen ? vDlOpen : nullptr;
    v.xDlError = def->xDlError ? vDlError : nullptr;
    v.xDlSym = def->xDlSym ? vDlSym : nullptr;
    v.xDlClose = def->xDlClose ? vDlClose : nullptr;
    v.xRandomness = vRandomness;
    v.xSleep = vSleep;
    v.xCurrentTime = vCurrentTime;
    v.xGetLastError = vLastError;
    if (v.iVersion >= 2)
        v.xCurrentTimeInt64 = def->xCurrentTimeInt64 ? vCurrentTime64 : nullptr;
    if (v.iVersion >= 3) {
        v.xSetSystemCall = def->xSetSystemCall ? vSetSystemCall : nullptr;
        v.xGetSystemCall = def->xGetSystemCall ? vGetSystemCall : nullptr;
        v.xNextSystemCall = def->xNextSystemCall ? vNextSystemCall : nullptr;
    }
    if (sqlite3_vfs_register(&v, 0) != SQLITE_OK) {
        delete l;
        return def->zName;   // the default itself: errors as the engine keeps them
    }
    layers.push_back(l);
    return l->name;
}

void forgetFileErrors() { notes.count = 0; }

void onBusyLockTaken(void (*fn)(void*), void* arg)
{
    ocupado.fn = fn;
    ocupado.arg = arg;
}

bool waitsForBusyLock(void* arg) { return ocupado.fn && ocupado.arg == arg; }

bool fileErrno(int code, int* sysErrno)
{
    const Notes& t = notes;
    const Noted* same = nullptr;
    const Noted* samePrimary = nullptr;
    for (int i = 1; i <= t.count && !same; ++i) {
        const Noted& n = t.n[(t.next - i + Notes::kSize) % Notes::kSize];
        if (n.code == code)
            same = &n;
        else if (!samePrimary && (n.code & 0xff) == (code & 0xff))
            samePrimary = &n;
    }
    const Noted* r = same ? same : samePrimary;
    if (r)
        *sysErrno = r->sysErrno;
    return r != nullptr;
}

unsigned mappedFaults() { return faultCount.load(); }

unsigned changedUnderUsAt(sqlite3* db, const char* schema)
{
    sqlite3_file* f = nullptr;
    if (sqlite3_file_control(db, schema, SQLITE_FCNTL_FILE_POINTER, &f) != SQLITE_OK || !f || !isOurs(f))
        return 0;
    if (const unsigned c = reinterpret_cast<File*>(f)->cut.load())
        return c;
    return spanOf(f) ? spanOf(f)->faulted.load() : 0;
}

bool changedUnderUs(sqlite3* db, const char* schema) { return changedUnderUsAt(db, schema) != 0; }

void forgetFileErrorsPerStatement(sqlite3* db) { sqlite3_trace_v2(db, SQLITE_TRACE_STMT, forgetOnStatement, nullptr); }

} // namespace db::detail
