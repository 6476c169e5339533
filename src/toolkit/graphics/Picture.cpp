#include "Picture.h"

#include "BmpReader.h"
#include "Exception.h"
#include "Format.h"
#include "Icon.h"
#include "InputFile.h"
#include "JpegImage.h"
#include "Messages.h"
#include "Metafile.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// The leading bytes of a file of this kind that its reader can look at, judged from the head.
// Icons and metafiles are read from their first few dozen bytes.
uint64_t BytesNeeded(PictureKind kind, std::span<const uint8_t> head)
{
    switch (kind) {
    case PictureKind::Bitmap: return BmpBytesNeeded(head);
    case PictureKind::Jpeg: return JpegBytesNeeded(head);
    case PictureKind::Icon:
    case PictureKind::Metafile:
    case PictureKind::Unknown: break;
    }
    return head.size();
}

// A picture file's first bytes, from which the bytes its reader can need are judged.
std::vector<uint8_t> ReadHead(const InputFile& file)
{
    constexpr uint64_t HeadBytes = 64 * 1024;
    return file.ReadHead(HeadBytes);
}

// How many leading bytes of the file its reader can look at: the head, or more when the picture
// it describes needs them. Raises the not-enough-memory error for more than the largest picture
// held can need.
uint64_t NeededBytes(const InputFile& file, PictureKind kind, std::span<const uint8_t> head)
{
    const uint64_t needed = std::max<uint64_t>(head.size(), std::min(file.Size(), BytesNeeded(kind, head)));
    if (needed > uint64_t(TBitmap::MaxPixelBytes))
        RaisePictureTooLarge();
    return needed;
}

template <class Graphic>
std::unique_ptr<TGraphic> Read(std::span<const uint8_t> bytes)
{
    auto graphic = std::make_unique<Graphic>();
    graphic->LoadFromBytes(bytes);
    return graphic;
}

std::unique_ptr<TGraphic> ReadJpeg(std::vector<uint8_t>&& bytes, int screenBitsPerPixel)
{
    auto jpeg = std::make_unique<TJPEGImage>();
    jpeg->LoadFromBytes(std::move(bytes), screenBitsPerPixel);
    return jpeg;
}

std::unique_ptr<TGraphic> ReadGraphic(std::span<const uint8_t> bytes, PictureKind kind, int screenBitsPerPixel,
                                      std::string& warning)
{
    switch (kind) {
    case PictureKind::Bitmap: return std::make_unique<TBitmap>(ReadBmp(bytes, screenBitsPerPixel, &warning));
    case PictureKind::Jpeg: return ReadJpeg({bytes.begin(), bytes.end()}, screenBitsPerPixel);
    case PictureKind::Icon: return Read<TIcon>(bytes);
    case PictureKind::Metafile: return Read<TMetafile>(bytes);
    case PictureKind::Unknown: break;
    }
    throw std::invalid_argument("TPicture: no reader for an unknown kind");
}

}  // namespace

PictureKind PictureKindForExtension(std::string_view extension)
{
    const std::string ext = Lower(extension);
    if (ext == "bmp")
        return PictureKind::Bitmap;
    if (ext == "jpg" || ext == "jpeg")
        return PictureKind::Jpeg;
    if (ext == "ico")
        return PictureKind::Icon;
    if (ext == "emf" || ext == "wmf")
        return PictureKind::Metafile;
    return PictureKind::Unknown;
}

std::string FileExtension(std::string_view path)
{
    const std::string_view name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string_view::npos ? std::string() : std::string(name.substr(dot + 1));
}

std::vector<uint8_t> ReadPictureBytes(const std::string& path, PictureKind kind)
{
    const InputFile file(path);
    std::vector<uint8_t> head = ReadHead(file);
    const uint64_t needed = NeededBytes(file, kind, head);
    return needed == head.size() ? head : file.ReadHead(needed);
}

void TPicture::LoadFromFile(const std::string& path, int screenBitsPerPixel)
{
    const std::string extension = FileExtension(path);
    const PictureKind kind = PictureKindForExtension(extension);
    if (kind == PictureKind::Unknown)
        throw EInvalidGraphic(Format(Msg::UnknownExtension, {extension}));
    LoadFromFile(path, kind, screenBitsPerPixel);
}

void TPicture::LoadFromFile(const std::string& path, PictureKind kind, int screenBitsPerPixel)
{
    if (kind != PictureKind::Bitmap) {
        LoadFromBytes(ReadPictureBytes(path, kind), kind, screenBitsPerPixel);
        return;
    }
    // A bitmap's rows go from the file straight into the picture.
    const InputFile file(path);
    const std::vector<uint8_t> head = ReadHead(file);
    const auto read = [&file](uint64_t offset, std::span<uint8_t> into) { return file.ReadAt(offset, into); };
    std::string warning;
    graphic_ = std::make_unique<TBitmap>(
        ReadBmp(head, NeededBytes(file, kind, head), read, screenBitsPerPixel, &warning));
    warning_ = std::move(warning);
}

void TPicture::LoadFromBytes(std::span<const uint8_t> bytes, PictureKind kind, int screenBitsPerPixel)
{
    std::string warning;
    graphic_ = ReadGraphic(bytes, kind, screenBitsPerPixel, warning);
    warning_ = std::move(warning);
}

void TPicture::LoadFromBytes(std::vector<uint8_t>&& bytes, PictureKind kind, int screenBitsPerPixel)
{
    // A JPEG picture keeps its file's bytes until it decodes: they are handed over, not copied.
    if (kind != PictureKind::Jpeg) {
        LoadFromBytes(std::span<const uint8_t>(bytes), kind, screenBitsPerPixel);
        return;
    }
    graphic_ = ReadJpeg(std::move(bytes), screenBitsPerPixel);
    warning_.clear();
}

std::string TPicture::Warning() const
{
    if (const auto* jpeg = dynamic_cast<const TJPEGImage*>(graphic_.get()))
        return jpeg->Warning().Text;
    return warning_;
}

TBitmap& TPicture::Bitmap()
{
    if (!dynamic_cast<TBitmap*>(graphic_.get())) {
        graphic_ = std::make_unique<TBitmap>();
        warning_.clear();
    }
    return static_cast<TBitmap&>(*graphic_);
}

void TPicture::Assign(const TPicture& source)
{
    TBitmap& bitmap = Bitmap();
    if (source.Graphic())
        bitmap.Assign(*source.Graphic());
    else
        bitmap = TBitmap();
    warning_.clear();  // the bitmap was not read from a file
}
