#pragma once
// A caption drawn on its parent's surface.
#include "Control.h"

class QWidget;

class TLabel : public TControl {
public:
    TLabel(QWidget* parent, const std::string& caption);
    std::string Caption() const;
};
