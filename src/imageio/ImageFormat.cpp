/*
 * Tells a picture format from a file's first bytes or from an extension, and says what each format
 * can write and keep, and how it is named in files and messages. FormatOfContent tries fixed
 * signatures in turn, with HEIF told by the brands of an ISO base media "ftyp" box. An unreadable
 * file's failure is raised with the format's name in front.
 */
#include "ImageFormat.h"

#include "Exception.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <string>

namespace {

bool StartsWith(std::span<const uint8_t> bytes, size_t at, std::string_view signature)
{
    // The length is checked first, so a head shorter than at plus the signature never matches and
    // nothing past its end is read.
    return bytes.size() >= at + signature.size() && std::memcmp(bytes.data() + at, signature.data(), signature.size()) == 0;
}

// An ISO base media file ("ftyp" box) whose brands name a HEIF still picture or an AVIF.
bool IsHeif(std::span<const uint8_t> head)
{
    // This also proves the head holds 8 bytes, so the box size read from bytes 0 to 3 below is in
    // range.
    if (!StartsWith(head, 4, "ftyp"))
        return false;
    static constexpr std::array<std::string_view, 8> kBrands = {"heic", "heix", "heim", "heis", "mif1", "msf1", "avif", "avis"};
    // Brands are read only within both the box and the head. The step goes from 8 to 16, skipping
    // the minor version at 12, then by 4: a box of 24 bytes has 8, 16 and 20 checked.
    const size_t boxSize = size_t(head[0]) << 24 | size_t(head[1]) << 16 | size_t(head[2]) << 8 | head[3];
    // The major brand at 8, then the compatible brands from 16 on, as far as the head shows.
    for (size_t at = 8; at + 4 <= std::min(boxSize, head.size()); at += at == 8 ? 8 : 4)
        if (std::find(kBrands.begin(), kBrands.end(), std::string_view(reinterpret_cast<const char*>(head.data() + at), 4)) != kBrands.end())
            return true;
    return false;
}

}  // namespace

std::optional<ImageFormat> FormatOfContent(std::span<const uint8_t> head)
{
    using namespace std::string_view_literals;
    if (StartsWith(head, 0, "BM"))
        return ImageFormat::Bmp;
    if (StartsWith(head, 0, "\xFF\xD8\xFF"))
        return ImageFormat::Jpeg;
    if (StartsWith(head, 0, "\x89PNG\r\n\x1A\n"))
        return ImageFormat::Png;
    // These signatures hold zero bytes, so they are sv literals: a plain literal would make a
    // string_view that stops at the first zero. The "*" mark is classic TIFF, "+" BigTIFF.
    if (StartsWith(head, 0, "II*\0"sv) || StartsWith(head, 0, "MM\0*"sv) || StartsWith(head, 0, "II+\0"sv) ||
        StartsWith(head, 0, "MM\0+"sv))
        return ImageFormat::Tiff;
    if (StartsWith(head, 0, "RIFF") && StartsWith(head, 8, "WEBP"))
        return ImageFormat::Webp;
    if (IsHeif(head))
        return ImageFormat::Heif;
    // JPEG XL comes either as a bare codestream or in its container, which opens with a 12-byte
    // signature box.
    if (StartsWith(head, 0, "\xFF\x0A") || StartsWith(head, 0, "\0\0\0\x0CJXL \r\n\x87\n"sv))
        return ImageFormat::Jxl;
    return std::nullopt;
}

std::optional<ImageFormat> FormatForExtension(std::string_view extension)
{
    std::string lower(extension);
    // Characters go through unsigned char, since tolower of a negative char is undefined.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    static constexpr std::pair<std::string_view, ImageFormat> kExtensions[] = {
        {"bmp", ImageFormat::Bmp},  {"jpg", ImageFormat::Jpeg},  {"jpeg", ImageFormat::Jpeg},
        {"jpe", ImageFormat::Jpeg}, {"png", ImageFormat::Png},   {"tif", ImageFormat::Tiff},
        {"tiff", ImageFormat::Tiff}, {"webp", ImageFormat::Webp}, {"heic", ImageFormat::Heif},
        {"heif", ImageFormat::Heif}, {"avif", ImageFormat::Heif}, {"jxl", ImageFormat::Jxl},
    };
    // Only an exact match counts, so a name with its dot, such as ".png", finds nothing.
    for (const auto& [name, format] : kExtensions)
        if (lower == name)
            return format;
    return std::nullopt;
}

bool Writable(ImageFormat format) { return format != ImageFormat::Heif && format != ImageFormat::Jxl; }

bool KeepsMetadata(ImageFormat format) { return Writable(format) && format != ImageFormat::Bmp; }

// HEIF and JPEG XL count as holding alpha here, though Writable rules them out as outputs.
bool HoldsAlpha(ImageFormat format) { return format != ImageFormat::Bmp && format != ImageFormat::Jpeg; }

const char* OutputExtension(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp: return "bmp";
    case ImageFormat::Jpeg: return "jpg";
    case ImageFormat::Png: return "png";
    case ImageFormat::Tiff: return "tif";
    case ImageFormat::Webp: return "webp";
    case ImageFormat::Heif: return "heic";
    case ImageFormat::Jxl: return "jxl";
    }
    return "";
}

const char* FormatName(ImageFormat format)
{
    switch (format) {
    case ImageFormat::Bmp: return "bitmap";
    case ImageFormat::Jpeg: return "JPEG";
    case ImageFormat::Png: return "PNG";
    case ImageFormat::Tiff: return "TIFF";
    case ImageFormat::Webp: return "WebP";
    case ImageFormat::Heif: return "HEIF";
    case ImageFormat::Jxl: return "JPEG XL";
    }
    return "";
}

void RaiseUnreadable(ImageFormat format, const std::string& cause)
{
    // A PNG cause "bad header" is raised as "PNG: bad header".
    throw EInvalidGraphic(std::string(FormatName(format)) + ": " + cause);
}
