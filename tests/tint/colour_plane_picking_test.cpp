// Picking the tint by dragging on the colour plane, with simulated mouse events.
#include "Application.h"
#include "ColourPlane.h"
#include "Desktop.h"
#include "MainWindowTest.h"

#include <QImage>
#include <QTest>
#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// Each test starts at tint (0, 0) with the window's pointer confinement routed to a recorder, so
// no test moves the real pointer.
class ColourPlanePickingTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        Application->SetDesktop(&desktop);
        // SetTint writes only the two fields, so UpdateTint follows it before any control is
        // checked.
        Probe().SetTint(0, 0);
        Probe().UpdateTint();
    }
    void TearDown() override
    {
        // Unset before the forms go, since the recorder is a member that dies with the fixture.
        Application->SetDesktop(nullptr);
        MainWindowTest::TearDown();
    }

    // Positions given to the helpers below are in the plane widget's own pixels.
    QWidget* Plane() { return Form().ImageGrade->Widget(); }
    void Press(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mousePress(Plane(), button, {}, {x, y});
    }
    void Move(int x, int y) { QTest::mouseMove(Plane(), {x, y}); }
    void Release(int x, int y, Qt::MouseButton button = Qt::LeftButton)
    {
        QTest::mouseRelease(Plane(), button, {}, {x, y});
    }
    void ExpectTint(int cb, int cr)
    {
        EXPECT_EQ(Form().Cb(), cb);
        EXPECT_EQ(Form().Cr(), cr);
        EXPECT_EQ(Form().EditCb->Text(), std::to_string(cb));
        EXPECT_EQ(Form().EditCr->Text(), std::to_string(cr));
        EXPECT_EQ(Form().Color(), TintColour(cb, cr));
    }

    // Declared before the recorder so that it is built first, as the recorder keeps a reference to
    // it.
    std::vector<std::optional<TRect>> clips;  // each ClipCursor call: the rectangle, or none
    // Records the confinements instead of holding the real pointer.
    struct ClipRecorder : TDesktop {
        explicit ClipRecorder(std::vector<std::optional<TRect>>& clips) : clips(clips) {}
        void ClipCursor(const TRect* rect) override { clips.push_back(rect ? std::optional(*rect) : std::nullopt); }
        std::vector<std::optional<TRect>>& clips;
    } desktop{clips};
};

// Near the centre, 179 and 181 still give 0 while 182 gives 1, so columns are truncated toward
// zero rather than rounded down. Positions outside the plane, such as (400, -30), still change the
// tint while the drag lasts.
TEST_F(ColourPlanePickingTest, MovesMapColumnsAndRowsWithTruncatingDivision)
{
    struct Step {
        int x, y, cb, cr;
    };
    // One drag, in order: each value passes the bars, so the previous step matters at the ends.
    const Step steps[] = {
        {180, 150, 0, 0},     {179, 150, 0, 0},     {181, 151, 0, -1},   {182, 2, 1, 126},
        {0, 1, -128, 127},    {1, 0, -127, 127},    {2, 150, -126, 0},   {358, 150, 126, 0},
        {359, 150, 127, 0},   {400, -30, 128, 127}, {-50, 150, -128, 0}, {360, 150, 127, 0},
    };
    Press(180, 150);
    for (const Step& s : steps) {
        SCOPED_TRACE("at " + std::to_string(s.x) + ", " + std::to_string(s.y));
        Move(s.x, s.y);
        ExpectTint(s.cb, s.cr);
    }
    // Only this release ends the drag begun at (180, 150); every Move above relies on it.
    Release(360, 150);
}

TEST_F(ColourPlanePickingTest, PressConfinesThePointerAndReleaseFreesIt)
{
    TFormMain& f = Form();
    Probe().SetTint(10, 20);
    Probe().UpdateTint();
    Press(50, 60);
    EXPECT_TRUE(f.Dragging());
    // The plane's top-left corner sits at client (8, 8), so the confinement is the plane's
    // rectangle in screen coordinates.
    const TPoint corner = f.ClientToScreen({8, 8});
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0], (TRect{corner.X, corner.Y, corner.X + kColourPlaneWidth, corner.Y + kColourPlaneHeight}));
    ExpectTint(10, 20);  // a press alone picks nothing

    // Junk in the edit proves the release rewrites the text rather than leaving it.
    f.EditCb->SetText("junk");
    Release(50, 60);
    EXPECT_FALSE(f.Dragging());
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[1], std::nullopt);
    ExpectTint(10, 20);  // the release shows the tint again

    // Once released, moves over the plane pick nothing.
    Move(100, 100);
    ExpectTint(10, 20);
}

TEST_F(ColourPlanePickingTest, RightOrMiddlePressAloneStartsNoDrag)
{
    for (Qt::MouseButton button : {Qt::RightButton, Qt::MiddleButton}) {
        Press(10, 10, button);
        Move(300, 200);
        Release(300, 200, button);
    }
    // Neither button confined the pointer, so no drag began for a later move to act on.
    EXPECT_FALSE(Form().Dragging());
    EXPECT_TRUE(clips.empty());
    ExpectTint(0, 0);
}

TEST_F(ColourPlanePickingTest, ReleasingTheRightButtonWhileTheLeftIsHeldEndsTheDrag)
{
    Press(180, 150);
    Press(180, 150, Qt::RightButton);  // the left button is held: this press counts too
    // Each press confines the pointer, so two rectangles are recorded.
    EXPECT_EQ(clips.size(), 2u);
    // The right button's release ends the drag, although the left is still down.
    Release(180, 150, Qt::RightButton);
    EXPECT_FALSE(Form().Dragging());
    EXPECT_EQ(clips.back(), std::nullopt);
    Move(0, 0);
    ExpectTint(0, 0);
    Release(0, 0);
}

TEST_F(ColourPlanePickingTest, APressOnAMarkerStartsNoDrag)
{
    TFormMain& f = Form();
    QWidget* client = f.ClientWidget();
    const QPoint onMarker = f.ImageArrowL->Widget()->geometry().center();
    ASSERT_TRUE(f.ImageGrade->Widget()->geometry().contains(onMarker));
    // childAt returns the topmost child, so the asserts below ensure the press lands on the marker
    // and not on the plane beneath it.
    QWidget* target = client->childAt(onMarker);
    ASSERT_EQ(target, f.ImageArrowL->Widget()) << "the marker lies above the plane";
    QTest::mousePress(target, Qt::LeftButton, {}, target->mapFrom(client, onMarker));
    QTest::mouseRelease(target, Qt::LeftButton, {}, target->mapFrom(client, onMarker));
    EXPECT_FALSE(f.Dragging());
    EXPECT_TRUE(clips.empty());
}

TEST_F(ColourPlanePickingTest, TheBottomRowKeepsMinus128OnlyWhenReachedSlowly)
{
    struct Case {
        int planeHeight;
        std::vector<int> rows;
        std::vector<int> crs;
    };
    const Case cases[] = {
        {302, {298, 299, 300, 301}, {-125, -126, -127, -128}},
        {302, {150, 301}, {0, -127}},
        {496, {492, 493, 495}, {-126, -127, -128}},
        {496, {0, 495}, {127, -127}},
    };
    TFormMain& f = Form();
    for (const Case& c : cases) {
        SCOPED_TRACE("H " + std::to_string(c.planeHeight) + " from row " + std::to_string(c.rows[0]));
        // A window 104 taller than the plane gives that plane height: 406 gives 302 and 600 gives
        // 496, as in the layout cases.
        f.SetBounds(f.Left(), f.Top(), 600, c.planeHeight + 104);
        Probe().SetTint(0, 0);
        Probe().UpdateTint();
        Press(180, 150);
        // Moving row by row reaches -128 on the last row; a jump there from row 150 or 0 stops at
        // -127.
        for (size_t i = 0; i < c.rows.size(); ++i) {
            Move(180, c.rows[i]);
            EXPECT_EQ(f.Cr(), c.crs[i]) << "row " << c.rows[i];
        }
        EXPECT_EQ(f.EditCr->Text(), std::to_string(c.crs.back()));
        Release(180, c.rows.back());
        const TPoint corner = f.ClientToScreen({8, 8});
        // The last entry is the release's null, so the one before it is the press's rectangle. It
        // uses the plane's current height, not kColourPlaneHeight.
        EXPECT_EQ(clips[clips.size() - 2],
                  (TRect{corner.X, corner.Y, corner.X + kColourPlaneWidth, corner.Y + c.planeHeight}));
    }
}

TEST_F(ColourPlanePickingTest, ThePictureIsShownPixelForPixelOrStretchedToTheHeight)
{
    TFormMain& f = Form();
    const std::vector<std::uint8_t> pixels = MakeColourPlanePixels();
    const auto source = [&](int x, int y) {
        // Three bytes per pixel, row after row, with red in the third byte.
        const std::uint8_t* p = pixels.data() + (std::size_t(y) * kColourPlaneWidth + x) * 3;
        return QColor(p[2], p[1], p[0]);
    };
    QImage shown = f.ImageGrade->Rendered().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(kColourPlaneWidth, kColourPlaneHeight));
    // Every 7th row and 11th column are compared, enough to catch a shifted or scaled picture.
    for (int y = 0; y < kColourPlaneHeight; y += 7)
        for (int x = 0; x < kColourPlaneWidth; x += 11)
            ASSERT_EQ(shown.pixelColor(x, y), source(x, y)) << x << ", " << y;

    // A 700-tall window gives 596 plane rows (700 - 104).
    f.SetBounds(f.Left(), f.Top(), 600, 700);
    shown = f.ImageGrade->Rendered().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(360, 596));
    // A smooth filter blends neighbouring bands but keeps each corner's colour.
    EXPECT_EQ(shown.pixelColor(0, 0), source(0, 0));
    // The stretched bottom-right corner matches the source's last row, 301.
    EXPECT_EQ(shown.pixelColor(359, 595), source(359, 301));
    std::set<QRgb> column;
    for (int y = 0; y < 596; ++y) column.insert(shown.pixel(100, y));
    // A column copied band by band would hold far fewer distinct colours than a smoothly stretched
    // one.
    EXPECT_GT(column.size(), 110u) << "stretched smoothly, not band by band";
}

}  // namespace
