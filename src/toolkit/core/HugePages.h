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

// Zero-filled memory. From 2 MiB on it is mapped on its own, 2 MiB aligned in whole huge pages
// and advised for them (the kernel fills it as it is first touched); smaller sizes come from
// the heap.
class ZeroedMemory {
public:
    explicit ZeroedMemory(size_t size);  // raises EOSError (not enough memory) when refused
    ~ZeroedMemory();
    ZeroedMemory(const ZeroedMemory&) = delete;
    ZeroedMemory& operator=(const ZeroedMemory&) = delete;

    uint8_t* Data() const { return data_; }

private:
    uint8_t* data_ = nullptr;
    size_t mappedSize_ = 0;  // whole huge pages, where the memory is a mapping of its own
};
