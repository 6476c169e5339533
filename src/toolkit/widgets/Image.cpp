#include "Image.h"

#include "Bitmap.h"
#include "BitmapImage.h"
#include "Guard.h"
#include "QtConvert.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

namespace {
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
        const QPoint p = event->position().toPoint();
        const TShiftState shift = ShiftStateOf(event->buttons(), event->modifiers());
        RunGuarded([&] { handler(shift, p.x(), p.y()); });
    }

    TImage& image_;
};

const TBitmap* ShownBitmap(const TPicture& picture)
{
    return dynamic_cast<const TBitmap*>(picture.Graphic());
}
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

QImage TImage::Rendered()
{
    const TBitmap* bitmap = ShownBitmap(picture_);
    if (!bitmap || bitmap->Empty()) return {};
    if (!stretch_) return ToQImage(*bitmap);
    ScaledKey key = KeyOf(*bitmap, Widget()->size());
    if (scaled_.isNull() || key != scaledKey_) {
        // 32-bit rows, the backing store's own format, so that a repaint is a plain copy.
        scaled_ = SmoothScaled(*bitmap, key.target);
        scaledKey_ = std::move(key);
    }
    return scaled_;
}
