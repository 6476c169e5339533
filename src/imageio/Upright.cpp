/*
 * Turns a row source upright according to its orientation. Read gathers the whole stored picture
 * into one colour buffer and one alpha buffer, because any upright row may draw on any stored row.
 * It then hands out the upright rows in bands, fetching each pixel through Source, which maps an
 * upright position back to a stored index. The constructor sets up the upright shape and metadata,
 * with orientation 1, before any read.
 */
#include "Upright.h"

#include "Exif.h"
#include "BandPipe.h"
#include "SampleRows.h"

#include <cstring>

namespace {

class UprightSource : public RowSource {
public:
    explicit UprightSource(std::unique_ptr<RowSource> source) : source_(std::move(source))
    {
        shape_ = source_->Shape();
        metadata_ = source_->Metadata();
        orientation_ = metadata_.orientation;
        // Orientations 5 to 8 transpose the picture, so a stored 400x300 picture shows as 300x400.
        if (orientation_ >= 5)
            std::swap(shape_.width, shape_.height);
        metadata_.orientation = 1;
        // The EXIF orientation is reset as well, so no later reader turns the picture a second
        // time.
        ResetExifOrientation(metadata_.exif);
    }

    void Read(const RowTaker& take, ReadMode mode) override
    {
        const PictureShape& in = source_->Shape();
        const size_t pixels = size_t(in.width) * size_t(in.height);
        std::vector<uint8_t> colour(pixels * 3), alpha(in.alpha ? pixels : 0);
        source_->Read([&](const RowBand& band) {
            for (int y = band.from; y < band.to; ++y) {
                std::memcpy(colour.data() + size_t(y) * size_t(in.width) * 3, band.colour[y - band.from], size_t(in.width) * 3);
                if (in.alpha)
                    std::memcpy(alpha.data() + size_t(y) * size_t(in.width), band.alpha[y - band.from], size_t(in.width));
            }
            return true;
        }, {false, mode.spareProcessors});
        warning_ = source_->Warning();
        ReadInBands(shape_, take, mode, [&](int y, uint8_t* rowColour, uint8_t* rowAlpha) {
            for (int x = 0; x < shape_.width; ++x) {
                // Source works in the stored shape, not in shape_, because the gathered buffers
                // are laid out in stored rows.
                const size_t from = Source(x, y);
                std::memcpy(rowColour + 3 * x, colour.data() + 3 * from, 3);
                if (rowAlpha)
                    rowAlpha[x] = alpha[from];
            }
        });
    }

private:
    // The stored pixel that shows at (x, y) of the upright picture.
    size_t Source(int x, int y) const
    {
        const int w = source_->Shape().width, h = source_->Shape().height;
        int sx = x, sy = y;
        switch (orientation_) {
        case 2: sx = w - 1 - x; break;
        case 3: sx = w - 1 - x, sy = h - 1 - y; break;
        case 4: sy = h - 1 - y; break;
        case 5: sx = y, sy = x; break;
        // Example: stored w=4 and h=3 give an upright picture 3 wide and 4 high. Upright (0,0)
        // gives sx=0 and sy=2, which is index 2*4+0 = 8, the stored bottom-left pixel.
        case 6: sx = y, sy = h - 1 - x; break;
        case 7: sx = w - 1 - y, sy = h - 1 - x; break;
        case 8: sx = w - 1 - y, sy = x; break;
        default: break;
        }
        return size_t(sy) * size_t(w) + size_t(sx);
    }

    std::unique_ptr<RowSource> source_;
    int orientation_ = 1;
};

}  // namespace

std::unique_ptr<RowSource> Upright(std::unique_ptr<RowSource> source)
{
    // Orientation 1 returns the source unchanged, so the whole picture is never gathered.
    if (source->Metadata().orientation == 1)
        return source;
    return std::make_unique<UprightSource>(std::move(source));
}
