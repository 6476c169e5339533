// What an output keeps of a picture's metadata: a camera's EXIF made to describe the picture
// written (no thumbnail, its pixel size, no compressed file's tags in TIFF), EXIF that is
// damaged and what a JPEG file cannot hold left out with a warning; and the JPEG writer's
// segments: a profile of at most 255 chunks, XMP in one segment or as extended XMP whose GUID is
// the MD5 digest of its pieces put together.
#include "FailureTexts.h"
#include "InputFile.h"
#include "JpegMarkers.h"
#include "OutputMetadata.h"
#include "PictureFiles.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>
#include <nettle/md5.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The text between the JPEG start and end markers is searched for in raw bytes, so a test can tell
// whether the thumbnail was carried along.
const std::string kThumbnail = "\xFF\xD8 the colour original in small \xFF\xD9";

// A camera's EXIF: make, a stale pixel size, interoperability, GPS, and a thumbnail (IFD1).
std::vector<uint8_t> CameraExif()
{
    // The 4000 x 3000 pixel size is stale on purpose, so the output must replace it with the size
    // of the picture written.
    Exiv2::ExifData data;
    data["Exif.Image.Make"] = "Camera";
    data["Exif.Photo.ExifVersion"] = "48 50 51 50";
    data["Exif.Photo.ComponentsConfiguration"] = "1 2 3 0";
    data["Exif.Photo.PixelXDimension"] = uint32_t(4000);
    data["Exif.Photo.PixelYDimension"] = uint32_t(3000);
    data["Exif.Iop.InteroperabilityIndex"] = "R98";
    data["Exif.GPSInfo.GPSLatitudeRef"] = "N";
    // Storing the thumbnail in IFD1 puts kThumbnail's bytes verbatim into the blob, which is why
    // the test can assert they are present before checking they are gone.
    Exiv2::ExifThumb(data).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(kThumbnail.data()), long(kThumbnail.size()));
    Exiv2::Blob blob;
    Exiv2::ExifParser::encode(blob, Exiv2::littleEndian, data);
    return blob;
}

// Encodes one tag as a whole big-endian TIFF structure through a MemIo; this is how a 100000-byte
// description is built without a camera file.
std::vector<uint8_t> ExifOf(const char* key, const std::string& value)
{
    Exiv2::ExifData data;
    data[key] = value;
    Exiv2::MemIo io;
    Exiv2::TiffParser::encode(io, nullptr, 0, Exiv2::bigEndian, data, {}, {});
    return {io.mmap(), io.mmap() + io.size()};
}

// Empty input gives empty ExifData without parsing, so EXIF an output dropped reads back as every
// tag missing.
Exiv2::ExifData Decoded(const std::vector<uint8_t>& exif)
{
    Exiv2::ExifData data;
    if (!exif.empty())
        Exiv2::ExifParser::decode(data, exif.data(), uint32_t(exif.size()));
    return data;
}

// An absent key yields "", which is what the expectations use for a tag the output must have
// removed.
std::string Value(const Exiv2::ExifData& data, const char* key)
{
    const auto datum = data.findKey(Exiv2::ExifKey(key));
    return datum == data.end() ? "" : datum->toString();
}

// A plain substring search over the bytes, used both for the thumbnail and for the ICC_PROFILE
// signature anywhere in a written file.
bool Holds(const std::vector<uint8_t>& bytes, std::string_view part)
{
    return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()).find(part) != std::string_view::npos;
}

// A profile of the size that describes RGB pixels.
std::vector<uint8_t> RgbProfile(size_t size)
{
    // The profile is all zeros apart from "RGB " at offset 16, the colour-space field of the ICC
    // header, so its size must be at least 20.
    std::vector<uint8_t> icc(size);
    std::memcpy(&icc[16], "RGB ", 4);
    return icc;
}

TEST(OutputMetadata, CameraExifDescribesThePictureWritten)
{
    PictureMetadata camera;
    camera.exif = CameraExif();
    ASSERT_TRUE(Holds(camera.exif, kThumbnail));
    // Gives the picture written a size of 24 x 40, which is where the expected pixel dimensions
    // below come from.
    const PictureShape turned{24, 40, false, {}};
    for (ImageFormat format : {ImageFormat::Jpeg, ImageFormat::Png, ImageFormat::Webp, ImageFormat::Tiff}) {
        SCOPED_TRACE(FormatName(format));
        const KeptMetadata kept = MetadataForOutput(format, camera, turned);
        EXPECT_TRUE(kept.leftOut.empty());
        EXPECT_FALSE(Holds(kept.metadata.exif, kThumbnail));
        const Exiv2::ExifData data = Decoded(kept.metadata.exif);
        EXPECT_EQ(Value(data, "Exif.Image.Make"), "Camera");
        EXPECT_EQ(Value(data, "Exif.GPSInfo.GPSLatitudeRef"), "N");
        EXPECT_TRUE(std::none_of(data.begin(), data.end(), [](const Exiv2::Exifdatum& d) { return d.groupName() == "Thumbnail"; }));
        // For TIFF the EXIF must lose the tags that describe a compressed file: pixel size,
        // components configuration and interoperability.
        const bool tiff = format == ImageFormat::Tiff;
        EXPECT_EQ(Value(data, "Exif.Photo.PixelXDimension"), tiff ? "" : "24");
        EXPECT_EQ(Value(data, "Exif.Photo.PixelYDimension"), tiff ? "" : "40");
        EXPECT_EQ(Value(data, "Exif.Photo.ComponentsConfiguration"), tiff ? "" : "1 2 3 0");
        EXPECT_EQ(Value(data, "Exif.Iop.InteroperabilityIndex"), tiff ? "" : "R98");
    }
    // Even with a profile and XMP present, BMP output keeps no metadata of any kind.
    camera.icc = RgbProfile(200);
    camera.xmp = {'<', 'x', '/', '>'};
    const KeptMetadata bitmap = MetadataForOutput(ImageFormat::Bmp, camera, turned);
    EXPECT_TRUE(bitmap.metadata.exif.empty() && bitmap.metadata.icc.empty() && bitmap.metadata.xmp.empty());
}

TEST(OutputMetadata, WhatAFormatCannotHoldIsLeftOutWithAWarning)
{
    // Once the thumbnail is dropped this EXIF holds nothing, so the expected result is no EXIF and
    // no warning.
    PictureMetadata thumbnailOnly;
    {
        Exiv2::ExifData data;
        Exiv2::ExifThumb(data).setJpegThumbnail(reinterpret_cast<const Exiv2::byte*>(kThumbnail.data()), long(kThumbnail.size()));
        Exiv2::ExifParser::encode(thumbnailOnly.exif, Exiv2::littleEndian, data);
    }
    // A 100000-byte description is more than one JPEG APP1 segment can hold, since its length
    // field is 16 bits, while PNG takes it whole.
    const std::vector<uint8_t> bigExif = ExifOf("Exif.Image.ImageDescription", std::string(100000, 'd'));
    // icc is the profile size requested, with 0 meaning none; leftOut lists the expected warnings
    // in the order they must be reported.
    struct Case {
        const char* name;
        ImageFormat format;
        std::vector<uint8_t> exif;
        size_t icc;
        bool exifKept;
        size_t iccKept;
        std::vector<const char*> leftOut;
    } cases[] = {
        {"three bytes of EXIF", ImageFormat::Png, {1, 2, 3}, 0, false, 0, {kExifDamaged}},
        {"EXIF whose directory lies outside", ImageFormat::Tiff, {'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0, 0, 0}, 0, false, 0, {kExifDamaged}},
        {"EXIF of a thumbnail only", ImageFormat::Jpeg, thumbnailOnly.exif, 0, false, 0, {}},
        {"100 KB of EXIF into JPEG", ImageFormat::Jpeg, bigExif, 0, false, 0, {kExifTagsTooLarge}},
        {"100 KB of EXIF into PNG", ImageFormat::Png, bigExif, 0, true, 0, {}},
        {"a profile of 255 JPEG chunks", ImageFormat::Jpeg, {}, kJpegMostIccBytes, false, kJpegMostIccBytes, {}},
        {"a profile a byte larger into JPEG", ImageFormat::Jpeg, {}, kJpegMostIccBytes + 1, false, 0, {kIccTooLargeForJpeg}},
        {"a profile a byte larger into WebP", ImageFormat::Webp, {}, kJpegMostIccBytes + 1, false, kJpegMostIccBytes + 1, {}},
        {"damaged EXIF and a large profile", ImageFormat::Jpeg, {'M', 'M'}, kJpegMostIccBytes + 1, false, 0, {kIccTooLargeForJpeg, kExifDamaged}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PictureMetadata m;
        m.exif = c.exif;
        // The size is raised to 20 so RgbProfile can write its signature; a requested size of 0
        // then clears the profile.
        m.icc = RgbProfile(std::max<size_t>(c.icc, 20));
        if (c.icc == 0)
            m.icc.clear();
        const KeptMetadata kept = MetadataForOutput(c.format, m, {7, 5, false, {}});
        // Both sides are turned into strings so the warnings are compared by text, not by pointer.
        EXPECT_EQ(std::vector<std::string>(kept.leftOut.begin(), kept.leftOut.end()),
                  std::vector<std::string>(c.leftOut.begin(), c.leftOut.end()));
        EXPECT_EQ(kept.metadata.icc.size(), c.iccKept);
        EXPECT_EQ(!kept.metadata.exif.empty(), c.exifKept);
        // The kept EXIF must carry the description back whole, not cut to fit.
        if (c.exifKept) {
            EXPECT_EQ(Value(Decoded(kept.metadata.exif), "Exif.Image.ImageDescription").size(), 100000u);
        }
    }
}

class JpegSegments : public ::testing::Test {
protected:
    // The process id in the file name keeps test processes running at the same time from sharing a
    // file; TearDown removes it.
    void SetUp() override { path_ = fs::temp_directory_path() / ("jpeg_segments_" + std::to_string(getpid()) + ".jpg"); }
    void TearDown() override { fs::remove(path_); }

    // A grey 8 x 8 JPEG file with the metadata, and its bytes.
    std::vector<uint8_t> Written(const PictureMetadata& m)
    {
        SinkSettings settings{path_.string(), {8, 8, false, {}}, m, UnchangedRows(), {}, FlushPolicy::WhenReplacing};
        // A single row of 8 grey pixels at 3 bytes each; all 8 row pointers share it.
        std::vector<uint8_t> grey(8 * 3, 128);
        const std::vector<const uint8_t*> rows(8, grey.data());
        // One call to take hands over rows 0 to 8 at once.
        CreatePicture(ImageFormat::Jpeg, settings)->Write([&](const RowTaker& take) { take({0, 8, rows.data(), nullptr}); });
        return ReadFileBytes(path_.string());
    }

    // The payloads of the APP1 segments before the first scan that open with the signature,
    // without it.
    static std::vector<std::string> App1(const std::vector<uint8_t>& file, std::string_view signature)
    {
        std::vector<std::string> found;
        // The walk starts after the 2-byte SOI and stops at the first scan (0xDA), at a byte that
        // is not 0xFF, or when fewer than 4 bytes remain.
        for (size_t at = 2; at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] != 0xDA;) {
            // The big-endian length counts itself but not the marker; for example 0x0010 gives a
            // 14-byte payload and moves at on by 18.
            const size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
            const std::string payload(file.begin() + ptrdiff_t(at + 4), file.begin() + ptrdiff_t(at + 2 + length));
            if (file[at + 1] == 0xE1 && payload.starts_with(signature))
                found.push_back(payload.substr(signature.size()));
            at += 2 + length;
        }
        return found;
    }

    fs::path path_;
};

std::string Md5Hex(const std::string& bytes)
{
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[MD5_DIGEST_SIZE];
    md5_digest(&context, sizeof digest, digest);
    char hex[2 * MD5_DIGEST_SIZE + 1];
    for (size_t i = 0; i < MD5_DIGEST_SIZE; ++i)
        std::snprintf(hex + 2 * i, 3, "%02X", digest[i]);
    return hex;
}

// XMP in one segment as it is, or without its wrapper where only that fits; larger, as a
// standard packet naming the extended part, whose pieces give it whole.
TEST_F(JpegSegments, XmpGoesIntoOneSegmentOrAsExtendedXmp)
{
    const std::string extended = "http://ns.adobe.com/xmp/extension/";
    // Builds a full packet: the xpacket header, xmpmeta with `content` filler characters,
    // `padding` spaces and the xpacket trailer.
    const auto packet = [](size_t content, size_t padding) {
        return "<?xpacket begin='' id='W5M0MpCehiHzreSzNTczkc9d'?>\n<x:xmpmeta xmlns:x='adobe:ns:meta/'>" +
               std::string(content, 'c') + "</x:xmpmeta>" + std::string(padding, ' ') + "\n<?xpacket end='w'?>";
    };
    // What is left once the xpacket wrapper and padding are stripped starts with this tag.
    const std::string content = "<x:xmpmeta xmlns:x='adobe:ns:meta/'>";
    const struct {
        const char* name;
        std::string xmp;
        std::string standard;  // the standard packet written; empty: one naming the extended part
        size_t pieces;
    } cases[] = {
        {"small", packet(100, 2000), packet(100, 2000), 0},
        {"fits without its padding", packet(60000, 40000), content + std::string(60000, 'c') + "</x:xmpmeta>", 0},
        {"three pieces", packet(65458 * 2 + 10, 2000), "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PictureMetadata m;
        m.xmp.assign(c.xmp.begin(), c.xmp.end());
        const std::vector<uint8_t> file = Written(m);
        const std::vector<std::string> standard = App1(file, std::string(kJpegXmpSignature));
        // Every case has exactly one standard XMP segment, even when extended pieces follow.
        ASSERT_EQ(standard.size(), 1u);
        // The view's length includes the NUL after c_str(), so the extended signature is matched
        // along with its terminator.
        const std::vector<std::string> pieces = App1(file, std::string_view(extended.c_str(), extended.size() + 1));
        ASSERT_EQ(pieces.size(), c.pieces);
        if (c.pieces == 0) {
            EXPECT_EQ(standard[0], c.standard);
            continue;
        }
        // Extended XMP carries the packet without its wrapper, and the GUID in the standard packet
        // must be the MD5 of exactly these bytes.
        const std::string whole = content + std::string(65458 * 2 + 10, 'c') + "</x:xmpmeta>";
        const std::string guid = Md5Hex(whole);
        EXPECT_NE(standard[0].find("xmpNote:HasExtendedXMP=\"" + guid + "\""), std::string::npos) << standard[0].substr(0, 400);
        std::string joined;
        for (const std::string& piece : pieces) {
            // Each piece holds a 32-character GUID, a 4-byte full length and a 4-byte offset
            // before its data, so it must be longer than 40 bytes.
            ASSERT_GT(piece.size(), 40u);
            EXPECT_EQ(piece.substr(0, 32), guid);
            const auto u32 = [&](size_t at) { return uint32_t(uint8_t(piece[at])) << 24 | uint32_t(uint8_t(piece[at + 1])) << 16 | uint32_t(uint8_t(piece[at + 2])) << 8 | uint8_t(piece[at + 3]); };
            EXPECT_EQ(u32(32), whole.size());
            // Each offset must equal the bytes joined so far, so the pieces come in order with no
            // gaps or overlaps.
            EXPECT_EQ(u32(36), joined.size());
            joined += piece.substr(40);
        }
        EXPECT_EQ(joined, whole);
    }
}

// A profile of 255 chunks comes back whole; one a byte larger is left out, not cut or numbered
// past 255.
TEST_F(JpegSegments, ProfileOfAtMost255Chunks)
{
    for (size_t size : {kJpegMostIccBytes, kJpegMostIccBytes + 1}) {
        SCOPED_TRACE(size);
        PictureMetadata m;
        m.icc = RgbProfile(size);
        // Setting the last byte means a profile cut short would compare unequal.
        m.icc.back() = 7;
        const std::vector<uint8_t> file = Written(m);
        EXPECT_EQ(ReadJpegMetadata(file).icc, size == kJpegMostIccBytes ? m.icc : std::vector<uint8_t>());
        // The 12-byte signature includes its NUL, and an oversized profile must leave no ICC
        // segment at all rather than a partial one.
        EXPECT_EQ(Holds(file, std::string_view("ICC_PROFILE\0", 12)), size == kJpegMostIccBytes);
    }
}

}  // namespace
