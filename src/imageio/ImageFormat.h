#pragma once
// The picture file formats the command reads and writes, told by a file's first bytes or by an
// extension.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

enum class ImageFormat { Bmp, Jpeg, Png, Tiff, Webp, Heif, Jxl };

// The format whose signature the file's first bytes (at least kFormatHeadSize of them, fewer
// for a shorter file) start with; nothing for any other content.
inline constexpr size_t kFormatHeadSize = 32;
std::optional<ImageFormat> FormatOfContent(std::span<const uint8_t> head);

// The format an extension (without its dot, in any case) names: bmp; jpg, jpeg, jpe; png; tif,
// tiff; webp; heic, heif, avif; jxl. Nothing for any other.
std::optional<ImageFormat> FormatForExtension(std::string_view extension);

// Whether pictures can be written in the format (all but HEIF and JPEG XL).
bool Writable(ImageFormat format);

// Whether files of the format are written with the picture's metadata (all but bitmaps).
bool KeepsMetadata(ImageFormat format);

// Whether the format's files keep a picture's alpha (PNG, TIFF, WebP; bitmaps and JPEG do not).
bool HoldsAlpha(ImageFormat format);

// The extension an output file of the format is named with, without its dot.
const char* OutputExtension(ImageFormat format);

// The format's name in messages: "PNG", "TIFF", ...
const char* FormatName(ImageFormat format);

// Raises EInvalidGraphic for a file of the format that cannot be read: "PNG: " and the cause.
[[noreturn]] void RaiseUnreadable(ImageFormat format, const std::string& cause);
