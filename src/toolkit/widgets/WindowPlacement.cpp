#include "WindowPlacement.h"

#include <algorithm>
#include <cstdint>

namespace {
bool TitleBarOn(const TRect& window, const TRect& area)
{
    const int width = std::min(window.Width(), kReachableTitleWidth);
    const int height = std::min(window.Height(), kReachableTitleHeight);
    const int across = std::min(window.Right, area.Right) - std::max(window.Left, area.Left);
    const int down = std::min(window.Top + height, area.Bottom) - std::max(window.Top, area.Top);
    return across >= width && down >= height;
}

// How far a point lies from the nearest pixel of an area, squared.
int64_t DistanceSquared(TPoint point, const TRect& area)
{
    const auto gap = [](int at, int low, int high) -> int64_t {
        return at < low ? low - at : at >= high ? at - (high - 1) : 0;
    };
    const int64_t dx = gap(point.X, area.Left, area.Right), dy = gap(point.Y, area.Top, area.Bottom);
    return dx * dx + dy * dy;
}

// The start of a span of `size` moved the least into [low, high); its low end wins when the
// span is longer.
int Within(int start, int size, int low, int high)
{
    return std::max(low, std::min(start, high - size));
}
}  // namespace

TRect ReachablePlace(const TRect& window, const std::vector<TRect>& areas, TPoint minimum)
{
    if (areas.empty() || std::any_of(areas.begin(), areas.end(), [&](const TRect& a) { return TitleBarOn(window, a); }))
        return window;
    const TPoint centre{window.Left + window.Width() / 2, window.Top + window.Height() / 2};
    const TRect& area = *std::min_element(areas.begin(), areas.end(), [&](const TRect& a, const TRect& b) {
        return DistanceSquared(centre, a) < DistanceSquared(centre, b);
    });
    const int width = std::max(std::min(window.Width(), area.Width()), minimum.X);
    const int height = std::max(std::min(window.Height(), area.Height()), minimum.Y);
    const int left = Within(window.Left, width, area.Left, area.Right);
    const int top = Within(window.Top, height, area.Top, area.Bottom);
    return {left, top, left + width, top + height};
}
