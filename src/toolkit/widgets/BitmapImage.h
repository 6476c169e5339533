#pragma once
// Shows a toolkit bitmap through Qt.
#include <QImage>
#include <QPixmap>

class TBitmap;

// A QImage of the bitmap's pixels. Depths that Qt reads as they are (1, 8, 24 and 32 bits
// with the usual masks) are wrapped without copying and are valid while the bitmap's rows are;
// other depths are converted.
QImage ToQImage(const TBitmap& bitmap);

// A button glyph: the colour of the bottom-left pixel is transparent.
QPixmap GlyphPixmap(const TBitmap& bitmap);
