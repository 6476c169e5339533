// Where a window opens: its stored rectangle when the screens show it whole, otherwise moved the
// least onto a screen, whole where it fits, its top-left corner on the screen where it does not.
#include "WindowPlacement.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Rectangles in failures as their place and size.
void PrintTo(const TRect& r, std::ostream* out)
{
    *out << r.Left << "," << r.Top << " " << r.Width() << " x " << r.Height();
}

namespace {

TRect At(int left, int top, int width, int height) { return {left, top, left + width, top + height}; }

// The first start's window: the stored layout's place and its smallest size.
const TRect kFirstStart = At(204, 375, 600, 406);

// Two common screens at Qt's scale factors 1, 1.5 and 2, as areas of logical pixels.
TEST(WindowPlacement, OpensWholeOnAScaledScreenWhereItFits)
{
    // A place stored on a larger screen, with a larger window.
    const TRect stored = At(1100, 560, 800, 500);
    struct Case {
        const char* what;
        TRect area;
        TRect firstStart, storedPlace;
    };
    const Case cases[] = {
        {"1920 x 1080 at 1", At(0, 0, 1920, 1080), kFirstStart, stored},
        {"1920 x 1080 at 1.5", At(0, 0, 1280, 720), At(204, 314, 600, 406), At(480, 220, 800, 500)},
        {"1920 x 1080 at 2", At(0, 0, 960, 540), At(204, 134, 600, 406), At(160, 40, 800, 500)},
        {"1366 x 768 at 1", At(0, 0, 1366, 768), At(204, 362, 600, 406), At(566, 268, 800, 500)},
        {"1366 x 768 at 1.5", At(0, 0, 911, 512), At(204, 106, 600, 406), At(111, 12, 800, 500)},
        // Too low for the window: its top at the screen's; where it is too narrow as well, its
        // left too.
        {"1366 x 768 at 2", At(0, 0, 683, 384), At(83, 0, 600, 406), At(0, 0, 800, 500)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OnScreenPlace(kFirstStart, {c.area}), c.firstStart) << c.what << ", first start";
        EXPECT_EQ(OnScreenPlace(stored, {c.area}), c.storedPlace) << c.what << ", stored place";
    }
}

TEST(WindowPlacement, KeepsAWindowShownWholeAndMovesAnyOtherTheLeast)
{
    const std::vector<TRect> one = {At(0, 0, 1280, 1024)};
    // A screen with a panel along its top and one along its left.
    const std::vector<TRect> panels = {At(64, 32, 1856, 1048)};
    // A big screen on the left and a smaller one on its right, their tops aligned.
    const std::vector<TRect> two = {At(0, 0, 1920, 1080), At(1920, 0, 1280, 1024)};
    // The same two screens, the smaller one on the left and lower down.
    const std::vector<TRect> lower = {At(-1280, 200, 1280, 1024), At(0, 0, 1920, 1080)};
    struct Case {
        const char* what;
        TRect window;
        const std::vector<TRect>& areas;
        TRect expected;
    };
    const Case cases[] = {
        {"on the screen", kFirstStart, one, kFirstStart},
        {"touching the bottom-right corner", At(680, 618, 600, 406), one, At(680, 618, 600, 406)},
        {"one pixel past the right edge", At(681, 300, 600, 406), one, At(680, 300, 600, 406)},
        {"one pixel past the bottom edge", At(300, 619, 600, 406), one, At(300, 618, 600, 406)},
        {"its title bar seen, the rest below the screen", At(0, 900, 800, 600), one, At(0, 424, 800, 600)},
        {"one pixel above the screen", At(300, -1, 600, 406), one, At(300, 0, 600, 406)},
        {"off to the top left", At(-900, -700, 600, 406), one, At(0, 0, 600, 406)},
        {"far off to the bottom right", At(2500, 1500, 600, 406), one, At(680, 618, 600, 406)},
        {"under the panels", At(10, 10, 600, 406), panels, At(64, 32, 600, 406)},
        {"across two screens", At(1870, 20, 600, 406), two, At(1870, 20, 600, 406)},
        {"across two screens, below the smaller", At(1870, 700, 600, 406), two, At(1870, 618, 600, 406)},
        {"below the smaller screen", At(2100, 1050, 600, 406), two, At(2100, 618, 600, 406)},
        {"left of both screens, nearer the first", At(-2000, 500, 600, 406), two, At(0, 500, 600, 406)},
        {"in the gap above the lower screen", At(-700, 50, 600, 406), lower, At(-700, 200, 600, 406)},
        {"wider than either screen, across both", At(-1000, 300, 2400, 600), lower, At(-1000, 300, 2400, 600)},
        {"wider than either screen, below both", At(-1000, 900, 2400, 600), lower, At(-1000, 480, 2400, 600)},
        {"no screens known", At(5000, 5000, 600, 406), {}, At(5000, 5000, 600, 406)},
    };
    for (const Case& c : cases) EXPECT_EQ(OnScreenPlace(c.window, c.areas), c.expected) << c.what;
}

TEST(WindowPlacement, KeepsTheTopLeftCornerOnTheScreenWhenTheWindowIsLarger)
{
    const std::vector<TRect> laptop = {At(0, 0, 1366, 740)};
    const std::vector<TRect> two = {At(0, 0, 1920, 1080), At(1920, 0, 1280, 1024)};
    struct Case {
        const char* what;
        TRect window;
        const std::vector<TRect>& areas;
        TRect expected;
    };
    const Case cases[] = {
        {"taller, below the screen", At(300, 600, 600, 800), laptop, At(300, 0, 600, 800)},
        {"taller, already at the top", At(300, 0, 600, 800), laptop, At(300, 0, 600, 800)},
        {"wider and taller, far off", At(2400, 300, 1700, 1000), laptop, At(0, 0, 1700, 1000)},
        {"wider, off to the left", At(-500, 100, 1400, 600), laptop, At(0, 100, 1400, 600)},
        {"taller than either screen, on the smaller", At(2000, 100, 800, 1100), two, At(2000, 0, 800, 1100)},
    };
    for (const Case& c : cases) EXPECT_EQ(OnScreenPlace(c.window, c.areas), c.expected) << c.what;
}

}  // namespace
