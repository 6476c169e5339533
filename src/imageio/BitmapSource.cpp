// Bitmap files read by the window's reader, from the file straight into the picture, and made
// 24 bits as the window's conversion makes them a band at a time as they are handed over, so
// that one conversion holds the picture once; the layout goes with them as the window's save
// keeps it.
#include "Formats.h"
#include "SampleRows.h"
#include "Picture.h"

namespace {

class BitmapSource : public RowSource {
public:
    explicit BitmapSource(const std::string& path)
    {
        TPicture picture;
        picture.LoadFromFile(path, PictureKind::Bitmap, kWindowScreenBits);
        warning_ = picture.Warning();
        bitmap_ = std::move(picture.Bitmap());
        shape_ = BitmapShape(bitmap_);
        metadata_.dpiX = bitmap_.Header().XPelsPerMeter * 0.0254;
        metadata_.dpiY = bitmap_.Header().YPelsPerMeter * 0.0254;
    }

    void Read(const RowTaker& take, ReadMode) override { HandBitmapRows(take, bitmap_); }

private:
    TBitmap bitmap_;
};

}  // namespace

std::unique_ptr<RowSource> OpenBitmap(const std::string& path) { return std::make_unique<BitmapSource>(path); }
