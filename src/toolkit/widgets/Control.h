#pragma once
// The base of every control: a Qt widget placed in its parent's client coordinates.
//
// Controls without a window of their own in the classic toolkit (pictures, labels, speed
// buttons) are drawn beneath every windowed control (scroll bars, edits, lists, panels);
// among themselves a later one lies over an earlier one. The constructor keeps that order.
#include "Classes.h"
#include "Fonts.h"

#include <string>

class QWidget;

class TControl : public TObject {
public:
    enum class Kind { Graphic, Windowed };

    // Takes ownership of the widget, which it puts into the parent widget.
    TControl(QWidget* parent, QWidget* widget, Kind kind);
    ~TControl() override;
    TControl(const TControl&) = delete;
    TControl& operator=(const TControl&) = delete;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    TRect BoundsRect() const;
    void SetLeft(int left);
    void SetTop(int top);
    void SetWidth(int width);
    void SetHeight(int height);
    virtual void SetBounds(int left, int top, int width, int height);

    bool Visible() const { return visible_; }
    void SetVisible(bool visible);
    bool Enabled() const;
    void SetEnabled(bool enabled);

    // The hint is shown as a tool tip only when showHint is set.
    void SetHint(const std::string& hint, bool showHint);

    void SetFont(const TFont& font);

    // Redraws at once; Invalidate asks for a redraw later.
    void Repaint();
    void Invalidate();

    QWidget* Widget() const { return widget_; }
    std::string Name;

private:
    QWidget* widget_;
    bool visible_ = true;
};
