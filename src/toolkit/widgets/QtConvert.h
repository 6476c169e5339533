/*
 * Inline conversions of the toolkit's colours, texts, shift states and mouse buttons to Qt's.
 */
#pragma once
// Conversions between the toolkit's values and Qt's (internal to the toolkit).
#include "Classes.h"

#include <QColor>
#include <QMouseEvent>
#include <QString>

#include <string>

// Red sits in the low byte, then green, then blue; e.g. 0x0000FF gives red 255, green 0, blue 0,
// and bits above the third byte are dropped.
inline QColor ToQColor(TColor c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
inline QString ToQString(const std::string& s) { return QString::fromStdString(s); }
inline std::string ToStdString(const QString& s) { return s.toStdString(); }

// Only three buttons and three modifiers are mapped; anything else is left out, and nothing held
// gives an empty set.
inline TShiftState ShiftStateOf(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    TShiftState state;
    if (buttons & Qt::LeftButton) state.insert(TShiftFlag::ssLeft);
    if (buttons & Qt::RightButton) state.insert(TShiftFlag::ssRight);
    if (buttons & Qt::MiddleButton) state.insert(TShiftFlag::ssMiddle);
    if (modifiers & Qt::ShiftModifier) state.insert(TShiftFlag::ssShift);
    if (modifiers & Qt::ControlModifier) state.insert(TShiftFlag::ssCtrl);
    if (modifiers & Qt::AltModifier) state.insert(TShiftFlag::ssAlt);
    return state;
}

// Sets out only for the three classic buttons; any other returns false and leaves out unchanged.
inline bool ToMouseButton(Qt::MouseButton button, TMouseButton& out)
{
    switch (button) {
    case Qt::LeftButton: out = TMouseButton::mbLeft; return true;
    case Qt::RightButton: out = TMouseButton::mbRight; return true;
    case Qt::MiddleButton: out = TMouseButton::mbMiddle; return true;
    default: return false;
    }
}
