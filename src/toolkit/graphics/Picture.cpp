#include "Picture.h"

#include "Exception.h"
#include "FileIO.h"
#include "Format.h"
#include "Icon.h"
#include "JpegImage.h"
#include "Messages.h"
#include "Metafile.h"

#include <algorithm>
#include <cctype>

namespace {

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

std::unique_ptr<TGraphic> NewGraphic(PictureKind kind)
{
    switch (kind) {
    case PictureKind::Bitmap: return std::make_unique<TBitmap>();
    case PictureKind::Jpeg: return std::make_unique<TJPEGImage>();
    case PictureKind::Icon: return std::make_unique<TIcon>();
    case PictureKind::Metafile: return std::make_unique<TMetafile>();
    case PictureKind::Unknown: break;
    }
    return nullptr;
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

void TPicture::LoadFromFile(const std::string& path)
{
    const std::string extension = FileExtension(path);
    const PictureKind kind = PictureKindForExtension(extension);
    if (kind == PictureKind::Unknown)
        throw EInvalidGraphic(Format(Msg::UnknownExtension, {extension}));
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    std::unique_ptr<TGraphic> graphic = NewGraphic(kind);
    graphic->LoadFromBytes(bytes);
    graphic_ = std::move(graphic);
}

TBitmap& TPicture::Bitmap()
{
    if (!dynamic_cast<TBitmap*>(graphic_.get()))
        graphic_ = std::make_unique<TBitmap>();
    return static_cast<TBitmap&>(*graphic_);
}

void TPicture::Assign(const TPicture& source)
{
    TBitmap& bitmap = Bitmap();
    if (source.Graphic())
        bitmap.Assign(*source.Graphic());
    else
        bitmap = TBitmap();
}
