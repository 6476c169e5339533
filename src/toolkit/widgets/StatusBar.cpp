#include "StatusBar.h"

#include <QStatusBar>

TStatusBar::TStatusBar(QWidget* parent) : TControl(parent, new QStatusBar, Kind::Windowed)
{
    static_cast<QStatusBar*>(Widget())->setSizeGripEnabled(true);
}
