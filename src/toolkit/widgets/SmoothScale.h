#pragma once
// Scaling a toolkit bitmap for the screen with a smooth filter.
#include <QImage>
#include <QSize>

class TBitmap;

// The bitmap scaled to `target` with a smooth filter, as 32-bit rows of its own. Shrinking makes
// each pixel the mean of its footprint in one pass over the rows, without a 32-bit copy of the
// whole picture, shared out to the processors for a large picture; growing (in either
// direction) is left to Qt's smooth filter; at its own size the bitmap is copied.
QImage SmoothScaled(const TBitmap& bitmap, QSize target);
