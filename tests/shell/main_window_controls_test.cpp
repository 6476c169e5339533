// The main window as the user finds it at start: every control's place, size, state and hint,
// the keyboard's tab order, the panel's bevel, the size grip, the fonts, and the message map.
#include "Bitmap.h"
#include "BmpWriter.h"
#include "MainWindowTest.h"

#include <QApplication>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QMimeData>
#include <QSizeGrip>
#include <QTest>
#include <QUrl>
#include <QWidget>

#include <fstream>

namespace {
using MainWindowControlsTest = MainWindowTest;

// This marker in the width column skips the width and height checks.
constexpr int kAutoSized = -1;  // labels take the size of their text

struct ControlCase {
    const TControl* control;
    int left, top, width, height;
    bool visible, enabled;
    // An empty string here requires the widget to have no tooltip at all.
    const char* toolTip;  // empty: no hint shown
};

TEST_F(MainWindowControlsTest, ControlsStartInTheirStoredPlacesAndStates)
{
    TFormMain& f = Form();
    const ControlCase cases[] = {
        {f.ImageGrade, 8, 8, 360, 302, true, true, ""},
        {f.LabelCb, 14, 340, kAutoSized, kAutoSized, true, true, ""},
        {f.LabelCr, 198, 340, kAutoSized, kAutoSized, true, true, ""},
        {f.SpeedButtonBack, 480, 8, 24, 24, false, true, "カラー画像に戻す"},
        {f.SpeedButtonSave, 424, 8, 24, 24, true, false, "作成した画像を保存します"},
        {f.LabelSample, 400, 340, kAutoSized, kAutoSized, true, true, "オススメ色サンプルです"},
        {f.SpeedButtonOpen, 400, 8, 24, 24, true, true, "画像ファイルを開きます"},
        {f.SpeedButtonChange, 456, 8, 24, 24, true, false, "モノトーンにする"},
        {f.ImageKorvel, 510, 4, 79, 33, true, true, "バージョン情報"},
        {f.SpeedButtonReLoad, 480, 8, 24, 25, true, false, "再読み込みしカラー画像に戻す"},
        {f.ImageSrc, 80, 16, 49, 49, false, true, ""},
        {f.PanelPicture, 400, 40, 184, 289, true, true, ""},
        {f.ImagePicture, 1, 1, 182, 286, true, true, ""},
        {f.ScrollBarCb, 8, 312, 360, 16, true, true, ""},
        {f.ScrollBarCr, 376, 8, 16, 302, true, true, ""},
        {f.EditCb, 128, 336, 57, 20, true, true, ""},
        {f.EditCr, 312, 336, 57, 20, true, true, ""},
        {f.ComboBoxSample, 440, 336, 145, 22, true, true, ""},
        {f.StatusBar, 0, 360, 592, 19, true, true, ""},
    };
    for (const ControlCase& c : cases) {
        SCOPED_TRACE(c.control->Name);
        EXPECT_EQ(c.control->Left(), c.left);
        EXPECT_EQ(c.control->Top(), c.top);
        if (c.width != kAutoSized) {
            EXPECT_EQ(c.control->Width(), c.width);
            EXPECT_EQ(c.control->Height(), c.height);
        }
        EXPECT_EQ(c.control->Visible(), c.visible);
        // The Qt widget's own visibility must agree with the control's Visible flag even before
        // the form is shown.
        EXPECT_EQ(c.control->Widget()->isVisibleTo(f.ClientWidget()), c.visible);
        EXPECT_EQ(c.control->Enabled(), c.enabled);
        EXPECT_EQ(c.control->Widget()->toolTip().toStdString(), c.toolTip);
    }
    for (const TImage* marker : {f.ImageArrowL, f.ImageArrowR})
        EXPECT_EQ(std::pair(marker->Width(), marker->Height()), std::pair(8, 3)) << marker->Name;
    for (const TImage* marker : {f.ImageArrowU, f.ImageArrowD})
        EXPECT_EQ(std::pair(marker->Width(), marker->Height()), std::pair(3, 8)) << marker->Name;
}

// The last column where a widget draws anything, rendered on white at `width` pixels.
int LastInkColumn(QWidget& widget, int width)
{
    // The widget is widened for the render and put back to its old size afterwards, so the test
    // leaves its layout unchanged.
    const QSize size = widget.size();
    widget.resize(width, size.height());
    QImage image(widget.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    widget.render(&image);
    widget.resize(size);
    // Columns are scanned right to left, so the first non-white pixel found marks the last inked
    // column; a blank widget gives -1.
    for (int x = image.width() - 1; x >= 0; --x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) return x;
    return -1;
}

// The stand-in font sets the two tint captions wider than the layout's font did; they keep
// the stored widths, drawn whole inside them (nothing is drawn past them even with room to
// spare), and a gap stays before the box beside each.
TEST_F(MainWindowControlsTest, LabelsDrawTheirWholeCaptionWithinTheStoredWidth)
{
    TFormMain& f = Form();
    struct Case {
        const TLabel* label;
        const char* caption;
        int width;
        const TControl* beside;
    } cases[] = {
        {f.LabelCb, "Cb (色相 -128～127)", 108, f.EditCb},
        {f.LabelCr, "Cr (色相 -128～127)", 106, f.EditCr},
        {f.LabelSample, "色見本", 36, f.ComboBoxSample},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label->Name);
        QWidget& w = *c.label->Widget();
        EXPECT_EQ(c.label->Caption(), c.caption);
        EXPECT_EQ(QFontInfo(w.font()).family().toStdString(), "IPAPGothic");
        EXPECT_EQ(QFontInfo(w.font()).pixelSize(), 12);
        EXPECT_EQ(c.label->Width(), c.width);
        EXPECT_GE(c.label->Height(), 12);
        // Rendering 40 pixels wider than the stored width shows that no ink spills past it even
        // when space is free.
        const int lastInk = LastInkColumn(w, c.width + 40);
        EXPECT_LT(lastInk, c.width);
        // Given lastInk < width, LabelCb at 14+108 leaves at least 6 pixels before EditCb at 128,
        // LabelCr at least 8, and LabelSample at least 4.
        EXPECT_GE(c.beside->Left() - (c.label->Left() + lastInk + 1), 4) << "no gap before the box";
    }
    // This keeps the premise true: if the font ever fits within 108 pixels, the width checks above
    // prove nothing.
    EXPECT_GT(QFontMetrics(f.LabelCb->Widget()->font()).horizontalAdvance("Cb (色相 -128～127)"), 108)
        << "the font no longer sets the caption wider: nothing is tightened";
    // A width far below the text's: the letters come no closer than a pixel each, and the
    // caption is still drawn whole.
    f.LabelCb->SetBounds(20, 30, 10, 5);
    EXPECT_EQ(std::pair(f.LabelCb->Left(), f.LabelCb->Top()), std::pair(20, 30));
    EXPECT_GT(f.LabelCb->Width(), 96);
    EXPECT_LT(LastInkColumn(*f.LabelCb->Widget(), f.LabelCb->Width() + 40), f.LabelCb->Width());
    EXPECT_EQ(QFontInfo(f.EditCb->Widget()->font()).family().toStdString(), "IPAPGothic");
}

TEST_F(MainWindowControlsTest, TabVisitsTheWindowedControlsInTheirStoredOrder)
{
    TFormMain& f = Form();
    f.Show();
    // Focus and key events only arrive once the window is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.ClientWidget()));
    // Starting at ScrollBarCb, five tabs must visit the other four and wrap back to it.
    f.ScrollBarCb->Widget()->setFocus(Qt::TabFocusReason);
    const TControl* order[] = {f.ScrollBarCr, f.EditCb, f.EditCr, f.ComboBoxSample, f.ScrollBarCb};
    for (const TControl* next : order) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next->Widget()) << "expected " << next->Name;
    }
    // The panel (last in the stored order) and the speed buttons take no focus.
    for (const TControl* c : {(TControl*)f.PanelPicture, (TControl*)f.SpeedButtonOpen, (TControl*)f.SpeedButtonSave,
                              (TControl*)f.SpeedButtonChange, (TControl*)f.SpeedButtonReLoad, (TControl*)f.SpeedButtonBack})
        EXPECT_EQ(c->Widget()->focusPolicy(), Qt::NoFocus) << c->Name;
}

TEST_F(MainWindowControlsTest, PanelHasALoweredOnePixelBevel)
{
    // grab() draws the panel off screen, so the bevel colours are read without showing the window.
    const QImage panel = Form().PanelPicture->Widget()->grab().toImage();
    const int right = panel.width() - 1, bottom = panel.height() - 1;
    const QColor shadow(128, 128, 128), highlight(255, 255, 255);
    EXPECT_EQ(panel.pixelColor(right / 2, 0), shadow);
    EXPECT_EQ(panel.pixelColor(0, bottom / 2), shadow);
    EXPECT_EQ(panel.pixelColor(right, bottom / 2), highlight);
    EXPECT_EQ(panel.pixelColor(right / 2, bottom), highlight);
    // One pixel only: the next ring is the inside.
    EXPECT_NE(panel.pixelColor(right / 2, 1), shadow);
    EXPECT_NE(panel.pixelColor(right - 1, bottom / 2), highlight);
}

TEST_F(MainWindowControlsTest, StatusBarIsAnEmptyStripWithASizeGrip)
{
    TFormMain& f = Form();
    f.Show();
    const auto* grip = f.StatusBar->Widget()->findChild<QSizeGrip*>();
    ASSERT_NE(grip, nullptr);
    EXPECT_TRUE(grip->isVisible());
    // It follows the bottom edge when the window grows.
    f.SetBounds(f.Left(), f.Top(), 700, 500);
    // The strip stays 19 high across the full width: its rectangle is 0, 454, 692, 473 for the
    // 700x500 bounds.
    EXPECT_EQ(f.StatusBar->BoundsRect(), (TRect{0, 500 - 27 - 19, 700 - 8, 500 - 27}));
}

TEST_F(MainWindowControlsTest, StatusBarKeepsTheFaceColourUnderTheTint)
{
    TFormMain& f = Form();
    // SetTint only stores the values; UpdateTint applies them, which is why the two calls come in
    // this order.
    TFormMainProbe(f).SetTint(127, -128);
    TFormMainProbe(f).UpdateTint();
    const QImage window = f.ClientWidget()->grab().toImage();
    // TColor keeps red in the low byte and blue in bits 16 to 23, the reverse of QColor's argument
    // order.
    const auto colour = [](TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); };
    const QColor tint = colour(f.Color()), face = colour(clBtnFace);
    ASSERT_NE(tint, face);
    // Point 392, 330 lies just past ScrollBarCr (376 + 16) and below ScrollBarCb (312 + 16), so it
    // touches no control.
    EXPECT_EQ(window.pixelColor(392, 330), tint) << "the window's own background";
    for (const int x : {1, 100, 400})
        EXPECT_EQ(window.pixelColor(x, f.ClientHeight() - 10), face) << "status bar at " << x;
}

TEST_F(MainWindowControlsTest, MinMaxMessageSetsOnlyTheMinimumTrackingSize)
{
    // Every field starts with a distinct value, so any field the handler touches other than the
    // minimum tracking size would show.
    MINMAXINFO info{{1, 2}, {3, 4}, {5, 6}, {7, 8}, {9, 10}};
    TMessage message{WM_GETMINMAXINFO, 0, reinterpret_cast<intptr_t>(&info), 0};
    Form().Dispatch(message);
    EXPECT_EQ(info.ptMinTrackSize, (TPoint{600, 406}));
    EXPECT_EQ(info.ptReserved, (TPoint{1, 2}));
    EXPECT_EQ(info.ptMaxSize, (TPoint{3, 4}));
    EXPECT_EQ(info.ptMaxPosition, (TPoint{5, 6}));
    EXPECT_EQ(info.ptMaxTrackSize, (TPoint{9, 10}));
    EXPECT_EQ(message.Result, 0);
}

TEST_F(MainWindowControlsTest, FileDroppedOnTheWindowReachesTheDropHandler)
{
    // The 5-pixel width is what later proves that this file, and no other picture, was loaded.
    TBitmap picture(5, 3, 24);
    const std::vector<uint8_t> bytes = WriteBmp(picture);
    const std::filesystem::path file = TempDir() / "dropped.bmp";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

    QWidget* window = Form().ClientWidget();
    EXPECT_TRUE(window->acceptDrops());
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
    // As the desktop delivers a drop: the drag enters, then the files are let go.
    QDragEnterEvent enter(QPoint(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // Sending the enter event before the drop follows the order in which the desktop delivers
    // them.
    QApplication::sendEvent(window, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 100), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(window, &drop);

    // The loaded width, the dialog's file name and the enabled save button together show the open
    // path ran as for a chosen file.
    EXPECT_EQ(Form().ImagePicture->Picture().Bitmap().Width(), 5);
    EXPECT_EQ(Form().OpenPictureDialog->FileName, file.string());
    EXPECT_TRUE(Form().SpeedButtonSave->Enabled());
    // No error box was raised while the dropped file was opened.
    EXPECT_TRUE(messages.empty());
}
}  // namespace
