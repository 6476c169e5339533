#pragma once
// The base of every picture kind the toolkit reads: bitmap, JPEG, icon, metafile.
#include <cstdint>
#include <span>
#include <string>

class TBitmap;

class TGraphic {
public:
    virtual ~TGraphic() = default;
    // The class name that messages use ("TBitmap", "TJPEGImage", "TIcon", "TMetafile").
    virtual const char* ClassName() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    // No pixels: the 0 x 0 bitmap of a zero-byte bitmap file, or nothing read yet.
    bool Empty() const { return Width() == 0 || Height() == 0; }
    // The bitmap this graphic can be copied into, or null when it has none (icons,
    // metafiles). A bitmap gives itself; a JPEG picture decodes once and gives its result.
    virtual const TBitmap* AsBitmap() const { return nullptr; }
};
