#pragma once
// A panel with a 1-pixel lowered bevel, parent of other controls.
#include "Control.h"

class TPanel : public TControl {
public:
    explicit TPanel(QWidget* parent);
};
