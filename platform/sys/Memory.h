#pragma once
// Large buffers written once, front to back.
#include <cstddef>

namespace sys {

// Asks the system to back the whole 2 MB stretches of [begin, begin + bytes)
// with huge pages. Here first touching fresh memory a small page at a time
// costs far more than writing it (some 10 us a page on a virtual machine,
// 40 ms for 16 MB; backed by huge pages, about 1 ms). Advice only: a system
// that refuses it leaves the buffer as it was.
void AdviseHugePages(const void* begin, std::size_t bytes);

} // namespace sys
