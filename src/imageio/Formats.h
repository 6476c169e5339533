#pragma once
// The reader and writer of each format, behind the interfaces of PictureRows.h. Internal to this
// library: callers go through PictureFiles.h.
#include "PictureRows.h"

#include <memory>
#include <span>
#include <string>
#include <vector>

// Readers of a file: each reads the headers and metadata here and the pixels in Read, and
// raises EInvalidGraphic naming the cause for a file it cannot read.
std::unique_ptr<RowSource> OpenPng(const std::string& path, MetadataReading reading);
std::unique_ptr<RowSource> OpenTiff(const std::string& path, MetadataReading reading);
std::unique_ptr<RowSource> OpenWebp(std::vector<uint8_t> file, MetadataReading reading);
std::unique_ptr<RowSource> OpenHeif(std::vector<uint8_t> file, MetadataReading reading);
std::unique_ptr<RowSource> OpenJxl(std::vector<uint8_t> file, MetadataReading reading);
// Bitmaps and JPEG files are read as the window reads them, on a screen of kWindowScreenBits.
inline constexpr int kWindowScreenBits = 24;
std::unique_ptr<RowSource> OpenBitmap(const std::string& path);
std::unique_ptr<RowSource> OpenJpeg(std::vector<uint8_t> file);

std::unique_ptr<RowSink> CreateBmp(SinkSettings settings);
std::unique_ptr<RowSink> CreateJpeg(SinkSettings settings);
std::unique_ptr<RowSink> CreatePng(SinkSettings settings);
std::unique_ptr<RowSink> CreateTiff(SinkSettings settings);
std::unique_ptr<RowSink> CreateWebp(SinkSettings settings);

// A metadata item as a reader keeps it: its bytes within kMetadataItemBound; none beyond, with
// `oversized` set.
inline std::vector<uint8_t> BoundedItem(std::span<const uint8_t> bytes, bool& oversized)
{
    if (bytes.size() <= kMetadataItemBound)
        return {bytes.begin(), bytes.end()};
    oversized = true;
    return {};
}
