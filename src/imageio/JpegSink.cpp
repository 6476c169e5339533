// JPEG files written with libjpeg-turbo a band at a time, into memory and then to the file, with
// the colour profile, EXIF, XMP and the resolution.
#include "Formats.h"
#include "JpegEncoder.h"
#include "JpegMarkers.h"
#include "JpegXmp.h"

#include <cmath>

namespace {

// What the file can hold of the metadata: a profile of at most 255 chunks, EXIF in one segment
// (it cannot be split), XMP of any size; the rest is left out rather than cut.
JpegFileExtras Extras(const PictureMetadata& m)
{
    JpegFileExtras extras;
    extras.dpiX = int(std::lround(m.dpiX));
    extras.dpiY = int(std::lround(m.dpiY));
    if (m.icc.size() <= kJpegMostIccBytes)
        extras.icc = m.icc;
    if (!m.exif.empty() && kJpegExifSignature.size() + m.exif.size() <= kJpegMostSegmentBytes)
        extras.markers.emplace_back(kJpegApp1, JpegSegment(kJpegExifSignature, m.exif));
    for (std::vector<uint8_t>& segment : XmpSegments(m.xmp))
        extras.markers.emplace_back(kJpegApp1, std::move(segment));
    return extras;
}

class JpegSink : public RowSink {
public:
    explicit JpegSink(SinkSettings settings) : s_(std::move(settings)) {}

    void Write(const RowProducer& produce) override
    {
        const int width = s_.shape.width;
        JpegCompressor compressor(width, s_.shape.height, s_.quality.value_or(DefaultJpegQuality), Extras(s_.metadata));
        std::vector<uint8_t> row(size_t(width) * 3);
        const uint8_t* rows[] = {row.data()};
        produce([&](const RowBand& band) {
            for (int i = 0; i < band.to - band.from; ++i) {
                s_.mapping.colour(band.colour[i], row.data(), width);
                compressor.WriteRows(rows, 1);
            }
            return true;
        });
        WriteFileWhole(s_.output, compressor.Finish(), s_.flush);
    }

private:
    SinkSettings s_;
};

}  // namespace

std::unique_ptr<RowSink> CreateJpeg(SinkSettings settings) { return std::make_unique<JpegSink>(std::move(settings)); }
