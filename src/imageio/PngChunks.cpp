/*
 * Finds the chunks that precede a PNG file's image data by reading their headers alone, then
 * serves the file to libspng through a read callback that overwrites the type bytes of hidden
 * chunks as they pass. The constructor records each chunk's header offset, data length, end and
 * type, and whether it is an iTXt chunk holding the XMP keyword. Hidden flags set through Chunks()
 * take effect on every later read. ReadFromStart must precede reading, so that the counted
 * position matches file offsets, which Current then uses to find the chunk just read.
 */
#include "PngChunks.h"

#include <sys/types.h>

#include <array>
#include <cstring>
#include <string_view>

namespace {

// A header is a 4-byte big-endian data length followed by a 4-byte type.
constexpr uint64_t kSignatureSize = 8, kHeaderSize = 8, kChecksumSize = 4;
// The type a hidden chunk is given: ancillary and private, so that a reader passes it by.
constexpr std::array<uint8_t, 4> kHiddenType = {'h', 'i', 'D', 'e'};
// The keyword includes its terminating zero, so a longer keyword that merely starts with these
// letters does not match.
constexpr std::string_view kXmpKeyword{"XML:com.adobe.xmp\0", 18};
// Chunks noted at most: libspng keeps no more ancillary chunks than this either.
constexpr size_t kMostChunks = 1000;

uint32_t BigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

}  // namespace

PngStream::PngStream(std::FILE* file) : file_(file)
{
    // Scanning also stops at a failed seek, a truncated header, or the first IDAT or IEND chunk.
    for (uint64_t at = kSignatureSize; chunks_.size() < kMostChunks;) {
        // Eighteen data bytes beyond the header are read as well, enough to compare an iTXt
        // keyword.
        std::array<uint8_t, kHeaderSize + kXmpKeyword.size()> head{};
        if (fseeko(file, off_t(at), SEEK_SET) != 0)
            break;
        const size_t read = std::fread(head.data(), 1, head.size(), file);
        if (read < kHeaderSize)
            break;
        PngChunk chunk;
        chunk.offset = at;
        chunk.length = BigEndian32(head.data());
        // For example, a chunk at offset 33 with 13 data bytes ends at 33 + 8 + 13 + 4 = 58, where
        // the next header starts.
        chunk.end = at + kHeaderSize + chunk.length + kChecksumSize;
        chunk.type.assign(head.begin() + 4, head.begin() + 8);
        if (chunk.type == "IDAT" || chunk.type == "IEND")
            break;
        // The read must have been full, so the keyword comparison never uses bytes that were not
        // read.
        chunk.xmp = chunk.type == "iTXt" && read == head.size() &&
                    std::memcmp(head.data() + kHeaderSize, kXmpKeyword.data(), kXmpKeyword.size()) == 0;
        chunks_.push_back(chunk);
        at = chunk.end;
    }
}

void PngStream::ReadFromStart(spng_ctx* ctx)
{
    // The position counts from the file's first byte, signature included, so chunk offsets can be
    // compared with it directly.
    std::rewind(file_);
    position_ = 0;
    spng_set_png_stream(ctx, Read, this);
}

PngChunk* PngStream::Current()
{
    // The last byte read lies at position_ - 1, so it lies inside a chunk exactly when offset <
    // position_ <= end.
    for (PngChunk& chunk : chunks_)
        if (chunk.offset < position_ && position_ <= chunk.end)
            return &chunk;
    return nullptr;
}

int PngStream::Read(spng_ctx*, void* self, void* dest, size_t length)
{
    PngStream& stream = *static_cast<PngStream*>(self);
    // A short read returns I/O error or end of file and leaves the position unchanged.
    if (std::fread(dest, 1, length, stream.file_) != length)
        return std::ferror(stream.file_) ? SPNG_IO_ERROR : SPNG_IO_EOF;
    const uint64_t from = stream.position_;
    stream.position_ += length;
    // Only the bytes of a hidden chunk's type that fall within this read are replaced, so a header
    // split across two reads is still covered.
    for (const PngChunk& chunk : stream.chunks_)
        for (uint64_t i = 0; chunk.hidden && i < kHiddenType.size(); ++i)
            if (const uint64_t at = chunk.offset + 4 + i; at >= from && at < stream.position_)
                static_cast<uint8_t*>(dest)[at - from] = kHiddenType[i];
    return 0;
}
