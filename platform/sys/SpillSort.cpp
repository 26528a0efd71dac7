#include "platform/sys/SpillSort.h"
#include "platform/sys/Files.h"
#include "platform/sys/Memory.h"
#include "platform/values/Errores.h"


#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace sys {

namespace {

std::size_t gMemory = 16u << 20;
constexpr std::size_t kHeader = 8;          // key length, record length: 4 bytes each
constexpr std::size_t kChunk = 64u << 10;   // read and written at a time

std::uint32_t load32(const char* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

void store32(char* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

[[noreturn]] void fails(int e)
{
    throw Error(QStringLiteral("No se puede escribir el archivo temporal donde se ordena el listado: %1.")
                    .arg(QString::fromLocal8Bit(std::strerror(e))));
}

[[noreturn]] void damaged()
{
    throw Error(QStringLiteral("No se puede leer el archivo temporal donde se ordena el listado."));
}

int compare(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    if (const int c = n ? std::memcmp(a.data(), b.data(), n) : 0)
        return c;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// One entry as it is kept in memory and in the file: the two lengths, the
// key, the record.
struct Entry {
    std::string_view key, record;
    static Entry at(const char* p)
    {
        const std::uint32_t k = load32(p), r = load32(p + 4);
        return {{p + kHeader, k}, {p + kHeader + k, r}};
    }
    std::size_t size() const { return kHeader + key.size() + record.size(); }
};

} // namespace

struct SpillSort::Impl {
    std::size_t budget;
    std::string memory;                 // the entries of the run being filled
    std::vector<std::size_t> offsets;   // where each begins, in the order added
    int fd = -1;
    std::int64_t fileSize = 0;
    struct Run {
        std::int64_t begin, end;
    };
    std::vector<Run> runs;
    bool broken = false;

    // Reading: one source per run in the file, then the run left in memory.
    struct Source {
        // File runs.
        std::int64_t at = 0, end = 0;
        std::string buffer;
        std::size_t pos = 0;
        // The memory run.
        bool inMemory = false;
        std::size_t next = 0;
        // The entry it stands on.
        bool has = false;
        Entry current;
    };
    std::vector<Source> sources;
    Source* last = nullptr;   // what next() gave
    // The sources standing on an entry, as a heap whose top holds the least
    // key (of equal keys, the source added first).
    std::vector<Source*> heap;
    static bool after(const Source* a, const Source* b)
    {
        const int c = compare(a->current.key, b->current.key);
        return c != 0 ? c > 0 : a > b;
    }

    ~Impl()
    {
        if (fd >= 0)
            ::close(fd);
    }

    void sortMemory()
    {
        std::stable_sort(offsets.begin(), offsets.end(), [&](std::size_t a, std::size_t b) {
            return compare(Entry::at(memory.data() + a).key, Entry::at(memory.data() + b).key) < 0;
        });
    }

    void open()
    {
        if (fd >= 0)
            return;
        // Made and unlinked at once: the bytes live only as long as the
        // descriptor.
        fd = Files::openUnnamedTemp(QStringLiteral("tesmar-orden-"));
        if (fd < 0)
            fails(errno);
    }

    void write(const char* p, std::size_t n)
    {
        if (const int e = Files::writeAt(fd, p, qint64(n), fileSize))
            fails(e);
        fileSize += std::int64_t(n);
    }

    void spill()
    {
        broken = true;   // until the run is whole in the file
        open();
        sortMemory();
        const std::int64_t begin = fileSize;
        std::string out;
        out.reserve(kChunk + 4096);
        for (const std::size_t o : offsets) {
            const Entry e = Entry::at(memory.data() + o);
            out.append(memory.data() + o, e.size());
            if (out.size() >= kChunk) {
                write(out.data(), out.size());
                out.clear();
            }
        }
        write(out.data(), out.size());
        runs.push_back({begin, fileSize});
        memory.clear();
        offsets.clear();
        broken = false;
    }

    // Moves a file source on to its next entry.
    bool fill(Source& s)
    {
        const auto available = [&] { return s.buffer.size() - s.pos; };
        const auto need = [&](std::size_t n) {
            if (available() >= n)
                return true;
            if (s.at >= s.end)
                return false;
            s.buffer.erase(0, s.pos);
            s.pos = 0;
            while (available() < n && s.at < s.end) {
                const std::size_t want = std::size_t(std::min<std::int64_t>(std::max(kChunk, n), s.end - s.at));
                const std::size_t had = s.buffer.size();
                s.buffer.resize(had + want);
                if (!Files::readAt(fd, s.buffer.data() + had, qint64(want), s.at))
                    damaged();
                s.at += std::int64_t(want);
            }
            return available() >= n;
        };
        if (available() == 0 && s.at >= s.end)
            return false;
        if (!need(kHeader))
            damaged();
        const std::size_t size = kHeader + load32(s.buffer.data() + s.pos) + load32(s.buffer.data() + s.pos + 4);
        if (!need(size))
            damaged();
        s.current = Entry::at(s.buffer.data() + s.pos);
        s.pos += size;
        return true;
    }

    bool advance(Source& s)
    {
        if (s.inMemory) {
            if (s.next >= offsets.size())
                return s.has = false;
            s.current = Entry::at(memory.data() + offsets[s.next++]);
            return s.has = true;
        }
        return s.has = fill(s);
    }
};

SpillSort::SpillSort(std::size_t memoryBytes) : d(std::make_unique<Impl>())
{
    d->budget = std::max<std::size_t>(memoryBytes, 1);
    // Room for the whole run at once: grown by doubling, the buffer could
    // take twice the budget.
    d->memory.reserve(std::min<std::size_t>(d->budget, std::size_t(64) << 20));
    AdviseHugePages(d->memory.data(), d->memory.capacity());
}

SpillSort::~SpillSort() = default;

std::size_t SpillSort::defaultMemory() { return gMemory; }
void SpillSort::setDefaultMemory(std::size_t bytes) { gMemory = bytes; }

int SpillSort::runsWritten() const { return int(d->runs.size()); }

void SpillSort::add(std::string_view key, std::string_view record)
{
    if (d->broken)
        damaged();
    const std::size_t at = d->memory.size();
    d->memory.resize(at + kHeader + key.size() + record.size());
    char* p = d->memory.data() + at;
    store32(p, std::uint32_t(key.size()));
    store32(p + 4, std::uint32_t(record.size()));
    if (!key.empty())
        std::memcpy(p + kHeader, key.data(), key.size());
    if (!record.empty())
        std::memcpy(p + kHeader + key.size(), record.data(), record.size());
    d->offsets.push_back(at);
    if (d->memory.size() + d->offsets.size() * sizeof(std::size_t) >= d->budget)
        d->spill();
}

void SpillSort::finish()
{
    if (d->broken)
        damaged();
    d->sortMemory();
    // The runs in the order they were written, the one in memory last: of
    // equal keys, the source first in this list holds the one added first.
    for (const Impl::Run& r : d->runs) {
        Impl::Source s;
        s.at = r.begin;
        s.end = r.end;
        d->sources.push_back(std::move(s));
    }
    Impl::Source m;
    m.inMemory = true;
    d->sources.push_back(std::move(m));
    for (Impl::Source& s : d->sources)
        if (d->advance(s))
            d->heap.push_back(&s);
    std::make_heap(d->heap.begin(), d->heap.end(), Impl::after);
}

bool SpillSort::next()
{
    if (d->last && d->advance(*d->last)) {
        d->heap.push_back(d->last);
        std::push_heap(d->heap.begin(), d->heap.end(), Impl::after);
    }
    d->last = nullptr;
    if (d->heap.empty())
        return false;
    std::pop_heap(d->heap.begin(), d->heap.end(), Impl::after);
    d->last = d->heap.back();
    d->heap.pop_back();
    return true;
}

std::string_view SpillSort::key() const { return d->last ? d->last->current.key : std::string_view(); }
std::string_view SpillSort::record() const { return d->last ? d->last->current.record : std::string_view(); }

} // namespace sys
