/*
 * Tells from Qt's platform name whether the program runs on Wayland.
 */
#include "WindowSystem.h"

#include <QGuiApplication>

bool OnWayland()
{
    return QGuiApplication::platformName().startsWith("wayland");
}
