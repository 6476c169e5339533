#pragma once
// Shows a toolkit bitmap through Qt.
#include <QImage>
#include <QPixmap>

class TBitmap;

// A QImage of the bitmap's pixels. Depths that Qt reads as they are (1, 8, 24 and 32 bits
// with the usual masks) are wrapped without copying and are valid while the bitmap's rows are;
// other depths are converted.
QImage ToQImage(const TBitmap& bitmap);

// The bitmap scaled to `target` with a smooth filter, as 32-bit rows of its own. Shrinking makes
// each pixel the mean of its footprint in one pass over the rows, without a 32-bit copy of the
// whole picture, shared out to the processors for a large picture; growing (in either
// direction) is left to Qt's smooth filter; at its own size the bitmap is copied.
QImage SmoothScaled(const TBitmap& bitmap, QSize target);

// A button glyph: the colour of the bottom-left pixel is transparent.
QPixmap GlyphPixmap(const TBitmap& bitmap);
