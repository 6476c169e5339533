#pragma once
// A push button of a stock kind; only the OK kind is needed: caption "OK", a check-mark
// glyph, the default button of its form, and modal result OK.
#include "Control.h"

class TForm;

class TBitBtn : public TControl {
public:
    TBitBtn(QWidget* parent, TForm& form);
    void Click();

    TNotifyEvent OnClick;

private:
    TForm& form_;
};
