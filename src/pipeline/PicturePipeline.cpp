/*
 * Each function wraps one call on TPicture, TBitmap or the BMP writer and returns by value, so a
 * caller chains them: read, take the bitmap, tone it, write it.
 */
#include "PicturePipeline.h"

#include "BmpWriter.h"
#include "Monotone.h"

#include <utility>

TPicture ReadPicture(const std::string& path, int screenBitsPerPixel)
{
    TPicture picture;
    picture.LoadFromFile(path, screenBitsPerPixel);
    return picture;
}

TPicture ReadPicture(std::span<const uint8_t> bytes, PictureKind kind, int screenBitsPerPixel)
{
    TPicture picture;
    picture.LoadFromBytes(bytes, kind, screenBitsPerPixel);
    return picture;
}

TPicture ReadPicture(std::vector<uint8_t>&& bytes, PictureKind kind, int screenBitsPerPixel)
{
    TPicture picture;
    picture.LoadFromBytes(std::move(bytes), kind, screenBitsPerPixel);
    return picture;
}

TBitmap BitmapOf(const TPicture& picture)
{
    // Works on a copy, so the caller's picture stays const while its bitmap is moved out.
    TPicture copy;
    copy.Assign(picture);
    return std::move(copy.Bitmap());
}

TBitmap ToneBitmap(TBitmap bitmap, const TintTable& table)
{
    // Made 24-bit before rewriting, so each destination row that MonotoneRow fills has three bytes
    // a pixel.
    bitmap.SetBitsPerPixel(24);
    const int width = bitmap.Width();
    bitmap.RewriteRows([&](const uint8_t* source, uint8_t* destination) {
        MonotoneRow(source, destination, width, table);
    });
    return bitmap;
}

std::vector<uint8_t> BitmapFileBytes(const TBitmap& bitmap) { return WriteBmp(bitmap); }

void WriteBitmapFile(const TBitmap& bitmap, const OutputPath& path, FlushPolicy flush)
{
    SaveBmpFile(bitmap, path, flush);
}
