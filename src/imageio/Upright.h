#pragma once
// A picture turned upright as its orientation says.
#include "PictureRows.h"

#include <memory>

// The source itself when its orientation is 1; otherwise a source of the turned picture, with
// orientation 1 (in its EXIF data too). Turning needs the whole picture: it is gathered first.
std::unique_ptr<RowSource> Upright(std::unique_ptr<RowSource> source);
