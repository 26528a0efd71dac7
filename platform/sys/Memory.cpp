#include "platform/sys/Memory.h"
#include <cstdint>
#include <sys/mman.h>

namespace sys {

void AdviseHugePages(const void* begin, std::size_t bytes)
{
    constexpr std::uintptr_t kHuge = 2 * 1024 * 1024;
    const auto b = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t from = (b + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t to = (b + bytes) & ~(kHuge - 1);
    if (to > from)
        ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

} // namespace sys
