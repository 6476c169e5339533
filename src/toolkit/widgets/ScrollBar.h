#pragma once
// A scroll bar whose position setter behaves like the classic control:
//  1. the value is clamped to Min..Max;
//  2. if it equals the current position nothing else happens;
//  3. otherwise it is stored and OnChange runs at once, before the setter returns.
// User actions go through the same setter: arrows and arrow keys move by 1, trough clicks and
// page keys by 1, Home and End go to Min and Max, and a dragged thumb sets every position it
// passes, one at a time. The wheel does nothing, as on the classic control.
#include "Control.h"

class QScrollBar;

class TScrollBar : public TControl {
public:
    enum class TScrollBarKind { sbHorizontal, sbVertical };

    TScrollBar(QWidget* parent, TScrollBarKind kind, int min, int max);

    int Position() const { return position_; }
    void SetPosition(int value);
    int Min() const { return min_; }
    int Max() const { return max_; }

    TNotifyEvent OnChange;

private:
    void UserMovedTo(int value);
    QScrollBar* Bar() const;

    int min_, max_;
    int position_ = 0;
};
