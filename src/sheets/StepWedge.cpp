/*
 * Draws a row of luminance swatches coloured through a tone table, with each step's luminance and
 * its red, green and blue values below it. It can also write such a wedge alone as a sheet at full
 * resolution.
 */
#include "StepWedge.h"

namespace {

constexpr int kSwatchHeight = 150;
constexpr double kFontSize = 24;
constexpr double kLineHeight = 34;
constexpr int kMargin = 60;

void SetColour(cairo_t* cr, uint32_t packed)
{
    // Packed colours hold red in the low byte, then green, then blue.
    cairo_set_source_rgb(cr, (packed & 255) / 255.0, (packed >> 8 & 255) / 255.0, (packed >> 16 & 255) / 255.0);
}

}  // namespace

void DrawWedge(cairo_t* cr, const TintTable& table, double x, double y)
{
    UseLabelFont(cr, kFontSize);
    for (int k = 0; k < kWedgeSteps; ++k) {
        // Step 10 gives (2550 + 10) / 20 = 128.
        const int luminance = WedgeLuminance(k);
        const uint32_t colour = table[luminance];
        const double left = x + k * kWedgeStepWidth;
        SetColour(cr, colour);
        cairo_rectangle(cr, left, y, kWedgeStepWidth, kSwatchHeight);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0, 0, 0);
        const std::string lines[] = {"Y " + std::to_string(luminance), "R " + std::to_string(colour & 255),
                                     "G " + std::to_string(colour >> 8 & 255), "B " + std::to_string(colour >> 16 & 255)};
        for (int i = 0; i < 4; ++i)
            Label(cr, lines[i], left + 8, y + kSwatchHeight + 6 + i * kLineHeight);
    }
}

void WriteWedge(const std::string& path, SheetFormat format, const TintTable& table)
{
    // The page is 2 * 60 + 21 * 112 = 2472 units wide and 2 * 60 + 300 = 420 high.
    WriteSheet(path, format, 2 * kMargin + kWedgeSteps * kWedgeStepWidth, 2 * kMargin + kWedgeHeight, int(kSheetDpi),
               [&](cairo_t* cr) { DrawWedge(cr, table, kMargin, kMargin); });
}
