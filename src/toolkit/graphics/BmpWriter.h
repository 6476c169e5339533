#pragma once
// The bitmap file writer: explicit little-endian fields, one function per part of the file.
#include "Bitmap.h"
#include "FileIO.h"

#include <cstdint>
#include <string>
#include <vector>

// The whole file for the bitmap (info header, or the core header for a picture read with one);
// an empty bitmap gives no bytes at all.
std::vector<uint8_t> WriteBmp(const TBitmap& bitmap);

// The same file handed to `write` as pieces in file order, a thousand rows a call: the headers
// and colour table, then each row straight from the bitmap's memory (and its zero padding), so
// that no copy of the picture is made; an empty bitmap gives no call.
void WriteBmp(const TBitmap& bitmap, const FileSink& write);

// Where each part of the bitmap's file goes, worked out before any byte is written: what a
// writer needs that puts each row in its place as soon as the row is made.
class BmpFilePlan {
public:
    // Only the bitmap's shape is read (size, depth, header, palette), never its rows, so a
    // bitmap whose rows were never touched costs no memory here.
    explicit BmpFilePlan(const TBitmap& bitmap);

    // Everything before the pixel data; empty for an empty bitmap.
    const std::vector<uint8_t>& Headers() const { return headers_; }
    uint64_t FileSize() const { return fileSize_; }
    // A stored row, its padding included, and the part of it that holds pixels; the rest of
    // the row (at most 3 bytes) is zeros.
    size_t RowSize() const { return rowSize_; }
    size_t UsedRowBytes() const { return usedRowBytes_; }
    // The picture row (0 being the top row) stored index-th in the file: the bottom row first
    // unless the picture was read top-down.
    int RowStoredAt(int index) const { return topDown_ ? index : height_ - 1 - index; }
    // Where picture row y is stored in the file.
    uint64_t RowOffset(int y) const { return headers_.size() + uint64_t(RowStoredAt(y)) * rowSize_; }

private:
    std::vector<uint8_t> headers_;
    uint64_t fileSize_ = 0;
    size_t rowSize_ = 0;
    size_t usedRowBytes_ = 0;
    int height_ = 0;
    bool topDown_ = false;
};

// Writes the file to disk as WriteFileAtomically does (the whole content in a temporary file
// first, put in place once complete, with its messages), streaming the rows so that no second
// copy of the picture is made.
void SaveBmpFile(const TBitmap& bitmap, const OutputPath& path, FlushPolicy flush = FlushPolicy::Always);
