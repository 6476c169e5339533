/*
 * TControl owns a QWidget. It puts the widget into the parent, tags it as windowed or not, stacks
 * it and shows it. Every position and size setter goes through the virtual SetBounds, so a
 * subclass that overrides SetBounds also sees SetLeft, SetWidth and the rest.
 */
#include "Control.h"

#include "QtConvert.h"

#include <QVariant>
#include <QWidget>

namespace {
const char* kWindowedProperty = "tintaraWindowed";

// Puts a control without a window of its own beneath every windowed sibling.
void StackUnderWindowedSiblings(QWidget* widget)
{
    // For sibling widgets, children() follows the stacking order from bottom to top, so the first
    // windowed sibling found is the lowest one. Stacking just under it keeps a later graphic
    // control above earlier graphic ones. With no windowed sibling, the widget stays on top. This
    // needs a parent widget.
    for (QObject* sibling : widget->parentWidget()->children()) {
        auto* w = qobject_cast<QWidget*>(sibling);
        if (w && w != widget && w->property(kWindowedProperty).toBool()) {
            widget->stackUnder(w);
            return;
        }
    }
}
}  // namespace

TControl::TControl(QWidget* parent, QWidget* widget, Kind kind) : widget_(widget)
{
    widget_->setParent(parent);
    // The tag is set before stacking, so that controls made later see this one as windowed or not.
    widget_->setProperty(kWindowedProperty, kind == Kind::Windowed);
    if (kind == Kind::Windowed)
        widget_->raise();
    else
        StackUnderWindowedSiblings(widget_);
    widget_->show();
}

TControl::~TControl()
{
    // Deleting the widget also takes it out of its parent and deletes its Qt children.
    delete widget_;
}

int TControl::Left() const { return widget_->x(); }
int TControl::Top() const { return widget_->y(); }
int TControl::Width() const { return widget_->width(); }
int TControl::Height() const { return widget_->height(); }
TRect TControl::BoundsRect() const { return {Left(), Top(), Left() + Width(), Top() + Height()}; }
void TControl::SetLeft(int left) { SetBounds(left, Top(), Width(), Height()); }
void TControl::SetTop(int top) { SetBounds(Left(), top, Width(), Height()); }
void TControl::SetWidth(int width) { SetBounds(Left(), Top(), width, Height()); }
void TControl::SetHeight(int height) { SetBounds(Left(), Top(), Width(), height); }

void TControl::SetBounds(int left, int top, int width, int height)
{
    widget_->setGeometry(left, top, width, height);
}

void TControl::SetVisible(bool visible)
{
    // Visible returns what was asked, because the widget's own visibility also depends on its
    // parents.
    visible_ = visible;
    widget_->setVisible(visible);
}

bool TControl::Enabled() const { return widget_->isEnabled(); }
void TControl::SetEnabled(bool enabled) { widget_->setEnabled(enabled); }

void TControl::SetHint(const std::string& hint, bool showHint)
{
    // An empty tool tip removes any earlier hint.
    widget_->setToolTip(showHint ? ToQString(hint) : QString());
}

void TControl::SetFont(const TFont& font) { font.ApplyTo(*widget_); }
void TControl::Repaint() { widget_->repaint(); }
void TControl::Invalidate() { widget_->update(); }
