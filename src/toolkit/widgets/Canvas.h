#pragma once
// A drawing surface with the classic brush, pen and font, over a Qt painter.
#include "Classes.h"
#include "Fonts.h"

#include <string>

class QPainter;

class TCanvas {
public:
    explicit TCanvas(QPainter& painter) : painter_(painter) {}

    struct { TColor Color = clWindow; } Brush;
    struct { TColor Color = clBlack; } Pen;  // always a 1-pixel solid line
    TFont Font;

    // Fills with the brush, no outline. Right and bottom are exclusive.
    void FillRect(const TRect& rect);
    // A 1-pixel pen outline inside (left, top)-(right, bottom), exclusive, filled with the brush.
    void Rectangle(int left, int top, int right, int bottom);
    // Writes text with its top-left corner at (x, y), on the brush colour.
    void TextOut(int x, int y, const std::string& text);
    void DrawFocusRect(const TRect& rect);

private:
    QPainter& painter_;
};
