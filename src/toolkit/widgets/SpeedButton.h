#pragma once
// A flat button with a glyph that never takes the focus.
#include "Control.h"

class TBitmap;

class TSpeedButton : public TControl {
public:
    explicit TSpeedButton(QWidget* parent);
    void SetGlyph(const TBitmap& glyph);
    // Runs the click as the user's click would.
    void Click();

    TNotifyEvent OnClick;
};
