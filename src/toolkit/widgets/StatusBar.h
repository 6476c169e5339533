#pragma once
// An empty status strip with a size grip, kept along the bottom of its form, in the face
// colour whatever colour the form takes.
#include "Control.h"

class TStatusBar : public TControl {
public:
    explicit TStatusBar(QWidget* parent);
};
