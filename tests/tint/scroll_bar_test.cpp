// The scroll bar's position setter and the user's actions that go through it.
#include "ScrollBar.h"

#include <QApplication>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Each test gets a horizontal bar over -128 to 127 on a shown 400 x 400 parent; seen records every
// position the change handler observes.
class ScrollBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // QApplication needs argc and argv to stay valid for its whole life, hence the statics,
        // and it is created only once, by the first test to run.
        static int argc = 1;
        static char name[] = "scroll_bar_test";
        static char* argv[] = {name, nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
        parent = std::make_unique<QWidget>();
        parent->resize(400, 400);
        bar = std::make_unique<TScrollBar>(parent.get(), TScrollBar::TScrollBarKind::sbHorizontal, -128, 127);
        bar->SetBounds(8, 8, 360, 16);
        // The handler reads Position() inside the callback, so seen records the value the bar
        // already holds when the handler runs.
        bar->OnChange = [this](TObject*) { seen.push_back(bar->Position()); };
        parent->show();
        // Waiting for exposure gives the bar real geometry, so style rectangles and synthetic
        // mouse events land on it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(parent.get()));
    }

    // Fills a style option from the bar's current state and asks its style where a sub-control
    // lies, so clicks hit the arrows, trough or thumb whatever the style's layout.
    QRect Part(QStyle::SubControl part) const
    {
        auto* widget = static_cast<QScrollBar*>(bar->Widget());
        QStyleOptionSlider option;
        option.initFrom(widget);
        option.orientation = widget->orientation();
        option.minimum = widget->minimum();
        option.maximum = widget->maximum();
        option.sliderPosition = widget->sliderPosition();
        option.sliderValue = widget->value();
        option.singleStep = widget->singleStep();
        option.pageStep = widget->pageStep();
        option.subControls = QStyle::SC_All;
        return widget->style()->subControlRect(QStyle::CC_ScrollBar, &option, part, widget);
    }

    std::unique_ptr<QWidget> parent;
    std::unique_ptr<TScrollBar> bar;
    std::vector<int> seen;  // the position each change handler read
};

// The second 5 is no change; 1000 clamps to 127; the explicit 127 is then no change; -1000 clamps
// to -128. Three calls, three handler runs.
TEST_F(ScrollBarTest, SetterClampsAndRunsTheHandlerOnlyOnAChange)
{
    bar->SetPosition(5);
    bar->SetPosition(5);
    bar->SetPosition(1000);
    bar->SetPosition(127);
    bar->SetPosition(-1000);
    EXPECT_EQ(seen, (std::vector<int>{5, 127, -128}));
    EXPECT_EQ(static_cast<QScrollBar*>(bar->Widget())->value(), -128);
}

// The nested SetPosition passes the position the bar already holds, so the handler does not run
// again and the depth never exceeds 1.
TEST_F(ScrollBarTest, HandlerRunsBeforeTheSetterReturnsAndMayReenterOnce)
{
    int depth = 0, deepest = 0;
    bar->OnChange = [&](TObject*) {
        deepest = std::max(deepest, ++depth);
        seen.push_back(bar->Position());
        bar->SetPosition(bar->Position());  // the nested update sets the same position again
        --depth;
    };
    bar->SetPosition(40);
    EXPECT_EQ(seen, (std::vector<int>{40}));
    EXPECT_EQ(deepest, 1);
}

// From 0, Right, Down and PageDown each add one and the next three each subtract one. End and Home
// then jump straight to 127 and -128, each producing a single handler call.
TEST_F(ScrollBarTest, KeysStepByOneAndHomeEndJumpInOneMove)
{
    QWidget* w = bar->Widget();
    QTest::keyClick(w, Qt::Key_Right);
    QTest::keyClick(w, Qt::Key_Down);
    QTest::keyClick(w, Qt::Key_PageDown);
    QTest::keyClick(w, Qt::Key_Left);
    QTest::keyClick(w, Qt::Key_Up);
    QTest::keyClick(w, Qt::Key_PageUp);
    QTest::keyClick(w, Qt::Key_End);
    QTest::keyClick(w, Qt::Key_Home);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 2, 1, 0, 127, -128}));
}

TEST_F(ScrollBarTest, ArrowButtonsAndTroughClicksMoveByOne)
{
    QWidget* w = bar->Widget();
    // The add and sub arrows move by one, back to 0; a plain trough click right of the thumb adds
    // one, and a shift-click there adds only one more.
    QTest::mouseClick(w, Qt::LeftButton, {}, Part(QStyle::SC_ScrollBarAddLine).center());
    QTest::mouseClick(w, Qt::LeftButton, {}, Part(QStyle::SC_ScrollBarSubLine).center());
    const QRect trough = Part(QStyle::SC_ScrollBarAddPage);
    // Two pixels inside the trough's right end lies right of the thumb, which is at 0 in the
    // middle.
    QTest::mouseClick(w, Qt::LeftButton, {}, {trough.right() - 2, trough.center().y()});
    QTest::mouseClick(w, Qt::LeftButton, Qt::ShiftModifier, {trough.right() - 2, trough.center().y()});
    EXPECT_EQ(seen, (std::vector<int>{1, 0, 1, 2}));
}

TEST_F(ScrollBarTest, MiddleClickAndWheelDoNothing)
{
    QWidget* w = bar->Widget();
    const QRect trough = Part(QStyle::SC_ScrollBarAddPage);
    QTest::mouseClick(w, Qt::MiddleButton, {}, {trough.right() - 2, trough.center().y()});
    // Wheel delta -120 is one notch toward the user.
    QWheelEvent wheel(QPointF(100, 8), w->mapToGlobal(QPointF(100, 8)), {}, {0, -120}, Qt::NoButton, {},
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(w, &wheel);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(bar->Position(), 0);
}

TEST_F(ScrollBarTest, DraggedThumbSetsEveryPositionItPasses)
{
    QWidget* w = bar->Widget();
    // The drag goes 60 pixels right and then back 20. The handler sees each position from 1 up to
    // the farthest and then each one down to the final position, with no jumps.
    const QPoint grip = Part(QStyle::SC_ScrollBarSlider).center();
    QTest::mousePress(w, Qt::LeftButton, {}, grip);
    QTest::mouseMove(w, grip + QPoint(60, 0));
    QTest::mouseMove(w, grip + QPoint(20, 0));
    QTest::mouseRelease(w, Qt::LeftButton, {}, grip + QPoint(20, 0));
    // Going up to the farthest and back needs at least three handler calls.
    ASSERT_GE(seen.size(), 3u);
    const int far = *std::max_element(seen.begin(), seen.end());
    std::vector<int> expected;
    for (int p = 1; p <= far; ++p) expected.push_back(p);
    for (int p = far - 1; p >= bar->Position(); --p) expected.push_back(p);
    EXPECT_EQ(seen, expected);
    EXPECT_GT(far, bar->Position());
}

}  // namespace
