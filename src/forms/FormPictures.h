#pragma once
// The pictures stored with the forms: button glyphs, the logo, the marker strokes and the
// program icon, compiled in as resources and read with the toolkit's bitmap reader.
#include "Bitmap.h"

#include <string>

// Reads pictures/<name> from the resources (for example "open.bmp").
TBitmap FormPicture(const std::string& name);
