#pragma once
// The layouts' pixels (Qt's device-independent pixels) and the screen's device pixels. Logical
// pixel x covers the device pixels from x * ratio up to (x + 1) * ratio; a device pixel's place
// comes back as device / ratio, which the controls round down to the logical pixel that holds it.
#include "Classes.h"

#include <cmath>

// The first device pixel that lies at or after the logical edge x: about x * ratio rounded up,
// settled with the very division Qt makes, device / ratio, so that a product that floating
// point puts a hair off a whole number cannot take or lose a pixel at the edge.
inline int DeviceEdge(int x, double ratio)
{
    int n = int(std::ceil(x * ratio));
    while (std::floor((n - 1) / ratio) >= x) --n;
    while (std::floor(n / ratio) < x) ++n;
    return n;
}

// The device pixels that lie in the logical rectangle: every logical pixel of it keeps at
// least one of them (for ratios of 1 and more), and no device pixel outside it is taken.
inline TRect DeviceRect(const TRect& logical, double ratio)
{
    return {DeviceEdge(logical.Left, ratio), DeviceEdge(logical.Top, ratio), DeviceEdge(logical.Right, ratio),
            DeviceEdge(logical.Bottom, ratio)};
}
