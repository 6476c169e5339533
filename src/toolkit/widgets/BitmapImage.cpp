#include "BitmapImage.h"

#include "Bitmap.h"

#include <algorithm>
#include <vector>

namespace {
QList<QRgb> ColourTable(const TBitmap& bitmap)
{
    QList<QRgb> table;
    for (const TRGBQuad& q : bitmap.Palette()) table.push_back(qRgb(q.Red, q.Green, q.Blue));
    const int needed = 1 << bitmap.BitsPerPixel();
    while (table.size() < needed) table.push_back(qRgb(0, 0, 0));
    return table;
}

bool HasDefaultMasks(const TBitmap& bitmap)
{
    const TBitmapHeader& h = bitmap.Header();
    return !h.HasMasks || h.Masks == std::array<uint32_t, 3>{0xFF0000, 0x00FF00, 0x0000FF};
}

QImage View(const TBitmap& bitmap, QImage::Format format)
{
    return QImage(bitmap.ScanLine(0), bitmap.Width(), bitmap.Height(), bitmap.RowSize(), format);
}

// Where each target column's footprint lies in a longer row: the whole source pixels
// [First, Last), and shares Before of pixel First - 1 and After of pixel Last.
struct ColumnFootprints {
    std::vector<int> First, Last;
    std::vector<float> Before, After;

    ColumnFootprints(int source, int target)
    {
        const double scale = double(source) / target;
        for (int o = 0; o < target; ++o) {
            const double begin = o * scale, end = std::min<double>(source, (o + 1) * scale);
            First.push_back(int(std::ceil(begin)));
            Last.push_back(std::max(First.back(), int(end)));
            Before.push_back(float(First.back() - begin));
            After.push_back(Last.back() < source ? float(end - Last.back()) : 0.0f);
        }
    }
};

// Where each source row falls in a shorter column: row i covers [i, i + 1) / scale of the
// target axis, which lies in target row Index[i] or, for its last part, in the next; Share[i]
// is the part in Index[i].
struct RowShares {
    std::vector<int> Index;
    std::vector<float> Share;

    RowShares(int source, int target)
    {
        const double scale = double(source) / target;
        for (int i = 0; i < source; ++i) {
            const double start = i / scale;
            Index.push_back(std::min(int(start), target - 1));
            Share.push_back(float(std::min(1.0, (Index.back() + 1 - start) * scale)));
        }
    }
};

// The channel sums of one row over each target column's footprint.
void SumAcross(const QRgb* pixels, const ColumnFootprints& across, std::vector<float>& row)
{
    for (size_t o = 0; o < across.First.size(); ++o) {
        uint32_t r = 0, g = 0, b = 0;
        for (int x = across.First[o]; x < across.Last[o]; ++x) r += qRed(pixels[x]), g += qGreen(pixels[x]), b += qBlue(pixels[x]);
        float* at = &row[o * 3];
        at[0] = float(r), at[1] = float(g), at[2] = float(b);
        const auto share = [&](int x, float weight) {
            at[0] += weight * float(qRed(pixels[x])), at[1] += weight * float(qGreen(pixels[x])),
                at[2] += weight * float(qBlue(pixels[x]));
        };
        if (across.Before[o] > 0) share(across.First[o] - 1, across.Before[o]);
        if (across.After[o] > 0) share(across.Last[o], across.After[o]);
    }
}

// Adds the three values times `share` to the sums at `at`, and the rest to the three after.
inline void Spread(float* at, const float* value, float share)
{
    for (int c = 0; c < 3; ++c) {
        const float part = value[c] * share;
        at[c] += part;
        at[c + 3] += value[c] - part;
    }
}

// Row y of the picture as 32-bit pixels, into a buffer the caller reuses: converting the
// rows one by one this way allocates nothing per row (fresh pages are costly here).
void FetchRow(const QImage& picture, int y, std::vector<QRgb>& out)
{
    const uchar* row = picture.constScanLine(y);
    const int width = picture.width();
    switch (picture.format()) {
    case QImage::Format_BGR888:
        for (int x = 0; x < width; ++x) out[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
        break;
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

// Shrinks the picture so that each target pixel is the mean of its footprint, partly covered
// pixels weighted by their covered share. One pass over the rows; two rows of sums.
QImage AreaMeans(const QImage& picture, QSize target)
{
    const int width = picture.width(), height = picture.height(), outWidth = target.width();
    const ColumnFootprints across(width, outWidth);
    const RowShares down(height, target.height());
    const float norm = float(double(outWidth) * target.height() / (double(width) * height));
    QImage means(target, QImage::Format_RGB32);
    std::vector<QRgb> pixels(static_cast<size_t>(width));
    std::vector<float> row(size_t(outWidth) * 3), sums(size_t(outWidth) * 6);
    const auto store = [&](int oy) {
        auto* out = reinterpret_cast<QRgb*>(means.scanLine(oy));
        for (int ox = 0; ox < outWidth; ++ox) {
            const auto channel = [&](int c) { return std::clamp(int(sums[size_t(ox) * 6 + c] * norm + 0.5f), 0, 255); };
            out[ox] = qRgb(channel(0), channel(1), channel(2));
        }
    };
    for (int y = 0; y < height; ++y) {
        FetchRow(picture, y, pixels);
        SumAcross(pixels.data(), across, row);
        // sums holds, for each target column, the three sums of the current target row and
        // then the three of the next one.
        const int oy = down.Index[size_t(y)];
        for (int ox = 0; ox < outWidth; ++ox) Spread(&sums[size_t(ox) * 6], &row[size_t(ox) * 3], down.Share[size_t(y)]);
        if (y + 1 == height || down.Index[size_t(y + 1)] != oy) {
            store(oy);
            for (int ox = 0; ox < outWidth; ++ox) {
                float* at = &sums[size_t(ox) * 6];
                std::copy(at + 3, at + 6, at);
                std::fill(at + 3, at + 6, 0.0f);
            }
        }
    }
    return means;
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
    return View(converted, QImage::Format_BGR888).copy();
}

QImage SmoothScaled(const TBitmap& bitmap, QSize target)
{
    const QImage picture = ToQImage(bitmap);
    if (picture.isNull() || target.isEmpty()) return {};
    if (target.width() <= picture.width() && target.height() <= picture.height()) return AreaMeans(picture, target);
    return picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

QPixmap GlyphPixmap(const TBitmap& bitmap)
{
    // Alpha rather than a QBitmap mask: a mask made from a colour comes out inverted or not
    // depending on the mono image's colour table, while a cleared alpha is unambiguous.
    QImage image = ToQImage(bitmap).convertToFormat(QImage::Format_ARGB32);
    if (image.isNull()) return {};
    const QRgb clear = image.pixel(0, image.height() - 1);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::replace(row, row + image.width(), clear, QRgb(0));
    }
    return QPixmap::fromImage(image);
}
