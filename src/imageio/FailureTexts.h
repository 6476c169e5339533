#pragma once
// imageio's own failure texts, in English words. Translatable marks them for xgettext, which
// collects them into the command's catalogue; the command says them in the user's language
// (batch/FailureText.cpp), keeping what follows one (a library's own words) as it is.

constexpr const char* Translatable(const char* english) { return english; }

// A file whose content shows no format, named with the extension of one the window does not read.
inline constexpr const char* kContentOfNoFormat =
    Translatable("the content is of no picture format read here, whatever the extension says");
// exiv2 could not add the EXIF data to a TIFF file; ": " and exiv2's words follow.
inline constexpr const char* kTiffExifNotAdded = Translatable("TIFF: the EXIF data cannot be added");
// libwebp could not encode the picture.
inline constexpr const char* kWebpNotEncoded = Translatable("WebP: the picture cannot be encoded");
// A picture wider or taller than a WebP file holds; ": " and its width and height follow.
inline constexpr const char* kWebpTooLarge = Translatable("WebP: a WebP file holds at most 16383 pixels a side");

// Warnings on metadata an output leaves out.
inline constexpr const char* kExifDamaged = Translatable("the EXIF data are damaged and were left out");
inline constexpr const char* kExifTagsTooLarge =
    Translatable("EXIF tags that do not fit in the 64 KB of a JPEG file's EXIF were left out");
inline constexpr const char* kIccTooLargeForJpeg =
    Translatable("the colour profile is too large for a JPEG file and was left out");
