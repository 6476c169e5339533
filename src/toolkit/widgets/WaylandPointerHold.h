#pragma once
// Holding the pointer inside part of a window on Wayland, for a drag, through the compositor's
// pointer-constraints protocol.
#include "Classes.h"

class QWindow;

// Asks the compositor to confine the pointer to `area`, the window's logical pixels relative to
// its client area, until FreePointerWayland, which must come first when the pointer is held
// already. Does nothing where the compositor offers no pointer constraints or no pointer.
void HoldPointerWayland(QWindow& window, const TRect& area);
void FreePointerWayland();
