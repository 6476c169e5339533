#pragma once
// Zero-filled pixel memory shared between bitmaps (copy on write is decided by TBitmap).
// Buffers of 2 MiB and more are mapped on their own in huge pages (ZeroedMemory), so that
// filling a photo-sized buffer costs a few hundred page faults, not tens of thousands;
// smaller ones come from the heap.
#include <cstddef>
#include <cstdint>
#include <memory>

class ZeroedMemory;

class PixelStore {
public:
    explicit PixelStore(size_t size);  // raises EOSError (not enough memory) when refused
    ~PixelStore();
    PixelStore(const PixelStore&) = delete;
    PixelStore& operator=(const PixelStore&) = delete;

    uint8_t* Data();
    const uint8_t* Data() const;
    size_t Size() const { return size_; }
    // Unique for the life of the program, unlike the address, which a later store can reuse.
    uint64_t Id() const { return id_; }
    // A new store holding a copy of these bytes.
    std::shared_ptr<PixelStore> Clone() const;

private:
    std::unique_ptr<ZeroedMemory> memory_;
    size_t size_ = 0;
    uint64_t id_ = 0;
};
