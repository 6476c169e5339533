#include "ScrollBar.h"

#include "Guard.h"
#include "OwnColours.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include <algorithm>

namespace {
// Qt's scroll bar limited to the classic control's actions: no absolute jumps on a middle or
// shift click (a plain press in the trough pages by one), and no wheel.
class BarWidget : public QScrollBar {
public:
    explicit BarWidget(Qt::Orientation orientation) : QScrollBar(orientation) {}

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) return event->ignore();
        QMouseEvent plain(event->type(), event->position(), event->scenePosition(), event->globalPosition(),
                          event->button(), event->buttons(), Qt::NoModifier, event->pointingDevice());
        QScrollBar::mousePressEvent(&plain);
        event->setAccepted(plain.isAccepted());
    }

    void wheelEvent(QWheelEvent* event) override { event->ignore(); }

    // Left and Up step towards Min, Right and Down towards Max, in either orientation.
    void keyPressEvent(QKeyEvent* event) override
    {
        const SliderAction action = ActionOf(event->key());
        if (action == SliderNoAction) return QScrollBar::keyPressEvent(event);
        triggerAction(action);
        event->accept();
    }

private:
    static SliderAction ActionOf(int key)
    {
        switch (key) {
        case Qt::Key_Left: case Qt::Key_Up: return SliderSingleStepSub;
        case Qt::Key_Right: case Qt::Key_Down: return SliderSingleStepAdd;
        case Qt::Key_PageUp: return SliderPageStepSub;
        case Qt::Key_PageDown: return SliderPageStepAdd;
        case Qt::Key_Home: return SliderToMinimum;
        case Qt::Key_End: return SliderToMaximum;
        default: return SliderNoAction;
        }
    }
};
}  // namespace

TScrollBar::TScrollBar(QWidget* parent, TScrollBarKind kind, int min, int max)
    : TControl(parent, new BarWidget(kind == TScrollBarKind::sbVertical ? Qt::Vertical : Qt::Horizontal),
               Kind::Windowed),
      min_(min), max_(max)
{
    QScrollBar* bar = Bar();
    bar->setRange(min, max);
    bar->setSingleStep(1);
    bar->setPageStep(1);
    bar->setValue(0);
    bar->setFocusPolicy(Qt::StrongFocus);
    KeepOwnColours(*bar);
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
    if (!Bar()->isSliderDown()) {
        SetPosition(value);  // a step, a page, Home or End: one move
    } else {
        // A dragged thumb passes through every position between the old and the new one.
        while (position_ != value) {
            const int before = position_;
            SetPosition(position_ + (value > position_ ? 1 : -1));
            if (position_ == before) break;  // a handler pinned the position
        }
    }
    // The handler may have moved the bar elsewhere; show where it stands.
    const QSignalBlocker blocker(Bar());
    Bar()->setValue(position_);
}
