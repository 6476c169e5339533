#pragma once
// An icon file. Only its header is read: icons are listed in the open dialog, but never
// drawn or turned into a bitmap.
#include "Graphic.h"

class TIcon : public TGraphic {
public:
    const char* ClassName() const override { return "TIcon"; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Checks the 6-byte header (reserved, type 0 or 1, count) and takes the size of the
    // first image. Raises EReadError when the bytes are shorter than that, EInvalidGraphic
    // for any other type.
    void LoadFromBytes(std::span<const uint8_t> bytes);

private:
    int width_ = 0;
    int height_ = 0;
};
