/*
 * A windowed control that shows a caption in a QLabel, reads the caption back from it, and can
 * size itself to it.
 */
#include "StaticText.h"

#include "QtConvert.h"

#include <QLabel>

TStaticText::TStaticText(QWidget* parent, const std::string& caption)
    : TControl(parent, new QLabel(ToQString(caption)), Kind::Windowed)
{
}

std::string TStaticText::Caption() const { return ToStdString(static_cast<QLabel*>(Widget())->text()); }

void TStaticText::AutoSize()
{
    // The label's preferred size for its current text; the position is kept and only width and
    // height change.
    const QSize size = Widget()->sizeHint();
    SetBounds(Left(), Top(), size.width(), size.height());
}
