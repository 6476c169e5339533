#pragma once
// A picture holding one graphic of the kind its file's extension chose, as an image control
// holds it: the source picture read from a file, or the preview bitmap.
#include "Bitmap.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

enum class PictureKind { Unknown, Bitmap, Jpeg, Icon, Metafile };

// The kind read for a file extension given without its dot, in any case: bmp, jpg, jpeg,
// ico, emf, wmf; Unknown for anything else.
PictureKind PictureKindForExtension(std::string_view extension);

// The extension of a path's file name, without the dot, as written; empty when it has none.
std::string FileExtension(std::string_view path);

// The bytes of a picture file of a known kind: the headers first, then no more of the file than
// its picture can need, so that a huge file (a sparse one, or one with a long tail) is neither
// read nor held beyond its picture. Raises EFOpenError for what is no regular file, and the
// not-enough-memory error for more than the largest picture held can need.
std::vector<uint8_t> ReadPictureBytes(const std::string& path, PictureKind kind);

class TPicture {
public:
    // Chooses the kind by extension, reads the file and only then replaces the held graphic,
    // so a failure keeps the previous one. Pictures are held as they are for a
    // screen of the given depth. Raises EInvalidGraphic for an unknown extension, EFOpenError
    // when the file cannot be opened, and the reader's failures.
    void LoadFromFile(const std::string& path, int screenBitsPerPixel);
    // The same for a file of a known kind (not Unknown), whatever its name. A bitmap's rows are
    // read from the file straight into the picture.
    void LoadFromFile(const std::string& path, PictureKind kind, int screenBitsPerPixel);
    // The same for a file's bytes of a known kind (not Unknown).
    void LoadFromBytes(std::span<const uint8_t> bytes, PictureKind kind, int screenBitsPerPixel);
    // The same, a JPEG picture keeping the given bytes instead of a copy of them.
    void LoadFromBytes(std::vector<uint8_t>&& bytes, PictureKind kind, int screenBitsPerPixel);

    // What reading the held graphic met and made good, the rest filled as the window shows it:
    // the cause of a bitmap's data ending early or of an empty file, or the first warning of a
    // JPEG picture's decoding (known once its bitmap was asked for); empty when there was none.
    std::string Warning() const;

    // The held graphic; null before anything was read or assigned.
    TGraphic* Graphic() const { return graphic_.get(); }
    // The held bitmap. A graphic of another kind (or none) is first replaced by an empty
    // bitmap.
    TBitmap& Bitmap();
    // Makes this picture's bitmap a copy of the source's graphic (an empty bitmap when the
    // source holds none). Raises EConvertError for a graphic that has no bitmap, and the
    // graphic's own failures (a JPEG that does not decode); the bitmap is then unchanged.
    void Assign(const TPicture& source);

private:
    std::unique_ptr<TGraphic> graphic_;
    std::string warning_;  // the bitmap reader's
};
