#pragma once
// Little-endian fields of picture file headers. The caller has checked that the bytes exist.
#include <cstddef>
#include <cstdint>
#include <span>

inline uint16_t ReadU16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

inline uint32_t ReadU32(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<uint32_t>(ReadU16(bytes, offset)) |
           static_cast<uint32_t>(ReadU16(bytes, offset + 2)) << 16;
}

inline int16_t ReadI16(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<int16_t>(ReadU16(bytes, offset));
}

inline int32_t ReadI32(std::span<const uint8_t> bytes, size_t offset)
{
    return static_cast<int32_t>(ReadU32(bytes, offset));
}
