#pragma once
// A page drawn with cairo, written as a picture file (PNG, TIFF, JPEG) or as a PDF with vector
// text. The drawing is in pixels at kSheetDpi; a PDF page has the same size in points.
#include <cairo.h>

#include <functional>
#include <optional>
#include <string>

enum class SheetFormat { Png, Tiff, Jpeg, Pdf };

inline constexpr double kSheetDpi = 300;

// The format the file's extension names, among those a sheet is written in; nothing for others.
std::optional<SheetFormat> SheetFormatFor(const std::string& path);

// Draws the page on a context whose unit is one pixel at kSheetDpi, the page white beforehand.
using SheetDrawing = std::function<void(cairo_t*)>;

// Writes the page of width x height pixels to the named file through the file writers
// (whole or not at all). A raster page records its resolution. Raises the writers' errors, and
// std::runtime_error with cairo's words when cairo fails.
void WriteSheet(const std::string& path, SheetFormat format, int width, int height, const SheetDrawing& draw);

// The font every label is written in (the IPA fonts through fontconfig), at `size` pixels.
void UseLabelFont(cairo_t* cr, double size);

// Writes text with its top left at x, y in the current colour and font.
void Label(cairo_t* cr, const std::string& text, double x, double y);

// Writes text centred on x, its top at y.
void CentredLabel(cairo_t* cr, const std::string& text, double x, double y);
