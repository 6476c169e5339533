#pragma once
// Where a top-level window opens so that the user can reach it. A stored place may come from a
// larger screen, another arrangement of screens or another scale, and would put the window
// where nobody can see or move it.
#include "Classes.h"

#include <vector>

// How much of the window's top edge (its title bar) must lie on one screen for the window to
// stay where it is; a smaller window needs its whole width or height there.
inline constexpr int kReachableTitleWidth = 100;
inline constexpr int kReachableTitleHeight = 20;

// The window's outer rectangle as it should open, given the screens' available areas (the
// screens less their panels and docks). The window keeps its rectangle while enough of its top
// edge lies on one area; otherwise it moves onto the area nearest to its centre, shrunk to fit
// that area but never below `minimum`, and as little as it can be moved.
TRect ReachablePlace(const TRect& window, const std::vector<TRect>& areas, TPoint minimum);
