/*
 * Finds the orientation entry of EXIF data's first TIFF directory, reading each number in the byte
 * order the data's mark names, and reads or resets its value. It also strips the wrappers EXIF
 * comes in. TiffBytes checks each position with Has before OrientationValue reads there, so short
 * or damaged data count as having no orientation.
 */
#include "Exif.h"

#include <cstring>
#include <optional>

namespace {

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

class TiffBytes {
public:
    explicit TiffBytes(std::span<const uint8_t> data) : data_(data)
    {
        // Both mark bytes must agree: "II" is little-endian and "MM" big-endian. The comma sets
        // big_ before U16 reads the magic 42 in that order.
        if (data.size() >= 8 && data[0] == data[1] && (data[0] == 'I' || data[0] == 'M'))
            big_ = data[0] == 'M', valid_ = U16(2) == 42;
    }
    bool Valid() const { return valid_; }
    bool Has(size_t at, size_t count) const { return at <= data_.size() && count <= data_.size() - at; }
    uint16_t U16(size_t at) const
    {
        return big_ ? uint16_t(data_[at] << 8 | data_[at + 1]) : uint16_t(data_[at + 1] << 8 | data_[at]);
    }
    uint32_t U32(size_t at) const
    {
        return big_ ? uint32_t(U16(at)) << 16 | U16(at + 2) : uint32_t(U16(at + 2)) << 16 | U16(at);
    }
    // Where the value of the first directory's orientation entry lies, when it has one.
    std::optional<size_t> OrientationValue() const
    {
        if (!valid_)
            return std::nullopt;
        const size_t ifd = U32(4);
        if (!Has(ifd, 2))
            return std::nullopt;
        const size_t count = U16(ifd);
        for (size_t i = 0; i < count && Has(ifd + 2 + 12 * i, 12); ++i) {
            const size_t entry = ifd + 2 + 12 * i;
            // Only a SHORT with a count of 1 keeps its value inline at entry + 8. For example, a
            // directory at 8 puts its first entry at 10 and that entry's value at 18.
            if (U16(entry) == kOrientationTag && U16(entry + 2) == kShortType && U32(entry + 4) == 1)
                return entry + 8;
        }
        return std::nullopt;
    }
    bool BigEndian() const { return big_; }

private:
    std::span<const uint8_t> data_;
    bool big_ = false;
    bool valid_ = false;
};

}  // namespace

int ExifOrientation(std::span<const uint8_t> exif)
{
    const TiffBytes tiff(exif);
    const std::optional<size_t> at = tiff.OrientationValue();
    const int value = at ? tiff.U16(*at) : 1;
    return value >= 1 && value <= 8 ? value : 1;
}

void ResetExifOrientation(std::vector<uint8_t>& exif)
{
    const TiffBytes tiff(exif);
    if (const std::optional<size_t> at = tiff.OrientationValue()) {
        // Writes 1 in the data's byte order: 00 01 big-endian, 01 00 little-endian.
        exif[*at] = tiff.BigEndian() ? 0 : 1;
        exif[*at + 1] = tiff.BigEndian() ? 1 : 0;
    }
}

std::span<const uint8_t> ExifWithoutHeader(std::span<const uint8_t> data)
{
    if (data.size() >= 6 && std::memcmp(data.data(), "Exif\0\0", 6) == 0)
        return data.subspan(6);
    return data;
}

std::vector<uint8_t> ExifFromBox(std::span<const uint8_t> box)
{
    if (box.size() < 4)
        return {};
    const size_t offset = size_t(box[0]) << 24 | size_t(box[1]) << 16 | size_t(box[2]) << 8 | box[3];
    // A box of 20 bytes with offset 6 yields its last 10 bytes; offset 16 yields none.
    if (offset > box.size() - 4)
        return {};
    return {box.begin() + 4 + ptrdiff_t(offset), box.end()};
}
