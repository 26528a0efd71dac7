#pragma once
// Records of bytes sorted by a key of bytes in bounded memory: they are kept
// in memory up to a budget, each full run sorted and written to a temporary
// file that has no name on disk (no end of the program leaves it behind),
// and the runs merged back as they are read. Keys compare as their bytes do
// (memcmp, a prefix first); records of equal keys come back in the order
// they were added.
//
//   sys::SpillSort s;
//   for (...) s.add(key, record);
//   s.finish();
//   while (s.next()) use(s.key(), s.record());
//
// A run that cannot be written (a full disk) throws Error and leaves the
// sort unusable; nothing is left on the disk either way.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace sys {

class SpillSort {
public:
    explicit SpillSort(std::size_t memoryBytes = defaultMemory());
    ~SpillSort();
    SpillSort(const SpillSort&) = delete;
    SpillSort& operator=(const SpillSort&) = delete;

    void add(std::string_view key, std::string_view record);
    // No more records: the reading begins.
    void finish();
    // The next record in key order; false after the last.
    bool next();
    // Of the record next() stood on; valid until the next call.
    std::string_view key() const;
    std::string_view record() const;

    // Runs written to the file so far (for the tests).
    int runsWritten() const;

    // The budget of sorts made from now on (tests make it small to spill).
    static std::size_t defaultMemory();
    static void setDefaultMemory(std::size_t bytes);

    struct Impl;
private:
    std::unique_ptr<Impl> d;
};

} // namespace sys
