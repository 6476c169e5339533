#pragma once
// A picture control. With Stretch its bitmap is drawn scaled to the control's bounds with a
// smooth filter, over the screen's device pixels, so that a scaled screen shows as many distinct
// pixels as it has; the scaled copy is kept for the current size, ratio and picture, so a plain
// repaint never rescales a large picture again. The copy is keyed on the bitmap's pixel
// identity, size, depth, palette and header, never on a reference to its rows (which would make
// the next write copy them all). Rows written in place keep their identity: Repaint() redraws
// from them. Without Stretch the bitmap is drawn at its size in logical pixels.
//
// Pointer positions reach the mouse events as the logical pixel that holds the device pixel
// under the pointer.
#include "Control.h"
#include "Picture.h"

#include <QImage>

#include <functional>
#include <vector>

class TImage : public TControl {
public:
    explicit TImage(QWidget* parent);

    // The non-const form asks for a redraw: the caller may replace the picture.
    TPicture& Picture();
    const TPicture& Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);
    // A stretched picture that can be made at any resolution: given the ratio of device pixels to
    // logical pixels (above 1), the picture to stretch in place of Picture(). Made once a ratio.
    void SetDevicePicture(std::function<TBitmap(double ratio)> make);

    // Redraws at once from the picture's current pixels.
    void Repaint();

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // The image as drawn at the control's current size and device pixel ratio (the cached copy
    // when stretched).
    QImage Rendered();

private:
    // What the scaled copy was made from.
    struct ScaledKey {
        uint64_t pixels = 0;
        int width = 0, height = 0, bits = 0;
        std::vector<TRGBQuad> palette;
        TBitmapHeader header;
        QSize target;
        bool operator==(const ScaledKey&) const = default;
    };
    static ScaledKey KeyOf(const TBitmap& bitmap, QSize target);
    // The bitmap to draw at this ratio: the device picture, or the picture's own.
    const TBitmap* ShownBitmap(double ratio);

    TPicture picture_;
    bool stretch_ = false;
    std::function<TBitmap(double ratio)> makeDevicePicture_;
    TBitmap devicePicture_;
    double devicePictureRatio_ = 0;
    QImage scaled_;
    ScaledKey scaledKey_;
};
