#include "SmoothScale.h"

#include "AreaFootprints.h"
#include "BitmapImage.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

namespace {

// A row of 24-bit pixels as stored: blue, green, red.
struct BgrRow {
    const uchar* bytes;
    int Red(int x) const { return bytes[3 * x + 2]; }
    int Green(int x) const { return bytes[3 * x + 1]; }
    int Blue(int x) const { return bytes[3 * x]; }
};

// A row of 32-bit pixels.
struct RgbRow {
    const QRgb* pixels;
    int Red(int x) const { return qRed(pixels[x]); }
    int Green(int x) const { return qGreen(pixels[x]); }
    int Blue(int x) const { return qBlue(pixels[x]); }
};

// The channel sums of one row over each target column's footprint.
template <class Row>
void SumAcross(const Row& pixels, const ColumnFootprints& across, std::vector<float>& row)
{
    for (size_t o = 0; o < across.First.size(); ++o) {
        uint32_t r = 0, g = 0, b = 0;
        for (int x = across.First[o]; x < across.Last[o]; ++x) r += pixels.Red(x), g += pixels.Green(x), b += pixels.Blue(x);
        float* at = &row[o * 3];
        at[0] = float(r), at[1] = float(g), at[2] = float(b);
        const auto share = [&](int x, float weight) {
            at[0] += weight * float(pixels.Red(x)), at[1] += weight * float(pixels.Green(x)),
                at[2] += weight * float(pixels.Blue(x));
        };
        if (across.Before[o] > 0) share(across.First[o] - 1, across.Before[o]);
        if (across.After[o] > 0) share(across.Last[o], across.After[o]);
    }
}

// Adds the three values times `share` to the sums at `at`, and the rest to the three after. A
// whole share leaves nothing for the three after (value - value * 1 is 0).
inline void Spread(float* at, const float* value, float share)
{
    if (share == 1.0f) {
        for (int c = 0; c < 3; ++c) at[c] += value[c];
        return;
    }
    for (int c = 0; c < 3; ++c) {
        const float part = value[c] * share;
        at[c] += part;
        at[c + 3] += value[c] - part;
    }
}

// Row y of the picture as 32-bit pixels, into a buffer the caller reuses: converting the
// rows one by one this way allocates nothing per row (fresh pages are costly here). 24-bit
// rows need no converting: they are read as they are stored.
void FetchRow(const QImage& picture, int y, std::vector<QRgb>& out)
{
    const uchar* row = picture.constScanLine(y);
    const int width = picture.width();
    switch (picture.format()) {
    case QImage::Format_RGB32:
        std::copy_n(reinterpret_cast<const QRgb*>(row), width, out.begin());
        break;
    case QImage::Format_Indexed8:
        for (int x = 0; x < width; ++x) out[x] = picture.color(row[x]);
        break;
    default:
        for (int x = 0; x < width; ++x) out[x] = picture.pixel(x, y);
        break;
    }
}

// The target rows [first, end) of the means of a shrinking. They are made from the source rows
// that reach them, in order, with the sums of the last target row before them thrown away: so
// every sum is added up as it is in one pass over the whole picture, and comes out the same.
void MeansOfRows(const QImage& picture, const ColumnFootprints& across, const RowShares& down, int first, int end,
                 QImage& means)
{
    const int height = picture.height(), outWidth = means.width();
    const float norm = float(double(outWidth) * means.height() / (double(picture.width()) * height));
    std::vector<QRgb> pixels(static_cast<size_t>(picture.width()));
    std::vector<float> row(size_t(outWidth) * 3), sums(size_t(outWidth) * 6);
    const auto store = [&](int oy) {
        auto* out = reinterpret_cast<QRgb*>(means.scanLine(oy));
        for (int ox = 0; ox < outWidth; ++ox) {
            const auto channel = [&](int c) { return std::clamp(int(sums[size_t(ox) * 6 + c] * norm + 0.5f), 0, 255); };
            out[ox] = qRgb(channel(0), channel(1), channel(2));
        }
    };
    const bool bgr = picture.format() == QImage::Format_BGR888;
    int y = int(std::lower_bound(down.Index.begin(), down.Index.end(), first - 1) - down.Index.begin());
    for (; y < height && down.Index[size_t(y)] < end; ++y) {
        if (bgr) {
            SumAcross(BgrRow{picture.constScanLine(y)}, across, row);
        } else {
            FetchRow(picture, y, pixels);
            SumAcross(RgbRow{pixels.data()}, across, row);
        }
        // sums holds, for each target column, the three sums of the current target row and
        // then the three of the next one.
        const int oy = down.Index[size_t(y)];
        for (int ox = 0; ox < outWidth; ++ox) Spread(&sums[size_t(ox) * 6], &row[size_t(ox) * 3], down.Share[size_t(y)]);
        if (y + 1 == height || down.Index[size_t(y + 1)] != oy) {
            if (oy >= first) store(oy);
            for (int ox = 0; ox < outWidth; ++ox) {
                float* at = &sums[size_t(ox) * 6];
                std::copy(at + 3, at + 6, at);
                std::fill(at + 3, at + 6, 0.0f);
            }
        }
    }
}

// Shrinks the picture so that each target pixel is the mean of its footprint, partly covered
// pixels weighted by their covered share. One pass over the rows, two rows of sums; a large
// picture is shared out in bands of target rows, one to each processor.
QImage AreaMeans(const QImage& picture, QSize target)
{
    const ColumnFootprints across(picture.width(), target.width());
    const RowShares down(picture.height(), target.height());
    QImage means(target, QImage::Format_RGB32);
    constexpr double kPixelsPerBand = 1 << 20;  // below this a thread costs more than it saves
    const unsigned processors = std::max(1u, std::thread::hardware_concurrency());
    const double most = std::min<double>(processors, target.height());
    const int bands = int(std::clamp(double(picture.width()) * picture.height() / kPixelsPerBand, 1.0, most));
    std::vector<std::thread> helpers;
    for (int band = 1; band < bands; ++band)
        helpers.emplace_back(MeansOfRows, std::cref(picture), std::cref(across), std::cref(down),
                             band * target.height() / bands, (band + 1) * target.height() / bands, std::ref(means));
    MeansOfRows(picture, across, down, 0, target.height() / bands, means);
    for (std::thread& helper : helpers) helper.join();
    return means;
}
}  // namespace

QImage SmoothScaled(const TBitmap& bitmap, QSize target)
{
    const QImage picture = ToQImage(bitmap);
    if (picture.isNull() || target.isEmpty()) return {};
    if (target == picture.size())  // a copy: the picture may only borrow the bitmap's rows
        return picture.format() == QImage::Format_RGB32 ? picture.copy() : picture.convertToFormat(QImage::Format_RGB32);
    if (target.width() <= picture.width() && target.height() <= picture.height()) return AreaMeans(picture, target);
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}
