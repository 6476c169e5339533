#include "WindowPlacement.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>

namespace {
bool Holds(const TRect& area, TPoint point)
{
    return point.X >= area.Left && point.X < area.Right && point.Y >= area.Top && point.Y < area.Bottom;
}

// Whether every pixel of the window lies on one of the areas. The areas' edges cut the window
// into cells that each lie wholly inside or wholly outside every area, so one pixel of each cell
// tells.
bool ShownWhole(const TRect& window, const std::vector<TRect>& areas)
{
    std::set<int> xs{window.Left}, ys{window.Top};
    for (const TRect& a : areas) {
        for (int x : {a.Left, a.Right})
            if (x > window.Left && x < window.Right) xs.insert(x);
        for (int y : {a.Top, a.Bottom})
            if (y > window.Top && y < window.Bottom) ys.insert(y);
    }
    return std::all_of(xs.begin(), xs.end(), [&](int x) {
        return std::all_of(ys.begin(), ys.end(), [&](int y) {
            return std::any_of(areas.begin(), areas.end(), [&](const TRect& a) { return Holds(a, {x, y}); });
        });
    });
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

TRect MovedTo(const TRect& window, int left, int top)
{
    return {left, top, left + window.Width(), top + window.Height()};
}

// How far a window moves, squared.
int64_t MoveSquared(const TRect& from, const TRect& to)
{
    const int64_t dx = to.Left - from.Left, dy = to.Top - from.Top;
    return dx * dx + dy * dy;
}
}  // namespace

TRect OnScreenPlace(const TRect& window, const std::vector<TRect>& areas)
{
    if (areas.empty() || ShownWhole(window, areas)) return window;
    // The least move that shows it whole: onto one area, or along one side only where areas
    // beside each other show the rest.
    std::optional<TRect> best;
    for (const TRect& area : areas) {
        const int left = Within(window.Left, window.Width(), area.Left, area.Right);
        const int top = Within(window.Top, window.Height(), area.Top, area.Bottom);
        for (const TRect& place :
             {MovedTo(window, left, top), MovedTo(window, left, window.Top), MovedTo(window, window.Left, top)})
            if (ShownWhole(place, areas) && (!best || MoveSquared(window, place) < MoveSquared(window, *best)))
                best = place;
    }
    if (best) return *best;
    // Larger than every area: onto the one nearest to its centre, starting at its edge.
    const TPoint centre{window.Left + window.Width() / 2, window.Top + window.Height() / 2};
    const TRect& area = *std::min_element(areas.begin(), areas.end(), [&](const TRect& a, const TRect& b) {
        return DistanceSquared(centre, a) < DistanceSquared(centre, b);
    });
    return MovedTo(window, Within(window.Left, window.Width(), area.Left, area.Right),
                   Within(window.Top, window.Height(), area.Top, area.Bottom));
}
