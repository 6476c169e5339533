#include "PicturePipeline.h"

#include "BmpWriter.h"
#include "Monotone.h"

#include <algorithm>
#include <utility>

TPicture ReadPicture(const std::string& path, int screenBitsPerPixel)
{
    TPicture picture;
    picture.LoadFromFile(path, screenBitsPerPixel);
    return picture;
}

TPicture ReadPicture(const std::string& path, PictureKind kind, int screenBitsPerPixel)
{
    TPicture picture;
    picture.LoadFromFile(path, kind, screenBitsPerPixel);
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
    TPicture copy;
    copy.Assign(picture);
    return std::move(copy.Bitmap());
}

TBitmap ToneBitmap(TBitmap bitmap, const TintTable& table)
{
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

void WriteTonedBitmapFile(const TBitmap& bitmap, const TintTable& table, const OutputPath& path, FlushPolicy flush)
{
    const BmpFilePlan plan(bitmap.ShapeAt(24));
    StreamFileAtomically(path, [&](const FileSink& sink) {
        if (bitmap.Empty())
            return;  // an empty file, as for an empty bitmap
        const std::span<const uint8_t> headers = plan.Headers();
        sink(FilePieces(&headers, 1));
        // A few hundred kilobytes of rows at a time, in the order the file stores them; the
        // padding after each row stays zero.
        constexpr size_t PieceBytes = size_t{256} << 10;
        const int pieceRows = int(std::clamp<size_t>(PieceBytes / plan.RowSize(), 1, size_t(bitmap.Height())));
        std::vector<uint8_t> piece(plan.RowSize() * size_t(pieceRows), 0);
        for (int i = 0; i < bitmap.Height(); i += pieceRows) {
            const int rows = std::min(pieceRows, bitmap.Height() - i);
            for (int k = 0; k < rows; ++k) {
                uint8_t* row = piece.data() + plan.RowSize() * size_t(k);
                bitmap.ConvertRow(plan.RowStoredAt(i + k), 24, row);
                MonotoneRow(row, row, bitmap.Width(), table);
            }
            const std::span<const uint8_t> toned(piece.data(), plan.RowSize() * size_t(rows));
            sink(FilePieces(&toned, 1));
        }
    }, flush);
}
