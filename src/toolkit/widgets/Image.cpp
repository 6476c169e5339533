#include "Image.h"

#include "Bitmap.h"
#include "BitmapImage.h"
#include "DevicePixels.h"
#include "Guard.h"
#include "QtConvert.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

#include <cmath>

namespace {
// The logical pixel that holds the device pixel under the pointer. On a scaled screen the
// pointer's place falls between logical pixels, and it belongs to the one that begins at or
// before it: rounding to the nearest would put the control's last device pixels past its edge.
// Qt hands a child widget its position rounded to whole pixels, but keeps the exact place in the
// window (scenePosition); the two, both rounded, differ by the control's offset in the window.
QPoint PixelUnder(const QMouseEvent& event)
{
    const QPointF inWindow = event.scenePosition();
    const QPointF exact = inWindow - QPointF(inWindow.toPoint() - event.position().toPoint());
    return {int(std::floor(exact.x())), int(std::floor(exact.y()))};
}

class ImageWidget : public QWidget {
public:
    explicit ImageWidget(TImage& image) : image_(image) { setMouseTracking(true); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const QImage rendered = image_.Rendered();
        if (rendered.isNull()) return;
        QPainter painter(this);
        painter.drawImage(0, 0, rendered);
    }

    void mousePressEvent(QMouseEvent* event) override
    {
        TMouseButton button;
        if (!ToMouseButton(event->button(), button) || !image_.OnMouseDown) return event->ignore();
        Call(event, [&](TShiftState shift, int x, int y) { image_.OnMouseDown(&image_, button, shift, x, y); });
    }

    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!image_.OnMouseMove) return event->ignore();
        Call(event, [&](TShiftState shift, int x, int y) { image_.OnMouseMove(&image_, shift, x, y); });
    }

    void mouseReleaseEvent(QMouseEvent* event) override
    {
        TMouseButton button;
        if (!ToMouseButton(event->button(), button)) return event->ignore();
        if (image_.OnMouseUp)
            Call(event, [&](TShiftState shift, int x, int y) { image_.OnMouseUp(&image_, button, shift, x, y); });
        if (button == TMouseButton::mbLeft && image_.OnClick && rect().contains(event->position().toPoint()))
            RunGuarded([this] { image_.OnClick(&image_); });
    }

private:
    template <class Handler>
    void Call(QMouseEvent* event, Handler handler)
    {
        const QPoint p = PixelUnder(*event);
        const TShiftState shift = ShiftStateOf(event->buttons(), event->modifiers());
        RunGuarded([&] { handler(shift, p.x(), p.y()); });
    }

    TImage& image_;
};
}  // namespace

TImage::TImage(QWidget* parent) : TControl(parent, new ImageWidget(*this), Kind::Graphic) {}

TPicture& TImage::Picture()
{
    Invalidate();
    return picture_;
}

void TImage::SetStretch(bool stretch)
{
    stretch_ = stretch;
    Invalidate();
}

void TImage::SetDevicePicture(std::function<TBitmap(double ratio)> make)
{
    makeDevicePicture_ = std::move(make);
    devicePictureRatio_ = 0;
    Invalidate();
}

void TImage::Repaint()
{
    scaled_ = QImage();
    scaledKey_ = {};
    TControl::Repaint();
}

TImage::ScaledKey TImage::KeyOf(const TBitmap& bitmap, QSize target)
{
    return {bitmap.PixelsId(), bitmap.Width(), bitmap.Height(), bitmap.BitsPerPixel(),
            bitmap.Palette(),  bitmap.Header(), target};
}

const TBitmap* TImage::ShownBitmap(double ratio)
{
    if (!stretch_ || !makeDevicePicture_ || ratio <= 1) return dynamic_cast<const TBitmap*>(picture_.Graphic());
    if (devicePictureRatio_ != ratio) {
        devicePicture_ = makeDevicePicture_(ratio);
        devicePictureRatio_ = ratio;
    }
    return &devicePicture_;
}

QImage TImage::Rendered()
{
    const double ratio = Widget()->devicePixelRatioF();
    const TBitmap* bitmap = ShownBitmap(ratio);
    if (!bitmap || bitmap->Empty()) return {};
    if (!stretch_) return ToQImage(*bitmap);
    const QSize size = Widget()->size();
    ScaledKey key = KeyOf(*bitmap, QSize(DeviceEdge(size.width(), ratio), DeviceEdge(size.height(), ratio)));
    if (scaled_.isNull() || key != scaledKey_) {
        // 32-bit rows, the backing store's own format, so that a repaint is a plain copy.
        scaled_ = SmoothScaled(*bitmap, key.target);
        scaled_.setDevicePixelRatio(ratio);
        scaledKey_ = std::move(key);
    }
    return scaled_;
}
