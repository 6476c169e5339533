#pragma once
// Where a top-level window opens so that the user can see and reach all of it. A stored place
// may come from a larger screen, another arrangement of screens or another scale, and would put
// part of the window where nobody can see it.
#include "Classes.h"

#include <vector>

// The window's outer rectangle as it should open, given the screens' available areas (the
// screens less their panels and docks), all in the same pixels. A window that the areas show
// whole keeps its place. Any other moves as little as it must to be shown whole: onto one area,
// or along one side where areas side by side show the rest. One larger than every area goes
// onto the area nearest to its centre, its top-left corner at the area's own along each side
// that is too long, so that its title bar and as much of it as the area holds are seen. Its
// size never changes.
TRect OnScreenPlace(const TRect& window, const std::vector<TRect>& areas);
