#pragma once
// A ring-around sheet: a picture shrunk once and toned in a grid of tints around a centre one,
// a step in Cb from column to column and in Cr from row to row, each cell labelled with its
// tint, and a step wedge of the centre tint along the bottom; an A4 page at 300 dpi.
#include "SheetFile.h"
#include "Tints.h"

#include <string>

inline constexpr int kRingAroundGridDefault = 5;
inline constexpr int kRingAroundGridMax = 15;
inline constexpr int kRingAroundStepDefault = 8;
inline constexpr int kRingAroundStepMax = 64;

// A4 in units of 1/kSheetDpi inch.
inline constexpr int kSheetWidth = 2480;
inline constexpr int kSheetHeight = 3508;
// A sheet written as a picture is at this resolution, half the PDF's: a quarter of the pixels
// to encode, still fine on a screen and on paper.
inline constexpr int kRingAroundRasterDpi = 150;

struct RingAround {
    Tint centre;
    int grid = kRingAroundGridDefault;  // odd, 3..kRingAroundGridMax
    int step = kRingAroundStepDefault;  // 1..kRingAroundStepMax
    int neutralEnds = 0;                // as ToneCurve's
};

// The tint of the cell in `column` and `row` (0 .. grid - 1); it may lie off the plane.
Tint CellTint(const RingAround& sheet, int column, int row);

// Where the cells lie on the sheet, in units: each picture box's top left, and the box's size,
// all even, so that they fall on whole pixels of a sheet at half the resolution; a picture
// lies at the top of its box, centred across it, its label under it.
struct CellPlaces {
    int grid, boxWidth, boxHeight;
    int Left(int column) const;
    int Top(int row) const;
};
CellPlaces CellPlacesFor(int grid);

// The size in pixels a width x height picture is shrunk to for boxes of a page of
// `pixelsPerUnit` (PixelsPerUnit): the largest that fits with the picture's proportions,
// never larger than the picture.
struct PictureSize {
    int width, height;
};
PictureSize FitInBox(int width, int height, const CellPlaces& places, double pixelsPerUnit);

// Reads the picture and writes its sheet. Raises the readers', writers' and cairo's errors.
void WriteRingAround(const std::string& input, const std::string& sheetPath, SheetFormat format, const RingAround& sheet);
