#pragma once
// Zero-filled pixel memory shared between bitmaps (copy on write is decided by TBitmap).
// Buffers of a huge page (2 MiB) and more are mapped on their own, aligned to huge pages and
// advised for them (HugePages.h), so that filling one costs one page fault per 2 MiB instead
// of one per 4 KiB; smaller ones come from the heap.
#include <cstddef>
#include <cstdint>
#include <memory>

class PixelStore {
public:
    explicit PixelStore(size_t size);  // raises EOSError (not enough memory) when refused
    ~PixelStore();
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    uint8_t* Data() { return data_; }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }
    // Unique for the life of the program, unlike the address, which a later store can reuse.
    uint64_t Id() const { return id_; }
    // A new store holding a copy of these bytes.
    std::shared_ptr<PixelStore> Clone() const;

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t mappedSize_ = 0;  // non-zero when data_ is a mapping of its own
    uint64_t id_ = 0;
};
