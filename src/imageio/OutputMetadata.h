#pragma once
// What an output keeps of its picture's metadata: what its format can hold, the EXIF made to
// describe the picture written, and a warning for each part left out.
#include "ImageFormat.h"
#include "PictureRows.h"

#include <vector>

struct KeptMetadata {
    PictureMetadata metadata;
    std::vector<const char*> leftOut;  // what was left out and why: texts of FailureTexts.h
};

// The metadata an output of `format` writes for a picture of `shape` (its size as written,
// turned upright where it was): none for a bitmap file; the colour profile where it describes
// RGB pixels; the EXIF without its thumbnail (a picture of the original colours) and any other
// picture's directory, with the written picture's pixel size where it has an EXIF directory (in
// TIFF, whose own directory gives the size, without the tags of a compressed file). EXIF that
// does not read and what the format cannot hold (JPEG: a profile of more than 255 chunks, EXIF
// tags beyond one segment) are left out with a warning.
KeptMetadata MetadataForOutput(ImageFormat format, PictureMetadata metadata, const PictureShape& shape);
