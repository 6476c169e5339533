#include "HugePages.h"

#include "Exception.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr size_t HugePage = HugePageSize;

// Maps `size` bytes (whole huge pages) at a huge page boundary, with the advice given: maps one
// huge page more than needed and gives back the unaligned head and the tail.
uint8_t* MapAligned(size_t size, int advice)
{
    void* raw = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        RaiseNotEnoughMemory();
    auto* base = static_cast<uint8_t*>(raw);
    const size_t head = (HugePage - reinterpret_cast<uintptr_t>(base) % HugePage) % HugePage;
    if (head != 0)
        munmap(base, head);
    munmap(base + head + size, HugePage - head);
    madvise(base + head, size, advice);
    return base + head;
}

}  // namespace

ZeroedMemory::ZeroedMemory(size_t size, MemoryUse use)
{
    if (size >= HugePage) {
        mappedSize_ = (size + HugePage - 1) / HugePage * HugePage;
        data_ = MapAligned(mappedSize_, use == MemoryUse::Whole ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
    } else {
        data_ = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
        if (data_ == nullptr)
            RaiseNotEnoughMemory();
    }
}

ZeroedMemory::~ZeroedMemory()
{
    if (mappedSize_ != 0)
        munmap(data_, mappedSize_);
    else
        std::free(data_);
}

void ZeroedMemory::ReleaseBelow(size_t end)
{
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t whole = std::min(end, mappedSize_) / page * page;
    if (whole > released_) {
        madvise(data_ + released_, whole - released_, MADV_DONTNEED);
        released_ = whole;
    }
}
