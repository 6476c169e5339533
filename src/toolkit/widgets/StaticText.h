#pragma once
// A line of text with a window of its own that sizes itself to its text.
#include "Control.h"

class TStaticText : public TControl {
public:
    TStaticText(QWidget* parent, const std::string& caption);
    std::string Caption() const;
    // Grows or shrinks to the text in the current font, keeping its top-left corner.
    void AutoSize();
};
