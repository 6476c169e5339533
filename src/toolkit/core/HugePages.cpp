#include "HugePages.h"

#include "Exception.h"

#include <cstdlib>

namespace {

constexpr size_t HugePage = HugePageSize;

// Maps `size` bytes (whole huge pages) at a huge page boundary: maps one huge page more than
// needed and gives back the unaligned head and the tail.
uint8_t* MapAligned(size_t size)
{
    void* raw = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        RaiseNotEnoughMemory();
    auto* base = static_cast<uint8_t*>(raw);
    const size_t head = (HugePage - reinterpret_cast<uintptr_t>(base) % HugePage) % HugePage;
    if (head != 0)
        munmap(base, head);
    munmap(base + head + size, HugePage - head);
    madvise(base + head, size, MADV_HUGEPAGE);
    return base + head;
}

}  // namespace

ZeroedMemory::ZeroedMemory(size_t size)
{
    if (size >= HugePage) {
        mappedSize_ = (size + HugePage - 1) / HugePage * HugePage;
        data_ = MapAligned(mappedSize_);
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
