#include "PixelStore.h"

#include "Exception.h"
#include "HugePages.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t HugePage = size_t{2} << 20;

}  // namespace

PixelStore::PixelStore(size_t size) : size_(size)
{
    static std::atomic<uint64_t> lastId{0};
    id_ = ++lastId;
    if (size >= HugePage) {
        mapping_ = std::make_unique<HugePageMapping>(size);
        data_ = mapping_->Data();
    } else {
        data_ = static_cast<uint8_t*>(std::calloc(size == 0 ? 1 : size, 1));
        if (data_ == nullptr)
            RaiseNotEnoughMemory();
    }
}

PixelStore::~PixelStore()
{
    if (!mapping_)
        std::free(data_);
}

std::shared_ptr<PixelStore> PixelStore::Clone() const
{
    auto copy = std::make_shared<PixelStore>(size_);
    std::memcpy(copy->data_, data_, size_);
    return copy;
}
