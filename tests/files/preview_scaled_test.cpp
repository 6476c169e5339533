// The preview on a screen of two device pixels to a pixel (QT_SCALE_FACTOR 2): the picture is
// scaled to the panel's device pixels, from the same converted bitmap as on any screen.
#include "BitmapImage.h"
#include "save_fixture.h"

#include <QWidget>

#include <cstdlib>

namespace {

class ScaledPreviewTest : public PictureWindowTest {
protected:
    void SetUp() override
    {
        setenv("QT_SCALE_FACTOR", "2", 1);  // read when the application starts, in the first test
        PictureWindowTest::SetUp();
        ASSERT_EQ(Form().ImagePicture->Widget()->devicePixelRatioF(), 2);
    }
};

TEST_F(ScaledPreviewTest, TheConvertedPictureIsDrawnAtTheDevicePixels)
{
    Open("picture.bmp", InfoBmp(400, 300, 24, 0, {}, StoredRows24(400, 300, false, 0, Noise)));
    Convert(-22, 16);
    ASSERT_EQ(Preview().Width(), 400);
    for (int y = 0; y < 300; y += 7)
        for (int x = 0; x < 400; x += 3) ASSERT_EQ(PreviewPixel(x, y), Monotone(Noise(x, y), -22, 16)) << x << ", " << y;
    const QImage shown = Form().ImagePicture->Rendered();
    const QSize logical = Form().ImagePicture->Widget()->size();
    ASSERT_EQ(logical, QSize(182, 136));  // fitted into the 182 x 287 area
    EXPECT_EQ(shown.devicePixelRatio(), 2);
    ASSERT_EQ(shown.size(), logical * 2);
    EXPECT_EQ(shown, SmoothScaled(Preview(), logical * 2)) << "drawn from the converted bitmap";
}

}  // namespace
