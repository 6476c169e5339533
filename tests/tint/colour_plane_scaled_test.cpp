// The colour plane on a screen of two device pixels to a pixel (QT_SCALE_FACTOR 2): the plane is
// drawn from a picture computed at the device pixels, and a pointer on a device pixel picks the
// tint of the logical pixel that holds it.
#include "Application.h"
#include "ColourPlane.h"
#include "Desktop.h"
#include "MainWindowTest.h"
#include "MarkerGeometry.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <set>

namespace {

class ScaledPlaneTest : public MainWindowTest {
protected:
    void SetUp() override
    {
        setenv("QT_SCALE_FACTOR", "2", 1);  // read when the application starts, in the first test
        MainWindowTest::SetUp();
        ASSERT_EQ(Plane()->devicePixelRatioF(), 2);
        Application->SetDesktop(&pointerLeftFree);
    }
    void TearDown() override
    {
        Application->SetDesktop(nullptr);
        MainWindowTest::TearDown();
    }

    QWidget* Plane() { return Form().ImageGrade->Widget(); }
    // A mouse event at a position in the plane's logical pixels, fractions included, sent to the
    // window as the window system sends it: Qt then finds the control and rounds the position.
    void Send(QEvent::Type type, QPointF at, Qt::MouseButtons held)
    {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const QPointF inWindow = at + QPointF(Plane()->mapTo(Plane()->window(), QPoint(0, 0)));
        QMouseEvent event(type, inWindow, Plane()->window()->mapToGlobal(inWindow), button, held, Qt::NoModifier);
        QApplication::sendEvent(Plane()->window()->windowHandle(), &event);
    }
    // Confines nothing: the real pointer stays free.
    struct : TDesktop {
        void ClipCursor(const TRect*) override {}
    } pointerLeftFree;
};

TEST_F(ScaledPlaneTest, ThePlaneIsDrawnAtItsDevicePixels)
{
    const QImage shown = Form().ImageGrade->Rendered().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.devicePixelRatio(), 2);
    ASSERT_EQ(shown.size(), QSize(720, 604));
    // Each logical pixel's first device pixel shows what that pixel shows at a ratio of 1
    // (rows 148 to 150 are one band at both ratios)...
    const std::vector<std::uint8_t> plane = MakeColourPlanePixels();
    const auto planePixel = [&](int x, int y) {
        const std::uint8_t* p = plane.data() + (std::size_t(y) * kColourPlaneWidth + x) * 3;
        return qRgb(p[2], p[1], p[0]);
    };
    for (int y : {148, 149, 150})
        for (int x = 0; x < kColourPlaneWidth; ++x)
            ASSERT_EQ(shown.pixel(2 * x, 2 * y), planePixel(x, y)) << x << ", " << y;
    // ...and the device pixels between them add colours of their own.
    std::set<QRgb> logical, device;
    for (int x = 0; x < kColourPlaneWidth; ++x) logical.insert(planePixel(x, 149));
    for (int x = 0; x < 720; ++x) device.insert(shown.pixel(x, 298));
    EXPECT_GT(device.size(), logical.size());
    // The corners keep their colours, and the tint (0, 0) points at the neutral grey.
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 82, 0));
    EXPECT_EQ(shown.pixel(719, 0), qRgb(255, 0, 255));
    EXPECT_EQ(shown.pixel(0, 603), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(719, 603), qRgb(0, 175, 255));
    Probe().SetTint(0, 0);
    Probe().UpdateTint();
    EXPECT_EQ(shown.pixel(2 * MarkerColumn(0), 2 * MarkerRow(0, kColourPlaneHeight)), qRgb(128, 128, 128));
}

TEST_F(ScaledPlaneTest, ATallerPlaneIsStretchedFromTheDevicePicture)
{
    TFormMain& f = Form();
    f.SetBounds(f.Left(), f.Top(), 600, 700);  // as tall as the small offscreen screen allows
    const int height = 2 * f.ImageGrade->Height();
    ASSERT_GT(height, 604);
    const QImage shown = f.ImageGrade->Rendered().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), QSize(720, height));
    EXPECT_EQ(shown.pixel(0, 0), qRgb(255, 82, 0));
    EXPECT_EQ(shown.pixel(719, height - 1), qRgb(0, 175, 255));
    // Stretched from the plane computed at 720 device columns, not from 360 pixels doubled: the
    // two device columns of a logical column often differ.
    int differing = 0;
    for (int x = 0; x < kColourPlaneWidth; ++x)
        differing += shown.pixel(2 * x, height / 2) != shown.pixel(2 * x + 1, height / 2);
    EXPECT_GT(differing, 100);
}

TEST_F(ScaledPlaneTest, APositionBetweenLogicalPixelsPicksThePixelThatHoldsIt)
{
    TFormMain& f = Form();
    Send(QEvent::MouseButtonPress, {180, 150}, Qt::LeftButton);
    // The plane's last device column and row are at 359.5 and 301.5: they belong to its last
    // logical column and row, never to the column and row past its edge.
    Send(QEvent::MouseMove, {359, 300}, Qt::LeftButton);
    Send(QEvent::MouseMove, {359.5, 301.5}, Qt::LeftButton);
    EXPECT_EQ(f.Cb(), 127);
    EXPECT_EQ(f.Cr(), -128);
    EXPECT_EQ(f.EditCr->Text(), "-128");
    Send(QEvent::MouseMove, {0.5, 0.5}, Qt::LeftButton);
    EXPECT_EQ(f.Cb(), -128);
    EXPECT_EQ(f.Cr(), 127);
    Send(QEvent::MouseButtonRelease, {0.5, 0.5}, Qt::NoButton);
}

}  // namespace
