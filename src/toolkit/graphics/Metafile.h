#pragma once
// A metafile: an enhanced metafile or a Windows metafile with the placeable header. Only its
// header is read: metafiles are listed in the open dialog, but never drawn or turned into a
// bitmap.
#include "Graphic.h"

class TMetafile : public TGraphic {
public:
    const char* ClassName() const override { return "TMetafile"; }
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    // Recognises the header and takes the picture's size from its frame, in pixels at 96
    // dots per inch. Raises EReadError when the bytes are shorter than the header,
    // EInvalidGraphic for anything that is neither kind.
    void LoadFromBytes(std::span<const uint8_t> bytes);

private:
    int width_ = 0;
    int height_ = 0;
};
