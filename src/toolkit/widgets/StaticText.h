#pragma once
// A line of text with a window of its own; it sizes itself to its text as a label does.
#include "Label.h"

class TStaticText : public TLabel {
public:
    TStaticText(QWidget* parent, const std::string& caption) : TLabel(parent, caption, Kind::Windowed) {}
};
