#include "HugePages.h"

#include "Exception.h"

namespace {

constexpr size_t HugePage = size_t{2} << 20;

}  // namespace

// Maps one huge page more than needed and gives back the unaligned head and the tail.
HugePageMapping::HugePageMapping(size_t size) : size_((size + HugePage - 1) / HugePage * HugePage)
{
    void* raw = mmap(nullptr, size_ + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        RaiseNotEnoughMemory();
    auto* base = static_cast<uint8_t*>(raw);
    const size_t head = (HugePage - reinterpret_cast<uintptr_t>(base) % HugePage) % HugePage;
    if (head != 0)
        munmap(base, head);
    munmap(base + head + size_, HugePage - head);
    data_ = base + head;
    madvise(data_, size_, MADV_HUGEPAGE);
}

HugePageMapping::~HugePageMapping()
{
    munmap(data_, size_);
}
