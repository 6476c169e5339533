#pragma once
// A PNG file handed to libspng with some of its chunks hidden: their type is changed, as they
// pass, to one no reader knows, which the library passes by unread. libspng inflates a colour
// profile or compressed text whole as it meets it, whatever its size; a hidden chunk is never
// inflated. Which chunks there are is found beforehand from their headers alone.
#include <spng.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct PngChunk {
    uint64_t offset = 0;  // of its header
    uint64_t end = 0;     // past its checksum
    uint32_t length = 0;  // of its data
    std::string type;     // "iCCP", "iTXt", ...
    bool xmp = false;     // an iTXt chunk of the XMP packet
    bool hidden = false;
};

class PngStream {
public:
    // The chunks of the file ahead of its image data, as far as their headers read.
    explicit PngStream(std::FILE* file);

    std::vector<PngChunk>& Chunks() { return chunks_; }
    // Has the context read the file from its start through this stream.
    void ReadFromStart(spng_ctx* ctx);
    // The chunk that holds the last byte read; null when none of those found does.
    PngChunk* Current();

private:
    static int Read(spng_ctx*, void* self, void* dest, size_t length);

    std::FILE* file_;
    std::vector<PngChunk> chunks_;
    uint64_t position_ = 0;  // of the next byte to be read
};
