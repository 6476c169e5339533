#pragma once
// A picture on its way from one file to another, a band of rows at a time: a source reads a
// picture file and hands its rows over, a sink takes them and writes a picture file. Whatever
// the file formats, rows are 8-bit colour, three bytes a pixel in the order blue, green, red,
// with, when the picture has alpha, a separate row of one alpha byte a pixel.
#include "Bitmap.h"
#include "FileWriters.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What a 24-bit bitmap file written from a bitmap keeps of it, as the window's save does: the
// header and the colour table of the bitmap it was read from.
struct BitmapFileLayout {
    TBitmapHeader header;
    std::vector<TRGBQuad> palette;
};

struct PictureShape {
    int width = 0;
    int height = 0;
    bool alpha = false;
    // Set by a source of the window's pictures (bitmap and JPEG files): a bitmap written from
    // it keeps their layout, as the window's save does. Other pictures get a fresh layout.
    std::optional<BitmapFileLayout> bitmapFile;
};

// The largest colour profile, EXIF data or XMP packet a reader takes: no real picture carries
// a larger one, and the largest profile a JPEG file holds (255 segments) fits. A larger one is
// left out, unread where its library allows: inflated, a few kilobytes can take gigabytes.
inline constexpr size_t kMetadataItemBound = size_t{16} << 20;

// The items a file carries that a reader left out for being larger than kMetadataItemBound.
struct OversizedMetadata {
    bool icc = false;
    bool exif = false;
    bool xmp = false;
};

// What a picture file says beside its pixels.
struct PictureMetadata {
    std::vector<uint8_t> icc;   // the colour profile
    std::vector<uint8_t> exif;  // EXIF in its TIFF form, from the byte-order mark "II" or "MM" on
    std::vector<uint8_t> xmp;   // the XMP packet
    double dpiX = 0;            // resolution in dots per inch; 0 when the file gives none
    double dpiY = 0;
    int orientation = 1;        // how the stored rows are turned: the EXIF values 1 to 8
    OversizedMetadata oversized;
};

// What a reader reads beside the pixels: everything, or, for an output that keeps no metadata,
// what the orientation needs (the EXIF data of the formats that keep it there), the resolution,
// and no colour profile or XMP packet.
enum class MetadataReading { All, OrientationOnly };

// Rows from .. to - 1: colour[y - from] holds row y (at least 3 x width bytes), alpha[y - from]
// its alpha (width bytes), null for a picture without alpha.
struct RowBand {
    int from = 0;
    int to = 0;
    const uint8_t* const* colour = nullptr;
    const uint8_t* const* alpha = nullptr;
};

// Takes a band of rows; false stops the reading (the run was stopped).
using RowTaker = std::function<bool(const RowBand&)>;

// How the rows are handed over: one band at a time, top to bottom (perhaps from another
// thread, never two at once), or in any order and from several threads at once. A read may use
// the processors beyond its own thread only when they are spare (no other picture waits).
struct ReadMode {
    bool anyOrder = false;
    bool spareProcessors = false;
};

class RowSource {
public:
    virtual ~RowSource() = default;
    const PictureShape& Shape() const { return shape_; }
    const PictureMetadata& Metadata() const { return metadata_; }
    // Decodes the picture, handing every row to `take` once. Raises EInvalidGraphic naming
    // the cause when the file is damaged or of a kind not read here (rows handed over before
    // were valid); returns early when `take` returns false.
    virtual void Read(const RowTaker& take, ReadMode mode) = 0;
    // What the reading met and made good, where the file's library reads a damaged file as far
    // as it goes and says so (rows that end early, data it filled in): the cause, in the
    // library's words; empty when there was nothing. Known once Read has returned.
    const std::string& Warning() const { return warning_; }

protected:
    PictureShape shape_;
    PictureMetadata metadata_;
    std::string warning_;
};

// How a sink makes its own pixels from a source's colour row of `width` pixels: the same three
// bytes a pixel (src may equal dst), or, where the sink can write them, one palette index a
// pixel. `index` is empty when the picture has no palette form.
using RowMap = std::function<void(const uint8_t* src, uint8_t* dst, int width)>;
struct RowMapping {
    RowMap colour;
    RowMap index;
    std::vector<uint32_t> palette;  // packed colours (red in bits 0-7) that the indices name
};

// Hands every row of the picture to the taker it is given.
using RowProducer = std::function<void(const RowTaker&)>;

class RowSink {
public:
    virtual ~RowSink() = default;
    // True when the sink takes bands in any order, from several threads at once.
    virtual bool TakesAnyOrder() const { return false; }
    // Writes the file from the rows `produce` hands over, through the writers of FileWriters.h:
    // the file appears complete or not at all, and nothing of an old one changes before. Raises
    // the file writer's errors, and lets those of `produce` through.
    virtual void Write(const RowProducer& produce) = 0;
};

// The quality of a JPEG file written without one.
inline constexpr int DefaultJpegQuality = 90;

// What a sink writes: where (a name the user gave, or one made beneath a folder, written
// through the writers of FileWriters.h either way), the picture's shape, the metadata it keeps,
// how its pixels are made, the quality of a lossy format (none: the format's default, lossless
// for WebP), when the file is flushed to the disk, and a flag that, once set, makes a long
// encoding give up (EWriteError) and write nothing.
struct SinkSettings {
    OutputPath output;
    PictureShape shape{};
    PictureMetadata metadata{};
    RowMapping mapping{};
    std::optional<int> quality{};  // JPEG's default: DefaultJpegQuality
    FlushPolicy flush = FlushPolicy::Always;
    const std::atomic<bool>* stop = nullptr;
};
