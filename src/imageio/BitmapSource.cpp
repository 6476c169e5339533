// Bitmap files read by the window's reader and made 24 bits as the window's conversion makes
// them; the rows go over whole, padding included, with the header the window's save keeps.
#include "Formats.h"
#include "SampleRows.h"
#include "Picture.h"

namespace {

class BitmapSource : public RowSource {
public:
    explicit BitmapSource(std::vector<uint8_t> file)
    {
        TPicture picture;
        picture.LoadFromBytes(std::move(file), PictureKind::Bitmap, kWindowScreenBits);
        bitmap_.Assign(*picture.Graphic());
        bitmap_.SetBitsPerPixel(24);
        shape_ = {bitmap_.Width(), bitmap_.Height(), false, BitmapFileLayout{bitmap_.Header(), bitmap_.Palette()}};
        metadata_.dpiX = bitmap_.Header().XPelsPerMeter * 0.0254;
        metadata_.dpiY = bitmap_.Header().YPelsPerMeter * 0.0254;
    }

    void Read(const RowTaker& take, ReadMode) override
    {
        HandInBands(take, RowsOf(bitmap_));
    }

private:
    TBitmap bitmap_;
};

}  // namespace

std::unique_ptr<RowSource> OpenBitmap(std::vector<uint8_t> file) { return std::make_unique<BitmapSource>(std::move(file)); }
