#include "StatusBar.h"

#include "OwnColours.h"
#include "QtConvert.h"

#include <QStatusBar>

TStatusBar::TStatusBar(QWidget* parent) : TControl(parent, new QStatusBar, Kind::Windowed)
{
    auto* bar = static_cast<QStatusBar*>(Widget());
    bar->setSizeGripEnabled(true);
    // A windowed control of its own: the face colour, not the form's colour behind it.
    KeepOwnColours(*bar);
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, ToQColor(clBtnFace));
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
}
