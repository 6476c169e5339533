#include "PixelStore.h"

#include "Exception.h"
#include "HugePages.h"

#include <sys/mman.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t HugePage = HugePageSize;

// Maps `size` bytes (a multiple of HugePage) at a HugePage boundary: map one huge page more
// than needed and give back the unaligned head and the tail.
uint8_t* MapAligned(size_t size)
{
    void* raw = mmap(nullptr, size + HugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED)
        RaiseNotEnoughMemory();
    auto* base = static_cast<uint8_t*>(raw);
    const uintptr_t address = reinterpret_cast<uintptr_t>(base);
    const size_t head = (HugePage - address % HugePage) % HugePage;
    if (head != 0)
        munmap(base, head);
    munmap(base + head + size, HugePage - head);
    madvise(base + head, size, MADV_HUGEPAGE);
    return base + head;
}

}  // namespace

PixelStore::PixelStore(size_t size) : size_(size)
{
    static std::atomic<uint64_t> lastId{0};
    id_ = ++lastId;
    if (size >= HugePage) {
        mappedSize_ = (size + HugePage - 1) / HugePage * HugePage;
        data_ = MapAligned(mappedSize_);
    } else {
        data_ = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
        if (data_ == nullptr)
            RaiseNotEnoughMemory();
    }
}

PixelStore::~PixelStore()
{
    if (mappedSize_ != 0)
        munmap(data_, mappedSize_);
    else
        std::free(data_);
}

std::shared_ptr<PixelStore> PixelStore::Clone() const
{
    auto copy = std::make_shared<PixelStore>(size_);
    std::memcpy(copy->data_, data_, size_);
    return copy;
}
