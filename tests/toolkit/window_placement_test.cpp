// Where a window opens: its stored rectangle, or moved onto the nearest screen when too little of
// its title bar would be seen.
#include "WindowPlacement.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TRect At(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

TEST(WindowPlacement, KeepsAReachableWindowAndMovesAnUnreachableOne)
{
    const TPoint minimum{600, 406};
    const std::vector<TRect> one = {At(0, 0, 1280, 1024)};
    // A laptop with a panel along the bottom.
    const std::vector<TRect> laptop = {At(0, 0, 1366, 740)};
    // A big screen on the left and a smaller one on its right, their tops aligned.
    const std::vector<TRect> two = {At(0, 0, 1920, 1080), At(1920, 0, 1280, 1024)};
    struct Case {
        const char* what;
        TRect window;
        const std::vector<TRect>& areas;
        TRect expected;
    };
    const Case cases[] = {
        {"on the screen", At(204, 375, 600, 406), one, At(204, 375, 600, 406)},
        {"far off the screen", At(2500, 1500, 600, 406), one, At(680, 618, 600, 406)},
        {"off to the top left", At(-900, -700, 600, 406), one, At(0, 0, 600, 406)},
        {"100 x 20 of the title bar at the right edge", At(1180, 1004, 600, 406), one, At(1180, 1004, 600, 406)},
        {"99 pixels of the title bar at the right edge", At(1181, 300, 600, 406), one, At(680, 300, 600, 406)},
        {"19 rows of the title bar at the bottom", At(300, 1005, 600, 406), one, At(300, 618, 600, 406)},
        {"the title bar's top row above the screen", At(300, -1, 600, 406), one, At(300, 0, 600, 406)},
        {"hanging out at the bottom, title bar seen", At(0, 900, 800, 600), one, At(0, 900, 800, 600)},
        {"a big monitor's place on a laptop", At(2400, 300, 1700, 1000), laptop, At(0, 0, 1366, 740)},
        {"shrunk to the area, never below the minimum", At(3000, 3000, 900, 900), {At(0, 0, 640, 380)},
         At(0, 0, 640, 406)},
        {"its title bar across two screens", At(1870, 20, 600, 406), two, At(1870, 20, 600, 406)},
        {"below the smaller screen", At(2100, 1050, 600, 406), two, At(2100, 618, 600, 406)},
        {"left of both screens, nearer the first", At(-2000, 500, 600, 406), two, At(0, 500, 600, 406)},
        {"no screens known", At(5000, 5000, 600, 406), {}, At(5000, 5000, 600, 406)},
    };
    for (const Case& c : cases) EXPECT_EQ(ReachablePlace(c.window, c.areas, minimum), c.expected) << c.what;
}

TEST(WindowPlacement, ASmallWindowNeedsOnlyItsOwnWidthAndHeightOnAScreen)
{
    const std::vector<TRect> one = {At(0, 0, 1280, 1024)};
    EXPECT_EQ(ReachablePlace(At(1200, 1010, 80, 14), one, {0, 0}), At(1200, 1010, 80, 14));
    EXPECT_EQ(ReachablePlace(At(1201, 1010, 80, 14), one, {0, 0}), At(1200, 1010, 80, 14));
}

}  // namespace
