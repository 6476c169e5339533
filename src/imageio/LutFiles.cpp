/*
 * Writes a tint table as a lookup table in one of two kinds, chosen by extension. CubeText samples
 * a grid of size^3 colours and looks each up in the table by its luminance. WriteHaldClut streams
 * the identity Hald picture, 4096 x 4096, in bands of 16 rows through a picture writer whose
 * monotone mapping applies the table, so each pixel becomes the tint at its colour's luminance.
 */
#include "LutFiles.h"

#include "FileWriters.h"
#include "PictureFiles.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// 16^3 = 4096 a side; 4096 * 4096 = 2^24 pixels, one for each 8-bit colour.
constexpr int kHaldSide = kHaldLevel * kHaldLevel * kHaldLevel;  // 4096 pixels
constexpr int kHaldBandRows = 16;

std::string Lower(std::string_view text)
{
    std::string lower(text);
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

// The 8-bit value nearest to point i of a side of `size` points from 0 to 255.
int Level(int i, int size) { return int(std::lround(255.0 * i / (size - 1))); }

// Row y of the identity Hald picture: blue, green, red a pixel.
void HaldRow(int y, uint8_t* row)
{
    for (int x = 0; x < kHaldSide; ++x) {
        // For example y = 16, x = 1: entry 65537, so blue 1, green 0, red 1.
        const uint32_t entry = uint32_t(y) * kHaldSide + uint32_t(x);
        row[3 * x] = uint8_t(entry >> 16);
        row[3 * x + 1] = uint8_t(entry >> 8);
        row[3 * x + 2] = uint8_t(entry);
    }
}

}  // namespace

std::optional<LutKind> LutKindForExtension(std::string_view extension)
{
    // Compared in lower case, so "CUBE" and "Tiff" match too.
    const std::string lower = Lower(extension);
    if (lower == "cube")
        return LutKind::Cube;
    if (lower == "png" || lower == "tif" || lower == "tiff")
        return LutKind::Hald;
    return std::nullopt;
}

std::string CubeText(const TintTable& table, int size, const std::string& title)
{
    std::string text = "TITLE \"" + title + "\"\nLUT_3D_SIZE " + std::to_string(size) +
                       "\nDOMAIN_MIN 0.0 0.0 0.0\nDOMAIN_MAX 1.0 1.0 1.0\n";
    char line[64];
    for (int b = 0; b < size; ++b)
        for (int g = 0; g < size; ++g)
            for (int r = 0; r < size; ++r) {
                // Grid points are rounded to 8 bits, then the table is indexed by luminance; its
                // entries hold red in the low byte, then green, then blue.
                const uint32_t c = table[size_t(Luminance(uint8_t(Level(r, size)), uint8_t(Level(g, size)),
                                                          uint8_t(Level(b, size))))];
                std::snprintf(line, sizeof line, "%.6f %.6f %.6f\n", (c & 0xFF) / 255.0, (c >> 8 & 0xFF) / 255.0,
                              (c >> 16 & 0xFF) / 255.0);
                text += line;
            }
    return text;
}

void WriteCubeLut(const OutputPath& output, const TintTable& table, int size, const std::string& title)
{
    const std::string text = CubeText(table, size, title);
    WriteFileWhole(output, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
}

void WriteHaldClut(const OutputPath& output, ImageFormat format, const TintTable& table)
{
    PictureShape shape;
    shape.width = shape.height = kHaldSide;
    SinkSettings settings{output, shape, PictureMetadata(), MonotoneMapping(table), std::nullopt, FlushPolicy::Always};
    // One band of 16 rows, 16 * 4096 * 3 = 196608 bytes, refilled for each of the 256 bands.
    std::vector<uint8_t> rows(size_t(kHaldSide) * 3 * kHaldBandRows);
    std::vector<const uint8_t*> pointers(kHaldBandRows);
    CreatePicture(format, std::move(settings))->Write([&](const RowTaker& take) {
        for (int from = 0; from < kHaldSide; from += kHaldBandRows) {
            for (int i = 0; i < kHaldBandRows; ++i) {
                pointers[size_t(i)] = rows.data() + size_t(i) * kHaldSide * 3;
                HaldRow(from + i, rows.data() + size_t(i) * kHaldSide * 3);
            }
            // A false return from the writer stops the picture early.
            if (!take({from, from + kHaldBandRows, pointers.data(), nullptr}))
                return;
        }
    });
}
