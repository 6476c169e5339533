/*
 * Walks a JPEG file's marker segments from after start-of-image to the first scan, gathering JFIF
 * density, EXIF, XMP and ICC chunks, then takes the orientation from the EXIF found. Each segment
 * is checked to lie within the file before its payload is sliced.
 */
#include "JpegMarkers.h"

#include "Exif.h"

#include <cstring>
#include <map>

namespace {

constexpr uint8_t kApp0 = 0xE0, kApp2 = 0xE2, kStartOfScan = 0xDA, kEndOfImage = 0xD9;

uint16_t BigEndian16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

void ReadJfifDensity(std::span<const uint8_t> payload, PictureMetadata& m)
{
    if (!SegmentOpens(payload, std::string_view("JFIF\0", 5)) || payload.size() < 12)
        return;
    const int unit = payload[7];
    // Unit 1 is dots per inch; 2 is per centimetre, turned into per inch by 2.54 (118 per cm gives
    // 299.72). Any other unit gives 0.
    const double perInch = unit == 1 ? 1 : unit == 2 ? 2.54 : 0;
    m.dpiX = BigEndian16(&payload[8]) * perInch;
    m.dpiY = BigEndian16(&payload[10]) * perInch;
}

}  // namespace

bool SegmentOpens(std::span<const uint8_t> payload, std::string_view signature)
{
    return payload.size() >= signature.size() && std::memcmp(payload.data(), signature.data(), signature.size()) == 0;
}

PictureMetadata ReadJpegMetadata(std::span<const uint8_t> file)
{
    PictureMetadata m;
    // Keyed by chunk number, so chunks join in number order whatever their order in the file:
    // chunks 2, 1, 3 are joined as 1, 2, 3.
    std::map<int, std::span<const uint8_t>> iccChunks;
    int iccCount = 0;
    size_t at = 2;  // after the start-of-image marker
    while (at + 4 <= file.size() && file[at] == 0xFF) {
        const uint8_t marker = file[at + 1];
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        if (marker == kStartOfScan || marker == kEndOfImage)
            break;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {  // no length
            at += 2;
            continue;
        }
        const size_t length = BigEndian16(&file[at + 2]);
        // The length counts its own two bytes, so a value below 2 is damaged. The loop's at + 4 <=
        // size keeps the subtraction from wrapping. At 2 with length 16, the payload is bytes 6 to
        // 19 and the next marker is at 20.
        if (length < 2 || length > file.size() - at - 2)
            break;
        const std::span<const uint8_t> payload = file.subspan(at + 4, length - 2);
        if (marker == kApp0) {
            ReadJfifDensity(payload, m);
        } else if (marker == kJpegApp1 && SegmentOpens(payload, kJpegExifSignature)) {
            const std::span<const uint8_t> exif = ExifWithoutHeader(payload);
            // Assign replaces, so a later EXIF or XMP segment takes the place of an earlier one.
            m.exif.assign(exif.begin(), exif.end());
        } else if (marker == kJpegApp1 && SegmentOpens(payload, kJpegXmpSignature)) {
            m.xmp.assign(payload.begin() + ptrdiff_t(kJpegXmpSignature.size()), payload.end());
        } else if (marker == kApp2 && SegmentOpens(payload, std::string_view("ICC_PROFILE\0", 12)) && payload.size() >= 14) {
            // Byte 12 is the chunk's number and 13 the count. A repeated number keeps its last
            // chunk, and the count is the last chunk's.
            iccChunks[payload[12]] = payload.subspan(14);
            iccCount = payload[13];
        }
        at += 2 + length;
    }
    // The profile only when every chunk from 1 to the count is there.
    if (iccCount > 0 && int(iccChunks.size()) == iccCount && iccChunks.begin()->first == 1 && iccChunks.rbegin()->first == iccCount)
        for (const auto& [number, chunk] : iccChunks)
            m.icc.insert(m.icc.end(), chunk.begin(), chunk.end());
    // 1 when the file had no EXIF, since empty data do not read.
    m.orientation = ExifOrientation(m.exif);
    return m;
}

// An EXIF payload of 100 bytes gives 106: the six-byte signature, then the payload.
std::vector<uint8_t> JpegSegment(std::string_view signature, std::span<const uint8_t> payload)
{
    // Room for both is made first: GCC 12, inlining an insert after a vector made from the
    // signature alone, warns of a copy past its end that cannot happen (-Warray-bounds).
    std::vector<uint8_t> bytes;
    bytes.reserve(signature.size() + payload.size());
    bytes.insert(bytes.end(), signature.begin(), signature.end());
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}
