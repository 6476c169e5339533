// The tint and the controls that show it: markers, edit boxes, scroll bars and window colour,
// with the bars' clamping fed back into the tint.
#include "MainWindowTest.h"

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>

namespace {

using TintStateTest = MainWindowTest;

// Types a text into an edit box and presses Enter in it.
void Enter(TEdit* edit, const std::string& text)
{
    // Setting the text alone commits nothing; Enter in the box makes it take the value.
    edit->SetText(text);
    QTest::keyClick(edit->Widget(), Qt::Key_Return);
}

// The window shown and active, so that the focus can move between its controls.
void ShowActive(TFormMain& f)
{
    f.Show();
    // The client widget's top-level window is activated, so focus moves between its controls raise
    // focus-out.
    QWidget* window = f.ClientWidget()->window();
    QApplication::setActiveWindow(window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

// The markers sit around the picked pixel (xv, yv). Left and right arrows are 8 left and 15 right,
// both 7 down; up and down arrows are 7 right, 8 above and 15 below. For example, xv 180 puts the
// left arrow at 172 and the right at 195.
void ExpectMarkersAt(TFormMain& f, int xv, int yv)
{
    EXPECT_EQ(f.ImageArrowL->Left(), xv - 8);
    EXPECT_EQ(f.ImageArrowL->Top(), yv + 7);
    EXPECT_EQ(f.ImageArrowR->Left(), xv + 15);
    EXPECT_EQ(f.ImageArrowR->Top(), yv + 7);
    EXPECT_EQ(f.ImageArrowU->Left(), xv + 7);
    EXPECT_EQ(f.ImageArrowU->Top(), yv - 8);
    EXPECT_EQ(f.ImageArrowD->Left(), xv + 7);
    EXPECT_EQ(f.ImageArrowD->Top(), yv + 15);
}

// The tint, both edit boxes and the window colour must agree, with the colour computed by
// TintColour.
void ExpectShown(TFormMain& f, int cb, int cr)
{
    EXPECT_EQ(f.Cb(), cb);
    EXPECT_EQ(f.Cr(), cr);
    EXPECT_EQ(f.EditCb->Text(), std::to_string(cb));
    EXPECT_EQ(f.EditCr->Text(), std::to_string(cr));
    EXPECT_EQ(f.Color(), TintColour(cb, cr));
}

TEST_F(TintStateTest, FirstStartClampsTheStoredDefaultThroughTheCrBar)
{
    TFormMain& f = Form();
    // The Cr bar's position is minus Cr, so its top end 127 reads back as Cr -127; the markers
    // land at the plane's left column.
    ExpectShown(f, -128, -127);
    EXPECT_EQ(f.Color(), RGB(13, 255, 0));
    EXPECT_EQ(f.ScrollBarCb->Position(), -128);
    EXPECT_EQ(f.ScrollBarCr->Position(), 127);
    ExpectMarkersAt(f, 0, 299);
}

// From these cases, xv = 360 (Cb + 128) / 256 and yv = H (127 - Cr) / 256, each truncated toward
// zero. Cb -1 gives 360 x 127 / 256 = 178.6, so 178; H 496 with Cr 0 gives 246.06, so 246.
TEST_F(TintStateTest, MarkersPointAtThePickedPixelWithTruncatingDivision)
{
    struct Case {
        int cb, cr, planeHeight, xv, yv;
    };
    const Case cases[] = {
        {-128, 127, 302, 0, 0},    {0, 0, 302, 180, 149},   {127, -127, 302, 358, 299},
        {-1, 1, 302, 178, 148},    {1, -1, 302, 181, 151},  {0, 0, 496, 180, 246},
        {-127, -127, 496, 1, 492},
    };
    TFormMain& f = Form();
    for (const Case& c : cases) {
        SCOPED_TRACE("Cb " + std::to_string(c.cb) + " Cr " + std::to_string(c.cr) + " H " +
                     std::to_string(c.planeHeight));
        // A form height of plane height + 104 yields that plane height, which the assert confirms.
        f.SetBounds(f.Left(), f.Top(), 600, c.planeHeight + 104);
        ASSERT_EQ(f.ImageGrade->Height(), c.planeHeight);
        Probe().SetTint(c.cb, c.cr);
        Probe().UpdateTint();
        ExpectShown(f, c.cb, c.cr);
        ExpectMarkersAt(f, c.xv, c.yv);
        EXPECT_EQ(f.ScrollBarCb->Position(), c.cb);
        // The Cr bar's position is minus Cr, so moving its thumb down lowers Cr.
        EXPECT_EQ(f.ScrollBarCr->Position(), -c.cr);
    }
}

// Entered values pass through the bar, whose clamped position comes back into the tint, but only
// if the bar moves. Cr -128 puts the bar at 128, which clamps to 127 and gives Cr -127. With the
// bar already at 127 nothing runs, so -128 stays.
TEST_F(TintStateTest, EnteredValuesPassThroughTheBarsClamping)
{
    struct Case {
        const char* what;
        int cb, cr;  // the tint before
        bool inCr;
        const char* text;
        int wantCb, wantCr;
    };
    const Case cases[] = {
        {"Cb 200, bar inside", 0, 0, false, "200", 127, 0},
        {"Cb 200, bar at its end", 127, 0, false, "200", 200, 0},
        {"Cb -300, bar inside", 5, 0, false, "-300", -128, 0},
        {"Cr -128, bar inside", 0, 0, true, "-128", 0, -127},
        {"Cr -128, bar at its bottom", 0, -127, true, "-128", 0, -128},
        {"Cr 200, bar inside", 0, 0, true, "200", 0, 128},
        {"Cb 12 in range", 0, 0, false, "12", 12, 0},
    };
    TFormMain& f = Form();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Probe().SetTint(c.cb, c.cr);
        Probe().UpdateTint();
        Enter(c.inCr ? f.EditCr : f.EditCb, c.text);
        ExpectShown(f, c.wantCb, c.wantCr);
    }
    // None of these texts is refused, so no message appears.
    EXPECT_TRUE(messages.empty());
}

TEST_F(TintStateTest, AValueTheBarAlreadyShowsStaysOutOfRangeAndOffThePlane)
{
    TFormMain& f = Form();
    Probe().SetTint(127, 0);
    Probe().UpdateTint();
    Enter(f.EditCb, "200");
    ExpectShown(f, 200, 0);
    EXPECT_EQ(f.ScrollBarCb->Position(), 127);
    // Cb 200 gives xv = 360 x 328 / 256 = 461.25, so 461, and the left arrow sits at 461 - 8.
    EXPECT_EQ(f.ImageArrowL->Left(), 453);

    Probe().SetTint(-128, 0);
    Probe().UpdateTint();
    Enter(f.EditCb, "-129");
    ExpectShown(f, -129, 0);
    EXPECT_EQ(f.ImageArrowL->Left(), -9);  // xv = -360 / 256 truncates to -1
}

TEST_F(TintStateTest, CrBarThumbAtTheTopPointsOneRowAboveThePlane)
{
    TFormMain& f = Form();
    Probe().SetTint(0, 0);
    Probe().UpdateTint();
    // Home puts the Cr bar at -128, making Cr 128, one past the plane's top.
    QTest::keyClick(f.ScrollBarCr->Widget(), Qt::Key_Home);
    EXPECT_EQ(f.ScrollBarCr->Position(), -128);
    ExpectShown(f, 0, 128);
    ExpectMarkersAt(f, 180, -1);  // 302 x -1 / 256 truncates to -1, not -2
}

TEST_F(TintStateTest, BarsWriteTheirPositionIntoTheTint)
{
    TFormMain& f = Form();
    Probe().SetTint(0, 0);
    Probe().UpdateTint();
    QTest::keyClick(f.ScrollBarCb->Widget(), Qt::Key_Right);
    QTest::keyClick(f.ScrollBarCr->Widget(), Qt::Key_Up);  // up raises Cr
    ExpectShown(f, 1, 1);
    QTest::keyClick(f.ScrollBarCb->Widget(), Qt::Key_End);
    QTest::keyClick(f.ScrollBarCr->Widget(), Qt::Key_End);
    // End takes each bar to 127, so the Cr bar gives Cr -127.
    ExpectShown(f, 127, -127);
    ExpectMarkersAt(f, 358, 299);
}

TEST_F(TintStateTest, TextConversionAcceptsOrRefuses)
{
    struct Case {
        const char* text;
        bool accepted;
        int value;
    };
    // Leading blanks, a plus sign, and $ or 0x hex are accepted. Trailing blanks, empty text,
    // letters, a decimal point and out-of-range numbers are refused.
    const Case cases[] = {
        {" 12", true, 12},   {"+5", true, 5},   {"$1F", true, 31},  {"0x1F", true, 31},
        {"-7", true, -7},    {"12 ", false, 0}, {"", false, 0},     {"abc", false, 0},
        {"1.5", false, 0},   {"99999999999", false, 0},
    };
    TFormMain& f = Form();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        Probe().SetTint(3, 4);
        Probe().UpdateTint();
        messages.clear();
        Enter(f.EditCb, c.text);
        if (c.accepted) {
            EXPECT_TRUE(messages.empty());
            ExpectShown(f, c.value, 4);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            // A refusal shows one message: the text in quotes followed by a fixed sentence.
            EXPECT_EQ(messages[0], std::string("'") + c.text + "' は数値ではありません.");
            EXPECT_EQ(f.Cb(), 3);
            EXPECT_EQ(f.EditCb->Text(), c.text);  // the rejected text stays
            // After a refusal the bar and window colour also keep the old tint.
            EXPECT_EQ(f.ScrollBarCb->Position(), 3);
            EXPECT_EQ(f.Color(), TintColour(3, 4));
        }
    }
}

TEST_F(TintStateTest, ExitRunsWhenTheFocusMovesToAnotherControlOfTheWindow)
{
    TFormMain& f = Form();
    ShowActive(f);
    Probe().SetTint(0, 0);
    Probe().UpdateTint();

    f.EditCb->SetFocus();
    f.EditCb->SetText("40");
    EXPECT_EQ(f.Cb(), 0) << "typing alone changes nothing";
    // Moving the focus to another control of the window commits the typed 40.
    f.EditCr->SetFocus();
    EXPECT_EQ(f.Cb(), 40);

    f.EditCr->SetText("xyz");
    // Focus moving to a bar also commits, and bad text there raises the same refusal, leaving both
    // the text and Cr as they were.
    f.ScrollBarCb->Widget()->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "'xyz' は数値ではありません.");
    EXPECT_EQ(f.Cr(), 0);
    EXPECT_EQ(f.EditCr->Text(), "xyz");
}

TEST_F(TintStateTest, ExitDoesNotRunWhenAnotherWindowTakesTheFocus)
{
    TFormMain& f = Form();
    ShowActive(f);
    Probe().SetTint(0, 0);
    Probe().UpdateTint();
    f.EditCb->SetFocus();
    f.EditCb->SetText("40");

    // A separate top-level widget with StrongFocus can take the focus away from the form.
    QWidget other;
    other.setFocusPolicy(Qt::StrongFocus);
    other.show();
    QApplication::setActiveWindow(&other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_EQ(f.Cb(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(TintStateTest, UpdatesShowTheFieldsEvenWhenNoBarMoves)
{
    TFormMain& f = Form();
    Probe().SetTint(10, 20);
    Probe().UpdateTint();
    f.EditCb->SetText("junk");
    f.EditCr->SetText("junk");
    // Wrecking the edit boxes and colour shows that UpdateTint rewrites all three from the tint
    // even though neither bar moves.
    f.SetColor(clBlack);
    Probe().UpdateTint();
    ExpectShown(f, 10, 20);

    f.EditCr->SetText("junk");
    // UpdateCb refreshes only Cb's field, and UpdateCr only Cr's.
    Probe().UpdateCb();
    EXPECT_EQ(f.EditCr->Text(), "junk") << "UpdateCb shows Cb only";
    Probe().UpdateCr();
    EXPECT_EQ(f.EditCr->Text(), "20");
}

}  // namespace
