/*
 * Wraps a Qt tool button as a graphic control whose click, from the user or from code, runs
 * OnClick only while enabled.
 */
#include "SpeedButton.h"

#include "BitmapImage.h"
#include "Bitmap.h"
#include "Guard.h"

#include <QToolButton>

TSpeedButton::TSpeedButton(QWidget* parent) : TControl(parent, new QToolButton, Kind::Graphic)
{
    auto* button = static_cast<QToolButton*>(Widget());
    // No focus, so a click leaves the focus where it was.
    button->setFocusPolicy(Qt::NoFocus);
    QObject::connect(button, &QToolButton::clicked, button, [this] { Click(); });
}

void TSpeedButton::SetGlyph(const TBitmap& glyph)
{
    auto* button = static_cast<QToolButton*>(Widget());
    button->setIcon(QIcon(GlyphPixmap(glyph)));
    button->setIconSize(QSize(glyph.Width(), glyph.Height()));
}

void TSpeedButton::Click()
{
    if (OnClick && Enabled()) RunGuarded([this] { OnClick(this); });
}
