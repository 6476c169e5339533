// --match's estimate: pictures toned by the pipeline are matched back to their exact tint, unless
// clamping leaves too few colours to tell; any other picture gets the least-squares nearest tint.
#include "ColourRule.h"
#include "PicturePipeline.h"
#include "TintMatch.h"
#include "batch_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

namespace {

using namespace batch_test;
using Kind = TintEstimate::Kind;

TBitmap Read(const std::vector<uint8_t>& bytes, PictureKind kind)
{
    TBitmap bitmap = BitmapOf(ReadPicture(bytes, kind, 24));
    bitmap.SetBitsPerPixel(24);
    return bitmap;
}

struct Source {
    const char* name;
    TBitmap picture;
};

std::vector<Source> Sources()
{
    const std::string jpegs = std::string(TINTARA_JPEG_DATA) + "/";
    return {
        {"noise", Read(InfoBmp(64, 48, 24, 0, {}, Rows(64, 48, 24, 1)), PictureKind::Bitmap)},
        {"photo", Read(ReadBytes(jpegs + "baseline420.jpg"), PictureKind::Jpeg)},
        {"grey photo", Read(ReadBytes(jpegs + "grey.jpg"), PictureKind::Jpeg)},
        {"palette", Read(InfoBmp(16, 16, 8, 0, Table(256), Rows(16, 16, 8, 2)), PictureKind::Bitmap)},
    };
}

TEST(TintMatch, TonedPicturesAreMatchedBackExactly)
{
    struct Row {
        Tint tint;
        Kind kind;
    };
    // In the plane's two far corners two channels clamp over most of the luminance range, and
    // every source, whatever its colours, leaves a few tints that give all of them.
    const Row rows[] = {{{-22, 16}, Kind::Exact},     {{0, 0}, Kind::Exact},        {{5, 16}, Kind::Exact},
                        {{40, -90}, Kind::Exact},     {{-60, 100}, Kind::Exact},    {{1, 0}, Kind::Exact},
                        {{0, 1}, Kind::Exact},        {{-128, 128}, Kind::Exact},   {{127, -127}, Kind::Exact},
                        {{-128, -127}, Kind::Ambiguous}, {{127, 128}, Kind::Ambiguous}};
    for (const Source& source : Sources())
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(source.name) + " " + std::to_string(row.tint.Cb) + "," + std::to_string(row.tint.Cr));
            const TintEstimate estimate = EstimateTint(ToneBitmap(source.picture, BuildTintTable(row.tint.Cb, row.tint.Cr)));
            ASSERT_EQ(estimate.kind, row.kind);
            if (row.kind == Kind::Exact)
                EXPECT_EQ(estimate.tint, row.tint);
            else
                EXPECT_NE(std::ranges::find(estimate.candidates, row.tint), estimate.candidates.end());
        }
}

// A black picture toned in the corner tint is one colour whose red and blue are clamped: many
// tints give that colour, and the estimate says so instead of choosing one.
TEST(TintMatch, ClampedColoursAloneCannotTellTheTint)
{
    const TBitmap black = Read(InfoBmp(4, 4, 24, 0, {}, std::vector<uint8_t>(48, 0)), PictureKind::Bitmap);
    const TintEstimate estimate = EstimateTint(ToneBitmap(black, BuildTintTable(-128, -127)));
    EXPECT_EQ(estimate.kind, Kind::Ambiguous);
    EXPECT_GT(estimate.candidates.size(), 1u);
    EXPECT_NE(std::ranges::find(estimate.candidates, Tint{-128, -127}), estimate.candidates.end());
}

// Distance of the picture's unclamped pixels to the tint's monotone of them, pixel by pixel.
int64_t Distance(const TBitmap& picture, const TintTable& table)
{
    int64_t distance = 0;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const uint8_t* p = picture.ScanLine(y) + 3 * x;
            if (std::ranges::any_of(p, p + 3, [](uint8_t c) { return c == 0 || c == 255; }))
                continue;
            const uint32_t c = table[size_t(Luminance(p[2], p[1], p[0]))];
            const int64_t d[3] = {p[0] - int64_t(c >> 16 & 0xFF), p[1] - int64_t(c >> 8 & 0xFF), p[2] - int64_t(c & 0xFF)};
            distance += d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        }
    return distance;
}

TEST(TintMatch, OtherPicturesGetTheLeastSquaresNearestTint)
{
    // A sepia-toned gradient with noise of a few levels, as a scanned print would have, and a
    // colour picture; checked against a search that measures every tint pixel by pixel.
    TBitmap scanned(16, 12, 24);
    for (int y = 0; y < scanned.Height(); ++y)
        for (int x = 0; x < 3 * scanned.Width(); ++x)
            scanned.ScanLine(y)[x] = uint8_t(20 + 4 * x + 9 * y);
    scanned = ToneBitmap(scanned, BuildTintTable(5, 16));
    const std::vector<uint8_t> noise = Noise(size_t(scanned.Width()) * scanned.Height() * 3, 5);
    for (int y = 0; y < scanned.Height(); ++y)
        for (int x = 0; x < 3 * scanned.Width(); ++x) {
            uint8_t& c = scanned.ScanLine(y)[x];
            c = uint8_t(std::clamp(int(c) + int(noise[size_t(y * scanned.Width() * 3 + x)] % 7) - 3, 0, 255));
        }
    const TBitmap colour = Read(InfoBmp(12, 9, 24, 0, {}, Rows(12, 9, 24, 9)), PictureKind::Bitmap);
    for (const TBitmap* picture : {static_cast<const TBitmap*>(&scanned), &colour}) {
        const TintEstimate estimate = EstimateTint(*picture);
        ASSERT_EQ(estimate.kind, Kind::Nearest);
        Tint best;
        int64_t bestDistance = std::numeric_limits<int64_t>::max();
        for (int cb = kCbMin; cb <= kCbMax; ++cb)
            for (int cr = kCrMin; cr <= kCrMax; ++cr)
                if (const int64_t d = Distance(*picture, BuildTintTable(cb, cr)); d < bestDistance) {
                    bestDistance = d;
                    best = {cb, cr};
                }
        EXPECT_EQ(estimate.tint, best);
    }
}

TEST(TintMatch, APictureWithEveryPixelClampedHasNoEstimate)
{
    std::vector<uint8_t> pixels(48, 255);
    pixels[4] = 0;  // not a tone of any tint: white beside a clamped colour
    pixels[7] = 80;
    EXPECT_EQ(EstimateTint(Read(InfoBmp(4, 4, 24, 0, {}, pixels), PictureKind::Bitmap)).kind, Kind::Unknown);
}

}  // namespace
