#pragma once
// The base of every picture kind the toolkit reads: bitmap, JPEG, icon, metafile.
#include <cstdint>
#include <span>
#include <string>

class TGraphic {
public:
    virtual ~TGraphic() = default;
    // The class name that messages use ("TBitmap", "TJPEGImage", "TIcon", "TMetafile").
    virtual const char* ClassName() const = 0;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    bool Empty() const { return Width() == 0 || Height() == 0; }
    // Reads the whole file content; throws a toolkit Exception when it is not valid.
    virtual void LoadFromBytes(std::span<const uint8_t> bytes) = 0;
};
