#pragma once
// A step wedge: 21 steps of luminance from 0 to 255, each in the colour a tone table gives it,
// each labelled with its luminance and its red, green and blue.
#include "ColourRule.h"
#include "SheetFile.h"

#include <string>

inline constexpr int kWedgeSteps = 21;

// Step k's luminance: k * 255 / 20 rounded, halves up.
constexpr int WedgeLuminance(int step)
{
    return (step * 255 + 10) / 20;
}

// The wedge's size in units (pixels at kSheetDpi): its steps side by side, the labels under them.
inline constexpr int kWedgeStepWidth = 112;
inline constexpr int kWedgeHeight = 300;

// Draws the wedge with its top left at x, y.
void DrawWedge(cairo_t* cr, const TintTable& table, double x, double y);

// Writes the wedge alone, with a margin, to the named file; a raster one at kSheetDpi.
void WriteWedge(const std::string& path, SheetFormat format, const TintTable& table);
