// The main window's layout rules at the smallest and a larger size.
#include "MainWindowTest.h"
#include "ResizeLayout.h"

namespace {
// One window size and what it should give. From 600 x 406 to 800 x 600, every width-bound value
// grows by 200 (area 182 to 382, combo 145 to 345, logo 510 to 710). Every height-bound one grows
// by 194 (panel 289 to 483, grade 302 to 496).
struct LayoutCase {
    int width, height;
    int areaWidth, panelWidth, panelHeight, areaHeight, comboWidth, comboTop, logoLeft;
    int labelTop, editTop, scrollBarCbTop, gradeHeight;
};

const LayoutCase kCases[] = {
    {600, 406, 182, 184, 289, 287, 145, 336, 510, 340, 336, 312, 302},
    {800, 600, 382, 384, 483, 481, 345, 530, 710, 534, 530, 506, 496},
};

using MainWindowLayoutTest = MainWindowTest;

TEST_F(MainWindowLayoutTest, ResizeRulesPlaceTheGrowingControls)
{
    for (const LayoutCase& c : kCases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        TFormMain& f = Form();
        // Left and Top are passed back unchanged, so only the size moves. The cases run in order
        // on one window, so 800 x 600 is reached from 600 x 406.
        f.SetBounds(f.Left(), f.Top(), c.width, c.height);
        EXPECT_EQ(f.PictureAreaWidth(), c.areaWidth);
        EXPECT_EQ(f.PictureAreaHeight(), c.areaHeight);
        EXPECT_EQ(f.PanelPicture->Width(), c.panelWidth);
        EXPECT_EQ(f.PanelPicture->Height(), c.panelHeight);
        EXPECT_EQ(f.ComboBoxSample->Width(), c.comboWidth);
        EXPECT_EQ(f.ComboBoxSample->Top(), c.comboTop);
        EXPECT_EQ(f.ImageKorvel->Left(), c.logoLeft);
        for (const TControl* label : {(TControl*)f.LabelSample, (TControl*)f.LabelCb, (TControl*)f.LabelCr})
            EXPECT_EQ(label->Top(), c.labelTop);
        EXPECT_EQ(f.EditCb->Top(), c.editTop);
        EXPECT_EQ(f.EditCr->Top(), c.editTop);
        EXPECT_EQ(f.ScrollBarCb->Top(), c.scrollBarCbTop);
        EXPECT_EQ(f.ImageGrade->Height(), c.gradeHeight);
        EXPECT_EQ(f.ScrollBarCr->Height(), c.gradeHeight);
    }
}

TEST_F(MainWindowLayoutTest, NeverSmallerThanTheStoredLayout)
{
    TFormMain& f = Form();
    // A request below 600 x 406 is raised to it. The client area, 8 narrower and 27 shorter, keeps
    // the grade at 302 as in the smallest case.
    f.SetBounds(f.Left(), f.Top(), 300, 200);
    EXPECT_EQ(f.Width(), 600);
    EXPECT_EQ(f.Height(), 406);
    EXPECT_EQ(f.ClientWidth(), 592);
    EXPECT_EQ(f.ClientHeight(), 379);
    EXPECT_EQ(f.ImageGrade->Height(), 302);
}
}  // namespace
