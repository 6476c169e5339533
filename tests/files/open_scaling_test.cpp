// The smooth scaling that draws the preview: shrinking gives each pixel the mean of its
// footprint, as an ideal area filter does; growing is Qt's smooth filter.
#include "Bitmap.h"
#include "BitmapImage.h"
#include "SmoothScale.h"

#include <gtest/gtest.h>

#include <QGuiApplication>

#include <cmath>
#include <cstdlib>
#include <functional>

namespace {

// Writes each pixel through ScanLine as blue, green, red bytes, so a colour given as qRgb lands in
// the 24-bit layout the scaler reads.
TBitmap Picture(int width, int height, const std::function<QRgb(int x, int y)>& colour)
{
    TBitmap bitmap(width, height, 24);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = bitmap.ScanLine(y);
        for (int x = 0; x < width; ++x) {
            const QRgb c = colour(x, y);
            row[3 * x] = uint8_t(qBlue(c)), row[3 * x + 1] = uint8_t(qGreen(c)), row[3 * x + 2] = uint8_t(qRed(c));
        }
    }
    return bitmap;
}

// Only a's size is walked, so b must be at least as large; the result is the worst single channel
// error over all pixels.
int LargestDifference(const QImage& a, const QImage& b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

// The exact mean of each target pixel's footprint, partly covered pixels weighted by their
// covered share: what an ideal shrinking filter shows.
QImage AreaMeans(const std::function<QRgb(int, int)>& colour, int width, int height, QSize target)
{
    QImage means(target, QImage::Format_RGB32);
    // sx and sy are source pixels per target pixel; for 1203 wide into 100, sx is 12.03, so target
    // column 0 spans x from 0 to 12.03.
    const double sx = double(width) / target.width(), sy = double(height) / target.height();
    for (int oy = 0; oy < target.height(); ++oy)
        for (int ox = 0; ox < target.width(); ++ox) {
            double sum[3] = {}, area = 0;
            // Rows and columns run from the floor of the footprint's start to the ceiling of its
            // end, clamped to the picture: column 0 above takes x 0 to 12, since ceil(12.03) is
            // 13.
            for (int y = int(oy * sy); y < std::min(height, int(std::ceil((oy + 1) * sy))); ++y)
                for (int x = int(ox * sx); x < std::min(width, int(std::ceil((ox + 1) * sx))); ++x) {
                    // The weight is the overlap of pixel [x, x+1) with the footprint in each axis;
                    // pixel 12 above gets 0.03 of a column.
                    const double w = (std::min(x + 1.0, (ox + 1) * sx) - std::max(double(x), ox * sx)) *
                                     (std::min(y + 1.0, (oy + 1) * sy) - std::max(double(y), oy * sy));
                    const QRgb c = colour(x, y);
                    sum[0] += w * qRed(c), sum[1] += w * qGreen(c), sum[2] += w * qBlue(c), area += w;
                }
            // The weights sum to sx times sy, and adding 0.5 before truncating rounds each mean to
            // the nearest level.
            means.setPixel(ox, oy, qRgb(int(sum[0] / area + 0.5), int(sum[1] / area + 0.5), int(sum[2] / area + 0.5)));
        }
    return means;
}

TEST(SmoothScaled, ShrinksLargePicturesByTheMeanOfEachFootprint)
{
    struct Case {
        const char* what;
        int width, height;
        QSize target;
        std::function<QRgb(int, int)> colour;
    };
    // None of the sizes divide evenly, so footprints straddle source pixels and the partial
    // weights matter; a tolerance of one level allows for rounding.
    const Case cases[] = {
        {"gradients, edge blocks smaller", 1203, 805, {100, 60},
         [](int x, int y) { return qRgb(x * 255 / 1202, y * 255 / 804, (x * 7 + y * 3) % 256); }},
        {"one-pixel stripes become grey", 1000, 600, {90, 70},
         [](int x, int) { return x % 2 ? qRgb(255, 255, 255) : qRgb(0, 0, 0); }},
        {"a photo's proportions into the panel's", 3000, 2000, {200, 250},
         [](int x, int y) { return qRgb((x / 100) % 2 * 255, y % 256, (x ^ y) & 0xFF); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TBitmap bitmap = Picture(c.width, c.height, c.colour);
        const QImage scaled = SmoothScaled(bitmap, c.target);
        ASSERT_EQ(scaled.size(), c.target);
        EXPECT_EQ(scaled.format(), QImage::Format_RGB32);
        EXPECT_LE(LargestDifference(scaled, AreaMeans(c.colour, c.width, c.height, c.target)), 1);
    }
}

TEST(SmoothScaled, GrowsWithQtsSmoothFilter)
{
    const TBitmap bitmap = Picture(2000, 50, [](int x, int y) { return qRgb(x % 256, y * 5, 99); });
    // Width shrinks 2000 to 400 while height grows 50 to 500, and the test still expects exactly
    // Qt's smooth result.
    const QImage direct = ToQImage(bitmap).scaled(400, 500, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    EXPECT_EQ(SmoothScaled(bitmap, {400, 500}), direct.convertToFormat(QImage::Format_RGB32));
}

TEST(SmoothScaled, KeepsTheColoursOfPalettePictures)
{
    TBitmap bitmap(900, 900, 8);
    std::vector<TRGBQuad> palette(256);
    // With red expected as 30 and blue as 10, the entry's fields are read in blue, green, red
    // order.
    palette[7] = {10, 20, 30, 0};
    bitmap.SetPalette(palette);
    for (int y = 0; y < 900; ++y) std::fill_n(bitmap.ScanLine(y), 900, 7);
    const QImage scaled = SmoothScaled(bitmap, {30, 40});
    EXPECT_EQ(scaled.pixel(0, 0), qRgb(30, 20, 10));
    EXPECT_EQ(scaled.pixel(29, 39), qRgb(30, 20, 10));
}

}  // namespace

int main(int argc, char** argv)
{
    // The last argument 0 keeps a platform already set in the environment; offscreen needs no
    // display.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
