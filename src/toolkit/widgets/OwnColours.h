#pragma once
// A windowed control of the classic toolkit draws in the system colours, whatever colour its
// form takes. Qt hands a parent's palette down to its children; giving a control every role
// of the application palette as its own stops that, so a change of the form's colour neither
// recolours the control nor makes its style redraw its cached parts.
#include <QApplication>
#include <QPalette>
#include <QWidget>

inline void KeepOwnColours(QWidget& widget)
{
    QPalette own = QApplication::palette(&widget);
    for (int group = 0; group < QPalette::NColorGroups; ++group)
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = QPalette::ColorGroup(group);
            const auto r = QPalette::ColorRole(role);
            own.setBrush(g, r, own.brush(g, r));  // marks the role as the widget's own
        }
    widget.setPalette(own);
}
