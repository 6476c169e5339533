/*
 * Shows toolkit bitmaps through Qt. ToQImage wraps the bitmap's own rows when Qt reads the depth
 * as it is, adding a colour table for 1- and 8-bit pictures, and otherwise converts a 24-bit copy
 * of the bitmap. GlyphPixmap builds on ToQImage and turns one colour transparent.
 */
#include "BitmapImage.h"

#include "Bitmap.h"

#include <algorithm>

namespace {
QList<QRgb> ColourTable(const TBitmap& bitmap)
{
    QList<QRgb> table;
    for (const TRGBQuad& q : bitmap.Palette()) table.push_back(qRgb(q.Red, q.Green, q.Blue));
    // Every index a pixel can hold gets a colour: an 8-bit bitmap with 200 palette entries is
    // padded with 56 black ones up to 256.
    const int needed = 1 << bitmap.BitsPerPixel();
    while (table.size() < needed) table.push_back(qRgb(0, 0, 0));
    return table;
}

bool HasDefaultMasks(const TBitmap& bitmap)
{
    const TBitmapHeader& h = bitmap.Header();
    // Without masks, or with the standard 32-bit ones, Format_RGB32 reads the pixels as stored.
    // Any other masks fall through to the 24-bit conversion.
    return !h.HasMasks || h.Masks == DefaultMasks(32);
}

QImage View(const TBitmap& bitmap, QImage::Format format)
{
    // No pixels are copied: the image reads rows from ScanLine(0) onward, RowSize bytes apart.
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.RowSize(), format);
}

}  // namespace

QImage ToQImage(const TBitmap& bitmap)
{
    if (bitmap.Empty()) return {};
    switch (bitmap.BitsPerPixel()) {
    case 24:
        return View(bitmap, QImage::Format_BGR888);
    case 32:
        if (HasDefaultMasks(bitmap)) return View(bitmap, QImage::Format_RGB32);
        break;
    case 8:
    case 1: {
        QImage image = View(bitmap, bitmap.BitsPerPixel() == 8 ? QImage::Format_Indexed8 : QImage::Format_Mono);
        image.setColorTable(ColourTable(bitmap));
        return image;
    }
    default:
        break;
    }
    TBitmap converted(bitmap);
    converted.SetBitsPerPixel(24);
    // copy() detaches the image from `converted`, whose rows are freed when the function returns.
    return View(converted, QImage::Format_BGR888).copy();
}

QPixmap GlyphPixmap(const TBitmap& bitmap)
{
    // Alpha rather than a QBitmap mask: a mask made from a colour comes out inverted or not
    // depending on the mono image's colour table, while a cleared alpha is unambiguous.
    QImage image = ToQImage(bitmap).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return {};
    // Every pixel whose ARGB value equals the bottom-left one becomes fully transparent, wherever
    // it lies.
    const QRgb clear = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::replace(row, row + image.width(), clear, QRgb(0));
    }
    return QPixmap::fromImage(image);
}
