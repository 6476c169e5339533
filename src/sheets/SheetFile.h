#pragma once
// A page drawn with cairo, written as a picture file (PNG, TIFF, JPEG) or as a PDF with vector
// text. The drawing is in units of 1/kSheetDpi inch: pixels of a raster page at kSheetDpi; a
// raster page at another resolution scales them, a PDF page is their size in points.
#include <cairo.h>

#include <functional>
#include <optional>
#include <string>

enum class SheetFormat { Png, Tiff, Jpeg, Pdf };

inline constexpr double kSheetDpi = 300;

// The format the file's extension names, among those a sheet is written in; nothing for others.
std::optional<SheetFormat> SheetFormatFor(const std::string& path);

// Draws the page on a context whose unit is 1/kSheetDpi inch, the page white beforehand.
using SheetDrawing = std::function<void(cairo_t*)>;

// Writes the page of width x height units to the named file through the file writers (whole or
// not at all); a raster page at `rasterDpi` (a divisor of kSheetDpi), which it records. Raises
// the writers' errors, and std::runtime_error with cairo's words when cairo fails.
void WriteSheet(const std::string& path, SheetFormat format, int width, int height, int rasterDpi,
                const SheetDrawing& draw);

// Pixels of the written page a unit: for a picture drawn at its own pixels.
double PixelsPerUnit(SheetFormat format, int rasterDpi);

// The font every label is written in (the IPA fonts through fontconfig), at `size` pixels.
void UseLabelFont(cairo_t* cr, double size);

// Writes text with its top left at x, y in the current colour and font.
void Label(cairo_t* cr, const std::string& text, double x, double y);

// Writes text centred on x, its top at y.
void CentredLabel(cairo_t* cr, const std::string& text, double x, double y);
