// JPEG files written with libjpeg-turbo a band at a time, into memory and then to the file, with
// the colour profile, EXIF, XMP and the resolution.
#include "Formats.h"
#include "JpegEncoder.h"
#include "JpegMarkers.h"

#include <cmath>

namespace {

constexpr int kDefaultQuality = 90;
constexpr int kApp1 = 0xE1;
// A marker segment holds at most 65533 bytes after its marker and length.
constexpr size_t kMostSegmentBytes = 65533;

std::vector<uint8_t> Segment(std::string_view signature, std::span<const uint8_t> payload)
{
    std::vector<uint8_t> bytes(signature.begin(), signature.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

JpegFileExtras Extras(const PictureMetadata& m)
{
    JpegFileExtras extras;
    extras.dpiX = int(std::lround(m.dpiX));
    extras.dpiY = int(std::lround(m.dpiY));
    extras.icc = m.icc;
    // What does not fit in one segment is left out rather than cut.
    for (const auto& [signature, payload] : {std::pair{kJpegExifSignature, &m.exif}, std::pair{kJpegXmpSignature, &m.xmp}})
        if (!payload->empty() && signature.size() + payload->size() <= kMostSegmentBytes)
            extras.markers.emplace_back(kApp1, Segment(signature, *payload));
    return extras;
}

class JpegSink : public RowSink {
public:
    explicit JpegSink(SinkSettings settings) : s_(std::move(settings)) {}

    void Write(const RowProducer& produce) override
    {
        const int width = s_.shape.width;
        JpegCompressor compressor(width, s_.shape.height, s_.quality.value_or(kDefaultQuality), Extras(s_.metadata));
        std::vector<uint8_t> row(size_t(width) * 3);
        const uint8_t* rows[] = {row.data()};
        produce([&](const RowBand& band) {
            for (int i = 0; i < band.to - band.from; ++i) {
                s_.mapping.colour(band.colour[i], row.data(), width);
                compressor.WriteRows(rows, 1);
            }
            return true;
        });
        WriteFileAtomically(s_.output, compressor.Finish(), s_.flush);
    }

private:
    SinkSettings s_;
};

}  // namespace

std::unique_ptr<RowSink> CreateJpeg(SinkSettings settings) { return std::make_unique<JpegSink>(std::move(settings)); }
