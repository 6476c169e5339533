// The sample list: its table, the entries it draws and the tint it applies when chosen.
#include "MainWindowTest.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTest>

#include <cstdlib>
#include <string>

namespace {

using SampleTintsTest = MainWindowTest;

// Casts the sample list's widget to QComboBox so the tests can use Qt's own key, popup, view and
// model calls on it; the cast relies on that widget really being a QComboBox.
QComboBox* Box(TFormMain& f) { return static_cast<QComboBox*>(f.ComboBoxSample->Widget()); }
// TColor keeps red in the low byte, green in the next and blue in the third, so 0x99BCD6 unpacks
// to red 0xD6 (214), green 0xBC (188) and blue 0x99 (153).
QColor Colour(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// Checks the swatch whose outline's top-left corner is at (x, y): a 34 x 14 black outline
// around the tint colour.
void ExpectSwatchAt(const QImage& image, int x, int y, TColor tint)
{
    // The top and bottom edges are rows y and y + 13, each 34 pixels wide, from x to x + 33.
    for (int i = 0; i < 34; ++i) {
        ASSERT_EQ(image.pixelColor(x + i, y), QColor(Qt::black)) << "top outline at " << i;
        ASSERT_EQ(image.pixelColor(x + i, y + 13), QColor(Qt::black)) << "bottom outline at " << i;
    }
    // The left and right edges are columns x and x + 33, each 14 pixels high.
    for (int j = 0; j < 14; ++j) {
        ASSERT_EQ(image.pixelColor(x, y + j), QColor(Qt::black)) << "left outline at " << j;
        ASSERT_EQ(image.pixelColor(x + 33, y + j), QColor(Qt::black)) << "right outline at " << j;
    }
    // The 32 x 12 interior, from (x + 1, y + 1) to (x + 32, y + 12), must match the tint exactly,
    // with no tolerance for blending.
    for (int j = 1; j < 13; ++j)
        for (int i = 1; i < 33; ++i) ASSERT_EQ(image.pixelColor(x + i, y + j), Colour(tint)) << i << ", " << j;
}

// Sum of the absolute channel differences, from 0 to 765; black against (50, 50, 50) gives 150.
int Distance(const QColor& a, const QColor& b)
{
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// Whether any pixel of the rectangle has the colour, or (for antialiased text) lies within
// the given distance of it.
bool Contains(const QImage& image, const QRect& rect, const QColor& colour, int within = 0)
{
    // QRect's right() and bottom() are inclusive, so {40, 0, 60, 16} scans x 40 to 99 and y 0 to
    // 15; with within 0 only an exact match counts.
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (Distance(image.pixelColor(x, y), colour) <= within) return true;
    return false;
}

// Entry 0 is shown at start, yet the tint stays at the stored Cb -128, Cr -127 rather than entry
// 0's row, and setting the index from code leaves it unchanged as well.
TEST_F(SampleTintsTest, StartShowsTheFirstSampleButKeepsTheStoredTint)
{
    TFormMain& f = Form();
    EXPECT_EQ(f.ComboBoxSample->ItemIndex(), 0);
    EXPECT_EQ(Probe().SampleNames(), (std::array<std::string, 3>{"日焼け色", "白黒", "セピア色"}));
    EXPECT_EQ(f.Cb(), -128);
    EXPECT_EQ(f.Cr(), -127);
    f.ComboBoxSample->SetItemIndex(2);  // from code: no tint applied
    EXPECT_EQ(f.Cb(), -128);
}

// Key presses go through the user's path, so each one applies its row. The cases run in sequence
// from entry 0: Down, Down, Up, Up visits 1, 2, 1 and then 0.
TEST_F(SampleTintsTest, ChoosingAnEntryAppliesItsTableRow)
{
    struct Case {
        Qt::Key key;
        int index, cb, cr;
        TColor colour;
    };
    const Case cases[] = {
        {Qt::Key_Down, 1, 0, 0, RGB(192, 192, 192)},   // not the 5, 16 its stored text names
        {Qt::Key_Down, 2, 5, 16, RGB(214, 178, 200)},
        {Qt::Key_Up, 1, 0, 0, RGB(192, 192, 192)},
        {Qt::Key_Up, 0, -22, 16, RGB(214, 188, 153)},
    };
    TFormMain& f = Form();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        QTest::keyClick(Box(f), c.key);
        EXPECT_EQ(f.ComboBoxSample->ItemIndex(), c.index);
        EXPECT_EQ(f.Cb(), c.cb);
        EXPECT_EQ(f.Cr(), c.cr);
        // The window colour must equal the row's colour column.
        EXPECT_EQ(f.Color(), c.colour);
        // The Cr edit box must show the new Cr as a decimal string.
        EXPECT_EQ(f.EditCr->Text(), std::to_string(c.cr));
    }
}

TEST_F(SampleTintsTest, AnEntryIsASwatchAndItsNameInTheListOrHighlightColours)
{
    TFormMain& f = Form();
    // Each pass draws entry 2 once plain and once with the odSelected state.
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "plain");
        // The magenta fill exposes any pixel that DrawEntry leaves unpainted.
        QImage image(145, 16, QImage::Format_RGB32);
        image.fill(Qt::magenta);
        {
            // The block destroys the painter, which ends painting before any pixel is read.
            QPainter painter(&image);
            f.ComboBoxSample->DrawEntry(painter, 2, {0, 0, 145, 16}, selected ? TComboBox::odSelected : 0);
        }
        const QColor background = Colour(selected ? clHighlight : clWindow);
        const QColor text = Colour(selected ? clHighlightText : clWindowText);
        // The corners and x 36, the gap after the swatch, must show the state's background.
        EXPECT_EQ(image.pixelColor(0, 0), background);
        EXPECT_EQ(image.pixelColor(36, 8), background);
        EXPECT_EQ(image.pixelColor(144, 15), background);
        // The outline starts at (1, 1), so the swatch spans x 1 to 34 and y 1 to 14.
        ExpectSwatchAt(image, 1, 1, RGB(214, 178, 200));
        EXPECT_FALSE(Contains(image, image.rect(), Qt::magenta)) << "the whole entry is filled";
        // The name is antialiased, so a pixel within distance 150 of the text colour counts as
        // text.
        EXPECT_TRUE(Contains(image, {40, 0, 60, 16}, text, 150)) << "the name is written from x 40";
        // Columns 35 to 39 must hold nothing even loosely like the text colour.
        EXPECT_FALSE(Contains(image, {35, 0, 5, 16}, text, 300)) << "nothing between swatch and name";
    }
}

TEST_F(SampleTintsTest, TheClosedListShowsTheSelectedEntryOnItsFace)
{
    TFormMain& f = Form();
    f.ComboBoxSample->SetItemIndex(0);
    // The grab renders the closed box. Converting it to RGB32 makes the exact pixelColor
    // comparisons work as they do on the other images.
    const QImage face = Box(f)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(face.height(), 22);
    // The first pixel of the swatch colour lies one inside the outline, which is one inside
    // the 16-pixel face centred in the 22-pixel box.
    const QColor tint = Colour(RGB(214, 188, 153));
    // A row-major scan stops at the first exact tint pixel, which is the swatch interior's
    // top-left as long as no earlier pixel has that colour.
    int x0 = -1, y0 = -1;
    for (int y = 0; y < face.height() && x0 < 0; ++y)
        for (int x = 0; x < face.width() && x0 < 0; ++x)
            if (face.pixelColor(x, y) == tint) x0 = x, y0 = y;
    ASSERT_GE(x0, 0) << "no swatch on the face";
    // The 16-pixel face sits 3 rows down in the 22-pixel box; the outline is on row 4 and the
    // first colour row is 5.
    EXPECT_EQ(y0, 3 + 2);
    ExpectSwatchAt(face, x0 - 1, y0 - 1, RGB(214, 188, 153));
    // x0 - 2 is the entry's left edge, because the outline sits one pixel inside it, so + 40 is
    // the name's offset from the drawn-entry test; on the face the text is black.
    EXPECT_TRUE(Contains(face, {x0 - 2 + 40, 3, 20, 16}, Qt::black, 150)) << "the name beside the swatch";
}

TEST_F(SampleTintsTest, TheOpenListDrawsEveryEntryFromTheTable)
{
    TFormMain& f = Form();
    f.Show();
    Box(f)->showPopup();
    QAbstractItemView* view = Box(f)->view();
    // Waiting for the popup to be exposed makes the viewport grab hold the painted entries.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view->window()));
    const QImage list = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const TColor tints[] = {RGB(214, 188, 153), RGB(192, 192, 192), RGB(214, 178, 200)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // visualRect is in viewport coordinates, the same ones as the grabbed image.
        const QRect entry = view->visualRect(Box(f)->model()->index(i, 0));
        EXPECT_EQ(entry.height(), 16);
        ExpectSwatchAt(list, entry.left() + 1, entry.top() + 1, tints[i]);
    }
    Box(f)->hidePopup();
    // Cb is still the stored -128, so neither showing nor hiding the popup applies a row.
    EXPECT_EQ(f.Cb(), -128) << "opening and closing the list chooses nothing";
}

// The list drops below its box, as wide as it and as high as its three entries within a
// one-pixel border; above the box only when the screen has no room below it.
TEST_F(SampleTintsTest, TheListDropsBelowTheBoxOrAboveWithoutRoom)
{
    TFormMain& f = Form();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const int boxTop = f.ComboBoxSample->Top();
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "room below" : "no room below");
        // With room the form sits at the top. Without room its top is moved so the box lies about
        // 30 pixels above the screen's bottom, which is less than the list's 50.
        f.SetBounds(0, room ? 0 : screen.bottom() - boxTop - 30, f.Width(), f.Height());
        f.Show();
        Box(f)->showPopup();
        QWidget* list = Box(f)->view()->window();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        // The box rectangle is mapped to global coordinates so it compares directly with the popup
        // window's geometry.
        const QRect box(Box(f)->mapToGlobal(QPoint(0, 0)), Box(f)->size());
        EXPECT_EQ(list->width(), box.width());
        // 3 entries of 16 pixels plus a one-pixel border above and below gives 50.
        EXPECT_EQ(list->height(), 3 * 16 + 2);
        EXPECT_EQ(list->x(), box.x());
        if (room)
            EXPECT_EQ(list->y(), box.bottom() + 1);
        else
            EXPECT_EQ(list->geometry().bottom(), box.top() - 1);
        // The popup is closed so that the next pass opens a fresh one at its new place.
        Box(f)->hidePopup();
    }
}

}  // namespace
