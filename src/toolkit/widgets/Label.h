#pragma once
// A caption drawn on its parent's surface. Like the classic label it sizes itself to its text
// in its current font, keeping its top-left corner: a width and height given by a layout are
// replaced by the text's, so a caption is never cut off.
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
