#pragma once
// The bitmap file reader: the headers are parsed into BmpHeaders, checked by a pure function,
// and only then is pixel memory allocated and the rows decoded, one function per encoding.
#include "Bitmap.h"

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

// What the file header, the info (or core) header, the masks and the colour table say: the
// picture's shape and where its parts lie, and the header fields the bitmap keeps.
struct BmpHeaders {
    uint32_t pixelOffset = 0;  // from the file header
    uint32_t headerSize = 0;   // 12 for the core header
    int64_t width = 0;
    int64_t height = 0;        // as stored: negative for top-down rows
    uint32_t bitsPerPixel = 0;
    uint32_t compression = 0;  // as stored, run-length encodings included
    TBitmapHeader kept{};      // what the bitmap read from the file keeps for writing back
    size_t tableOffset = 0;    // where the colour table starts
    size_t tableEntries = 0;   // entries the table has in the file
    bool core() const { return headerSize == BmpCoreHeaderSize; }
};


// Reads the headers and finds the colour table. Raises EReadError when the bytes end inside
// them, and EInvalidGraphic when the file is not a bitmap (no "BM", plane count not 1, or a
// header size no version has).
BmpHeaders ParseBmpHeaders(std::span<const uint8_t> bytes);

enum class BmpVerdict { Valid, Invalid, TooLarge };
// Whether the header describes a bitmap this reader makes, at the depth it will be held in.
BmpVerdict CheckBmpHeaders(const BmpHeaders& headers, int heldBitsPerPixel);

// The depth a file is held at: its own, except that a run-length encoded file is expanded to
// the screen's depth. On palette screens (8 bits or fewer) it keeps its own indexed depth, so
// no colour is lost; above that it becomes 16 bits (5-5-5) on a 15- or 16-bit screen, 24 on a
// 24-bit one and 32 on a 32-bit one.
int HeldBitsPerPixel(const BmpHeaders& headers, int screenBitsPerPixel);

// How many leading bytes of a file the reader can look at, judged from the file's first bytes
// (at least the 54 of the headers, or the whole file): the headers, a colour table of the
// length they give and the pixel data of the picture they describe. Bytes beyond that never
// change what is read; a head that is no bitmap header needs nothing beyond itself.
uint64_t BmpBytesNeeded(std::span<const uint8_t> head);

// The whole reader, for a screen of the given depth: zero bytes give an empty bitmap;
// EReadError, EInvalidGraphic or EOSError (too large) otherwise when the file cannot be read.
// `warning`, when given, is set to what the reader made good (an empty file, pixel data that
// ends early, the rest left zero), empty when the file was whole.
TBitmap ReadBmp(std::span<const uint8_t> bytes, int screenBitsPerPixel, std::string* warning = nullptr);

// Copies a file's bytes from an offset into a buffer, as far as the file goes; returns how many
// there were.
using BmpBytesAt = std::function<size_t(uint64_t offset, std::span<uint8_t> into)>;
// The copier of a file held in memory.
BmpBytesAt BmpBytesIn(std::span<const uint8_t> bytes);

// The same reader for the first `size` bytes of a file that is not held in memory (no more than
// BmpBytesNeeded judges from `head`): `head` holds its first bytes, `read` gives any of them.
// Uncompressed rows are read a piece at a time straight into the bitmap, so the file's pixel
// data is never held beside the picture.
TBitmap ReadBmp(std::span<const uint8_t> head, uint64_t size, const BmpBytesAt& read, int screenBitsPerPixel,
                std::string* warning = nullptr);
