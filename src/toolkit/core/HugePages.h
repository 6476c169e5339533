#pragma once
// Asks the kernel for 2 MiB pages, so that filling a large buffer costs a few dozen page faults
// instead of one per 4 KiB (transparent huge pages are commonly enabled only where advised).
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

inline constexpr size_t HugePageSize = size_t{2} << 20;

// Advises huge pages on the aligned interior of a buffer that has not been touched yet.
inline void AdviseHugePages(void* data, size_t size)
{
    constexpr uintptr_t HugePage = HugePageSize;
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + HugePage - 1) / HugePage * HugePage;
    const uintptr_t end = (start + size) / HugePage * HugePage;
    if (begin < end)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

// How a buffer is used: filled and held whole, or filled and used up front to back, its used
// front given back as it goes (ZeroedMemory::ReleaseBelow).
enum class MemoryUse { Whole, FrontToBack };

// Zero-filled memory. From 2 MiB on it is mapped on its own, 2 MiB aligned in whole huge pages;
// memory held whole is advised huge pages (the kernel fills it as it is first touched, in a few
// faults), memory used front to back advised against them, so that its pages are given back
// one by one. Smaller sizes come from the heap.
class ZeroedMemory {
public:
    // Raises EOSError (not enough memory) when refused.
    explicit ZeroedMemory(size_t size, MemoryUse use = MemoryUse::Whole);
    ~ZeroedMemory();
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    uint8_t* Data() const { return data_; }
    // Gives the whole pages below byte `end` back to the system, where the memory is a mapping
    // of its own used front to back: it then never holds much more than the part in use.
    // Those bytes read as zeros again.
    void ReleaseBelow(size_t end);

private:
    uint8_t* data_ = nullptr;
    size_t mappedSize_ = 0;  // whole huge pages, where the memory is a mapping of its own
    size_t released_ = 0;    // the bytes given back from the start
};
