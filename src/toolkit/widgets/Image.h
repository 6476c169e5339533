#pragma once
// A picture control. With Stretch its bitmap is drawn scaled to the control's bounds with a
// smooth filter; the scaled copy is kept for the current size, so a plain repaint never
// rescales a large picture again. Repaint() redraws from the pixels (after they were written).
#include "Control.h"
#include "Picture.h"

#include <QImage>

class TImage : public TControl {
public:
    explicit TImage(QWidget* parent);

    TPicture& Picture() { return picture_; }
    const TPicture& Picture() const { return picture_; }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool stretch);

    // Redraws at once from the picture's current pixels.
    void Repaint();

    TNotifyEvent OnClick;
    TMouseEvent OnMouseDown;
    TMouseMoveEvent OnMouseMove;
    TMouseEvent OnMouseUp;

    // The image as drawn at the control's current size (the cached copy when stretched).
    QImage Rendered();

private:
    TPicture picture_;
    bool stretch_ = false;
    QImage scaled_;
    const void* scaledPixels_ = nullptr;
    QSize scaledFrom_;
};
