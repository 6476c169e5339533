/*
 * Chooses the reader or writer for each format. FormatToRead trusts the file's content first and
 * falls back on the extension only for bitmaps and JPEG files; OpenPicture then hands the path or
 * the file's bytes to that format's opener. CreatePicture does the same for writers, where HEIF
 * and JPEG XL have none and raise. The two mappings give writers the rows as they come or in a
 * tint.
 */
#include "PictureFiles.h"

#include "Exception.h"
#include "FailureTexts.h"
#include "Format.h"
#include "Formats.h"
#include "InputFile.h"
#include "Messages.h"
#include "Monotone.h"
#include "Picture.h"

#include <cstring>
#include <stdexcept>

std::optional<ImageFormat> FormatOfFile(const std::string& path)
{
    return FormatOfContent(InputFile(path).ReadHead(kFormatHeadSize));
}

namespace {

// The format a file is read as: the one its content shows, or, for content that shows none
// (an empty file, say), the window's format its extension names, read as the window reads it.
ImageFormat FormatToRead(const std::string& path)
{
    // Content wins over the extension: a PNG file named .jpg is read as PNG.
    if (const std::optional<ImageFormat> format = FormatOfFile(path))
        return *format;
    const std::string extension = FileExtension(path);
    const std::optional<ImageFormat> named = FormatForExtension(extension);
    if (!named)
        throw EInvalidGraphic(Format(Msg::UnknownExtension, {extension}));
    // Any other format named by the extension needs content that shows it.
    if (*named != ImageFormat::Bmp && *named != ImageFormat::Jpeg)
        throw EInvalidGraphic(kContentOfNoFormat);
    return *named;
}

}  // namespace

std::unique_ptr<RowSource> OpenPicture(const std::string& path, MetadataReading reading)
{
    switch (FormatToRead(path)) {
    case ImageFormat::Bmp: return OpenBitmap(path);
    case ImageFormat::Jpeg: return OpenJpeg(ReadPictureBytes(path, PictureKind::Jpeg));
    case ImageFormat::Png: return OpenPng(path, reading);
    case ImageFormat::Tiff: return OpenTiff(path, reading);
    case ImageFormat::Webp: return OpenWebp(ReadFileBytes(path), reading);
    case ImageFormat::Heif: return OpenHeif(ReadFileBytes(path), reading);
    case ImageFormat::Jxl: return OpenJxl(ReadFileBytes(path), reading);
    }
    // Reached only for a value outside the enumeration.
    throw std::logic_error("OpenPicture: unknown format");
}

std::unique_ptr<RowSink> CreatePicture(ImageFormat format, SinkSettings settings)
{
    switch (format) {
    case ImageFormat::Bmp: return CreateBmp(std::move(settings));
    case ImageFormat::Jpeg: return CreateJpeg(std::move(settings));
    case ImageFormat::Png: return CreatePng(std::move(settings));
    case ImageFormat::Tiff: return CreateTiff(std::move(settings));
    case ImageFormat::Webp: return CreateWebp(std::move(settings));
    case ImageFormat::Heif:
    // Falls through to the throw below.
    case ImageFormat::Jxl: break;
    }
    throw std::invalid_argument(std::string("CreatePicture: ") + FormatName(format) + " is not written");
}

RowMapping UnchangedRows()
{
    return {[](const uint8_t* src, uint8_t* dst, int width) {
                // A row mapped in place needs no copy; 3 bytes a pixel.
                if (src != dst)
                    std::memcpy(dst, src, size_t(width) * 3);
            },
            nullptr, {}};
}

RowMapping MonotoneMapping(const TintTable& table)
{
    // The table is captured by copy, so the mapping outlives the caller's table; the palette form
    // writes luminances, with the table's entries as the palette.
    return {[table](const uint8_t* src, uint8_t* dst, int width) { MonotoneRow(src, dst, width, table); },
            [](const uint8_t* src, uint8_t* dst, int width) { LuminanceRow(src, dst, width); },
            {table.begin(), table.end()}};
}
