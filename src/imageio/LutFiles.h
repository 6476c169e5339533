#pragma once
// A tint as a colour lookup table that other programs apply: a .cube 3D LUT, or a Hald CLUT
// picture (PNG or TIFF) with one entry for every 8-bit colour.
#include "ColourRule.h"
#include "FileTarget.h"
#include "ImageFormat.h"

#include <optional>
#include <string>
#include <string_view>

enum class LutKind { Cube, Hald };

// The kind of table an extension (without its dot, in any case) names: cube; png, tif, tiff.
std::optional<LutKind> LutKindForExtension(std::string_view extension);

// The points a side of a .cube file: 33 unless asked, from 2 to 256.
inline constexpr int kDefaultCubeSize = 33;
inline constexpr int kLeastCubeSize = 2;
inline constexpr int kMostCubeSize = 256;

// A Hald CLUT of level 16 holds 256 points a side, one for each 8-bit value, in a picture of
// 4096 x 4096 pixels: so applied to an 8-bit picture it looks every colour up exactly.
inline constexpr int kHaldLevel = 16;

// The .cube text: TITLE, LUT_3D_SIZE, DOMAIN_MIN and DOMAIN_MAX, then size^3 points, red
// varying fastest, each the table's colour at the luminance of the grid colour nearest in 8 bits.
std::string CubeText(const TintTable& table, int size, const std::string& title);

// Writes the .cube file whole (FileWriters.h).
void WriteCubeLut(const OutputPath& output, const TintTable& table, int size, const std::string& title);

// Writes the Hald CLUT of level 16 as a PNG or TIFF file: the identity Hald picture, entry i =
// red + 256 green + 65536 blue at pixel (i mod 4096, i / 4096), toned as the command tones
// pictures.
void WriteHaldClut(const OutputPath& output, ImageFormat format, const TintTable& table);
