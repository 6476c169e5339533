/*
 * Each store wraps zeroed memory of the given size and takes its id from a program-wide counter;
 * Clone makes a fresh store, with a new id, and copies the bytes.
 */
#include "PixelStore.h"

#include "HugePages.h"

#include <atomic>
#include <cstring>

PixelStore::PixelStore(size_t size) : memory_(std::make_unique<ZeroedMemory>(size)), size_(size)
{
    // Atomic, so stores made on different threads get distinct ids; the first is 1.
    static std::atomic<uint64_t> lastId{0};
    id_ = ++lastId;
}

PixelStore::~PixelStore() = default;

uint8_t* PixelStore::Data() { return memory_->Data(); }
const uint8_t* PixelStore::Data() const { return memory_->Data(); }

std::shared_ptr<PixelStore> PixelStore::Clone() const
{
    auto copy = std::make_shared<PixelStore>(size_);
    std::memcpy(copy->Data(), Data(), size_);
    return copy;
}
