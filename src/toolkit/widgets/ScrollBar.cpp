#include "ScrollBar.h"

#include "Guard.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

TScrollBar::TScrollBar(QWidget* parent, TScrollBarKind kind, int min, int max)
    : TControl(parent, new QScrollBar(kind == TScrollBarKind::sbVertical ? Qt::Vertical : Qt::Horizontal),
               Kind::Windowed),
      min_(min), max_(max)
{
    QScrollBar* bar = Bar();
    bar->setRange(min, max);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(0);
    bar->setFocusPolicy(Qt::StrongFocus);
    // Qt may report a value that equals our stored position (when only the slider moved), so
    // every report is compared with our own position.
    QObject::connect(bar, &QScrollBar::valueChanged, bar, [this](int value) {
        if (value != position_) RunGuarded([&] { UserMovedTo(value); });
    });
}

QScrollBar* TScrollBar::Bar() const { return static_cast<QScrollBar*>(Widget()); }

void TScrollBar::SetPosition(int value)
{
    value = std::clamp(value, min_, max_);
    if (value == position_) return;
    position_ = value;
    {
        const QSignalBlocker blocker(Bar());
        Bar()->setValue(value);
    }
    if (OnChange) OnChange(this);
}

void TScrollBar::UserMovedTo(int value)
{
    // Steps through every position between the old and the new one, as a dragged thumb does.
    while (position_ != value) {
        const int before = position_;
        SetPosition(position_ + (value > position_ ? 1 : -1));
        if (position_ == before) break;  // a handler pinned the position
    }
    const QSignalBlocker blocker(Bar());
    Bar()->setValue(position_);
}
