#pragma once
// Asks the kernel for 2 MiB pages on the aligned interior of a buffer that has not been
// touched yet, so that filling it costs one page fault per 2 MiB instead of one per 4 KiB
// (transparent huge pages are commonly enabled only where advised).
#include <sys/mman.h>

#include <cstddef>
#include <cstdint>

inline constexpr size_t HugePageSize = size_t{2} << 20;

inline void AdviseHugePages(void* data, size_t size)
{
    constexpr uintptr_t HugePage = HugePageSize;
    const uintptr_t start = reinterpret_cast<uintptr_t>(data);
    const uintptr_t begin = (start + HugePage - 1) / HugePage * HugePage;
    const uintptr_t end = (start + size) / HugePage * HugePage;
    if (begin < end)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}
