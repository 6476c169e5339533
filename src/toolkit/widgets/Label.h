#pragma once
// A caption drawn on its parent's surface. Like the classic label it sizes itself to its text
// in its current font, keeping its top-left corner, so a caption is never cut off. A width
// given by a layout is the caption's width in the layout's font: a text that the stand-in font
// sets wider is drawn with its letters up to a pixel closer, to keep that width.
#include "Control.h"

class QWidget;

class TLabel : public TControl {
public:
    TLabel(QWidget* parent, const std::string& caption);
    std::string Caption() const;
    void SetBounds(int left, int top, int width, int height) override;

protected:
    TLabel(QWidget* parent, const std::string& caption, Kind kind);
};
