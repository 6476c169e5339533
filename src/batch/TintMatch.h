#pragma once
// The tint of a toned picture, estimated from its pixels.
#include "Bitmap.h"
#include "Tints.h"

#include <cstdint>
#include <vector>

struct TintEstimate {
    enum class Kind {
        Exact,      // every colour of the picture lies in this tint's table, and no other tint's
        Ambiguous,  // several tints' tables hold every colour: too few pixels escape clamping
        Nearest,    // no tint gives the picture: the least-squares nearest monotone
        Unknown,    // every pixel has a clamped channel: nothing to measure
    };
    Kind kind = Kind::Unknown;
    Tint tint;                      // Exact, Nearest
    std::vector<Tint> candidates;   // Ambiguous: every tint that fits
};

// For a picture Tintara toned with a tint of the plane, that tint exactly (Exact), unless
// clamping leaves too few colours to tell it from others (Ambiguous). For any other picture,
// the tint of the plane whose monotone of the picture is nearest to it in the least-squares
// sense, over the pixels with no channel at 0 or 255 (Nearest). The bitmap must have 24 bits
// per pixel.
TintEstimate EstimateTint(const TBitmap& picture);

// How many of the picture's pixels have a colour of the tint's monotone. The bitmap must have
// 24 bits per pixel.
int64_t PixelsOfTint(const TBitmap& picture, Tint tint);
